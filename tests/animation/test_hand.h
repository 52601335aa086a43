// A small hand-built skeleton and instance for the animation tests: four
// joints in a chain with keys before, between and after any range, one joint
// without keys, an antipodal rotation pair, and two groups of vertices whose
// joints come in runs, alternate, and include a vertex bound to no joint.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "math/matrix4.h"
#include "model/model_instance.h"
#include "model/skeleton.h"

// The arguments of one SetAnimationRange call.
struct Range {
    double start, end, rate;
    bool loop, blend;
};

// The five ranges the game plays on the embedded hand: pointing, the shake
// and the three reveals.
inline constexpr Range GAME_RANGES[] = {
    {2, 10, 300, true, true},    {11, 19, 500, false, true},  {20, 30, 400, false, false},
    {31, 41, 400, false, false}, {42, 52, 400, false, false},
};

struct TestJointDescription {
    int32_t parent;
    Vector3 bindRotationDegrees;
    Vector3 bindTranslation;
    std::vector<float> rotationTimes;
    std::vector<Vector3> rotationDegrees;
    std::vector<float> translationTimes;
    std::vector<Vector3> translations;
};

inline std::vector<TestJointDescription> TestJointDescriptions()
{
    return {
        {-1,
         {0, 0, 30},
         {0.1f, 0, 0},
         {0, 100, 200, 400},
         {{0, 0, 0}, {20, 10, 0}, {40, -15, 5}, {10, 0, 60}},
         {50, 300},
         {{0, 0, 0}, {0.05f, 0.1f, -0.02f}}},
        {0, {10, 0, 0}, {0, 0.5f, 0.2f}, {150, 250}, {{0, 0, 0}, {0, 45, 0}}, {}, {}},
        {1, {0, 0, 0}, {0, 0.3f, 0}, {}, {}, {}, {}},
        // 0° to 350° about z: the slerp must take the short way round.
        {0, {0, -20, 0}, {-0.2f, 0.1f, 0}, {0, 500}, {{0, 0, 0}, {0, 0, 350}}, {0, 500}, {{0, 0, 0}, {0, 0, 0.1f}}},
    };
}

// Fills an owned array with copies of the values.
template <typename Record, typename Count>
void FillOwnedArray(OwnedArray<Record, Count>& array, const std::vector<Record>& values)
{
    if (!array.Allocate(Count(values.size())))
        throw std::bad_alloc();
    std::copy(values.begin(), values.end(), array.begin());
}

// A Skeleton and a ModelInstance built by hand, with views of their arrays
// and the keys each joint was given, to check the animation against.
struct TestHand {
    std::vector<std::vector<Keyframe>> rotationKeys, translationKeys;
    std::vector<std::vector<Quaternion>> keyQuaternions;
    Skeleton skeleton;
    ModelInstance instance;
    std::span<Joint> joints;                      // the skeleton's
    std::span<JointPose> poses;                   // the instance's
    std::vector<std::span<MeshVertex>> vertices;  // each of the instance's groups

    TestHand(const TestHand&) = delete;
    TestHand& operator=(const TestHand&) = delete;

    explicit TestHand(const std::vector<TestJointDescription>& descriptions = TestJointDescriptions(),
                      const std::vector<int> groupSizes = {37, 10})
    {
        const size_t count = descriptions.size();
        if (!skeleton.joints.Allocate(int32_t(count)))
            throw std::bad_alloc();
        joints = std::span(skeleton.joints.Data(), count);
        rotationKeys.resize(count);
        translationKeys.resize(count);
        keyQuaternions.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const TestJointDescription& description = descriptions[i];
            Joint& joint = joints[i];
            joint.parent = description.parent;
            joint.bindRotation = description.bindRotationDegrees;
            joint.bindTranslation = description.bindTranslation;
            joint.bindQuaternion =
                QuaternionFromEulerDegrees(description.bindRotationDegrees.x, description.bindRotationDegrees.y,
                                           description.bindRotationDegrees.z);
            joint.bindLocal = MatrixFromQuaternion(joint.bindQuaternion);
            joint.bindLocal.SetTranslation(description.bindTranslation);
            for (size_t k = 0; k < description.rotationTimes.size(); ++k) {
                const Vector3& d = description.rotationDegrees[k];
                rotationKeys[i].push_back({description.rotationTimes[k], d});
                keyQuaternions[i].push_back(QuaternionFromEulerDegrees(d.x, d.y, d.z));
            }
            for (size_t k = 0; k < description.translationTimes.size(); ++k)
                translationKeys[i].push_back({description.translationTimes[k], description.translations[k]});
            FillOwnedArray(joint.rotationKeys, rotationKeys[i]);
            FillOwnedArray(joint.keyQuaternions, keyQuaternions[i]);
            FillOwnedArray(joint.translationKeys, translationKeys[i]);
        }
        skeleton.framesPerSecond = 24.0f;
        skeleton.totalFrames = 12;
        skeleton.totalTimeMs = 500.0f;

        if (!instance.poses.Allocate(int32_t(count)))
            throw std::bad_alloc();
        poses = std::span(instance.poses.Data(), count);
        for (size_t i = 0; i < count; ++i)
            poses[i].parent = joints[i].parent;

        // Joint indices: runs of one joint, single alternations and a free vertex.
        const int8_t pattern[] = {0, 0, 0, 1, 1, 2, -1, 3, 3, 3, 3, 0, 1, 0, 1, 2, 2};
        uint32_t seed = 12345;
        auto next = [&seed]() {
            seed = seed * 1103515245u + 12345u;
            return float((seed >> 8) & 0xFFFF) / 65535.0f - 0.5f;
        };
        size_t n = 0;
        if (!instance.groups.Allocate(uint16_t(groupSizes.size())))
            throw std::bad_alloc();
        for (size_t g = 0; g < groupSizes.size(); ++g) {
            MeshGroup& group = instance.groups[g];
            group.materialIndex = -1;
            group.vertexCount = uint16_t(groupSizes[g]);
            // From malloc, as the group frees it.
            group.vertices = static_cast<MeshVertex*>(std::malloc(group.vertexCount * sizeof(MeshVertex)));
            if (!group.vertices)
                throw std::bad_alloc();
            vertices.push_back(std::span(group.vertices, group.vertexCount));
            for (MeshVertex& v : vertices[g]) {
                v = MeshVertex{};
                v.jointIndex = pattern[n++ % sizeof pattern];
                v.position = Vector3(next(), next(), next());
                v.normal = Vector3(next(), next(), next());
                v.u = next();
                v.v = next();
            }
        }
        instance.skeleton = &skeleton;
    }

    // The vertex bytes of every group, in order.
    std::vector<uint8_t> VertexBytes() const
    {
        std::vector<uint8_t> bytes;
        for (const MeshGroup& group : instance.groups) {
            const uint8_t* data = reinterpret_cast<const uint8_t*>(group.vertices);
            bytes.insert(bytes.end(), data, data + group.vertexCount * sizeof(MeshVertex));
        }
        return bytes;
    }
};
