// An off-screen OpenGL context that needs no display: EGL on Mesa's
// surfaceless platform, a pbuffer with colour and a 24-bit depth buffer,
// desktop OpenGL (compatibility), rendered in software where no GPU is.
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
// files use). Call after the frame is drawn.
std::vector<uint8_t> ReadFramePixels(int width, int height);
