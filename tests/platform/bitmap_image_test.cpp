#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/bitmap_image.h"

namespace {

void PutLittle(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// A BMP file's headers as the module's bitmaps have them, followed by
// pixelBytes bytes counting up.
std::vector<uint8_t> BmpFile(int32_t width, int32_t height, uint16_t bitsPerPixel, size_t pixelBytes)
{
    std::vector<uint8_t> file(54 + pixelBytes);
    file[0] = 'B';
    file[1] = 'M';
    PutLittle(file, 2, uint32_t(file.size()), 4);
    PutLittle(file, 10, 54, 4);  // where the pixels start
    PutLittle(file, 14, 40, 4);  // the info header's size
    PutLittle(file, 18, uint32_t(width), 4);
    PutLittle(file, 22, uint32_t(height), 4);
    PutLittle(file, 26, 1, 2);  // planes
    PutLittle(file, 28, bitsPerPixel, 2);
    for (size_t i = 0; i < pixelBytes; ++i)
        file[54 + i] = uint8_t(i);
    return file;
}

bool Read(const std::vector<uint8_t>& file, BitmapImage* image)
{
    return ReadBitmapImage(ByteSpan{file.data(), file.size()}, image);
}

TEST(BitmapImage, ReadsRowsPaddedToWholeWords)
{
    const std::vector<uint8_t> file = BmpFile(3, 2, 24, 2 * 12);
    BitmapImage image;
    ASSERT_TRUE(Read(file, &image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.stride, 12);
    EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 24),
              std::vector<uint8_t>(file.begin() + 54, file.end()));
    DeleteBitmapImage(&image);
}

// 65536 × 65536 pixels of 3 bytes take 3 × 2^32 bytes, which a 32-bit size_t
// wraps to 0: a file that holds no pixels would pass for a whole one.
TEST(BitmapImage, PixelsTheFileDoesNotHoldAreRefused)
{
    const struct {
        int32_t width, height;
        uint16_t bitsPerPixel;
        size_t pixelBytes;
    } cases[] = {
        {65536, 65536, 24, 0}, {65536, 65536, 24, 16}, {3, 2, 24, 23}, {3, 2, 32, 24}, {0, 2, 24, 24}, {3, -2, 24, 24},
    };
    for (const auto& c : cases) {
        BitmapImage image;
        EXPECT_FALSE(Read(BmpFile(c.width, c.height, c.bitsPerPixel, c.pixelBytes), &image))
            << c.width << " x " << c.height << " x " << c.bitsPerPixel << ", " << c.pixelBytes << " bytes";
        EXPECT_EQ(image.pixels, nullptr);
    }
}

}  // namespace
