#include "image.h"

#include "byte_writer.h"
#include "exact_math.h"
#include "glyphs.h"

Colour MixColour(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour ScaleColour(Colour c, double s)
{
    return {c.r * s, c.g * s, c.b * s};
}

Image::Image(int w, int h, Colour fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

void Image::Blend(int x, int y, Colour c, double a)
{
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0.0)
        return;
    Colour& p = At(x, y);
    p = MixColour(p, c, a > 1.0 ? 1.0 : a);
}

std::uint32_t Random::Next()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

double Random::Unit()
{
    return (Next() >> 8) / 16777216.0;
}

TileNoise::TileNoise(int p, std::uint32_t seed) : period(p), lattice(static_cast<std::size_t>(p) * p)
{
    Random random(seed);
    for (double& v : lattice)
        v = random.Unit();
}

double TileNoise::At(double x, double y) const
{
    const double fx = ExactFloor(x);
    const double fy = ExactFloor(y);
    double tx = x - fx;
    double ty = y - fy;
    tx = tx * tx * (3.0 - 2.0 * tx);
    ty = ty * ty * (3.0 - 2.0 * ty);
    auto wrap = [this](double v) {
        const int i = static_cast<int>(v) % period;
        return i < 0 ? i + period : i;
    };
    const int x0 = wrap(fx), x1 = wrap(fx + 1.0), y0 = wrap(fy), y1 = wrap(fy + 1.0);
    auto at = [this](int i, int j) { return lattice[static_cast<std::size_t>(j) * period + i]; };
    const double top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
    const double bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
    return top + (bottom - top) * ty;
}

static double Coverage(double distance, double soft)
{
    // distance < 0 inside; a linear ramp of `soft` pixels across the edge.
    const double a = 0.5 - distance / soft;
    return a < 0.0 ? 0.0 : (a > 1.0 ? 1.0 : a);
}

void PaintDisc(Image& image, double cx, double cy, double rx, double ry, Colour c, double alpha, double soft)
{
    const int x0 = static_cast<int>(ExactFloor(cx - rx - soft)), x1 = static_cast<int>(ExactFloor(cx + rx + soft)) + 1;
    const int y0 = static_cast<int>(ExactFloor(cy - ry - soft)), y1 = static_cast<int>(ExactFloor(cy + ry + soft)) + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            const double r = ExactSqrt(dx * dx + dy * dy);
            // Distance to the edge, approximated in pixels by the smaller radius.
            const double edge = (r - 1.0) * (rx < ry ? rx : ry);
            image.Blend(x, y, c, alpha * Coverage(edge, soft));
        }
}

void PaintLine(Image& image, double x0, double y0, double x1, double y1, double width, Colour c, double alpha)
{
    const double minX = (x0 < x1 ? x0 : x1) - width - 1.0, maxX = (x0 > x1 ? x0 : x1) + width + 1.0;
    const double minY = (y0 < y1 ? y0 : y1) - width - 1.0, maxY = (y0 > y1 ? y0 : y1) + width + 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double lengthSquared = dx * dx + dy * dy;
    for (int y = static_cast<int>(ExactFloor(minY)); y <= static_cast<int>(maxY); ++y)
        for (int x = static_cast<int>(ExactFloor(minX)); x <= static_cast<int>(maxX); ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            double t = lengthSquared > 0.0 ? (px * dx + py * dy) / lengthSquared : 0.0;
            t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
            const double ex = px - dx * t, ey = py - dy * t;
            const double distance = ExactSqrt(ex * ex + ey * ey) - width * 0.5;
            image.Blend(x, y, c, alpha * Coverage(distance, 1.0));
        }
}

int TextWidth(const char* text, int scale)
{
    int n = 0;
    while (text[n])
        ++n;
    return n == 0 ? 0 : (n * (GLYPH_WIDTH + 1) - 1) * scale;
}

void PaintText(Image& image, const char* text, int x, int y, int scale, Colour c)
{
    for (int i = 0; text[i]; ++i)
        for (int gy = 0; gy < GLYPH_HEIGHT; ++gy)
            for (int gx = 0; gx < GLYPH_WIDTH; ++gx)
                if (GlyphPixel(static_cast<unsigned char>(text[i]), gx, gy))
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            image.Blend(x + (i * (GLYPH_WIDTH + 1) + gx) * scale + sx, y + gy * scale + sy, c, 1.0);
}

static std::uint8_t ToByte(double v)
{
    const double r = ExactFloor(v + 0.5);
    return static_cast<std::uint8_t>(r < 0.0 ? 0.0 : (r > 255.0 ? 255.0 : r));
}

static void WriteHeaders(ByteWriter& out, int width, int height, int bits, std::uint32_t compression,
                         std::uint32_t imageSize, std::uint32_t paletteSize)
{
    const std::uint32_t offset = 14 + 40 + paletteSize * 4;
    out.U8('B');
    out.U8('M');
    out.U32(offset + imageSize);
    out.U32(0);
    out.U32(offset);
    out.U32(40);
    out.I32(width);
    out.I32(height);  // positive: bottom-up rows
    out.U16(1);
    out.U16(static_cast<std::uint16_t>(bits));
    out.U32(compression);
    out.U32(imageSize);
    out.I32(2835);  // 72 dots per inch
    out.I32(2835);
    out.U32(paletteSize);
    out.U32(0);
}

std::vector<std::uint8_t> EncodeBitmap24(const Image& image)
{
    const int rowBytes = (image.width * 3 + 3) / 4 * 4;
    ByteWriter out;
    WriteHeaders(out, image.width, image.height, 24, 0, static_cast<std::uint32_t>(rowBytes * image.height), 0);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Colour& c = image.At(x, y);
            out.U8(ToByte(c.b));
            out.U8(ToByte(c.g));
            out.U8(ToByte(c.r));
        }
        for (int pad = image.width * 3; pad < rowBytes; ++pad)
            out.U8(0);
    }
    return out.bytes;
}

std::vector<std::uint8_t> EncodeBitmapRle8(int width, int height, const std::vector<std::uint8_t>& indices,
                                           const std::vector<Colour>& palette)
{
    // Encoded mode only: runs of up to 255 equal indices, an end-of-line mark
    // after each row and an end-of-bitmap mark after the last.
    ByteWriter data;
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = &indices[static_cast<std::size_t>(y) * width];
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            data.U8(static_cast<std::uint8_t>(run));
            data.U8(row[x]);
            x += run;
        }
        data.U8(0);
        data.U8(y == 0 ? 1 : 0);
    }
    ByteWriter out;
    WriteHeaders(out, width, height, 8, 1, static_cast<std::uint32_t>(data.bytes.size()), 256);
    for (int i = 0; i < 256; ++i) {
        const Colour c = i < static_cast<int>(palette.size()) ? palette[i] : Colour{};
        out.U8(ToByte(c.b));
        out.U8(ToByte(c.g));
        out.U8(ToByte(c.r));
        out.U8(0);
    }
    out.bytes.insert(out.bytes.end(), data.bytes.begin(), data.bytes.end());
    return out.bytes;
}
