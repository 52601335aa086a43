// The hand's keyframed animation: 90 frames at 24 frames per second, one
// rotation and one translation key per joint per frame.
//
// Frames 2-10 point with the index finger (a seamless loop), 11-19 pump a
// fist twice, 20-30 open the fist into scissors, 31-41 into paper and 42-52
// squeeze it into rock; every other frame holds a relaxed open hand.
#pragma once

#include <vector>

#include "exact_math.h"
#include "hand_skeleton.h"

inline constexpr int TOTAL_FRAMES = 90;
inline constexpr float FRAMES_PER_SECOND = 24.0f;

// One frame's key values: per joint a rotation (Euler degrees about x, y, z)
// applied inside the joint's rest frame and a translation offset.
struct HandPose {
    Vec3 rotation[JOINT_COUNT];
    Vec3 translation[JOINT_COUNT];
};

HandPose PoseAtFrame(int frame);

// The keys of frames 1 to TOTAL_FRAMES as written to the model: the poses
// above, except that a joint turning by a sliver of a degree from one frame to
// the next holds still instead. The player blends nearly equal rotation keys
// linearly without renormalising, and the in-place skinning would then
// shrink the mesh a little on every frame; a held key blends exactly.
std::vector<HandPose> AnimationKeys();
