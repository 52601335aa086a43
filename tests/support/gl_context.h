// A headless OpenGL context (EGL, Mesa's software rasteriser) with an
// off-screen colour and depth buffer, for tests that check real GL state
// and real pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct HeadlessContext;

// Creates and makes current a context of the given size; null on failure.
HeadlessContext* CreateHeadlessContext(int width, int height);
void DestroyHeadlessContext(HeadlessContext* context);
// RGBA rows, bottom row first.
std::vector<uint8_t> ReadPixels(int width, int height);
