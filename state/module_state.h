// Module-wide values that the layers above read: one of each, static, zero
// when the library is loaded.
#pragma once

#include <cstdint>

struct FrameClockRecord {
    double FrameDelta = 0.0;  // seconds since the previous frame, as the host last reported them
};

extern FrameClockRecord FrameClock;

// Two views of the frame delta, and which subsystem reads which:
// - The animation clock advances by FrameDelta as reported: a long pause
//   only runs a range to its end (or round its loop), which is harmless,
//   and a hand's pose must not lag behind its animation's time line.
// - The game (hands, steering, crowd, camera) steps by GameStepDelta:
//   FrameDelta limited to 0 … MAX_STEP_SECONDS, 0 when it is not a number.
//   A far longer delta (a host that wakes from sleep) would throw every
//   eased value past its target and on to infinity; within a quarter second
//   every easing step converges.
// The plasma steps once per drawn frame and reads neither.
inline constexpr double MAX_STEP_SECONDS = 0.25;
double GameStepDelta();

// The module whose resources setup loads (set by SetEngineInfo; null means
// this module).
extern const void* ResourceInstance;

// Texture names that a material release must never delete, one per slot.
enum SharedTextureSlot : int {
    NO_TEXTURE_SLOT = 0,  // stays 0, the name of no texture
    SKULL_TEXTURE_SLOT,   // made in setup; no drawing binds it
    SHARED_TEXTURE_COUNT
};
extern uint32_t SharedTextures[SHARED_TEXTURE_COUNT];
