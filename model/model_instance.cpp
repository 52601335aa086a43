#include "model/model_instance.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "state/error_report.h"
#include "state/module_state.h"

namespace {

constexpr const char* TOO_MANY_VERTICES = "Too many vertices in a group!";
constexpr GLsizei VERTEX_STRIDE = sizeof(MeshVertex);

bool SameVertex(const MeshVertex& vertex, const Vector3& position, const Vector3& normal, float u, float v,
                int8_t jointIndex)
{
    return vertex.position.x == position.x && vertex.position.y == position.y && vertex.position.z == position.z &&
        vertex.normal.x == normal.x && vertex.normal.y == normal.y && vertex.normal.z == normal.z && vertex.u == u &&
        vertex.v == v && vertex.jointIndex == jointIndex;
}

void WriteVertex(MeshVertex& vertex, const Vector3& position, const Vector3& normal, float u, float v,
                 int8_t jointIndex)
{
    vertex.reserved[0] = vertex.reserved[1] = 0;
    vertex.jointIndex = jointIndex;
    vertex.position.x = position.x;
    vertex.position.y = position.y;
    vertex.position.z = position.z;
    vertex.normal.x = normal.x;
    vertex.normal.y = normal.y;
    vertex.normal.z = normal.z;
    vertex.u = u;
    vertex.v = v;
}

// Welds a whole group through a hash index over its vertices: each corner
// becomes the first earlier vertex equal to it (floats compared as values, so
// 0.0 equals −0.0), or a new vertex when there is none. A group never holds
// two vertices that compare equal, so the one found here is the first match
// a linear search would return. The vertex array
// doubles as it fills and is trimmed to its exact size at the end: growing
// it one record at a time copies the whole array on every new vertex under
// allocators that do not grow in place.
class GroupWelder {
public:
    GroupWelder(MeshGroup& group, size_t corners) : group(group), limit(std::min(corners, size_t(MAX_GROUP_VERTICES)))
    {
        while (mask + 1 < 2 * limit)
            mask = 2 * mask + 1;
        allocated = slots.Allocate(mask + 1);
    }

    bool Allocated() const { return allocated; }

    uint16_t Weld(const Vector3& position, const Vector3& normal, float u, float v, int8_t jointIndex)
    {
        const float values[8] = {position.x, position.y, position.z, normal.x, normal.y, normal.z, u, v};
        uint64_t hash = 1469598103934665603u ^ uint8_t(jointIndex);
        for (float value : values) {
            // NaN equals nothing, not even itself: no lookup.
            if (std::isnan(value))
                return Append(position, normal, u, v, jointIndex);
            uint32_t bits;
            const float positiveZero = value + 0.0f;  // −0 and +0 must hash alike
            std::memcpy(&bits, &positiveZero, 4);
            hash = (hash ^ bits) * 1099511628211u;
        }
        size_t slot = size_t(hash ^ hash >> 29) & mask;
        for (; slots[slot] != 0; slot = (slot + 1) & mask) {
            const uint16_t index = uint16_t(slots[slot] - 1);
            if (SameVertex(group.vertices[index], position, normal, u, v, jointIndex))
                return index;
        }
        const uint16_t index = Append(position, normal, u, v, jointIndex);
        if (index != WELD_FAILED)
            slots[slot] = uint32_t(index) + 1;
        return index;
    }

    // Leaves the array exactly vertexCount records long.
    void Trim()
    {
        if (group.vertexCount == 0) {
            std::free(group.vertices);
            group.vertices = nullptr;
        } else if (void* trimmed = std::realloc(group.vertices, group.vertexCount * sizeof(MeshVertex))) {
            group.vertices = static_cast<MeshVertex*>(trimmed);
        }
    }

private:
    // WELD_FAILED when the group is full or its array cannot grow.
    uint16_t Append(const Vector3& position, const Vector3& normal, float u, float v, int8_t jointIndex)
    {
        if (group.vertexCount == capacity) {
            const size_t grown = std::min(std::max(2 * capacity, size_t(64)), limit);
            void* larger = grown > capacity ? std::realloc(group.vertices, grown * sizeof(MeshVertex)) : nullptr;
            if (!larger)
                return WELD_FAILED;
            group.vertices = static_cast<MeshVertex*>(larger);
            capacity = grown;
        }
        WriteVertex(group.vertices[group.vertexCount], position, normal, u, v, jointIndex);
        return group.vertexCount++;
    }

    MeshGroup& group;
    size_t limit;  // the most vertices the corners can make
    size_t capacity = 0;
    size_t mask = 1;
    OwnedArray<uint32_t, size_t> slots;  // vertex index + 1; 0 for an empty slot
    bool allocated = false;
};

}  // namespace

MeshGroup::~MeshGroup()
{
    ReleaseMeshGroup(*this);
}

MeshGroup::MeshGroup(MeshGroup&& other) noexcept
{
    *this = std::move(other);
}

MeshGroup& MeshGroup::operator=(MeshGroup&& other) noexcept
{
    if (this != &other) {
        ReleaseMeshGroup(*this);
        materialIndex = other.materialIndex;
        triangleCount = other.triangleCount;
        indices = std::exchange(other.indices, nullptr);
        vertexCount = std::exchange(other.vertexCount, uint16_t(0));
        vertices = std::exchange(other.vertices, nullptr);
    }
    return *this;
}

void ReleaseMeshGroup(MeshGroup& group)
{
    std::free(group.indices);
    group.indices = nullptr;
    std::free(group.vertices);
    group.vertices = nullptr;
    group.vertexCount = 0;
}

const char* BuildMeshGroup(MeshGroup& group, const Model& model, uint16_t groupIndex)
{
    const ModelGroup& source = model.groups[groupIndex];
    group.materialIndex = source.materialIndex;
    group.triangleCount = source.triangleIndices.Size();
    // Both arrays come from malloc, since the vertex array grows by
    // reallocation. An empty group still gets an index array: a group
    // without one is a group whose build failed.
    const size_t indexBytes = std::max<size_t>(3 * size_t(group.triangleCount), 1) * sizeof(uint16_t);
    group.indices = static_cast<uint16_t*>(std::malloc(indexBytes));
    group.vertexCount = 0;
    group.vertices = nullptr;
    GroupWelder welder(group, 3 * size_t(group.triangleCount));
    if (!group.indices || !welder.Allocated()) {
        ReleaseMeshGroup(group);
        return OUT_OF_MEMORY;
    }
    uint16_t* next = group.indices;
    for (uint16_t triangleIndex : source.triangleIndices) {
        const ModelTriangle& triangle = model.triangles[triangleIndex];
        for (int k = 0; k < 3; ++k) {
            const ModelVertex& vertex = model.vertices[triangle.vertexIndices[k]];
            const float v = float(1.0 - double(triangle.t[k]));
            const uint16_t index =
                welder.Weld(vertex.position, triangle.normals[k], triangle.s[k], v, vertex.jointIndex);
            if (index == WELD_FAILED) {
                // Not built rather than drawn with wrapped indices.
                const char* error = group.vertexCount == MAX_GROUP_VERTICES ? TOO_MANY_VERTICES : OUT_OF_MEMORY;
                ReleaseMeshGroup(group);
                return error;
            }
            *next++ = index;
        }
    }
    welder.Trim();
    return nullptr;
}

void ModelInstance::BuildInstance(const Skeleton& skeleton, const Model& model, const uint32_t* textureIds)
{
    this->skeleton = &skeleton;
    // A skeleton without its joint table has already been reported.
    if (!skeleton.IsUsable())
        return;
    if (!poses.Allocate(skeleton.joints.Size())) {
        Fail(OUT_OF_MEMORY);
        return;
    }
    for (int32_t i = 0; i < skeleton.joints.Size(); ++i)
        poses[i].parent = skeleton.joints[i].parent;

    animTime = 0.0f;
    animStart = 0.0f;
    animEnd = 0.0f;
    animLoop = false;
    animRate = 1000.0f;

    position = Vector3();
    heading = Vector3();
    orientationAngles = Vector3();
    orientation.LoadIdentity();

    if (!materials.Allocate(model.materials.Size()) || !groups.Allocate(model.groups.Size())) {
        Fail(OUT_OF_MEMORY);
        return;
    }
    for (uint16_t i = 0; i < materials.Size(); ++i) {
        const ModelMaterial& material = model.materials[i];
        MaterialSlot& slot = materials[i];
        slot.flags = material.mode;
        slot.transparency = material.transparency;
        slot.ambient[0] = material.ambient[0];
        slot.ambient[1] = material.ambient[1];
        slot.ambient[2] = material.ambient[2];
        slot.textureId = textureIds[i];
    }
    for (uint16_t g = 0; g < groups.Size(); ++g) {
        if (const char* error = BuildMeshGroup(groups[g], model, g)) {
            Fail(error);
            return;
        }
    }
}

void ModelInstance::Fail(const char* error)
{
    ReportError(error);
    buildFailed = true;
}

bool ModelInstance::IsUsable() const
{
    if (!skeleton || !skeleton->IsUsable() || buildFailed || poses.Size() != skeleton->joints.Size())
        return false;
    for (const MeshGroup& group : groups)
        if (!group.indices)
            return false;
    return true;
}

void ModelInstance::DrawGroup(int32_t index) const
{
    if (index < 0 || index >= groups.Size() || !groups[index].indices)
        return;
    const MeshGroup& group = groups[index];
    // A group that names no slot draws untextured.
    const MaterialSlot* slot = nullptr;
    if (group.materialIndex >= 0 && group.materialIndex < materials.Size())
        slot = &materials[group.materialIndex];
    const bool generateTexCoords = slot && (slot->flags & MATERIAL_TEXGEN_FLAG);
    if (generateTexCoords) {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    glBindTexture(GL_TEXTURE_2D, slot ? slot->textureId : 0);

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const auto* base = reinterpret_cast<const uint8_t*>(group.vertices);
    glVertexPointer(3, GL_FLOAT, VERTEX_STRIDE, base ? base + offsetof(MeshVertex, position) : nullptr);
    glNormalPointer(GL_FLOAT, VERTEX_STRIDE, base ? base + offsetof(MeshVertex, normal) : nullptr);
    glTexCoordPointer(2, GL_FLOAT, VERTEX_STRIDE, base ? base + offsetof(MeshVertex, u) : nullptr);
    glDrawElements(GL_TRIANGLES, 3 * GLsizei(group.triangleCount), GL_UNSIGNED_SHORT, group.indices);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    if (generateTexCoords) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}

void ModelInstance::Release()
{
    for (MaterialSlot& slot : materials)
        slot.Release();
    materials.Reset();
    groups.Reset();
    poses.Reset();
}

void MaterialSlot::Release()
{
    flags = 0;
    bool shared = false;
    for (uint32_t name : SharedTextures)
        shared = shared || name == textureId;
    if (!shared)
        glDeleteTextures(1, &textureId);
    textureId = 0;
    transparency = 1.0f;
}
