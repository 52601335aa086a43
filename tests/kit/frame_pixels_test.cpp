#include <gtest/gtest.h>

#include <new>

#include "kit/headless_gl.h"

namespace {

// Refused as memory is, which every caller handles, before OpenGL is asked
// for anything: no context is needed. 32768 × 32768 pixels of 4 bytes take
// 2^32 bytes, which a 32-bit size_t wraps to 0.
TEST(FramePixels, SizesThatCannotBeHeldAreRefusedAsMemoryIs)
{
    const struct {
        int width, height;
        bool wrapsOnlyIn32Bits;
    } cases[] = {{-1, 480, false}, {640, -1, false}, {32768, 32768, true}, {65536, 16384, true}};
    for (const auto& c : cases) {
        if (c.wrapsOnlyIn32Bits && sizeof(size_t) > 4)
            continue;
        EXPECT_THROW(ReadFramePixels(c.width, c.height), std::bad_alloc) << c.width << " x " << c.height;
    }
}

}  // namespace
