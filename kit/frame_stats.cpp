#include "kit/frame_stats.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

namespace {

constexpr double SMALLEST_SECONDS = 1e-6;
constexpr double BUCKET_RATIO = 1.01;

int BucketOf(double seconds)
{
    if (!(seconds > SMALLEST_SECONDS))
        return 0;
    const double bucket = std::log(seconds / SMALLEST_SECONDS) / std::log(BUCKET_RATIO);
    return int(std::min(bucket, double(FRAME_TIME_BUCKETS - 1)));
}

// The upper end of a bucket's times.
double BucketTop(int bucket)
{
    return SMALLEST_SECONDS * std::pow(BUCKET_RATIO, bucket + 1);
}

// Ends the line.
void PrintPaused(const FrameStats& stats, std::FILE* to)
{
    if (stats.pausedSeconds > 0.0)
        std::fprintf(to, "; paused %.1f s unseen", stats.pausedSeconds);
    std::fprintf(to, "\n");
}

}  // namespace

void RecordFrame(FrameStats* stats, double frameSeconds, double updateSeconds, double drawSeconds)
{
    ++stats->frames;
    stats->frameSeconds += frameSeconds;
    stats->updateSeconds += updateSeconds;
    stats->drawSeconds += drawSeconds;
    ++stats->buckets[BucketOf(frameSeconds)];
}

double FrameTimePercentile(const FrameStats& stats, double fraction)
{
    const double wanted = std::ceil(fraction * double(stats.frames));
    int64_t seen = 0;
    for (int bucket = 0; bucket < FRAME_TIME_BUCKETS; ++bucket) {
        seen += stats.buckets[bucket];
        if (seen > 0 && double(seen) >= wanted)
            return BucketTop(bucket);
    }
    return 0.0;
}

void PrintFrameStats(const FrameStats& stats, std::FILE* to)
{
    if (stats.frames == 0) {
        std::fprintf(to, "stats: no frames");
        PrintPaused(stats, to);
        return;
    }
    const double frames = double(stats.frames);
    const auto share = [&](double seconds) {
        return stats.frameSeconds > 0.0 ? seconds / stats.frameSeconds * 100.0 : 0.0;
    };
    std::fprintf(to,
                 "stats: %" PRId64 " frames; frame time mean %.3f ms, 99th percentile %.3f ms; "
                 "update %.3f ms (%.0f %%), draw %.3f ms (%.0f %%)",
                 stats.frames, stats.frameSeconds / frames * 1e3, FrameTimePercentile(stats, 0.99) * 1e3,
                 stats.updateSeconds / frames * 1e3, share(stats.updateSeconds), stats.drawSeconds / frames * 1e3,
                 share(stats.drawSeconds));
    if (stats.samples)
        std::fprintf(to, "; anti-aliased, %d samples a pixel", stats.samples);
    PrintPaused(stats, to);
}
