// Frame-time statistics: percentiles good to one percent, the update's and
// the draw's shares, and the line --stats prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kit/frame_stats.h"

namespace {

TEST(FrameStats, PercentilesAndShare)
{
    FrameStats stats;
    for (int i = 0; i < 98; ++i)
        RecordFrame(&stats, 0.010, 0.001, 0.003);
    RecordFrame(&stats, 0.020, 0.001, 0.003);
    RecordFrame(&stats, 0.500, 0.001, 0.003);
    EXPECT_EQ(stats.frames, 100);
    const struct {
        double fraction;
        double seconds;
    } cases[] = {{0.5, 0.010}, {0.98, 0.010}, {0.99, 0.020}, {1.0, 0.500}};
    for (const auto& c : cases) {
        const double percentile = FrameTimePercentile(stats, c.fraction);
        EXPECT_GE(percentile, c.seconds) << c.fraction;
        EXPECT_LE(percentile, c.seconds * 1.0101) << c.fraction;
    }
    EXPECT_DOUBLE_EQ(FrameTimePercentile(FrameStats{}, 0.99), 0.0);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    PrintFrameStats(stats, file);
    std::rewind(file);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    std::fclose(file);
    // 1.5 s in all, 0.1 s of it in the update and 0.3 s in the draw.
    int frames = 0, updateShare = 0, drawShare = 0;
    double mean = 0.0, percentile = 0.0, update = 0.0, draw = 0.0;
    ASSERT_EQ(std::sscanf(line,
                          "stats: %d frames; frame time mean %lf ms, 99th percentile %lf ms; update %lf ms (%d %%), "
                          "draw %lf ms (%d %%)",
                          &frames, &mean, &percentile, &update, &updateShare, &draw, &drawShare),
              7)
        << line;
    EXPECT_EQ(frames, 100);
    EXPECT_DOUBLE_EQ(mean, 15.0);
    EXPECT_NEAR(percentile, 20.1, 0.101);
    EXPECT_DOUBLE_EQ(update, 1.0);
    EXPECT_EQ(updateShare, 7);
    EXPECT_DOUBLE_EQ(draw, 3.0);
    EXPECT_EQ(drawShare, 20);
}

}  // namespace
