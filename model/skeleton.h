// The prepared joint table that every hand shares read-only.
#pragma once

#include <cstdint>

#include "math/matrix4.h"
#include "model/model.h"

inline constexpr float MODEL_SCALE = 0.0125f;
inline constexpr double REST_ROTATION_FACTOR = 57.29577951308232;  // radians → degrees
inline constexpr float KEY_ROTATION_FACTOR = 57.29578f;            // radians → degrees
inline constexpr double TIME_FACTOR = 1000.0;                      // seconds → milliseconds

struct JointBase {
    int32_t parent = -1;      // index in the same table; −1 for a root
    Vector3 bindRotation;     // degrees
    Vector3 bindTranslation;  // scaled, relative to the parent
    Matrix4 relative;
    Matrix4 absolute;
    OwnedArray<Keyframe, int32_t> rotationKeys;     // times in ms, angles in radians
    OwnedArray<Keyframe, int32_t> translationKeys;  // times in ms, values scaled
};

struct Joint : JointBase {
    OwnedArray<Quaternion, int32_t> keyQuaternions;  // one per rotation key
    Quaternion bindQuaternion;
    Matrix4 bindLocal;
};

struct Skeleton {
    OwnedArray<Joint, int32_t> joints;
    int32_t totalFrames = 0;
    float framesPerSecond = 0.0f;
    float totalTimeMs = 0.0f;

    // Set when building it failed (a reported allocation failure left no
    // joint table); a default skeleton, with no joints, is usable.
    bool buildFailed = false;

    // No hand may be built on or animated with a skeleton whose build failed.
    bool IsUsable() const { return !buildFailed; }
    // Frees every joint's arrays and the table; safe to repeat.
    void Release();
};

// Scales the Model, converts its joints, moves its mesh into joint space
// (all in place) and fills the Skeleton.
void BuildSkeleton(Skeleton& skeleton, Model& model, float scale);
void ScaleModel(Model& model, float scale);
void PrepareJoints(Model& model);
void BuildWorkingJoints(Model& model);
void ComputeBindMatrices(Model& model);
void MoveMeshToJointSpace(Model& model);
