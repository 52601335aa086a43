// An off-screen OpenGL context with colour and a 24-bit depth buffer,
// desktop OpenGL (compatibility). On Linux it needs no display: EGL on
// Mesa's surfaceless platform, a pbuffer, rendered in software where no GPU
// is (headless_gl.cpp). On Windows it is a hidden window's WGL context
// (win32/headless_gl.cpp).
#pragma once

#include <cstdint>
#include <vector>

struct HeadlessGl;

// Creates the context with a width × height pbuffer and makes it current on
// the calling thread. Null (with the reason on standard error) on failure.
HeadlessGl* CreateHeadlessGl(int width, int height);
// Releases the context; null is allowed.
void DestroyHeadlessGl(HeadlessGl* headless);
// The current read buffer as RGBA bytes, top row first (the order image
// files use). Call after the frame is drawn. Throws std::bad_alloc when the
// pixels do not fit in memory, or their size in size_t.
std::vector<uint8_t> ReadFramePixels(int width, int height);
