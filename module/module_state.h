// Module-wide values that every subsystem reads. One of each, static,
// zero when the library is loaded.
#pragma once

#include <cstdint>

struct FrameClockRecord {
    double FrameDelta = 0.0;  // seconds since the previous frame, as last reported
};

extern FrameClockRecord FrameClock;

// The module whose resources setup loads (set by SetEngineInfo).
extern const void* ResourceInstance;

// Texture names that a material release must never delete. Entry 0 stays 0.
extern uint32_t SharedTextures[2];

// The one failure report: the message under the caption "Error!", then a
// request that the host end its run. Returns to the caller, which carries on.
void ReportError(const char* message);
