#include "support/linear_weld.h"

#include <span>

MeshGroup LinearWeld(const Model& model, const ModelGroup& source)
{
    MeshGroup group;
    group.indices = new uint16_t[3 * size_t(source.triangleCount)];
    uint16_t* next = group.indices;
    for (uint16_t t : std::span(source.triangleIndices, source.triangleCount))
        for (int k = 0; k < 3; ++k) {
            const ModelTriangle& triangle = model.triangles[t];
            const ModelVertex& vertex = model.vertices[triangle.vertexIndices[k]];
            *next++ = WeldVertex(group, vertex.position, triangle.normals[k], triangle.s[k],
                                 float(1.0 - double(triangle.t[k])), vertex.jointIndex);
        }
    return group;
}
