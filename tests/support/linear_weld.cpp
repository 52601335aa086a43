#include "tests/support/linear_weld.h"

#include <cstdlib>

uint16_t WeldVertex(MeshGroup& group, const Vector3& position, const Vector3& normal, float u, float v,
                    int8_t jointIndex)
{
    for (uint16_t i = 0; i < group.vertexCount; ++i) {
        const MeshVertex& vertex = group.vertices[i];
        if (vertex.position.x == position.x && vertex.position.y == position.y && vertex.position.z == position.z &&
            vertex.normal.x == normal.x && vertex.normal.y == normal.y && vertex.normal.z == normal.z &&
            vertex.u == u && vertex.v == v && vertex.jointIndex == jointIndex)
            return i;
    }
    if (group.vertexCount == MAX_GROUP_VERTICES)
        return WELD_FAILED;
    // One record at a time, from the allocator the group frees with.
    void* grown = std::realloc(group.vertices, (size_t(group.vertexCount) + 1) * sizeof(MeshVertex));
    if (!grown)
        return WELD_FAILED;
    group.vertices = static_cast<MeshVertex*>(grown);
    MeshVertex& added = group.vertices[group.vertexCount];
    added.jointIndex = jointIndex;
    added.position = position;
    added.normal = normal;
    added.u = u;
    added.v = v;
    return group.vertexCount++;
}

MeshGroup LinearWeld(const Model& model, const ModelGroup& source)
{
    MeshGroup group;
    group.materialIndex = source.materialIndex;
    group.triangleCount = source.triangleIndices.Size();
    group.indices =
        static_cast<uint16_t*>(std::malloc((3 * size_t(source.triangleIndices.Size()) + 1) * sizeof(uint16_t)));
    uint16_t* next = group.indices;
    for (uint16_t t : source.triangleIndices)
        for (int k = 0; k < 3; ++k) {
            const ModelTriangle& triangle = model.triangles[t];
            const ModelVertex& vertex = model.vertices[triangle.vertexIndices[k]];
            *next++ = WeldVertex(group, vertex.position, triangle.normals[k], triangle.s[k],
                                 float(1.0 - double(triangle.t[k])), vertex.jointIndex);
        }
    return group;
}
