// The animation player: frame ranges on the shared skeleton's time line,
// keyframe evaluation with an optional blend-in, joint matrix composition,
// and the frame's update, which skins the vertices in place
// (animation/skinning.cpp).
#include "animation/animation.h"

#include <cstddef>

#include "animation/skinning.h"
#include "math/matrix4.h"

namespace {

// Index of the first key whose time is not before `time`; the last key when
// every key is earlier. The list must not be empty.
int32_t FirstKeyNotBefore(const Keyframe* keys, int32_t count, float time)
{
    for (int32_t i = 0; i < count; ++i)
        if (!(keys[i].time < time))
            return i;
    return count - 1;
}

// Moves a cursor forward over the keys earlier than `time`; never back.
int32_t AdvanceCursor(const Keyframe* keys, int32_t count, int32_t cursor, float time)
{
    while (cursor < count && keys[cursor].time < time)
        ++cursor;
    return cursor;
}

// Where `time` lies between keys c−1 and c, rounded to float.
float KeySpan(const Keyframe* keys, int32_t c, float time)
{
    return float((double(time) - keys[c - 1].time) / (double(keys[c].time) - keys[c - 1].time));
}

float Lerp(float from, float to, double factor)
{
    return float(from + (double(to) - from) * factor);
}

Vector3 Lerp(const Vector3& from, const Vector3& to, double factor)
{
    return Vector3(Lerp(from.x, to.x, factor), Lerp(from.y, to.y, factor), Lerp(from.z, to.z, factor));
}

void BlendJoint(JointPose& pose, const Joint& joint, float time, float factor)
{
    if (!joint.rotationKeys.IsEmpty()) {
        const int32_t j = FirstKeyNotBefore(joint.rotationKeys.Data(), joint.rotationKeys.Size(), time);
        pose.rotation = QuaternionSlerp(pose.blendFromRotation, joint.keyQuaternions[j], factor);
        pose.rotationMatrix = MatrixFromQuaternion(pose.rotation);
    }
    if (!joint.translationKeys.IsEmpty()) {
        const int32_t k = FirstKeyNotBefore(joint.translationKeys.Data(), joint.translationKeys.Size(), time);
        pose.translation = Lerp(pose.blendFromTranslation, joint.translationKeys[k].value, factor);
    }
}

void EvaluateJoint(JointPose& pose, const Joint& joint, float time)
{
    if (!joint.translationKeys.IsEmpty()) {
        const Keyframe* keys = joint.translationKeys.Data();
        const int32_t count = joint.translationKeys.Size();
        const int32_t c = AdvanceCursor(keys, count, pose.translationCursor, time);
        pose.translationCursor = c;
        if (c == 0)
            pose.translation = keys[0].value;
        else if (c == count)
            pose.translation = keys[count - 1].value;
        else
            pose.translation = Lerp(keys[c - 1].value, keys[c].value, KeySpan(keys, c, time));
    }
    if (!joint.rotationKeys.IsEmpty()) {
        const Keyframe* keys = joint.rotationKeys.Data();
        const int32_t count = joint.rotationKeys.Size();
        const int32_t c = AdvanceCursor(keys, count, pose.rotationCursor, time);
        pose.rotationCursor = c;
        const int32_t applied = pose.appliedRotationCursor;
        // A rotation resting on the first or last key was already applied.
        bool changed = true;
        if (c == 0) {
            if (applied == 0)
                changed = false;
            else
                pose.rotation = joint.keyQuaternions[0];
        } else if (c == count) {
            if (applied == c)
                changed = false;
            else
                pose.rotation = joint.keyQuaternions[count - 1];
        } else {
            pose.rotation =
                QuaternionSlerp(joint.keyQuaternions[c - 1], joint.keyQuaternions[c], KeySpan(keys, c, time));
        }
        if (changed)
            pose.rotationMatrix = MatrixFromQuaternion(pose.rotation);
        pose.appliedRotationCursor = c;
    }
}

}  // namespace

// ---- Ranges and the clock ----

void SetAnimationRange(ModelInstance& instance, double startFrame, double endFrame, double rate, bool loop, bool blend)
{
    const double framesPerSecond = instance.skeleton->framesPerSecond;
    instance.animStart = float(startFrame * 1000.0 / framesPerSecond);
    instance.animEnd = float(endFrame * 1000.0 / framesPerSecond);
    instance.animLoop = loop;
    instance.animTime = instance.animStart;
    instance.animRate = float(rate);
    for (JointPose& pose : instance.poses) {
        pose.translationCursor = 0;
        pose.rotationCursor = 0;
        pose.blendFromRotation = pose.rotation;
        pose.blendFromTranslation = pose.translation;
    }
    instance.blendFactor = 0.0f;
    instance.blendActive = blend;
}

void UpdateAnimation(ModelInstance& instance, double frameDelta)
{
    // The buffer goes from the old pose to the new one in a single pass.
    SkinningMatrices skinnedWith;
    CaptureSkinningMatrices(skinnedWith, instance);
    AdvanceAnimation(instance, frameDelta);
    ComposeJointMatrices(instance);
    ReskinVertices(instance, skinnedWith);
}

void RestartAnimationRange(ModelInstance& instance)
{
    instance.animTime = instance.animStart;
    for (JointPose& pose : instance.poses) {
        pose.translationCursor = 0;
        pose.rotationCursor = 0;
    }
}

void AdvanceAnimation(ModelInstance& instance, double frameDelta)
{
    const Joint* joints = instance.skeleton->joints.Data();
    JointPose* poses = instance.poses.Data();
    const int32_t jointCount = instance.poses.Size();
    if (instance.blendActive) {
        // The clock stays at the range start while the pose travels there.
        instance.blendFactor = float(instance.blendFactor + instance.blendSpeed * frameDelta);
        if (!(instance.blendFactor < 1.0f)) {
            instance.blendActive = false;
            instance.blendFactor = 1.0f;
        }
        for (int32_t i = 0; i < jointCount; ++i)
            BlendJoint(poses[i], joints[i], instance.animTime, instance.blendFactor);
        return;
    }

    if (!(instance.animTime < instance.animEnd))
        return;
    instance.animTime = float(instance.animTime + instance.animRate * frameDelta);
    if (!(instance.animTime < instance.animEnd)) {
        if (instance.animLoop)
            RestartAnimationRange(instance);
        else
            instance.animTime = instance.animEnd;
    }
    for (int32_t i = 0; i < jointCount; ++i)
        EvaluateJoint(poses[i], joints[i], instance.animTime);
}

void ComposeJointMatrices(ModelInstance& instance)
{
    const Joint* joints = instance.skeleton->joints.Data();
    JointPose* poses = instance.poses.Data();
    const int32_t jointCount = instance.poses.Size();
    for (int32_t i = 0; i < jointCount; ++i) {
        JointPose& pose = poses[i];
        Matrix4 keyframe = pose.rotationMatrix;
        keyframe.SetTranslation(pose.translation);
        pose.localMatrix = MatrixMultiply(joints[i].bindLocal, keyframe);
        pose.absoluteMatrix =
            pose.parent < 0 ? pose.localMatrix : MatrixMultiply(poses[pose.parent].absoluteMatrix, pose.localMatrix);
    }
}
