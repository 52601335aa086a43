// The animated plasma that lines the background box.
#pragma once

#include <cstdint>

struct RgbColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

struct PlasmaTexture {
    int32_t size = 0;
    uint8_t* pixels = nullptr;  // size × size RGBA texels, row j at 4 × size × j
    RgbColour palette[256];
    int32_t waveTable[256] = {};
    uint8_t phase[4] = {};
    uint32_t textureName = 0;

    PlasmaTexture() = default;
    PlasmaTexture(const PlasmaTexture&) = delete;
    PlasmaTexture& operator=(const PlasmaTexture&) = delete;
    ~PlasmaTexture() { Release(); }

    // Leaves the plasma uncreated when its pixels cannot be allocated or
    // their size cannot be held (a negative side, or one whose square wraps).
    void Create(int32_t texelsPerSide);
    bool IsCreated() const { return pixels != nullptr; }
    // One step on the processor: rotate the palette, drift the phases,
    // recompute every texel.
    void Step();
    void RotatePalette();
    void DriftPhases();
    void FillTexels();
    // Step, then send the image to the texture.
    void Update();
    void DrawBackground();
    // Safe to repeat, also before Create.
    void Release();
};
