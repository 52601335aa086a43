/*
 * Turns a loaded Model into a Skeleton, changing the Model in place on the way. BuildSkeleton
 * scales first, then fills the working joints, derives their bind matrices, moves the mesh into
 * joint space and copies the result into the Skeleton. Each step reads what the one before it
 * wrote, with model.workingJoints carrying the joint data between them; when that table is left
 * empty, the later steps do nothing. One Model may go through this only once, since a second pass
 * would scale and convert it again.
 */
#include "model/skeleton.h"

#include <cstring>

#include "state/error_report.h"

namespace {

float ToMilliseconds(float seconds)
{
    return float(double(seconds) * TIME_FACTOR);
}

// Copies keys with their times turned into milliseconds; false when the
// array cannot be allocated.
bool CopyKeys(const OwnedArray<Keyframe>& source, OwnedArray<Keyframe, int32_t>& keys)
{
    // An empty source succeeds with no keys, so false always means memory ran out.
    if (!keys.Allocate(source.Size()))
        return false;
    for (int32_t i = 0; i < keys.Size(); ++i) {
        keys[i] = source[i];
        keys[i].time = ToMilliseconds(source[i].time);
    }
    return true;
}

// The first joint whose name equals parentName; −1 for an empty name or none.
int32_t FindParent(const Model& model, const char* parentName)
{
    // Without this test an empty parent name would match a joint whose own name is empty.
    if (parentName[0] == 0)
        return -1;
    // Bounds the comparison, so a name that fills its field without a terminator is not read past
    // its end.
    constexpr size_t NAME_SIZE = sizeof(ModelJoint::name);
    for (int32_t j = 0; j < model.joints.Size(); ++j)
        if (std::strncmp(model.joints[j].name, parentName, NAME_SIZE) == 0)
            return j;
    return -1;
}

// Takes the bind pose from the working joint and the keys from the Model's joint. On false the
// joint is partly filled, and the caller discards the whole table.
bool FillJoint(Joint& joint, const JointBase& working, const ModelJoint& source)
{
    joint.parent = working.parent;
    joint.relative = working.relative;
    joint.absolute = working.absolute;
    joint.bindRotation = working.bindRotation;
    joint.bindTranslation = working.bindTranslation;
    // The angles are already in degrees here, because BuildWorkingJoints converted them.
    joint.bindQuaternion = QuaternionFromEulerDegrees(joint.bindRotation.x, joint.bindRotation.y, joint.bindRotation.z);
    joint.bindLocal = MatrixFromQuaternion(joint.bindQuaternion);
    // Must follow the assignment above, which replaces the whole matrix, translation included.
    joint.bindLocal.SetTranslation(joint.bindTranslation);

    // Keys come from the Model's joints, whose times are still in seconds.
    if (!joint.keyQuaternions.Allocate(source.rotationKeys.Size()) ||
        !CopyKeys(source.rotationKeys, joint.rotationKeys) || !CopyKeys(source.translationKeys, joint.translationKeys))
        return false;
    // Key angles are still radians: 1.5708 becomes about 90 degrees. Quaternion m belongs to
    // rotation key m, so one index serves both arrays.
    for (int32_t m = 0; m < joint.keyQuaternions.Size(); ++m) {
        const Vector3& angles = source.rotationKeys[m].value;
        const float x = angles.x * KEY_ROTATION_FACTOR;
        const float y = angles.y * KEY_ROTATION_FACTOR;
        const float z = angles.z * KEY_ROTATION_FACTOR;
        joint.keyQuaternions[m] = QuaternionFromEulerDegrees(x, y, z);
    }
    return true;
}

}  // namespace

void BuildSkeleton(Skeleton& skeleton, Model& model, float scale)
{
    // Scaling comes first so that the bind translations and the vertices they are applied to share
    // one scale.
    ScaleModel(model, scale);
    PrepareJoints(model);

    skeleton.totalFrames = model.totalFrames;
    skeleton.framesPerSecond = model.framesPerSecond;
    skeleton.totalTimeMs = model.totalTimeMs;

    // Preparing the joints has reported its own failure.
    if (model.workingJoints.Size() != model.joints.Size()) {
        skeleton.buildFailed = true;
        return;
    }
    // A Model without joints also gets here, with both sizes 0: the allocation succeeds, the loop
    // does nothing and the skeleton stays usable.
    if (!skeleton.joints.Allocate(model.joints.Size())) {
        ReportError(OUT_OF_MEMORY);
        skeleton.buildFailed = true;
        return;
    }
    for (int32_t i = 0; i < skeleton.joints.Size(); ++i) {
        if (!FillJoint(skeleton.joints[i], model.workingJoints[i], model.joints[i])) {
            ReportError(OUT_OF_MEMORY);
            // Drops the joints filled so far; Release leaves the flag alone, so it is set
            // separately.
            skeleton.Release();
            skeleton.buildFailed = true;
            return;
        }
    }
}

void ScaleModel(Model& model, float scale)
{
    auto scaleVector = [scale](Vector3& v) {
        v.x *= scale;
        v.y *= scale;
        v.z *= scale;
    };
    for (ModelVertex& vertex : model.vertices)
        scaleVector(vertex.position);
    // Joint positions and translation keys are lengths and scale with the mesh; rotations are
    // angles and stay as they are.
    for (ModelJoint& joint : model.joints) {
        scaleVector(joint.position);
        for (Keyframe& key : joint.translationKeys)
            scaleVector(key.value);
    }
}

void PrepareJoints(Model& model)
{
    if (model.joints.IsEmpty())
        return;
    BuildWorkingJoints(model);
    ComputeBindMatrices(model);
    MoveMeshToJointSpace(model);
}

void BuildWorkingJoints(Model& model)
{
    if (!model.workingJoints.Allocate(model.joints.Size())) {
        ReportError(OUT_OF_MEMORY);
        return;
    }
    for (int32_t i = 0; i < model.joints.Size(); ++i) {
        ModelJoint& joint = model.joints[i];
        JointBase& working = model.workingJoints[i];
        // Converts the Model's own joint too, so its rest rotation is in degrees from here on,
        // while its key angles stay in radians.
        joint.rotation.x = float(double(joint.rotation.x) * REST_ROTATION_FACTOR);
        joint.rotation.y = float(double(joint.rotation.y) * REST_ROTATION_FACTOR);
        joint.rotation.z = float(double(joint.rotation.z) * REST_ROTATION_FACTOR);
        working.relative.LoadIdentity();
        working.absolute.LoadIdentity();
        working.bindRotation = joint.rotation;
        working.bindTranslation = joint.position;
        // The search includes the joint itself; a name that matches none leaves a root.
        working.parent = FindParent(model, joint.parentName);
        if (!CopyKeys(joint.rotationKeys, working.rotationKeys) ||
            !CopyKeys(joint.translationKeys, working.translationKeys)) {
            ReportError(OUT_OF_MEMORY);
            // An empty table makes the next two steps return at once and shows BuildSkeleton, by
            // the size mismatch, that preparation failed.
            model.workingJoints.Reset();
            return;
        }
    }
}

void ComputeBindMatrices(Model& model)
{
    if (model.workingJoints.IsEmpty())
        return;
    // In table order: a parent listed after its child still has its identity
    // absolute here, and a joint naming itself composes with that identity.
    for (JointBase& working : model.workingJoints) {
        const Vector3& r = working.bindRotation;
        // For unrotated joints, a root at (2,0,0) with a child at (3,0,0) gives the child an
        // absolute translation of (5,0,0).
        working.relative = MatrixFromQuaternion(QuaternionFromEulerDegrees(r.x, r.y, r.z));
        working.relative.SetTranslation(working.bindTranslation);
        if (working.parent >= 0)
            working.absolute = MatrixMultiply(model.workingJoints[working.parent].absolute, working.relative);
        else
            working.absolute = working.relative;
    }
}

void MoveMeshToJointSpace(Model& model)
{
    if (model.workingJoints.IsEmpty())
        return;
    auto jointOf = [&model](int8_t jointIndex) -> const Matrix4* {
        // A vertex with a negative or too large joint index belongs to no joint and keeps its
        // model-space position and normals.
        if (jointIndex < 0 || jointIndex >= model.workingJoints.Size())
            return nullptr;
        return &model.workingJoints[jointIndex].absolute;
    };
    // Undoes the bind transform in reverse, translation before rotation. With an unrotated joint
    // at (5,0,0), a vertex at (6,0,0) becomes (1,0,0).
    for (ModelVertex& vertex : model.vertices)
        if (const Matrix4* absolute = jointOf(vertex.jointIndex))
            vertex.position = InverseRotateVector(*absolute, InverseTranslateVector(*absolute, vertex.position));
    // Normals are stored per triangle corner, so each takes the joint of its corner's vertex. They
    // are directions and are only rotated.
    for (ModelTriangle& triangle : model.triangles)
        for (int k = 0; k < 3; ++k)
            if (const Matrix4* absolute = jointOf(model.vertices[triangle.vertexIndices[k]].jointIndex))
                triangle.normals[k] = InverseRotateVector(*absolute, triangle.normals[k]);
}

void Skeleton::Release()
{
    // Destroying the joints frees their key arrays as well. The frame counts and buildFailed keep
    // their values.
    joints.Reset();
}
