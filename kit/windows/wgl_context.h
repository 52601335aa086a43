// An OpenGL context for a window's device context, as the Windows programs
// and tests make it: double-buffered RGBA with alpha and a 24-bit depth
// buffer, the same buffers the Linux contexts have.
#pragma once

#include <windows.h>

#include <string>

// Sets the device context's pixel format and creates a context for it. Null,
// with the failed step in *error, when the system offers no such format or
// context. The context is not made current.
HGLRC CreateWglContext(HDC dc, std::string* error);
