#include <gtest/gtest.h>

#include <cstdint>

#include "platform/image_size.h"

namespace {

TEST(ImageBytes, TheProductOrNothingWhenSizeTCannotHoldIt)
{
    const struct {
        int64_t width, height;
        size_t bytesPerPixel;
        bool fitsIn32Bits, fitsIn64Bits;
    } cases[] = {
        {0, 0, 4, true, true},
        {640, 480, 4, true, true},
        {16384, 16384, 4, true, true},
        {32768, 32768, 4, false, true},  // 2^32
        {65536, 65536, 1, false, true},  // 2^32
        {1 << 30, 1 << 30, 4, false, true},
        {INT32_MAX, INT32_MAX, 4, false, true},
        {int64_t(1) << 32, int64_t(1) << 32, 1, false, false},  // 2^64
        {INT64_MAX, 3, 1, false, false},
        {-1, 1, 4, false, false},
        {1, -1, 4, false, false},
        {-1, -1, 1, false, false},  // whose product alone would be 1
        {INT64_MIN, INT64_MIN, 1, false, false},
    };
    for (const auto& c : cases) {
        const bool fits = sizeof(size_t) == 4 ? c.fitsIn32Bits : c.fitsIn64Bits;
        size_t bytes = 0;
        ASSERT_EQ(ImageBytes(c.width, c.height, c.bytesPerPixel, &bytes), fits) << c.width << " x " << c.height;
        if (fits) {
            EXPECT_EQ(bytes, uint64_t(c.width) * uint64_t(c.height) * c.bytesPerPixel) << c.width << " x " << c.height;
        }
    }
}

}  // namespace
