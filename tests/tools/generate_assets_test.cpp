// The asset generator reproduces the committed resources exactly, and those
// resources have the shapes the module relies on: the bitmap formats and
// tones, and a closed, rigged and animated hand model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "math/matrix4.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"

namespace {

const char* const ASSET_NAMES[] = {"hand.ms3d",      "bitmap-102.bmp",  "bitmap-103.bmp", "bitmap-105.bmp",
                                   "bitmap-106.bmp", "bitmap-107.bmp",  "bitmap-108.bmp", "bitmap-109.bmp",
                                   "bitmap-110.bmp", "knucklebrawl.ico"};

std::string ResourcePath(const std::string& name)
{
    return std::string(KB_SOURCE_DIR) + "/resources/" + name;
}

// Little-endian reads from a byte string, with a cursor.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;

    bool Has(std::size_t n) const { return at + n <= bytes.size(); }
    std::uint32_t U(int n)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= std::uint32_t(std::uint8_t(bytes.at(at + i))) << (8 * i);
        at += n;
        return v;
    }
    std::int32_t I32() { return std::int32_t(U(4)); }
    float F32()
    {
        const std::uint32_t bits = U(4);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::string Text(int n)
    {
        std::string s = bytes.substr(at, n);
        at += n;
        return s.substr(0, s.find('\0'));
    }
};

// ---------------------------------------------------------------------------
// Reproduction

TEST(GenerateAssets, ReproducesTheCommittedResourcesByteForByte)
{
    TempFolder folder;
    ASSERT_EQ(RunProgram({KB_GENERATE_ASSETS_PATH, folder.path}).status, 0);
    for (const char* name : ASSET_NAMES) {
        const std::string made = ReadWholeFile(folder.path + "/" + name);
        const std::string committed = ReadWholeFile(ResourcePath(name));
        ASSERT_FALSE(made.empty()) << name;
        EXPECT_TRUE(made == committed) << name << " differs from the committed file (" << made.size() << " vs "
                                       << committed.size() << " bytes)";
    }
}

TEST(GenerateAssets, RefusesAMissingOrUnwritableFolder)
{
    EXPECT_NE(RunProgram({KB_GENERATE_ASSETS_PATH}).status, 0);
    TempFolder folder;
    const ProgramRun missing = RunProgram({KB_GENERATE_ASSETS_PATH, folder.path + "/no/such/folder"});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.status, -1);
}

// ---------------------------------------------------------------------------
// Bitmaps

struct BitmapInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t pixelOffset = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t fileSize = 0;
    std::uint32_t paletteSize = 0;
};

BitmapInfo ReadBitmapInfo(const std::string& bytes)
{
    Reader r{bytes};
    BitmapInfo info;
    EXPECT_EQ(r.Text(2), "BM");
    info.fileSize = r.U(4);
    r.U(4);
    info.pixelOffset = r.U(4);
    EXPECT_EQ(r.U(4), 40u);  // BITMAPINFOHEADER
    info.width = r.I32();
    info.height = r.I32();
    EXPECT_EQ(r.U(2), 1u);
    info.bits = int(r.U(2));
    info.compression = r.U(4);
    info.imageSize = r.U(4);
    r.U(4);
    r.U(4);
    info.paletteSize = r.U(4);
    return info;
}

// RGB of the 24-bit picture, rows top to bottom.
std::vector<std::uint8_t> ReadRgb24(const std::string& bytes, const BitmapInfo& info)
{
    const int rowBytes = (info.width * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < info.height; ++y) {
        const std::size_t row = info.pixelOffset + std::size_t(info.height - 1 - y) * rowBytes;
        for (int x = 0; x < info.width; ++x)
            for (int c = 2; c >= 0; --c)
                rgb.push_back(std::uint8_t(bytes.at(row + x * 3 + c)));
    }
    return rgb;
}

struct BitmapCase {
    const char* name;
    int width;
    int height;
    int bits;
    std::uint32_t compression;
};

TEST(GenerateAssets, BitmapsHaveTheirSizesAndFormats)
{
    const BitmapCase cases[] = {
        {"bitmap-102.bmp", 256, 128, 24, 0}, {"bitmap-103.bmp", 3072, 32, 8, 1},  {"bitmap-105.bmp", 256, 256, 24, 0},
        {"bitmap-106.bmp", 256, 256, 24, 0}, {"bitmap-107.bmp", 256, 256, 24, 0}, {"bitmap-108.bmp", 256, 256, 24, 0},
        {"bitmap-109.bmp", 256, 256, 24, 0}, {"bitmap-110.bmp", 270, 300, 24, 0},
    };
    for (const BitmapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = ReadWholeFile(ResourcePath(c.name));
        const BitmapInfo info = ReadBitmapInfo(bytes);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);  // positive: stored bottom-up
        EXPECT_EQ(info.bits, c.bits);
        EXPECT_EQ(info.compression, c.compression);
        EXPECT_EQ(info.fileSize, bytes.size());
        EXPECT_EQ(info.pixelOffset + info.imageSize, bytes.size());
        if (c.bits == 24) {
            EXPECT_EQ(info.pixelOffset, 54u);
            EXPECT_EQ(info.imageSize, std::uint32_t((c.width * 3 + 3) / 4 * 4 * c.height));
        } else {
            EXPECT_EQ(info.paletteSize, 256u);
            EXPECT_EQ(info.pixelOffset, 54u + 256u * 4u);
        }
    }
}

// The icon's directory names each size once, largest first, as 32-bit
// pixels with alpha (256 written as 0); each image is a header of twice the
// height, the pixels and the mask, and the images follow one another to the
// end of the file. Each badge reads on a light and on a dark background: going
// in from its edge along the middle row, its outline holds a pixel that
// stands out from white and one that stands out from black.
TEST(GenerateAssets, IconHoldsEverySizeWithAlphaAndReadsOnLightAndDark)
{
    const std::string bytes = ReadWholeFile(ResourcePath("knucklebrawl.ico"));
    Reader in{bytes};
    ASSERT_TRUE(in.Has(6));
    EXPECT_EQ(in.U(2), 0u);
    EXPECT_EQ(in.U(2), 1u);
    const int sizes[] = {256, 48, 32, 24, 16};
    ASSERT_EQ(in.U(2), std::size(sizes));
    std::uint32_t expectedOffset = 6 + 16 * std::size(sizes);
    for (int size : sizes) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(in.Has(16));
        EXPECT_EQ(in.U(1), std::uint32_t(size % 256));
        EXPECT_EQ(in.U(1), std::uint32_t(size % 256));
        in.U(2);
        EXPECT_EQ(in.U(2), 1u);
        EXPECT_EQ(in.U(2), 32u);
        const std::uint32_t length = in.U(4), offset = in.U(4);
        EXPECT_EQ(offset, expectedOffset);
        EXPECT_EQ(length, 40u + std::uint32_t(size * size * 4) + std::uint32_t((size + 31) / 32 * 4 * size));
        expectedOffset = offset + length;
        Reader image{bytes, offset};
        ASSERT_TRUE(image.Has(16));
        EXPECT_EQ(image.U(4), 40u);
        EXPECT_EQ(image.I32(), size);
        EXPECT_EQ(image.I32(), 2 * size);
        image.U(2);
        EXPECT_EQ(image.U(2), 32u);
        ASSERT_LE(std::size_t(offset) + length, bytes.size());
        // The badge is round: its corners show nothing, its middle is opaque.
        const std::size_t pixels = offset + 40;
        const auto channel = [&](int x, int y, int c) {
            return std::uint8_t(bytes.at(pixels + ((size - 1 - y) * size + x) * 4 + c));
        };
        EXPECT_EQ(channel(0, 0, 3), 0);
        EXPECT_EQ(channel(size - 1, size - 1, 3), 0);
        EXPECT_EQ(channel(size / 2, size / 2, 3), 255);
        // The outline: the outer eighth of the radius, over white and black.
        double darkest = 255.0, lightest = 0.0;
        for (int x = 0; x < size / 16 + 2; ++x) {
            const double alpha = channel(x, size / 2, 3) / 255.0;
            const double luma = 0.2126 * channel(x, size / 2, 2) + 0.7152 * channel(x, size / 2, 1) +
                                0.0722 * channel(x, size / 2, 0);
            darkest = std::min(darkest, luma * alpha + 255.0 * (1.0 - alpha));
            lightest = std::max(lightest, luma * alpha);
        }
        EXPECT_LE(darkest, 255.0 - 110.0) << "nothing in the outline stands out from white";
        EXPECT_GE(lightest, 110.0) << "nothing in the outline stands out from black";
    }
    EXPECT_EQ(expectedOffset, bytes.size());
}

TEST(GenerateAssets, SkinTexturesAverageToTheirTones)
{
    const struct {
        const char* name;
        double r, g, b;
    } tones[] = {{"bitmap-105.bmp", 217, 166, 141},
                 {"bitmap-106.bmp", 222, 180, 137},
                 {"bitmap-107.bmp", 169, 86, 46},
                 {"bitmap-108.bmp", 84, 0, 0}};
    for (const auto& tone : tones) {
        SCOPED_TRACE(tone.name);
        const std::string bytes = ReadWholeFile(ResourcePath(tone.name));
        const std::vector<std::uint8_t> rgb = ReadRgb24(bytes, ReadBitmapInfo(bytes));
        double sum[3] = {0, 0, 0};
        for (std::size_t i = 0; i < rgb.size(); ++i)
            sum[i % 3] += rgb[i];
        const double pixels = double(rgb.size() / 3);
        EXPECT_NEAR(sum[0] / pixels, tone.r, 4.0);
        EXPECT_NEAR(sum[1] / pixels, tone.g, 4.0);
        EXPECT_NEAR(sum[2] / pixels, tone.b, 4.0);
        // One drawing in four tones: the marks (creases, nails) vary the
        // picture, it is no flat fill.
        double spread = 0.0;
        for (std::size_t i = 0; i < rgb.size(); i += 3)
            spread += std::fabs(rgb[i] - sum[0] / pixels);
        EXPECT_GT(spread / pixels, 2.0);
    }
}

TEST(GenerateAssets, SkullTileWrapsWithoutASeam)
{
    const std::string bytes = ReadWholeFile(ResourcePath("bitmap-109.bmp"));
    const BitmapInfo info = ReadBitmapInfo(bytes);
    const std::vector<std::uint8_t> rgb = ReadRgb24(bytes, info);
    auto at = [&](int x, int y, int c) { return double(rgb[(std::size_t(y) * info.width + x) * 3 + c]); };
    // The summed colour step between two columns (and the same two rows).
    auto step = [&](int a, int b) {
        double sum = 0.0;
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                sum += std::fabs(at(a, i, c) - at(b, i, c)) + std::fabs(at(i, a, c) - at(i, b, c));
        return sum;
    };
    // Across the wrap the picture changes no more than just inside either
    // edge; a tile painted without wrapping shows a seam several times larger.
    const double inside = (step(254, 255) + step(0, 1)) / 2.0;
    EXPECT_LT(step(255, 0), 2.0 * inside + 256.0);
}

// Decodes a BI_RLE8 bitmap into palette indices, rows top to bottom; fails
// the test on a malformed stream.
std::vector<std::uint8_t> DecodeRle8(const std::string& bytes, const BitmapInfo& info)
{
    std::vector<std::uint8_t> indices(std::size_t(info.width) * info.height, 0);
    Reader r{bytes, info.pixelOffset};
    int x = 0, y = info.height - 1;
    while (true) {
        if (!r.Has(2)) {
            ADD_FAILURE() << "the run-length data ends without an end-of-bitmap mark";
            return {};
        }
        const int count = int(r.U(1));
        const int value = int(r.U(1));
        if (count > 0) {
            if (x + count > info.width || y < 0) {
                ADD_FAILURE() << "a run leaves the picture at row " << y;
                return {};
            }
            for (int i = 0; i < count; ++i)
                indices[std::size_t(y) * info.width + x++] = std::uint8_t(value);
        } else if (value == 0) {
            EXPECT_EQ(x, info.width) << "row " << y << " not filled";
            x = 0;
            --y;
        } else if (value == 1) {
            EXPECT_EQ(y, 0);
            EXPECT_EQ(x, info.width);
            EXPECT_EQ(r.at, bytes.size());
            return indices;
        } else {
            ADD_FAILURE() << "unexpected escape " << value;
            return {};
        }
    }
}

TEST(GenerateAssets, FontStripHoldsNinetySixDistinctGlyphs)
{
    const std::string bytes = ReadWholeFile(ResourcePath("bitmap-103.bmp"));
    const BitmapInfo info = ReadBitmapInfo(bytes);
    const std::vector<std::uint8_t> indices = DecodeRle8(bytes, info);
    ASSERT_EQ(indices.size(), 3072u * 32u);
    std::map<std::vector<std::uint8_t>, int> seen;
    for (int g = 0; g < 96; ++g) {
        std::vector<std::uint8_t> cell;
        int ink = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                cell.push_back(indices[std::size_t(y) * 3072 + g * 32 + x]);
                ink += cell.back() != 0;
            }
        if (g == 0)
            EXPECT_EQ(ink, 0) << "the space is blank";
        else
            EXPECT_GT(ink, 0) << "character " << (32 + g);
        const auto [where, fresh] = seen.emplace(cell, g);
        EXPECT_TRUE(fresh) << "character " << (32 + g) << " draws like " << (32 + where->second);
    }
    // The ink is the palette's brightest entry and the background its darkest.
    const std::size_t palette = 54;
    EXPECT_EQ(std::uint8_t(bytes[palette + 255 * 4]), 255);
    EXPECT_EQ(std::uint8_t(bytes[palette]), 0);
}

// ---------------------------------------------------------------------------
// The hand model

struct Key {
    float time;
    float value[3];
};

struct Joint {
    std::string name;
    std::string parent;
    float rotation[3];
    float position[3];
    std::vector<Key> rotationKeys;
    std::vector<Key> translationKeys;
};

struct Hand {
    std::int32_t version = 0;
    std::vector<std::array<float, 3>> positions;
    std::vector<int> vertexJoints;
    std::vector<std::array<int, 3>> triangles;
    std::vector<int> triangleGroups;
    std::vector<std::array<float, 9>> normals;
    std::vector<std::array<float, 6>> texture;
    std::vector<std::vector<int>> groupTriangles;
    std::vector<int> groupMaterials;
    std::vector<std::string> materialNames;
    std::vector<int> materialModes;
    float framesPerSecond = 0;
    std::int32_t totalFrames = 0;
    std::vector<Joint> joints;
    std::string trailer;
};

Hand ReadHand()
{
    const std::string bytes = ReadWholeFile(ResourcePath("hand.ms3d"));
    Reader r{bytes};
    Hand h;
    EXPECT_EQ(r.Text(10), "MS3D000000");
    h.version = r.I32();
    for (int n = int(r.U(2)), i = 0; i < n; ++i) {
        r.U(1);
        h.positions.push_back({r.F32(), r.F32(), r.F32()});
        h.vertexJoints.push_back(std::int8_t(r.U(1)));
        r.U(1);
    }
    for (int n = int(r.U(2)), i = 0; i < n; ++i) {
        r.U(2);
        h.triangles.push_back({int(r.U(2)), int(r.U(2)), int(r.U(2))});
        std::array<float, 9> normal;
        for (float& f : normal)
            f = r.F32();
        h.normals.push_back(normal);
        std::array<float, 6> st;
        for (float& f : st)
            f = r.F32();
        h.texture.push_back(st);
        r.U(1);
        h.triangleGroups.push_back(int(r.U(1)));
    }
    for (int n = int(r.U(2)), i = 0; i < n; ++i) {
        r.U(1);
        r.Text(32);
        std::vector<int> indices;
        for (int k = int(r.U(2)), j = 0; j < k; ++j)
            indices.push_back(int(r.U(2)));
        h.groupTriangles.push_back(indices);
        h.groupMaterials.push_back(std::int8_t(r.U(1)));
    }
    for (int n = int(r.U(2)), i = 0; i < n; ++i) {
        h.materialNames.push_back(r.Text(32));
        for (int f = 0; f < 18; ++f)
            r.F32();
        h.materialModes.push_back(int(r.U(1)));
        r.Text(128);
        r.Text(128);
    }
    h.framesPerSecond = r.F32();
    r.F32();
    h.totalFrames = r.I32();
    for (int n = int(r.U(2)), i = 0; i < n; ++i) {
        Joint j;
        r.U(1);
        j.name = r.Text(32);
        j.parent = r.Text(32);
        for (float& f : j.rotation)
            f = r.F32();
        for (float& f : j.position)
            f = r.F32();
        const int rotations = int(r.U(2));
        const int translations = int(r.U(2));
        for (int k = 0; k < rotations + translations; ++k) {
            Key key{r.F32(), {r.F32(), r.F32(), r.F32()}};
            (k < rotations ? j.rotationKeys : j.translationKeys).push_back(key);
        }
        h.joints.push_back(j);
    }
    h.trailer = bytes.substr(r.at);
    return h;
}

const char* const JOINT_NAMES[] = {"wrist",  "thumb0",  "thumb1",  "thumb2",  "index0",  "index1",  "index2",
                                   "index3", "middle0", "middle1", "middle2", "middle3", "ring0",   "ring1",
                                   "ring2",  "ring3",   "little0", "little1", "little2", "little3", "arm"};
const char* const JOINT_PARENTS[] = {"",       "wrist", "thumb0",  "thumb1",  "wrist",   "index0",  "index1",
                                     "index2", "wrist", "middle0", "middle1", "middle2", "wrist",   "ring0",
                                     "ring1",  "ring2", "wrist",   "little0", "little1", "little2", "wrist"};

TEST(GenerateAssets, HandHasTheJointTableAnimationHeaderAndTrailer)
{
    const Hand h = ReadHand();
    EXPECT_EQ(h.version, 4);
    EXPECT_EQ(h.framesPerSecond, 24.0f);
    EXPECT_EQ(h.totalFrames, 90);
    ASSERT_EQ(h.joints.size(), 21u);
    for (int i = 0; i < 21; ++i) {
        SCOPED_TRACE(JOINT_NAMES[i]);
        EXPECT_EQ(h.joints[i].name, JOINT_NAMES[i]);
        EXPECT_EQ(h.joints[i].parent, JOINT_PARENTS[i]);
        // One rotation and one translation key per frame, frame f at f / 24 s.
        ASSERT_EQ(h.joints[i].rotationKeys.size(), 90u);
        ASSERT_EQ(h.joints[i].translationKeys.size(), 90u);
        for (int f = 1; f <= 90; ++f) {
            EXPECT_EQ(h.joints[i].rotationKeys[f - 1].time, float(f / 24.0));
            EXPECT_EQ(h.joints[i].translationKeys[f - 1].time, float(f / 24.0));
        }
    }
    EXPECT_EQ(h.joints[1].position[0], 8.75f);
    EXPECT_EQ(h.joints[1].position[1], 0.0f);
    EXPECT_EQ(h.joints[1].position[2], 11.625f);
    EXPECT_EQ(h.joints[1].rotation[1], 0.6452192f);
    // Sub-version 1, then no group, material or joint comments and no model
    // comment: twenty bytes, and the file ends there.
    const std::string trailer("\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20);
    EXPECT_TRUE(h.trailer == trailer) << "trailer of " << h.trailer.size() << " bytes";
}

TEST(GenerateAssets, HandIsOneClosedOutwardFacingSurface)
{
    const Hand h = ReadHand();
    const std::size_t vertices = h.positions.size();
    ASSERT_GT(vertices, 400u);
    ASSERT_LE(vertices, 65535u);
    EXPECT_EQ(h.triangles.size(), 2 * vertices - 4) << "a closed surface of genus 0";
    ASSERT_EQ(h.groupTriangles.size(), 1u);
    EXPECT_EQ(h.groupTriangles[0].size(), h.triangles.size());
    for (std::size_t i = 0; i < h.groupTriangles[0].size(); ++i)
        ASSERT_EQ(h.groupTriangles[0][i], int(i));
    EXPECT_EQ(h.groupMaterials[0], 0);
    ASSERT_EQ(h.materialNames.size(), 1u);
    EXPECT_EQ(h.materialNames[0], "Material01");
    EXPECT_EQ(h.materialModes[0], 0);

    // Every edge runs once each way: closed, and consistently wound.
    std::map<std::pair<int, int>, int> edges;
    for (const auto& t : h.triangles)
        for (int k = 0; k < 3; ++k)
            ++edges[{t[k], t[(k + 1) % 3]}];
    for (const auto& [edge, count] : edges) {
        ASSERT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second;
        ASSERT_EQ(edges.count({edge.second, edge.first}), 1u) << "open edge " << edge.first << "-" << edge.second;
    }
    // Counter-clockwise from outside: the enclosed volume comes out positive,
    // and corner normals agree with their triangle's facing.
    double volume = 0.0;
    int agreeing = 0;
    for (std::size_t i = 0; i < h.triangles.size(); ++i) {
        const auto& a = h.positions[h.triangles[i][0]];
        const auto& b = h.positions[h.triangles[i][1]];
        const auto& c = h.positions[h.triangles[i][2]];
        volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0])) /
            6.0;
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
        const auto& n = h.normals[i];
        agreeing +=
            face[0] * (n[0] + n[3] + n[6]) + face[1] * (n[1] + n[4] + n[7]) + face[2] * (n[2] + n[5] + n[8]) > 0.0;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(n[3 * k] * n[3 * k] + n[3 * k + 1] * n[3 * k + 1] + n[3 * k + 2] * n[3 * k + 2], 1.0, 1e-3);
        for (float st : h.texture[i]) {
            EXPECT_GE(st, 0.0f);
            EXPECT_LE(st, 1.0f);
        }
    }
    EXPECT_GT(volume, 10000.0);
    EXPECT_GT(agreeing, int(h.triangles.size() * 98 / 100));
    // One smooth surface, with no hard edge anywhere (such as a flat cut end
    // would need): every corner of a vertex carries the same normal.
    std::map<int, std::array<float, 3>> vertexNormal;
    for (std::size_t i = 0; i < h.triangles.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const std::array<float, 3> n = {h.normals[i][3 * k], h.normals[i][3 * k + 1], h.normals[i][3 * k + 2]};
            const auto [first, added] = vertexNormal.emplace(h.triangles[i][k], n);
            EXPECT_TRUE(added || first->second == n) << "vertex " << h.triangles[i][k] << " has a crease";
        }
    for (int joint : h.vertexJoints) {
        ASSERT_GE(joint, 0);
        ASSERT_LT(joint, 21);
    }
}

// Model-space matrices of every joint at one frame, composed the way the
// module does: parent · rest · key; frame 0 gives the rest pose.
std::vector<Matrix4> PoseJoints(const Hand& h, int frame)
{
    std::vector<Matrix4> absolute(h.joints.size());
    for (std::size_t i = 0; i < h.joints.size(); ++i) {
        const Joint& j = h.joints[i];
        Matrix4 rest = MatrixFromQuaternion(QuaternionFromEulerDegrees(float(j.rotation[0] * 57.29577951308232),
                                                                       float(j.rotation[1] * 57.29577951308232),
                                                                       float(j.rotation[2] * 57.29577951308232)));
        rest.SetTranslation(j.position[0], j.position[1], j.position[2]);
        Matrix4 key;
        if (frame > 0) {
            const Key& r = j.rotationKeys[frame - 1];
            const Key& t = j.translationKeys[frame - 1];
            key = MatrixFromQuaternion(
                QuaternionFromEulerDegrees(r.value[0] * 57.29578f, r.value[1] * 57.29578f, r.value[2] * 57.29578f));
            key.SetTranslation(t.value[0], t.value[1], t.value[2]);
        }
        const Matrix4 local = MatrixMultiply(rest, key);
        int parent = -1;
        for (std::size_t p = 0; p < i; ++p)
            if (h.joints[p].name == j.parent)
                parent = int(p);
        absolute[i] = parent < 0 ? local : MatrixMultiply(absolute[parent], local);
    }
    return absolute;
}

// Each fingertip (the vertex of the last joint farthest from it) at a frame,
// relative to the wrist; thumb, index, middle, ring, little.
std::vector<Vector3> Tips(const Hand& h, int frame)
{
    const std::vector<Matrix4> rest = PoseJoints(h, 0);
    const std::vector<Matrix4> posed = PoseJoints(h, frame);
    const int lastJoints[5] = {3, 7, 11, 15, 19};
    std::vector<Vector3> tips;
    for (int joint : lastJoints) {
        double best = -1.0;
        Vector3 tip;
        for (std::size_t v = 0; v < h.positions.size(); ++v) {
            if (h.vertexJoints[v] != joint)
                continue;
            const Vector3 p{h.positions[v][0], h.positions[v][1], h.positions[v][2]};
            const Vector3 local = InverseRotateVector(rest[joint], InverseTranslateVector(rest[joint], p));
            const double d = double(local.x) * local.x + double(local.y) * local.y + double(local.z) * local.z;
            if (d > best) {
                best = d;
                tip = local;
            }
        }
        tips.push_back(InverseTranslateVector(posed[0], TransformPoint(posed[joint], tip)));
    }
    return tips;
}

double Length(const Vector3& v)
{
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

TEST(GenerateAssets, GesturesStretchAndCurlTheRightFingers)
{
    const Hand h = ReadHand();
    // Per finger, index to little: stretched out or curled into the hand.
    const struct {
        int frame;
        const char* gesture;
        bool stretched[4];
        bool thumbOut;
    } cases[] = {
        {2, "pointing", {true, false, false, false}, false},
        {6, "pointing, mid-wag", {true, false, false, false}, false},
        {19, "fist", {false, false, false, false}, false},
        {30, "scissors", {true, true, false, false}, false},
        {41, "paper", {true, true, true, true}, true},
        {52, "rock", {false, false, false, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gesture);
        const std::vector<Vector3> tips = Tips(h, c.frame);
        for (int finger = 0; finger < 4; ++finger) {
            // Stretched tips lie near full length (65 to 80 units from the
            // wrist); curled ones come back to the palm.
            const double reach = Length(tips[finger + 1]);
            if (c.stretched[finger])
                EXPECT_GT(reach, 60.0) << "finger " << finger;
            else
                EXPECT_LT(reach, 45.0) << "finger " << finger;
        }
        // The thumb stands out to its side for paper and lies across the
        // palm otherwise.
        if (c.thumbOut)
            EXPECT_GT(tips[0].x, 30.0);
        else
            EXPECT_LT(tips[0].x, 20.0);
    }
}

TEST(GenerateAssets, NeighbouringRotationKeysAreEqualOrClearlyApart)
{
    // The player blends keys within 1e-5 of parallel linearly, without
    // renormalising; skinned in place every frame, such a blend shrinks the
    // mesh a little more each time. Keys must be held exactly or move on.
    const Hand h = ReadHand();
    for (const Joint& j : h.joints)
        for (std::size_t k = 1; k < j.rotationKeys.size(); ++k) {
            const float* a = j.rotationKeys[k - 1].value;
            const float* b = j.rotationKeys[k].value;
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2])
                continue;
            const Quaternion p = QuaternionFromEulerDegrees(a[0] * 57.29578f, a[1] * 57.29578f, a[2] * 57.29578f);
            const Quaternion q = QuaternionFromEulerDegrees(b[0] * 57.29578f, b[1] * 57.29578f, b[2] * 57.29578f);
            const double dot = std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w);
            EXPECT_GT(1.0 - dot, 1e-5) << j.name << " between frames " << k << " and " << k + 1;
        }
}

// The largest difference between the key values of two frames, over all
// joints (radians and model units alike).
double KeyDifference(const Hand& h, int a, int b)
{
    double most = 0.0;
    for (const Joint& j : h.joints)
        for (int k = 0; k < 3; ++k) {
            most = std::max(most, double(std::fabs(j.rotationKeys[a - 1].value[k] - j.rotationKeys[b - 1].value[k])));
            most = std::max(most,
                            double(std::fabs(j.translationKeys[a - 1].value[k] - j.translationKeys[b - 1].value[k])));
        }
    return most;
}

bool SameKeys(const Hand& h, int a, int b)
{
    return KeyDifference(h, a, b) == 0.0;
}

TEST(GenerateAssets, SegmentsJoinWhereTheGamePlaysThemBackToBack)
{
    const Hand h = ReadHand();
    // The pointing loop closes on itself and moves in between.
    EXPECT_TRUE(SameKeys(h, 2, 10));
    double motion = 0.0;
    for (int frame = 3; frame <= 9; ++frame)
        motion = std::max(motion, KeyDifference(h, 2, frame));
    EXPECT_GT(motion, 0.1);
    // Each reveal starts exactly at the shake's last pose, then changes.
    // Opening into scissors or paper moves far; rock only tightens the fist.
    const struct {
        int start;
        double change;
    } reveals[] = {{20, 1.0}, {31, 1.0}, {42, 0.05}};
    for (const auto& reveal : reveals) {
        EXPECT_TRUE(SameKeys(h, 19, reveal.start)) << reveal.start;
        EXPECT_GT(KeyDifference(h, reveal.start, reveal.start + 10), reveal.change) << reveal.start;
        // and holds the throw over its last frames.
        EXPECT_TRUE(SameKeys(h, reveal.start + 7, reveal.start + 10)) << reveal.start;
    }
    // The shake pumps twice: the wrist rises, drops, rises again (and is up
    // at frame 15, the middle of the shake) and ends down where it began.
    const Joint& wrist = h.joints[0];
    std::vector<float> lift;
    for (int frame = 11; frame <= 19; ++frame)
        lift.push_back(wrist.translationKeys[frame - 1].value[1]);
    EXPECT_EQ(lift.front(), 0.0f);
    EXPECT_EQ(lift.back(), 0.0f);
    EXPECT_GT(lift[15 - 11], 8.0f);
    int peaks = 0;
    for (std::size_t i = 1; i + 1 < lift.size(); ++i)
        peaks += lift[i] > lift[i - 1] && lift[i] >= lift[i + 1] && lift[i] > 8.0f;
    EXPECT_EQ(peaks, 2);
}

}  // namespace
