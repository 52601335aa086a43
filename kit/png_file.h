// PNG files for rendered frames: written opaque (RGB, the alpha channel
// dropped, since blending leaves partial alpha in the frame buffer that is
// not meant as transparency), read back as RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How hard the encoder works: Small for files that are kept, Fast for the
// frames of a run (lossless as well, some 1.5 to 2 times larger, written in
// a quarter of the time).
enum class PngCompression { Small, Fast };

// rgbaTopDown holds height rows of width RGBA pixels, top row first.
// False (with the reason on standard error) when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgbaTopDown,
              PngCompression compression = PngCompression::Small);

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // top row first
};
// False when the file is missing or not a readable PNG.
bool ReadPng(const std::string& path, PngImage* image);
