#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/skeleton.h"
#include "resources/resource_ids.h"
#include "tests/model/ms3d_builder.h"
#include "tests/model/read_or_fail.h"

namespace {

void ExpectSameMatrix(const Matrix4& a, const Matrix4& b, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a[i], b[i]) << what << " element " << i;
}

void ExpectNear(const Vector3& a, const Vector3& b, double tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

ms3d::File SkewedFile()
{
    ms3d::File file = ms3d::SmallFile();
    // Angles where a single-precision factor and a double one round apart.
    file.joints[1].rotation[0] = 0.005f;
    file.joints[0].rotationKeys[0].value[0] = 0.005f;
    for (ms3d::Triangle& triangle : file.triangles)
        for (auto& normal : triangle.normals)
            normal[0] = 0.6f, normal[1] = 0.0f, normal[2] = 0.8f;
    return file;
}

TEST(Skeleton, ScalesConvertsAndCopiesWithTheirOwnRoundings)
{
    Model model;
    ReadOrFail(SkewedFile(), model);
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, MODEL_SCALE);
    ASSERT_TRUE(skeleton.IsUsable());
    ASSERT_EQ(skeleton.joints.Size(), 2);
    EXPECT_EQ(skeleton.totalFrames, 90);
    EXPECT_EQ(skeleton.framesPerSecond, 24.0f);
    EXPECT_EQ(skeleton.totalTimeMs, 3750.0f);

    const Joint& root = skeleton.joints[0];
    const Joint& tip = skeleton.joints[1];
    EXPECT_EQ(root.parent, -1);
    EXPECT_EQ(tip.parent, 0);
    EXPECT_EQ(root.bindTranslation.x, 4.0f * MODEL_SCALE);
    EXPECT_EQ(tip.bindTranslation.y, 0.1f);
    // Rest rotation: radians to degrees with the double factor, stored as float.
    EXPECT_EQ(tip.bindRotation.x, 0.2864788770675659f);
    EXPECT_EQ(tip.bindRotation.z, 14.323945045471191f);
    EXPECT_EQ(model.joints[1].rotation.x, 0.2864788770675659f);

    // Key rotation: the single-precision factor, then the quaternion.
    const Quaternion expected = QuaternionFromEulerDegrees(0.2864789068698883f, 0.0f, 28.647890090942383f);
    const Quaternion restFactor = QuaternionFromEulerDegrees(0.2864788770675659f, 0.0f, 28.647890090942383f);
    ASSERT_NE(expected.x, restFactor.x);
    ASSERT_EQ(root.rotationKeys.Size(), 2);
    EXPECT_EQ(root.keyQuaternions[0].x, expected.x);
    EXPECT_EQ(root.keyQuaternions[0].z, expected.z);
    EXPECT_EQ(root.keyQuaternions[0].w, expected.w);
    EXPECT_EQ(root.rotationKeys[0].value.x, 0.005f);  // angles kept in radians

    // Times in milliseconds, converted once on each copy.
    EXPECT_EQ(root.rotationKeys[0].time, 41.666668f);
    EXPECT_EQ(root.rotationKeys[1].time, 1000.0f);
    EXPECT_EQ(model.workingJoints[0].rotationKeys[0].time, 41.666668f);
    EXPECT_EQ(model.joints[0].rotationKeys[0].time, 1.0f / 24);
    ASSERT_EQ(tip.translationKeys.Size(), 1);
    EXPECT_EQ(tip.translationKeys[0].time, 500.0f);
    EXPECT_EQ(tip.translationKeys[0].value.z, 3.0f * MODEL_SCALE);
    EXPECT_EQ(tip.rotationKeys.Size(), 0);

    // The rest transforms compose parent first.
    Matrix4 bindLocal = MatrixFromQuaternion(QuaternionFromEulerDegrees(tip.bindRotation.x, 0, tip.bindRotation.z));
    bindLocal.SetTranslation(tip.bindTranslation);
    ExpectSameMatrix(tip.bindLocal, bindLocal, "bindLocal");
    ExpectSameMatrix(tip.relative, bindLocal, "relative");
    ExpectSameMatrix(tip.absolute, MatrixMultiply(root.absolute, tip.relative), "absolute");

    skeleton.Release();
    EXPECT_TRUE(skeleton.joints.IsEmpty());
    skeleton.Release();
    model.Release();
}

TEST(Skeleton, MeshMovesIntoJointSpaceOnce)
{
    const ms3d::File file = SkewedFile();
    Model model;
    ReadOrFail(file, model);
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, MODEL_SCALE);
    ASSERT_TRUE(skeleton.IsUsable());
    // Carrying each vertex back out with its joint's rest transform must give
    // its scaled position: a vertex moved twice (it is shared by both
    // triangles) or not at all would not come back.
    for (int i = 0; i < model.vertices.Size(); ++i) {
        const Matrix4& absolute = skeleton.joints[model.vertices[i].jointIndex].absolute;
        const Vector3 scaled(file.vertices[i].x * MODEL_SCALE, file.vertices[i].y * MODEL_SCALE, 0.0f);
        ExpectNear(TransformPoint(absolute, model.vertices[i].position), scaled, 1e-6, "vertex " + std::to_string(i));
    }
    ExpectNear(model.vertices[1].position, Vector3(0.05f, 0, 0), 1e-7, "vertex on the unrotated root");
    for (int t = 0; t < model.triangles.Size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int joint = model.vertices[model.triangles[t].vertexIndices[k]].jointIndex;
            const Vector3 back = RotateVector(skeleton.joints[joint].absolute, model.triangles[t].normals[k]);
            ExpectNear(back, Vector3(0.6f, 0.0f, 0.8f), 1e-6, "corner normal");
        }
    // The tip joint is turned about z, so its corners' normals did change.
    EXPECT_GT(std::fabs(model.triangles[0].normals[2].y), 0.1f);
    skeleton.Release();
    model.Release();
}

TEST(Skeleton, UnboundVerticesStayInModelSpace)
{
    ms3d::File file = SkewedFile();
    file.vertices[2].joint = -1;
    Model model;
    ReadOrFail(file, model);
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, MODEL_SCALE);
    EXPECT_EQ(model.vertices[2].position.x, 8.0f * MODEL_SCALE);
    EXPECT_EQ(model.vertices[2].position.y, 8.0f * MODEL_SCALE);
    // Vertex 2 is corner 2 of triangle 0 and corner 1 of triangle 1.
    EXPECT_EQ(model.triangles[0].normals[2].x, 0.6f);
    EXPECT_EQ(model.triangles[1].normals[1].z, 0.8f);
    skeleton.Release();
    model.Release();
}

TEST(Skeleton, ModelWithoutJoints)
{
    ms3d::File file = ms3d::SmallFile();
    file.joints.clear();
    for (ms3d::Vertex& vertex : file.vertices)
        vertex.joint = -1;
    Model model;
    ReadOrFail(file, model);
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, MODEL_SCALE);
    EXPECT_EQ(model.vertices[2].position.y, 8.0f * MODEL_SCALE);
    EXPECT_EQ(model.triangles[0].normals[0].z, 1.0f);
    EXPECT_TRUE(model.workingJoints.IsEmpty());
    EXPECT_EQ(skeleton.joints.Size(), 0);
    EXPECT_TRUE(skeleton.IsUsable());
    skeleton.Release();
    model.Release();
}

struct ParentCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> joints;  // name, parent name
    std::vector<int32_t> parents;
};

TEST(Skeleton, ParentsAreFoundByName)
{
    const ParentCase cases[] = {
        {"empty name is a root", {{"a", ""}, {"b", "a"}}, {-1, 0}},
        {"unknown name is a root", {{"a", ""}, {"b", "nobody"}}, {-1, -1}},
        {"duplicate names give the lower index", {{"a", ""}, {"a", ""}, {"c", "a"}}, {-1, -1, 0}},
        {"a joint may name itself", {{"a", "a"}, {"b", "a"}}, {0, 0}},
        {"a parent may come after its child", {{"b", "a"}, {"a", ""}}, {1, -1}},
        {"a cycle still ends", {{"a", "b"}, {"b", "a"}, {"c", "b"}}, {1, 0, 1}},
        {"names compare case-sensitively", {{"a", ""}, {"b", "A"}}, {-1, -1}},
        {"a full 32-byte name", {{std::string(32, 'n'), ""}, {"b", std::string(32, 'n')}}, {-1, 0}},
    };
    for (const ParentCase& c : cases) {
        ms3d::File file;
        for (const auto& [name, parent] : c.joints) {
            ms3d::Joint joint;
            joint.name = name;
            joint.parent = parent;
            joint.position[0] = 8;
            joint.rotation[1] = 0.5f;
            file.joints.push_back(joint);
        }
        Model model;
        ReadOrFail(file, model);
        Skeleton skeleton;
        BuildSkeleton(skeleton, model, MODEL_SCALE);
        ASSERT_EQ(skeleton.joints.Size(), int32_t(c.parents.size())) << c.what;
        for (size_t i = 0; i < c.parents.size(); ++i) {
            const Joint& joint = skeleton.joints[i];
            EXPECT_EQ(joint.parent, c.parents[i]) << c.what << ", joint " << i;
            // Composed in table order: a parent not yet composed (later or
            // itself) still holds its identity.
            if (joint.parent < 0 || size_t(joint.parent) >= i)
                ExpectSameMatrix(joint.absolute, joint.relative, c.what);
            else
                ExpectSameMatrix(joint.absolute, MatrixMultiply(skeleton.joints[joint.parent].absolute, joint.relative),
                                 c.what);
        }
        skeleton.Release();
        model.Release();
    }
}

TEST(Skeleton, AFailedBuildIsNotUsable)
{
    Skeleton skeleton;
    EXPECT_TRUE(skeleton.IsUsable()) << "no joints, nothing to fail";
    skeleton.buildFailed = true;
    EXPECT_FALSE(skeleton.IsUsable());
}

// The embedded model, prepared as the crowd prepares it.
TEST(Skeleton, EmbeddedModel)
{
    Model model;
    ASSERT_TRUE(model.ReadFromResource(nullptr, HAND_MODEL));
    ASSERT_EQ(model.joints.Size(), 21);
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, MODEL_SCALE);
    ASSERT_TRUE(skeleton.IsUsable());
    EXPECT_EQ(skeleton.joints[0].parent, -1);
    for (int i = 1; i < skeleton.joints.Size(); ++i) {
        EXPECT_GE(skeleton.joints[i].parent, 0) << model.joints[i].name;
        EXPECT_LT(skeleton.joints[i].parent, i) << model.joints[i].name;
    }
    for (int i : {1, 4, 8, 12, 16, 20})  // thumb0, the first joint of each finger, arm
        EXPECT_EQ(skeleton.joints[i].parent, 0) << model.joints[i].name;
    const Joint& thumb0 = skeleton.joints[1];
    EXPECT_EQ(thumb0.bindTranslation.x, 0.109375f);
    EXPECT_EQ(thumb0.bindTranslation.y, 0.0f);
    EXPECT_EQ(thumb0.bindTranslation.z, 0.1453125f);
    EXPECT_EQ(thumb0.bindRotation.x, 0.0f);
    EXPECT_EQ(thumb0.bindRotation.y, 36.968338f);
    EXPECT_EQ(thumb0.rotationKeys[0].time, 41.666668f);
    EXPECT_EQ(thumb0.translationKeys[0].time, 41.666668f);
    for (const Joint& joint : skeleton.joints) {
        EXPECT_GT(joint.rotationKeys.Size(), 0);
        EXPECT_GT(joint.translationKeys.Size(), 0);
        for (int m = 1; m < joint.rotationKeys.Size(); ++m)
            EXPECT_LE(joint.rotationKeys[m - 1].time, joint.rotationKeys[m].time);
        // Every key lies on the animation's time line, in milliseconds.
        EXPECT_LE(joint.rotationKeys[joint.rotationKeys.Size() - 1].time, skeleton.totalTimeMs);
    }
    skeleton.Release();
    model.Release();
}

}  // namespace
