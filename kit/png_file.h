// PNG files for rendered frames: written opaque (RGB, the alpha channel
// dropped, since blending leaves partial alpha in the frame buffer that is
// not meant as transparency), read back as RGBA.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// How hard the encoder works: Small for files that are kept, Fast for the
// frames of a run (lossless as well, some 1.5 to 2 times larger, written in
// a quarter of the time).
enum class PngCompression { Small, Fast };

// Lets another thread abandon the writing at any moment without a partial
// file being left: the writer holds `lock` while it creates the partial
// file and while it renames it into place, and does neither once the write
// is abandoned.
struct PartialFileGate {
    std::mutex lock;
    bool abandoned = false;
    std::string partial;  // the partial file while there is one
    int written = 0;      // files renamed into place
};

// rgbaTopDown holds height rows of width RGBA pixels, top row first.
// False (with the reason on standard error) when the file cannot be written,
// or quietly when the gate's writes were abandoned.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgbaTopDown,
              PngCompression compression = PngCompression::Small, PartialFileGate* gate = nullptr);
// Any other file a render keeps, written the same way: beside its name and
// renamed into place, through the gate when there is one.
bool WriteFileBytes(const std::string& path, const uint8_t* bytes, size_t size, PartialFileGate* gate = nullptr);
// Removes the partial file, if any, and refuses every later write through
// the gate. Returns the number of files written through it. Allocates
// nothing, so another thread may call it at any moment.
int AbandonWrites(PartialFileGate* gate);

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // top row first
};
// False when the file is missing or not a readable PNG.
bool ReadPng(const std::string& path, PngImage* image);
