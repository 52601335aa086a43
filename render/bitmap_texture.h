// Bitmap resources turned into OpenGL textures.
#pragma once

#include <cstdint>

// Always returns a fresh texture name; when the bitmap cannot be loaded the
// name never receives an image. Needs a current rendering context.
uint32_t LoadBitmapTexture(const void* instance, uint16_t id);
