// The skinning arithmetic written out plainly with the geometry operations,
// one pass back into joint space and one out again, floats stored between
// them. Whatever the production passes do for speed, they must leave the
// vertex buffer bit-identical to these.
#pragma once

#include "animation/animation.h"
#include "math/matrix4.h"
#include "model/model_instance.h"

inline void ReferenceUnskin(ModelInstance& instance)
{
    for (uint16_t g = 0; g < instance.groups.Size(); ++g) {
        MeshGroup& group = instance.groups[g];
        for (uint16_t i = 0; i < group.vertexCount; ++i) {
            MeshVertex& vertex = group.vertices[i];
            if (vertex.jointIndex < 0)
                continue;
            const Matrix4& m = instance.poses[vertex.jointIndex].absoluteMatrix;
            const Vector3 position = vertex.position;
            const Vector3 normal = vertex.normal;
            vertex.position = InverseRotateVector(m, InverseTranslateVector(m, position));
            vertex.normal = InverseRotateVector(m, normal);
        }
    }
}

inline void ReferenceSkin(ModelInstance& instance)
{
    for (uint16_t g = 0; g < instance.groups.Size(); ++g) {
        MeshGroup& group = instance.groups[g];
        for (uint16_t i = 0; i < group.vertexCount; ++i) {
            MeshVertex& vertex = group.vertices[i];
            if (vertex.jointIndex < 0)
                continue;
            const Matrix4& m = instance.poses[vertex.jointIndex].absoluteMatrix;
            const Vector3 position = vertex.position;
            const Vector3 normal = vertex.normal;
            vertex.position = TranslateVector(m, RotateVector(m, position));
            vertex.normal = RotateVector(m, normal);
        }
    }
}

// One frame as the player runs it, with the reference passes around the
// production pose evaluation.
inline void ReferenceUpdate(ModelInstance& instance, double frameDelta)
{
    ReferenceUnskin(instance);
    AdvanceAnimation(instance, frameDelta);
    ComposeJointMatrices(instance);
    ReferenceSkin(instance);
}
