// The bytes of an image whose sides come from a caller, a file or a setting.
// Where size_t is 32 bits wide, width × height × bytes per pixel of sides
// that each fit easily can exceed it and wrap to a small size that an
// allocation then grants: the product is checked instead.
#pragma once

#include <cstddef>
#include <cstdint>

// False for a negative side or a size that size_t cannot hold.
inline bool ImageBytes(int64_t width, int64_t height, size_t bytesPerPixel, size_t* bytes)
{
    size_t pixels;
    return width >= 0 && height >= 0 && !__builtin_mul_overflow(width, height, &pixels) &&
        !__builtin_mul_overflow(pixels, bytesPerPixel, bytes);
}
