// How a function is exported from the module with C linkage and its
// undecorated name.
#pragma once

#if defined(_WIN32)
#define KB_EXPORT extern "C" __declspec(dllexport)
#else
#define KB_EXPORT extern "C" __attribute__((visibility("default")))
#endif
