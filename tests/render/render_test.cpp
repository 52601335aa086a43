/*
 * Checks bitmap loading and the plasma texture against a real OpenGL context by comparing what the
 * driver holds, read back with glGetTexImage, with the bytes on the CPU side. The fixture's tests
 * need the context that SetUp makes, as they call OpenGL themselves. A plasma goes through Create,
 * which fills its tables, then FillTexels or Update, which turn tables and phases into pixels, and
 * last Release. The closing test stands outside the fixture because it covers sizes that are
 * turned down early.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kit/headless_gl.h"
#include "render/bitmap_texture.h"
#include "render/plasma.h"
#include "state/random.h"
#include "tests/support/temp_folder.h"

namespace {

class GlRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = CreateHeadlessGl(64, 64);
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which
        // then passes on a null context.
        ASSERT_NE(context, nullptr) << "no headless OpenGL context";
    }
    void TearDown() override { DestroyHeadlessGl(context); }

    HeadlessGl* context = nullptr;
};

TEST_F(GlRender, BitmapTextureStartsWithTheBottomLeftPixelInRgbOrder)
{
    // The asset as the generator wrote it: every system binds it its own way.
    const std::string file = ReadWholeFile(KB_SOURCE_DIR "/resources/bitmap-105.bmp");
    // A BMP's two headers take 14 + 40 bytes, so this also keeps the four-byte read at offset 10,
    // where the pixel data's position is stored, inside the file.
    ASSERT_GT(file.size(), 54u);
    uint32_t pixelOffset;
    std::memcpy(&pixelOffset, file.data() + 10, 4);
    // Points into file's buffer, so file must outlive it. The expected values rely on BMP rows
    // running bottom up, as OpenGL's do.
    const auto* bottomLeft = reinterpret_cast<const uint8_t*>(file.data()) + pixelOffset;  // blue, green, red

    const uint32_t name = LoadBitmapTexture(nullptr, 105);
    ASSERT_NE(name, 0u);
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
    std::vector<uint8_t> texels(256 * 256 * 3);
    // Packs rows without padding to match the vector's size; at 256 * 3 = 768 bytes a row, the
    // default alignment of 4 would fit as well.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[0], bottomLeft[2]);
    EXPECT_EQ(texels[1], bottomLeft[1]);
    EXPECT_EQ(texels[2], bottomLeft[0]);
    GLint wrap = 0, minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(wrap, GL_CLAMP);
    EXPECT_EQ(minFilter, GL_LINEAR);
    glDeleteTextures(1, &name);
}

TEST_F(GlRender, AnUnknownBitmapGivesAFreshNameWithNoImage)
{
    for (uint16_t id : {uint16_t(104), uint16_t(103), uint16_t(999)}) {
        const uint32_t name = LoadBitmapTexture(nullptr, id);
        EXPECT_NE(name, 0u) << id;
        // Starts at -1 so that the 0 expected below must have come from OpenGL.
        GLint width = -1;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, 0) << id;
        glDeleteTextures(1, &name);
    }
}

TEST_F(GlRender, PlasmaTablesAfterCreate)
{
    PlasmaTexture plasma;
    plasma.Create(32);
    ASSERT_TRUE(plasma.IsCreated());
    const struct {
        int index, value;
    } waves[] = {{0, 63},  {1, 62},  {32, 53}, {63, 32},  {64, 32},  {100, 8},  {117, 2},
                 {127, 2}, {137, 2}, {150, 6}, {191, 32}, {192, 33}, {200, 39}, {255, 62}};
    for (const auto& wave : waves)
        EXPECT_EQ(plasma.waveTable[wave.index], wave.value) << wave.index;
    // Samples near the joins of the colour ramps: magenta, yellow, cyan, blue and magenta again.
    // Entries 255 and 0 match, so the cycle closes without a jump.
    const struct {
        int index;
        uint8_t red, green, blue;
    } colours[] = {{0, 252, 0, 252}, {63, 252, 252, 0}, {64, 252, 252, 0}, {128, 0, 252, 252},
                   {191, 0, 0, 252}, {192, 0, 0, 252},  {255, 252, 0, 252}};
    for (const auto& colour : colours) {
        EXPECT_EQ(plasma.palette[colour.index].red, colour.red) << colour.index;
        EXPECT_EQ(plasma.palette[colour.index].green, colour.green) << colour.index;
        EXPECT_EQ(plasma.palette[colour.index].blue, colour.blue) << colour.index;
    }
    for (int i = 0; i < 32 * 32 * 4; ++i)
        ASSERT_EQ(plasma.pixels[i], 0) << i;
    EXPECT_NE(plasma.textureName, 0u);
    plasma.Release();
}

TEST_F(GlRender, PlasmaTexelsSumSixWavesInEightBits)
{
    PlasmaTexture plasma;
    plasma.Create(32);
    plasma.FillTexels();  // all phases 0: 6 × 63 = 378 → entry 122
    const RgbColour expected = plasma.palette[122];
    EXPECT_EQ(plasma.pixels[0], expected.red);
    EXPECT_EQ(plasma.pixels[1], expected.green);
    EXPECT_EQ(plasma.pixels[2], expected.blue);
    EXPECT_EQ(plasma.pixels[3], 255);
    // Texel (i, j) = (1, 2) lies in row 2.
    const int* w = plasma.waveTable;
    // The cast keeps the sum modulo 256, so it is always a valid palette index.
    const uint8_t s = uint8_t(w[1] + w[2] + w[8] + w[6] + w[4] + w[5]);
    // Four bytes a texel put this one's red at 4 * 65 = 260 and its blue at 262.
    EXPECT_EQ(plasma.pixels[4 * (2 * 32 + 1)], plasma.palette[s].red);
    EXPECT_EQ(plasma.pixels[4 * (2 * 32 + 1) + 2], plasma.palette[s].blue);
}

TEST_F(GlRender, PlasmaUpdateRotatesThePaletteDriftsThePhasesAndUploads)
{
    PlasmaTexture plasma;
    plasma.Create(32);
    const RgbColour first = plasma.palette[0], second = plasma.palette[1];
    SeedRandom(7);
    const int draws[4] = {RandomDraw(), RandomDraw(), RandomDraw(), RandomDraw()};
    // Seeding again makes Update meet the same four draws, which it must take in phase order for
    // the checks below to hold.
    SeedRandom(7);
    plasma.Update();
    EXPECT_EQ(plasma.palette[255].green, first.green);
    EXPECT_EQ(plasma.palette[255].blue, first.blue);
    EXPECT_EQ(plasma.palette[0].green, second.green);
    // Phases start at 0 and wrap in eight bits: a remainder of 1 gives -4 + 1 = -3, stored as 253.
    EXPECT_EQ(plasma.phase[0], uint8_t(-4 + draws[0] % 2));
    EXPECT_EQ(plasma.phase[1], uint8_t(-(draws[1] % 3)));
    EXPECT_EQ(plasma.phase[2], uint8_t(4 + draws[2] % 2));
    EXPECT_EQ(plasma.phase[3], uint8_t(-(draws[3] % 3)));
    for (int texel = 0; texel < 32 * 32; ++texel)
        ASSERT_EQ(plasma.pixels[4 * texel + 3], 255);

    std::vector<uint8_t> uploaded(32 * 32 * 4);
    glBindTexture(GL_TEXTURE_2D, plasma.textureName);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, uploaded.data());
    EXPECT_EQ(std::memcmp(uploaded.data(), plasma.pixels, uploaded.size()), 0);
    plasma.Release();
}

TEST_F(GlRender, PlasmaReleaseIsSafeBeforeCreateAndTwice)
{
    PlasmaTexture plasma;
    plasma.Release();
    plasma.Create(32);
    // Kept because Release zeroes the field, and the old name is needed to ask OpenGL whether the
    // texture is gone.
    const uint32_t name = plasma.textureName;
    plasma.Release();
    EXPECT_FALSE(plasma.IsCreated());
    EXPECT_EQ(plasma.textureName, 0u);
    EXPECT_FALSE(glIsTexture(name));
    plasma.Release();
}

// Refused before anything reaches OpenGL, so no context is needed. A side of
// 2^30 asks for 4 EiB; where size_t is 32 bits wide its square wraps to 0,
// which calloc grants. A negative side squares to a small positive number.
TEST(Plasma, SidesWhosePixelsCannotBeHeldMakeNoPlasma)
{
    // INT32_MIN squared is 2^62, and at four bytes a pixel that makes 2^64, which wraps to 0 even
    // in 64 bits.
    for (int32_t side : {1 << 30, -1, INT32_MIN}) {
        PlasmaTexture plasma;
        plasma.Create(side);
        EXPECT_FALSE(plasma.IsCreated()) << side;
        EXPECT_EQ(plasma.textureName, 0u) << side;
        plasma.Release();
    }
}

}  // namespace
