// An RGB picture in doubles (0 to 255 per channel), rows top to bottom, with
// the few painting operations the pictures need and the bitmap writers.
#pragma once

#include <cstdint>
#include <vector>

struct Colour {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

Colour MixColour(Colour a, Colour b, double t);
Colour ScaleColour(Colour c, double s);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Image(int w, int h, Colour fill);
    Colour& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Colour& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Blends c over the pixel by the coverage a (0 to 1); outside is ignored.
    void Blend(int x, int y, Colour c, double a);
};

// A small deterministic generator (xorshift), so the pictures never depend on
// the C library's rand().
struct Random {
    std::uint32_t state;

    explicit Random(std::uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t Next();
    double Unit();  // 0 to 1
};

// Smooth noise from 0 to 1 that repeats every `period` lattice cells, so a
// picture painted with it can tile.
struct TileNoise {
    int period;
    std::vector<double> lattice;

    TileNoise(int period, std::uint32_t seed);
    double At(double x, double y) const;  // in lattice cells
};

// Soft-edged shapes; `soft` is the width of the edge ramp in pixels.
void PaintDisc(Image& image, double cx, double cy, double rx, double ry, Colour c, double alpha, double soft = 1.0);
void PaintLine(Image& image, double x0, double y0, double x1, double y1, double width, Colour c, double alpha);
// Text in the built-in font, each font pixel a block of `scale` pixels.
void PaintText(Image& image, const char* text, int x, int y, int scale, Colour c);
int TextWidth(const char* text, int scale);

// A 24-bit bottom-up bitmap with a BITMAPINFOHEADER.
std::vector<std::uint8_t> EncodeBitmap24(const Image& image);
// An 8-bit run-length-encoded bitmap of palette indices (rows top to bottom
// in `indices`) with a 256-entry palette.
std::vector<std::uint8_t> EncodeBitmapRle8(int width, int height, const std::vector<std::uint8_t>& indices,
                                           const std::vector<Colour>& palette);
