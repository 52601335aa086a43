#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/model.h"
#include "resources/resource_ids.h"
#include "tests/model/ms3d_builder.h"

namespace {

bool IsEmpty(const Model& model)
{
    return model.vertices.IsEmpty() && !model.vertices.Data() && model.triangles.IsEmpty() && !model.triangles.Data() &&
        model.groups.IsEmpty() && !model.groups.Data() && model.materials.IsEmpty() && !model.materials.Data() &&
        model.joints.IsEmpty() && !model.joints.Data() && model.workingJoints.IsEmpty() && !model.workingJoints.Data();
}

// Reads bytes and returns the error text, or "" on success.
std::string Read(Model& model, const std::vector<uint8_t>& bytes)
{
    const char* error = nullptr;
    if (ReadModelFromBytes(model, bytes.data(), bytes.size(), &error))
        return "";
    return error ? error : "(no message)";
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ModelReader, CopiesEveryFieldOfEverySection)
{
    ms3d::File file = ms3d::SmallFile();
    file.vertices[2].flags = 3;
    file.vertices[2].references = 7;
    file.triangles[1].flags = 0x1234;
    file.triangles[1].normals[2][0] = -0.5f;
    file.triangles[1].smoothingGroup = 9;
    file.triangles[1].group = 0;
    file.groups[0].flags = 2;
    file.groups[0].name = "palm";
    file.materials[0].name = "Material01";
    file.materials[0].shininess = 12.5f;
    file.materials[0].transparency = 0.75f;
    file.materials[0].mode = 0x80;
    file.materials[0].emissive[3] = 0.125f;
    file.materials[0].texture = "skin.bmp";
    file.materials[0].alphaMap = "alpha.bmp";
    file.framesPerSecond = 24;
    file.currentTime = 123;
    file.totalFrames = 90;
    file.trailer = {1, 0, 0, 0, 0, 0, 0, 0};

    Model model;
    ASSERT_EQ(Read(model, file.Bytes()), "");
    ASSERT_EQ(model.vertices.Size(), 4);
    EXPECT_EQ(model.vertices[2].flags, 3);
    EXPECT_EQ(model.vertices[2].referenceCount, 7);
    EXPECT_EQ(model.vertices[2].jointIndex, 1);
    EXPECT_EQ(model.vertices[2].position.x, 8.0f);
    EXPECT_EQ(model.vertices[2].position.y, 8.0f);
    ASSERT_EQ(model.triangles.Size(), 2);
    const ModelTriangle& t = model.triangles[1];
    EXPECT_EQ(t.flags, 0x1234);
    EXPECT_EQ(t.vertexIndices[1], 2);
    EXPECT_EQ(t.vertexIndices[2], 3);
    EXPECT_EQ(t.normals[2].x, -0.5f);
    EXPECT_EQ(t.normals[2].z, 1.0f);
    EXPECT_EQ(t.s[1], 1.0f);
    EXPECT_EQ(t.t[2], 1.0f);
    EXPECT_EQ(t.smoothingGroup, 9);
    ASSERT_EQ(model.groups.Size(), 1);
    EXPECT_EQ(model.groups[0].flags, 2);
    EXPECT_STREQ(model.groups[0].name, "palm");
    ASSERT_EQ(model.groups[0].triangleIndices.Size(), 2);
    EXPECT_EQ(model.groups[0].triangleIndices[1], 1);
    EXPECT_EQ(model.groups[0].materialIndex, 0);
    ASSERT_EQ(model.materials.Size(), 1);
    const ModelMaterial& m = model.materials[0];
    EXPECT_STREQ(m.name, "Material01");
    EXPECT_EQ(m.ambient[0], 0.2f);
    EXPECT_EQ(m.diffuse[1], 0.8f);
    EXPECT_EQ(m.emissive[3], 0.125f);
    EXPECT_EQ(m.shininess, 12.5f);
    EXPECT_EQ(m.transparency, 0.75f);
    EXPECT_EQ(m.mode, 0x80);
    EXPECT_STREQ(m.texture, "skin.bmp");
    EXPECT_STREQ(m.alphaMap, "alpha.bmp");
    EXPECT_EQ(model.framesPerSecond, 24.0f);
    EXPECT_EQ(model.totalFrames, 90);
    EXPECT_EQ(model.totalTimeMs, 3750.0f);
    ASSERT_EQ(model.joints.Size(), 2);
    const ModelJoint& tip = model.joints[1];
    EXPECT_EQ(tip.flags, 8);
    EXPECT_STREQ(tip.name, "tip");
    EXPECT_STREQ(tip.parentName, "root");
    EXPECT_EQ(tip.rotation.z, 0.25f);
    EXPECT_EQ(tip.position.y, 8.0f);
    ASSERT_EQ(model.joints[0].rotationKeys.Size(), 2);
    EXPECT_EQ(model.joints[0].rotationKeys[1].time, 1.0f);
    EXPECT_EQ(model.joints[0].rotationKeys[0].value.z, 0.5f);
    ASSERT_EQ(tip.translationKeys.Size(), 1);
    EXPECT_EQ(tip.translationKeys[0].time, 0.5f);
    EXPECT_EQ(tip.translationKeys[0].value.z, 3.0f);
    model.Release();
    EXPECT_TRUE(IsEmpty(model));
    model.Release();
    EXPECT_TRUE(IsEmpty(model));
}

TEST(ModelReader, VersionsThreeAndFourReadTheSame)
{
    ms3d::File file = ms3d::SmallFile();
    file.version = 3;
    const std::vector<uint8_t> three = file.Bytes();
    file.version = 4;
    const std::vector<uint8_t> four = file.Bytes();
    Model a, b;
    ASSERT_EQ(Read(a, three), "");
    ASSERT_EQ(Read(b, four), "");
    ASSERT_EQ(a.vertices.Size(), b.vertices.Size());
    for (int i = 0; i < a.vertices.Size(); ++i) {
        EXPECT_EQ(a.vertices[i].position.x, b.vertices[i].position.x);
        EXPECT_EQ(a.vertices[i].jointIndex, b.vertices[i].jointIndex);
    }
    ASSERT_EQ(a.triangles.Size(), b.triangles.Size());
    EXPECT_EQ(std::memcmp(a.triangles[1].vertexIndices, b.triangles[1].vertexIndices, 6), 0);
    ASSERT_EQ(a.joints.Size(), b.joints.Size());
    EXPECT_EQ(a.joints[1].translationKeys[0].value.y, b.joints[1].translationKeys[0].value.y);
    EXPECT_EQ(a.totalTimeMs, b.totalTimeMs);
    a.Release();
    b.Release();
}

TEST(ModelReader, EmptySectionsAndEmptyGroupsRead)
{
    ms3d::File file;
    ms3d::Group empty;
    empty.material = -1;
    file.groups = {empty, empty};
    file.groups[1].name = "second";
    Model model;
    ASSERT_EQ(Read(model, file.Bytes()), "");
    EXPECT_EQ(model.vertices.Size(), 0);
    ASSERT_EQ(model.groups.Size(), 2);
    EXPECT_EQ(model.groups[0].triangleIndices.Size(), 0);
    EXPECT_EQ(model.groups[0].materialIndex, -1);
    EXPECT_STREQ(model.groups[1].name, "second");
    EXPECT_EQ(model.joints.Size(), 0);
    model.Release();
}

TEST(ModelReader, HeaderFaultsAreReportedBeforeAnythingIsRead)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    auto withIdentifier = [](int position, char c) {
        ms3d::File file;
        file.identifier[position] = c;
        return file.Bytes();
    };
    auto withVersion = [](int32_t version) {
        ms3d::File file;
        file.version = version;
        return file.Bytes();
    };
    const std::vector<Case> cases = {
        {"zero byte at position 9", withIdentifier(9, 0), "Not a valid MS3D file!"},
        {"lower-case letter", withIdentifier(1, 's'), "Not a valid MS3D file!"},
        {"version 2", withVersion(2), "Wrong Version!"},
        {"version 5", withVersion(5), "Wrong Version!"},
        {"no bytes", {}, "Not a valid MS3D file!"},
        {"identifier cut short", {'M', 'S', '3', 'D'}, "Not a valid MS3D file!"},
        {"version cut short", {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0', 4}, "Truncated MS3D file!"},
    };
    for (const Case& c : cases) {
        Model model;
        EXPECT_EQ(Read(model, c.bytes), c.error) << c.what;
        EXPECT_TRUE(IsEmpty(model)) << c.what;
    }
}

TEST(ModelReader, EveryCutShortFileIsRefusedAsTruncated)
{
    // Cutting anywhere from the end of the header to the last key byte must
    // be noticed; the bytes after the last joint are never needed.
    const std::vector<uint8_t> whole = ms3d::SmallFile().Bytes();
    for (size_t size = 14; size < whole.size(); ++size) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(size));
        Model model;
        ASSERT_EQ(Read(model, cut), "Truncated MS3D file!") << size << " of " << whole.size() << " bytes";
        ASSERT_TRUE(IsEmpty(model));
    }
    Model model;
    EXPECT_EQ(Read(model, whole), "");
    model.Release();
}

TEST(ModelReader, CountsLargerThanTheRestAreRefused)
{
    // A count patched upwards: the records it claims are not in the file.
    const std::vector<uint8_t> whole = ms3d::SmallFile().Bytes();
    const size_t vertexCountOffset = 14;
    const size_t triangleCountOffset = vertexCountOffset + 2 + 4 * 15;
    for (size_t offset : {vertexCountOffset, triangleCountOffset}) {
        std::vector<uint8_t> bytes = whole;
        bytes[offset] = 0xFF;
        bytes[offset + 1] = 0xFF;
        Model model;
        EXPECT_EQ(Read(model, bytes), "Truncated MS3D file!") << offset;
        EXPECT_TRUE(IsEmpty(model));
    }
}

TEST(ModelReader, IndicesOutsideTheirTablesAreRefused)
{
    struct Case {
        const char* what;
        void (*breakIt)(ms3d::File&);
        const char* error;
    };
    const Case cases[] = {
        {"triangle vertex index at the vertex count", [](ms3d::File& f) { f.triangles[1].vertices[2] = 4; },
         "Triangle vertex index out of range!"},
        {"group triangle index at the triangle count", [](ms3d::File& f) { f.groups[0].triangles[1] = 2; },
         "Group triangle index out of range!"},
        {"group material index at the material count", [](ms3d::File& f) { f.groups[0].material = 1; },
         "Group material index out of range!"},
        {"group material index below -1", [](ms3d::File& f) { f.groups[0].material = -2; },
         "Group material index out of range!"},
        {"vertex joint index at the joint count", [](ms3d::File& f) { f.vertices[3].joint = 2; },
         "Vertex joint index out of range!"},
        {"bound vertex in a model without joints", [](ms3d::File& f) { f.joints.clear(); },
         "Vertex joint index out of range!"},
    };
    for (const Case& c : cases) {
        ms3d::File file = ms3d::SmallFile();
        c.breakIt(file);
        Model model;
        EXPECT_EQ(Read(model, file.Bytes()), c.error) << c.what;
        EXPECT_TRUE(IsEmpty(model)) << c.what;
    }

    // The values that name nothing on purpose stay accepted.
    ms3d::File file = ms3d::SmallFile();
    file.groups[0].material = -1;
    file.vertices[0].joint = -1;
    Model model;
    EXPECT_EQ(Read(model, file.Bytes()), "");
    EXPECT_EQ(model.vertices[0].jointIndex, -1);
    EXPECT_EQ(model.groups[0].materialIndex, -1);
    model.Release();
}

TEST(ModelReader, ReadingAgainReplacesThePreviousModel)
{
    Model model;
    ASSERT_EQ(Read(model, ms3d::SmallFile().Bytes()), "");
    ms3d::File other;
    other.vertices = {{1, 2, 3}};
    ASSERT_EQ(Read(model, other.Bytes()), "");
    EXPECT_EQ(model.vertices.Size(), 1);
    EXPECT_EQ(model.joints.Size(), 0);
    EXPECT_EQ(model.vertices[0].position.z, 3.0f);
    model.Release();
}

TEST(ModelReader, ResourceFailuresGoThroughTheErrorReport)
{
    Model model;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(model.ReadFromResource(nullptr, 9999));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error!: Failed to load resource!\n");
    EXPECT_TRUE(IsEmpty(model));
}

// The model the module embeds: the shape the crowd and the animation rely on.
TEST(ModelReader, EmbeddedModel)
{
    const ByteSpan resource = FindModuleResource(nullptr, MS3DMODEL_RESOURCE_TYPE, HAND_MODEL);
    ASSERT_NE(resource.data, nullptr);
    Model model;
    testing::internal::CaptureStderr();
    const bool read = model.ReadFromResource(nullptr, HAND_MODEL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(read);

    int32_t version;
    std::memcpy(&version, resource.data + 10, 4);
    EXPECT_EQ(version, 4);
    EXPECT_EQ(model.vertices.Size(), 629);
    EXPECT_EQ(model.triangles.Size(), 1254);
    ASSERT_EQ(model.groups.Size(), 1);
    EXPECT_EQ(model.groups[0].triangleIndices.Size(), model.triangles.Size());
    EXPECT_EQ(model.groups[0].materialIndex, 0);
    ASSERT_EQ(model.materials.Size(), 1);
    EXPECT_STREQ(model.materials[0].name, "Material01");
    EXPECT_EQ(model.materials[0].mode, 0);
    EXPECT_EQ(model.framesPerSecond, 24.0f);
    EXPECT_EQ(model.totalFrames, 90);
    EXPECT_EQ(model.totalTimeMs, 3750.0f);

    const char* names[] = {"wrist",  "thumb0",  "thumb1",  "thumb2",  "index0",  "index1",  "index2",
                           "index3", "middle0", "middle1", "middle2", "middle3", "ring0",   "ring1",
                           "ring2",  "ring3",   "little0", "little1", "little2", "little3", "arm"};
    ASSERT_EQ(model.joints.Size(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_STREQ(model.joints[i].name, names[i]);
    EXPECT_STREQ(model.joints[0].parentName, "");
    for (const ModelVertex& vertex : model.vertices)
        ASSERT_GE(vertex.jointIndex, 0);

    // The trailer after the last joint is not read: 20 bytes are left over.
    Model again;
    size_t bytesRead = 0;
    ASSERT_TRUE(ReadModelFromBytes(again, resource.data, resource.size, nullptr, &bytesRead));
    EXPECT_EQ(resource.size - bytesRead, 20u);
    again.Release();
    model.Release();
}

// Files made by other programs.
class PeerSamples : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::is_directory(folder))
            GTEST_SKIP() << "no peer samples";
    }
    const std::filesystem::path folder = std::filesystem::path(KB_PEER_SAMPLES_DIR) / "ms3d";
};

TEST_F(PeerSamples, GoodFilesRead)
{
    for (const char* name : {"assimp_twospheres.ms3d", "assimp_twospheres_withmats.ms3d", "psionic_jeep1.ms3d"}) {
        const std::vector<uint8_t> bytes = ReadFile(folder / name);
        ASSERT_FALSE(bytes.empty()) << name;
        Model model;
        EXPECT_EQ(Read(model, bytes), "") << name;
        EXPECT_GT(model.vertices.Size(), 0) << name;
        EXPECT_GT(model.triangles.Size(), 0) << name;
        EXPECT_GT(model.groups.Size(), 0) << name;
        model.Release();
    }
}

TEST_F(PeerSamples, GroupNamingAMissingMaterialIsRefused)
{
    const std::vector<uint8_t> bytes = ReadFile(folder / "assimp_InvalidMaterialIndex.ms3d");
    ASSERT_FALSE(bytes.empty());
    Model model;
    EXPECT_EQ(Read(model, bytes), "Group material index out of range!");
    EXPECT_TRUE(IsEmpty(model));
}

}  // namespace
