#include <gtest/gtest.h>

#include "kit/offered_channel.h"
#include "state/error_report.h"
#include "state/random.h"
#include "tests/support/channel_guard.h"

namespace {

TEST(RandomSource, ReplaysTheClassicSequenceForASeed)
{
    SeedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected)
        EXPECT_EQ(RandomDraw(), value);
}

TEST(RandomSource, StaysWithinFifteenBits)
{
    SeedRandom(0xDEADBEEF);
    int largest = 0;
    for (int i = 0; i < 100000; ++i) {
        const int value = RandomDraw();
        ASSERT_GE(value, 0);
        largest = std::max(largest, value);
    }
    EXPECT_EQ(largest, 32767);
}

TEST(ErrorReport, PrintsUnderItsCaptionAndRequestsQuit)
{
    const HostChannelGuard channel;
    KnucklebrawlHostChannel.quitRequested = 0;
    testing::internal::CaptureStderr();
    ReportError(OUT_OF_MEMORY);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error!: Unable to allocate memory!\n");
    EXPECT_EQ(KnucklebrawlHostChannel.quitRequested, 1);
}

}  // namespace
