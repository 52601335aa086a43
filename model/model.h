// The in-memory mirror of an MS3D file (versions 3 and 4), alive only while
// the crowd is being built. Every array is owned and exactly as long as its
// count in the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/vector3.h"
#include "model/owned_array.h"
#include "platform/platform.h"

struct JointBase;  // model/skeleton.h

struct ModelVertex {
    uint8_t flags = 0;
    uint8_t referenceCount = 0;
    int8_t jointIndex = -1;  // −1 for none
    Vector3 position;
};

struct ModelTriangle {
    uint16_t flags = 0;
    uint16_t vertexIndices[3] = {};
    Vector3 normals[3];
    float s[3] = {};
    float t[3] = {};
    uint8_t smoothingGroup = 0;
    uint8_t groupIndex = 0;
};

struct ModelGroup {
    uint8_t flags = 0;
    char name[32] = {};
    OwnedArray<uint16_t> triangleIndices;
    int8_t materialIndex = -1;  // −1 for none
};

struct ModelMaterial {
    char name[32] = {};
    float ambient[4] = {};
    float diffuse[4] = {};
    float specular[4] = {};
    float emissive[4] = {};
    float shininess = 0.0f;
    float transparency = 0.0f;
    uint8_t mode = 0;
    char texture[128] = {};
    char alphaMap[128] = {};
};

struct Keyframe {
    float time = 0.0f;  // seconds in a Model; milliseconds once prepared
    Vector3 value;
};

struct ModelJoint {
    uint8_t flags = 0;
    char name[32] = {};
    char parentName[32] = {};
    Vector3 rotation;  // radians as read; degrees once prepared
    Vector3 position;
    OwnedArray<Keyframe> rotationKeys;
    OwnedArray<Keyframe> translationKeys;
};

struct Model {
    OwnedArray<ModelVertex> vertices;
    OwnedArray<ModelTriangle> triangles;
    OwnedArray<ModelGroup> groups;
    OwnedArray<ModelMaterial> materials;
    OwnedArray<ModelJoint> joints;
    // One per joint once the joints are prepared; empty before, or when
    // preparing them failed.
    OwnedArray<JointBase> workingJoints;
    int32_t totalFrames = 0;
    float framesPerSecond = 0.0f;
    float totalTimeMs = 0.0f;

    // Out of line, where JointBase is complete.
    Model();
    ~Model();
    Model(Model&&) noexcept;
    Model& operator=(Model&&) noexcept;

    // Reads the "MS3DMODEL" resource with the given id of the module
    // instance (null: this module). False after a reported failure, with the
    // Model left empty.
    bool ReadFromResource(const void* instance, uint16_t resourceId);
    // Frees everything the Model owns and leaves it empty; safe to repeat.
    void Release();
};

// Reads an MS3D file from memory into an empty Model, never looking past
// data + size. On failure returns false with the Model left empty and, when
// error is not null, *error set to a short message that names the fault.
// On success, when bytesRead is not null, *bytesRead is the offset just past
// the last joint (what follows is not read).
bool ReadModelFromBytes(Model& model, const uint8_t* data, size_t size, const char** error,
                        size_t* bytesRead = nullptr);
