// One hand's private copy of the mesh, its joint poses and its animation
// clock. The animation skins `vertices` in place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/matrix4.h"
#include "model/model.h"
#include "model/skeleton.h"

struct JointPose {
    int32_t parent = -1;
    Vector3 translation;
    Matrix4 localMatrix;
    Matrix4 absoluteMatrix;  // the transform currently applied to this joint's vertices
    int32_t translationCursor = 0;
    int32_t rotationCursor = 0;
    int32_t appliedRotationCursor = -1;
    Quaternion rotation;
    Matrix4 rotationMatrix;
    Quaternion blendFromRotation;
    Vector3 blendFromTranslation;
};

struct MaterialSlot {
    uint32_t textureId = 0;
    uint8_t flags = 0;  // bit 7: texture-coordinate generation while drawn
    float transparency = 1.0f;
    float ambient[3] = {};

    // Deletes the texture unless it is shared; safe to repeat.
    void Release();
};

inline constexpr uint8_t MATERIAL_TEXGEN_FLAG = 128;

#pragma pack(push, 1)
// Three floats at any byte offset. A Vector3 needs 4-byte alignment, which a
// 35-byte record cannot give every vertex, so the record holds these and
// converts to and from Vector3 by value.
struct PackedVector3 {
    float x;
    float y;
    float z;

    operator Vector3() const { return Vector3(x, y, z); }
    PackedVector3& operator=(const Vector3& v)
    {
        x = v.x;
        y = v.y;
        z = v.z;
        return *this;
    }
};

struct MeshVertex {
    uint8_t reserved[2];
    int8_t jointIndex;
    PackedVector3 position;
    PackedVector3 normal;
    float u;
    float v;
};
#pragma pack(pop)

static_assert(alignof(PackedVector3) == 1 && sizeof(PackedVector3) == 12);

static_assert(sizeof(MeshVertex) == 35, "OpenGL reads vertices with a stride of 35");
static_assert(offsetof(MeshVertex, jointIndex) == 2);
static_assert(offsetof(MeshVertex, position) == 3);
static_assert(offsetof(MeshVertex, normal) == 15);
static_assert(offsetof(MeshVertex, u) == 27);
static_assert(offsetof(MeshVertex, v) == 31);

// Owns its two arrays, which come from malloc since the vertex array grows by
// reallocation while it is welded.
struct MeshGroup {
    int8_t materialIndex = -1;
    uint16_t triangleCount = 0;
    uint16_t* indices = nullptr;  // 3 × triangleCount
    uint16_t vertexCount = 0;
    MeshVertex* vertices = nullptr;

    MeshGroup() = default;
    ~MeshGroup();
    MeshGroup(MeshGroup&& other) noexcept;
    MeshGroup& operator=(MeshGroup&& other) noexcept;
};

struct ModelInstance {
    const Skeleton* skeleton = nullptr;
    OwnedArray<JointPose, int32_t> poses;  // one per skeleton joint
    OwnedArray<MaterialSlot> materials;
    OwnedArray<MeshGroup> groups;
    // Set when BuildInstance reported a failure.
    bool buildFailed = false;

    float animTime = 0.0f;  // ms
    bool animLoop = false;
    float animRate = 1000.0f;  // animation ms per real second
    float animStart = 0.0f;
    float animEnd = 0.0f;
    bool blendActive = false;
    float blendFactor = 0.0f;
    float blendSpeed = 4.0f;

    Vector3 position;
    Vector3 heading;
    Vector3 orientationAngles;  // degrees
    Matrix4 orientation;

    // textureIds must hold a name for each of the Model's materials. A failure
    // is reported and leaves the instance partly built (see IsUsable).
    void BuildInstance(const Skeleton& skeleton, const Model& model, const uint32_t* textureIds);
    // True once BuildInstance has built every array the instance needs on a
    // usable skeleton; false for a default instance and after a reported
    // failure (memory, or a group with more than 65,535 welded vertices).
    // Only a usable instance may be animated.
    bool IsUsable() const;
    // Draws one group with client arrays; an index out of range draws nothing.
    void DrawGroup(int32_t index) const;
    // Reports the error and marks the build failed.
    void Fail(const char* error);
    // Deletes the material slots' textures (see MaterialSlot::Release) and
    // frees what the instance owns; safe to repeat.
    void Release();
};

// Builds one MeshGroup from the given group of a prepared Model: copies its
// material index and triangle count and welds its corners. Returns null, or
// the error to report with the group left unbuilt (no indices, no vertices).
// Reports nothing itself; BuildInstance reports what it returns.
const char* BuildMeshGroup(MeshGroup& group, const Model& model, uint16_t groupIndex);
// Frees a group's indices and vertices; safe to repeat.
void ReleaseMeshGroup(MeshGroup& group);

// What a weld returns when it must append and cannot: the group already
// holds 65,535 vertices (16-bit indices are full) or its array cannot grow.
inline constexpr uint16_t WELD_FAILED = 0xFFFF;
inline constexpr uint16_t MAX_GROUP_VERTICES = 0xFFFF;
