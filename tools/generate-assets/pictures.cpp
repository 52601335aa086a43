#include "pictures.h"

#include "exact_math.h"
#include "glyphs.h"
#include "hand_render.h"

namespace {

constexpr Colour BONE{232.0, 226.0, 198.0};
constexpr Colour BONE_SHADOW{150.0, 140.0, 112.0};
constexpr Colour HOLLOW{28.0, 14.0, 24.0};

// One skull, about 40 pixels tall, centred at (x, y).
void PaintSkull(Image& image, double x, double y, double size)
{
    auto disc = [&](double dx, double dy, double rx, double ry, Colour c, double soft = 1.0) {
        PaintDisc(image, x + dx * size, y + dy * size, rx * size, ry * size, c, 1.0, soft);
    };
    auto line = [&](double x0, double y0, double x1, double y1, double width, Colour c) {
        PaintLine(image, x + x0 * size, y + y0 * size, x + x1 * size, y + y1 * size, width * size, c, 1.0);
    };
    disc(0.0, -3.0, 18.5, 16.5, BONE_SHADOW);
    disc(0.0, 9.0, 11.5, 9.5, BONE_SHADOW);
    disc(0.0, -4.0, 17.0, 15.0, BONE);
    disc(-9.0, 4.0, 6.5, 5.5, BONE);
    disc(9.0, 4.0, 6.5, 5.5, BONE);
    disc(0.0, 9.0, 10.0, 8.0, BONE);
    disc(-4.0, -10.0, 6.0, 3.5, {250.0, 248.0, 232.0}, 4.0);
    disc(-7.0, -0.5, 5.0, 5.5, HOLLOW);
    disc(7.0, -0.5, 5.0, 5.5, HOLLOW);
    disc(0.0, 6.5, 2.0, 3.0, HOLLOW);
    line(-7.0, 12.5, 7.0, 12.5, 1.0, BONE_SHADOW);
    for (int i = -2; i <= 2; ++i)
        line(i * 3.0, 10.5, i * 3.0, 15.5, 0.9, BONE_SHADOW);
}

}  // namespace

Image PaintSkullTile()
{
    const int size = 256;
    Image image(size, size, {});
    const TileNoise noise(8, 0x5EED0109u);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double n = noise.At(x / 32.0, y / 32.0);
            image.At(x, y) = {40.0 + 40.0 * n, 12.0 + 16.0 * n, 44.0 + 40.0 * n};
        }
    // A staggered grid of skulls, each also drawn one tile away in every
    // direction so that the picture wraps without a seam.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const double x = 32.0 + 64.0 * column + (row % 2) * 32.0;
            const double y = 32.0 + 64.0 * row;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    PaintSkull(image, x + dx * size, y + dy * size, 1.0);
        }
    return image;
}

static void PaintTitle(Image& image, const char* text, int y, int scale, Colour c)
{
    const int x = (image.width - TextWidth(text, scale)) / 2;
    PaintText(image, text, x + scale / 2 + 1, y + scale / 2 + 1, scale, {0.0, 0.0, 0.0});
    PaintText(image, text, x, y, scale, c);
}

Image PaintLogo()
{
    Image image(256, 128, {});
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double t = static_cast<double>(y) / image.height;
            image.At(x, y) = MixColour({150.0, 20.0, 16.0}, {30.0, 4.0, 8.0}, t);
        }
    PaintSkull(image, 128.0, 72.0, 1.1);
    PaintTitle(image, "KNUCKLEBRAWL", 12, 3, {255.0, 214.0, 90.0});
    PaintTitle(image, "ROCK PAPER SCISSORS", 104, 2, {240.0, 240.0, 240.0});
    return image;
}

Image PaintAboutPicture(const HandMesh& hand, const Image& skin)
{
    Image image(270, 300, {});
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double t = static_cast<double>(y) / image.height;
            image.At(x, y) = MixColour({24.0, 10.0, 40.0}, {120.0, 16.0, 20.0}, t);
        }
    PaintTitle(image, "KNUCKLEBRAWL", 18, 3, {255.0, 214.0, 90.0});
    const struct {
        int frame;
        const char* name;
    } throws[] = {{52, "ROCK"}, {41, "PAPER"}, {30, "SCISSORS"}};
    for (int i = 0; i < 3; ++i) {
        HandView view;
        view.centreX = 52.0 + 86.0 * i;
        view.centreY = 188.0;
        view.scale = 1.05;
        view.turn = 0.3;
        view.tilt = 0.45;
        RenderHand(image, hand, skin, throws[i].frame, view);
        const int width = TextWidth(throws[i].name, 1);
        PaintText(image, throws[i].name, static_cast<int>(view.centreX) - width / 2, 230, 1, {240.0, 240.0, 240.0});
    }
    PaintTitle(image, "ROCK PAPER SCISSORS", 248, 2, {240.0, 240.0, 240.0});
    PaintTitle(image, "VERSION 1.0", 280, 1, {200.0, 200.0, 220.0});
    return image;
}

std::vector<std::uint8_t> EncodeFontStrip()
{
    const int cell = 32;
    const int scale = 4;
    const int width = cell * GLYPH_COUNT;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * cell, 0);
    for (int g = 0; g < GLYPH_COUNT; ++g) {
        const int left = g * cell + (cell - GLYPH_WIDTH * scale) / 2;
        const int top = (cell - GLYPH_HEIGHT * scale) / 2;
        for (int y = 0; y < GLYPH_HEIGHT * scale; ++y)
            for (int x = 0; x < GLYPH_WIDTH * scale; ++x)
                if (GlyphPixel(GLYPH_FIRST + g, x / scale, y / scale))
                    indices[static_cast<std::size_t>(top + y) * width + left + x] = 255;
    }
    std::vector<Colour> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back({static_cast<double>(i), static_cast<double>(i), static_cast<double>(i)});
    return EncodeBitmapRle8(width, cell, indices, palette);
}
