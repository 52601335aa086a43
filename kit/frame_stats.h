// Frame-time statistics of a run, printed on request (--stats): the number
// of frames, the mean and 99th-percentile frame time, and the module's update
// and draw with their shares of it (kit/frame_step.h says what each holds).
// Kept in fixed memory, so a night-long run measures its heap as it is.
#pragma once

#include <cstdint>
#include <cstdio>

// Frame times are counted in buckets one percent wide from one microsecond
// to about two minutes, so a percentile is good to one percent.
inline constexpr int FRAME_TIME_BUCKETS = 1900;

struct FrameStats {
    int64_t frames = 0;
    double frameSeconds = 0.0;   // all frames' times
    double updateSeconds = 0.0;  // of that, the module's update
    double drawSeconds = 0.0;    // and its draw
    int samples = 0;             // samples a pixel where the frames were anti-aliased
    double pausedSeconds = 0.0;  // time the run drew nothing because nobody saw it
    uint32_t buckets[FRAME_TIME_BUCKETS] = {};
};

// Counts one frame that took frameSeconds, of them updateSeconds in the
// module's update and drawSeconds in its draw.
void RecordFrame(FrameStats* stats, double frameSeconds, double updateSeconds, double drawSeconds);
// The frame time below which the given fraction of frames fall; 0 without frames.
double FrameTimePercentile(const FrameStats& stats, double fraction);
// One line: frames, mean and 99th-percentile frame time, the update's and
// the draw's mean and share, the anti-aliasing and the time paused when
// there was any.
void PrintFrameStats(const FrameStats& stats, std::FILE* to);
