#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/model_instance.h"
#include "resources/resource_ids.h"
#include "state/module_state.h"
#include "tests/model/ms3d_builder.h"
#include "tests/model/read_or_fail.h"
#include "kit/headless_gl.h"
#include "tests/support/linear_weld.h"

namespace {

// A read, prepared model with its skeleton, released at the end of a test.
struct Prepared {
    Model model;
    Skeleton skeleton;

    explicit Prepared(const ms3d::File& file, float scale = MODEL_SCALE)
    {
        ReadOrFail(file, model);
        BuildSkeleton(skeleton, model, scale);
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared()
    {
        skeleton.Release();
        model.Release();
    }
};

void ExpectSameGroup(const MeshGroup& a, const MeshGroup& b, uint16_t triangleCount, const std::string& what)
{
    ASSERT_EQ(a.vertexCount, b.vertexCount) << what;
    for (size_t i = 0; i < 3 * size_t(triangleCount); ++i)
        ASSERT_EQ(a.indices[i], b.indices[i]) << what << ", index " << i;
    for (int i = 0; i < a.vertexCount; ++i) {
        // Byte for byte from offset 2: the reserved bytes are never written.
        const auto* x = reinterpret_cast<const uint8_t*>(&a.vertices[i]);
        const auto* y = reinterpret_cast<const uint8_t*>(&b.vertices[i]);
        ASSERT_EQ(std::memcmp(x + 2, y + 2, sizeof(MeshVertex) - 2), 0) << what << ", vertex " << i;
    }
}

TEST(MeshInstance, BuildsWeldedGroupsSlotsAndPoses)
{
    ms3d::File file = ms3d::SmallFile();
    file.triangles[0].t[0] = 0.25f;
    file.triangles[1].t[0] = 0.25f;
    file.materials[0].mode = 0x81;
    file.materials[0].transparency = 0.5f;
    file.materials[0].ambient[2] = 0.3f;
    Prepared prepared(file);

    ModelInstance instance;
    instance.animTime = 5;
    instance.animRate = 2;
    instance.animEnd = 9;
    instance.animLoop = true;
    instance.blendActive = true;
    instance.blendFactor = 0.5f;
    instance.position = Vector3(1, 2, 3);
    const uint32_t textures[] = {17, 18};
    instance.BuildInstance(prepared.skeleton, prepared.model, textures);
    ASSERT_TRUE(instance.IsUsable());

    EXPECT_EQ(instance.skeleton, &prepared.skeleton);
    EXPECT_EQ(instance.animTime, 0.0f);
    EXPECT_EQ(instance.animRate, 1000.0f);
    EXPECT_EQ(instance.animEnd, 0.0f);
    EXPECT_FALSE(instance.animLoop);
    EXPECT_TRUE(instance.blendActive);
    EXPECT_EQ(instance.blendFactor, 0.5f);
    EXPECT_EQ(instance.position.x, 0.0f);

    ASSERT_EQ(instance.poses.Size(), 2);
    EXPECT_EQ(instance.poses[0].parent, -1);
    EXPECT_EQ(instance.poses[1].parent, 0);
    EXPECT_EQ(instance.poses[1].appliedRotationCursor, -1);
    EXPECT_EQ(instance.poses[1].rotation.w, 1.0);

    ASSERT_EQ(instance.materials.Size(), 1);
    EXPECT_EQ(instance.materials[0].textureId, 17u);
    EXPECT_EQ(instance.materials[0].flags, 0x81);
    EXPECT_EQ(instance.materials[0].transparency, 0.5f);
    EXPECT_EQ(instance.materials[0].ambient[2], 0.3f);

    // Triangle 1 repeats corners 0 and 2 of triangle 0; vertex 3 is new.
    ASSERT_EQ(instance.groups.Size(), 1);
    const MeshGroup& group = instance.groups[0];
    EXPECT_EQ(group.materialIndex, 0);
    ASSERT_EQ(group.triangleCount, 2);
    const uint16_t expected[] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(group.indices[i], expected[i]) << i;
    // Packed fields are copied out before comparing: no reference may bind to them.
    ASSERT_EQ(group.vertexCount, 4);
    EXPECT_EQ(float(group.vertices[0].v), 0.75f);
    EXPECT_EQ(float(group.vertices[1].u), 1.0f);
    EXPECT_EQ(float(group.vertices[1].v), 1.0f);
    EXPECT_EQ(int(group.vertices[3].jointIndex), 1);
    EXPECT_EQ(float(group.vertices[3].position.x), prepared.model.vertices[3].position.x);
    EXPECT_EQ(float(group.vertices[3].position.y), prepared.model.vertices[3].position.y);
    EXPECT_EQ(float(group.vertices[2].normal.x), prepared.model.triangles[0].normals[2].x);

    instance.Release();
    EXPECT_EQ(instance.groups.Data(), nullptr);
    EXPECT_EQ(instance.materials.Data(), nullptr);
    EXPECT_EQ(instance.poses.Data(), nullptr);
    EXPECT_EQ(instance.groups.Size(), 0);
    instance.Release();
    EXPECT_FALSE(instance.IsUsable());
}

TEST(MeshInstance, WeldingMatchesValuesAndJoints)
{
    struct Corner {
        Vector3 position, normal;
        float u, v;
        int8_t joint;
        uint16_t index;  // expected
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Corner corners[] = {
        {{1, 2, 3}, {0, -0.0f, 1}, 0.5f, 0.25f, 0, 0},
        {{1, 2, 3}, {0, 0.0f, 1}, 0.5f, 0.25f, 0, 0},   // −0 equals +0
        {{1, 2, 3}, {0, 0.0f, 1}, 0.5f, 0.25f, 1, 1},   // another joint
        {{1, 2, 3}, {0, 0.0f, 1}, 0.5f, -0.0f, 0, 2},   // another v
        {{-0.0f, 2, 3}, {0, 0, 1}, 0.5f, 0.25f, 1, 3},  // another position
        {{0.0f, 2, 3}, {0, 0, 1}, 0.5f, 0.25f, 1, 3},
        {{1, 2, 3}, {0, 0, 1}, 0.5f, 0.0f, 0, 2},  // first match wins
        {{1, 2, 3}, {0, 0, 1}, 0.5f, 0.25f, 1, 1},
        {{nan, 2, 3}, {0, 0, 1}, 0.5f, 0.25f, 1, 4},  // NaN matches nothing
        {{nan, 2, 3}, {0, 0, 1}, 0.5f, 0.25f, 1, 5},
    };
    MeshGroup group;
    for (const Corner& c : corners)
        EXPECT_EQ(WeldVertex(group, c.position, c.normal, c.u, c.v, c.joint), c.index) << &c - corners;
    ASSERT_EQ(group.vertexCount, 6);
    EXPECT_EQ(int(group.vertices[1].jointIndex), 1);
    EXPECT_TRUE(std::signbit(group.vertices[0].normal.y));  // the first one's bits are kept
    EXPECT_TRUE(std::signbit(group.vertices[3].position.x));
}

TEST(MeshInstance, FastWeldGivesTheLinearResult)
{
    // Shared and split corners, signed zeros and NaN across two joints.
    ms3d::File file = ms3d::SmallFile();
    // Unbound vertices keep their values as read, signed zeros included.
    file.vertices.push_back({0, 0, 0, -1});
    file.vertices.push_back({-0.0f, 0, 0, -1});
    file.vertices.push_back({std::numeric_limits<float>::quiet_NaN(), 0, 0, 0});
    ms3d::Triangle t;
    t.vertices[0] = 4, t.vertices[1] = 5, t.vertices[2] = 0;
    t.normals[1][1] = -0.0f;
    file.triangles.push_back(t);
    t.vertices[0] = 6, t.vertices[1] = 6, t.vertices[2] = 5;
    file.triangles.push_back(t);
    file.triangles.push_back(file.triangles[0]);
    file.groups[0].triangles = {0, 2, 1, 3, 4, 2};
    file.groups.push_back(file.groups[0]);
    file.groups[1].triangles = {4, 3, 1};
    Prepared prepared(file);

    const uint32_t textures[] = {0};
    ModelInstance instance;
    instance.BuildInstance(prepared.skeleton, prepared.model, textures);
    ASSERT_TRUE(instance.IsUsable());
    for (int g = 0; g < instance.groups.Size(); ++g) {
        MeshGroup linear = LinearWeld(prepared.model, prepared.model.groups[g]);
        ExpectSameGroup(instance.groups[g], linear, prepared.model.groups[g].triangleIndices.Size(), "group");
    }
    instance.Release();
}

TEST(MeshInstance, EmbeddedModel)
{
    Model model;
    ASSERT_TRUE(model.ReadFromResource(nullptr, HAND_MODEL));
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, MODEL_SCALE);
    const uint32_t textures[] = {0};
    ModelInstance instance;
    instance.BuildInstance(skeleton, model, textures);
    ASSERT_TRUE(instance.IsUsable());
    ASSERT_EQ(instance.groups.Size(), 1);
    const MeshGroup& group = instance.groups[0];
    EXPECT_EQ(group.triangleCount, 1254);
    EXPECT_EQ(group.vertexCount, 855);
    EXPECT_EQ(group.materialIndex, 0);
    MeshGroup linear = LinearWeld(model, model.groups[0]);
    ExpectSameGroup(group, linear, group.triangleCount, "embedded model");
    instance.Release();
    skeleton.Release();
    model.Release();
}

TEST(MeshInstance, GroupBeyondSixteenBitIndicesIsReportedAndNotBuilt)
{
    // One vertex, but every corner has its own u: 65,536 distinct corners.
    constexpr int TRIANGLES = 21846;
    Model model;
    ASSERT_TRUE(model.vertices.Allocate(1));
    ASSERT_TRUE(model.triangles.Allocate(TRIANGLES));
    for (int i = 0; i < TRIANGLES; ++i)
        for (int k = 0; k < 3; ++k)
            model.triangles[i].s[k] = float(3 * i + k);
    ASSERT_TRUE(model.groups.Allocate(2));
    ASSERT_TRUE(model.groups[0].triangleIndices.Allocate(TRIANGLES));
    for (int i = 0; i < TRIANGLES; ++i)
        model.groups[0].triangleIndices[i] = uint16_t(i);
    ASSERT_TRUE(model.groups[1].triangleIndices.Allocate(1));
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, 1.0f);

    ModelInstance instance;
    testing::internal::CaptureStderr();
    instance.BuildInstance(skeleton, model, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error!: Too many vertices in a group!\n");
    EXPECT_FALSE(instance.IsUsable());
    ASSERT_EQ(instance.groups.Size(), 2);
    EXPECT_EQ(instance.groups[0].indices, nullptr);
    EXPECT_EQ(instance.groups[0].vertices, nullptr);
    EXPECT_EQ(instance.groups[0].vertexCount, 0);
    instance.DrawGroup(0);  // draws nothing, and needs no OpenGL to do so
    instance.Release();

    // One corner fewer fits exactly.
    model.groups[0].triangleIndices[TRIANGLES - 1] = 0;
    ModelInstance fits;
    fits.BuildInstance(skeleton, model, nullptr);
    ASSERT_TRUE(fits.IsUsable());
    EXPECT_EQ(fits.groups[0].vertexCount, 65535);
    EXPECT_EQ(fits.groups[0].indices[3 * TRIANGLES - 1], 2);
    fits.Release();
    skeleton.Release();
    model.Release();
}

TEST(MeshInstance, NothingIsBuiltOnAnUnusableSkeleton)
{
    Prepared prepared(ms3d::SmallFile());
    Skeleton broken;
    broken.buildFailed = true;
    ModelInstance instance;
    instance.BuildInstance(broken, prepared.model, nullptr);
    EXPECT_FALSE(instance.IsUsable());
    EXPECT_EQ(instance.poses.Data(), nullptr);
    EXPECT_EQ(instance.groups.Data(), nullptr);
    instance.Release();
}

class GlMeshDrawing : public testing::Test {
protected:
    static constexpr int SIZE = 16;

    void SetUp() override
    {
        context = CreateHeadlessGl(SIZE, SIZE);
        ASSERT_NE(context, nullptr) << "no headless OpenGL context";
        const float sPlane[] = {0, 0, 0, 0.75f};
        const float tPlane[] = {0, 0, 0, 0.5f};
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGenfv(GL_S, GL_OBJECT_PLANE, sPlane);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, tPlane);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        instance.Release();
        DestroyHeadlessGl(context);
    }

    // One triangle over the whole viewport, in one group with the given
    // material (or none), at scale 1 so that positions are clip coordinates.
    void Build(int8_t materialIndex, uint8_t mode)
    {
        // Texel 0 red, texel 1 green: the corners' u of 0.25 picks red, the
        // object-linear generation set up above picks green. A new texture
        // each time, since releasing the instance deletes it.
        const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);

        ms3d::File file;
        file.vertices = {{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}};
        ms3d::Triangle triangle;
        triangle.vertices[0] = 0, triangle.vertices[1] = 1, triangle.vertices[2] = 2;
        triangle.s[0] = triangle.s[1] = triangle.s[2] = 0.25f;
        file.triangles = {triangle};
        ms3d::Group group;
        group.triangles = {0};
        group.material = materialIndex;
        file.groups = {group};
        ms3d::Material material;
        material.mode = mode;
        file.materials = {material};
        prepared = std::make_unique<Prepared>(file, 1.0f);
        const uint32_t textures[] = {texture};
        instance.BuildInstance(prepared->skeleton, prepared->model, textures);
        ASSERT_TRUE(instance.IsUsable());
    }

    std::vector<uint8_t> CentrePixel()
    {
        const std::vector<uint8_t> pixels = ReadFramePixels(SIZE, SIZE);
        const size_t at = (size_t(SIZE / 2) * SIZE + SIZE / 2) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    HeadlessGl* context = nullptr;
    GLuint texture = 0;
    std::unique_ptr<Prepared> prepared;
    ModelInstance instance;
};

using Rgb = std::vector<uint8_t>;

TEST_F(GlMeshDrawing, TextureCoordinatesAreGeneratedOnlyForAFlaggedMaterialAndOnlyDuringItsDraw)
{
    struct Case {
        uint8_t mode;
        Rgb colour;
    };
    for (const Case& c : {Case{0x00, {255, 0, 0}}, Case{0x80, {0, 255, 0}}}) {
        instance.Release();
        Build(0, c.mode);
        glClear(GL_COLOR_BUFFER_BIT);
        instance.DrawGroup(0);
        EXPECT_EQ(CentrePixel(), c.colour) << int(c.mode);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), texture);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(GlMeshDrawing, GroupWithoutAMaterialDrawsUntextured)
{
    for (int8_t materialIndex : {int8_t(-1), int8_t(1)}) {
        instance.Release();
        Build(0, 0x80);
        instance.groups[0].materialIndex = materialIndex;  // names no slot
        glBindTexture(GL_TEXTURE_2D, texture);
        glClear(GL_COLOR_BUFFER_BIT);
        instance.DrawGroup(0);
        EXPECT_EQ(CentrePixel(), (Rgb{255, 255, 255})) << int(materialIndex);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(GlMeshDrawing, GroupIndicesOutOfRangeDrawNothingAndChangeNoState)
{
    Build(0, 0x80);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_TEXTURE_GEN_S);
    glEnableClientState(GL_NORMAL_ARRAY);
    const float marker = 0;
    glVertexPointer(2, GL_FLOAT, 12, &marker);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int32_t index : {-1, int32_t(instance.groups.Size()), 1000}) {
        instance.DrawGroup(index);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0) << index;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S)) << index;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T)) << index;
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY)) << index;
        EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY)) << index;
        void* pointer = nullptr;
        glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
        EXPECT_EQ(pointer, &marker) << index;
        EXPECT_EQ(CentrePixel(), (Rgb{0, 0, 255})) << index;
    }
    glDisable(GL_TEXTURE_GEN_S);
    glDisableClientState(GL_NORMAL_ARRAY);
    // The same group in range does draw.
    instance.DrawGroup(0);
    EXPECT_EQ(CentrePixel(), (Rgb{0, 255, 0}));
}

TEST_F(GlMeshDrawing, SlotReleaseNeverDeletesASharedTexture)
{
    GLuint names[2];
    glGenTextures(2, names);
    for (GLuint name : names)
        glBindTexture(GL_TEXTURE_2D, name);
    const uint32_t savedShared = SharedTextures[SKULL_TEXTURE_SLOT];
    SharedTextures[SKULL_TEXTURE_SLOT] = names[1];
    MaterialSlot own, shared;
    own.textureId = names[0];
    own.flags = 0x80;
    own.transparency = 0.5f;
    shared.textureId = names[1];
    own.Release();
    shared.Release();
    own.Release();
    SharedTextures[SKULL_TEXTURE_SLOT] = savedShared;
    EXPECT_FALSE(glIsTexture(names[0]));
    EXPECT_TRUE(glIsTexture(names[1]));
    EXPECT_EQ(own.textureId, 0u);
    EXPECT_EQ(own.flags, 0);
    EXPECT_EQ(own.transparency, 1.0f);
    EXPECT_EQ(shared.textureId, 0u);
    glDeleteTextures(1, &names[1]);
}

}  // namespace
