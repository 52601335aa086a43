#include "icon.h"

#include <iterator>

#include "byte_writer.h"
#include "exact_math.h"
#include "hand_render.h"

namespace {

// Each icon pixel is the mean of this many samples along either axis.
constexpr int SUPERSAMPLING = 4;
constexpr int ROCK_FRAME = 52;

struct IconPixels {
    Image colour;
    std::vector<double> alpha;  // 0 to 1, rows top to bottom
};

// The badge and the fist at size x size pixels: a blue disc, on which the
// skin-toned fist stands out, inside a gold rim that reads on a dark
// taskbar and a thin dark edge that reads on a light one. The rings keep at
// least a pixel and a half and most of a pixel at the smallest size; the fist
// fills more of the small badges, where its detail would be lost.
IconPixels PaintIcon(const HandMesh& hand, const Image& skin, int size)
{
    const int big = size * SUPERSAMPLING;
    Image canvas(big, big, {});
    for (int y = 0; y < big; ++y)
        for (int x = 0; x < big; ++x)
            canvas.At(x, y) = MixColour({56.0, 104.0, 214.0}, {18.0, 34.0, 112.0}, static_cast<double>(y) / big);
    const bool small = size <= 24;
    HandView view;
    view.centreX = (small ? 0.58 : 0.56) * big;
    view.centreY = (small ? 1.06 : 0.98) * big;
    view.scale = (small ? 0.0185 : 0.015) * big;
    view.turn = 0.3;
    view.tilt = 0.45;
    RenderHand(canvas, hand, skin, ROCK_FRAME, view);

    const Colour rimColour{255.0, 202.0, 64.0}, edgeColour{36.0, 18.0, 8.0};
    const double edge = (size * 0.03 > 0.8 ? size * 0.03 : 0.8) * SUPERSAMPLING;
    const double rim = (size * 0.06 > 1.5 ? size * 0.06 : 1.5) * SUPERSAMPLING;
    IconPixels icon{Image(size, size, {}), std::vector<double>(static_cast<std::size_t>(size) * size, 0.0)};
    const double centre = 0.5 * big, radius = 0.5 * big - 0.5;
    const double rimInner = radius - edge - rim, edgeInner = radius - edge;
    const double samples = SUPERSAMPLING * SUPERSAMPLING;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Colour sum;
            int inside = 0;
            for (int sy = 0; sy < SUPERSAMPLING; ++sy)
                for (int sx = 0; sx < SUPERSAMPLING; ++sx) {
                    const int bx = x * SUPERSAMPLING + sx, by = y * SUPERSAMPLING + sy;
                    const double dx = bx + 0.5 - centre, dy = by + 0.5 - centre;
                    const double distanceSquared = dx * dx + dy * dy;
                    if (distanceSquared > radius * radius)
                        continue;
                    const Colour& c = distanceSquared > edgeInner * edgeInner   ? edgeColour
                                      : distanceSquared > rimInner * rimInner ? rimColour
                                                                                : canvas.At(bx, by);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                    ++inside;
                }
            if (inside == 0)
                continue;
            // The colour of the covered samples; their share is the alpha.
            icon.colour.At(x, y) = ScaleColour(sum, 1.0 / inside);
            icon.alpha[static_cast<std::size_t>(y) * size + x] = inside / samples;
        }
    return icon;
}

std::uint8_t ToByte(double v)
{
    const double r = ExactFloor(v + 0.5);
    return static_cast<std::uint8_t>(r < 0.0 ? 0.0 : (r > 255.0 ? 255.0 : r));
}

// A BITMAPINFOHEADER of twice the height (colour, then mask), the pixels
// bottom-up as blue, green, red, alpha, then the 1-bit mask (set where
// nothing shows), each row padded to 4 bytes.
std::vector<std::uint8_t> EncodeIconImage(const IconPixels& icon)
{
    const int size = icon.colour.width;
    const int maskRowBytes = (size + 31) / 32 * 4;
    ByteWriter out;
    out.U32(40);
    out.I32(size);
    out.I32(2 * size);
    out.U16(1);
    out.U16(32);
    out.U32(0);
    out.U32(static_cast<std::uint32_t>(size * size * 4 + maskRowBytes * size));
    for (int i = 0; i < 4; ++i)
        out.U32(0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const Colour& c = icon.colour.At(x, y);
            out.U8(ToByte(c.b));
            out.U8(ToByte(c.g));
            out.U8(ToByte(c.r));
            out.U8(ToByte(255.0 * icon.alpha[static_cast<std::size_t>(y) * size + x]));
        }
    for (int y = size - 1; y >= 0; --y)
        for (int byte = 0; byte < maskRowBytes; ++byte) {
            std::uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                if (x < size && ToByte(255.0 * icon.alpha[static_cast<std::size_t>(y) * size + x]) == 0)
                    bits |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            out.U8(bits);
        }
    return out.bytes;
}

}  // namespace

std::vector<std::uint8_t> EncodeIcon(const HandMesh& hand, const Image& skin)
{
    std::vector<std::vector<std::uint8_t>> images;
    for (int i = static_cast<int>(std::size(ICON_SIZES)) - 1; i >= 0; --i)
        images.push_back(EncodeIconImage(PaintIcon(hand, skin, ICON_SIZES[i])));
    // The directory: a header, one entry per image, then the images.
    ByteWriter out;
    out.U16(0);
    out.U16(1);
    out.U16(static_cast<std::uint16_t>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = ICON_SIZES[std::size(ICON_SIZES) - 1 - i];
        // 256 is written as 0, the field being a byte.
        out.U8(static_cast<std::uint8_t>(size % 256));
        out.U8(static_cast<std::uint8_t>(size % 256));
        out.U8(0);  // no palette
        out.U8(0);
        out.U16(1);
        out.U16(32);
        out.U32(static_cast<std::uint32_t>(images[i].size()));
        out.U32(offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::vector<std::uint8_t>& image : images)
        out.bytes.insert(out.bytes.end(), image.begin(), image.end());
    return out.bytes;
}
