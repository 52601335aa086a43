// The crowd: one pair per frame, refilling free slots, building from the
// settings (including counts it must refuse) and treating a failed build as
// an empty crowd.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "crowd/game_events.h"
#include "crowd_fixture.h"
#include "state/random.h"
#include "kit/headless_gl.h"

namespace {

std::vector<GameEvent> Events;

void Record(const GameEvent& event)
{
    if (event.kind != GameEventKind::FrameDone && event.kind != GameEventKind::HandView)
        Events.push_back(event);
}

TEST(Crowd, PairsLowestIdleWithHighestIdleOnePairPerFrame)
{
    MeshlessCrowd m(10);
    m.crowd.spawnTimer = 100.0f;
    SetFrameDelta(FRAME);
    Events.clear();
    GameEventListener = Record;
    for (int frame = 1; frame <= 5; ++frame) {
        m.crowd.UpdateCrowd();
        for (int i = 0; i < 10; ++i) {
            const int mirror = 9 - i;
            const bool paired = i < frame || mirror < frame;
            EXPECT_EQ(m[i].state, paired ? Approach : Idle) << "frame " << frame << " hand " << i;
            if (paired)
                EXPECT_EQ(m[i].partner, &m[mirror]) << "frame " << frame << " hand " << i;
            else
                EXPECT_EQ(m[i].partner, nullptr) << "frame " << frame << " hand " << i;
        }
    }
    GameEventListener = nullptr;
    ASSERT_EQ(Events.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Events[i].kind, GameEventKind::Pair);
        EXPECT_EQ(Events[i].hand, i);
        EXPECT_EQ(Events[i].other, 9 - i);
    }
}

TEST(Crowd, ThreeIdleHandsPairTheOuterTwoAndTheMiddleWaits)
{
    MeshlessCrowd m(10);
    m.crowd.spawnTimer = 100.0f;
    for (int i = 0; i < 10; ++i)
        if (i != 2 && i != 5 && i != 7)
            m[i].state = Free;
    SetFrameDelta(FRAME);
    m.crowd.UpdateCrowd();
    EXPECT_EQ(m[2].state, Approach);
    EXPECT_EQ(m[7].state, Approach);
    EXPECT_EQ(m[2].partner, &m[7]);
    EXPECT_EQ(m[7].partner, &m[2]);
    EXPECT_EQ(m[5].state, Idle);
    EXPECT_EQ(m[5].partner, nullptr);
    EXPECT_EQ(m[5].animLoop, true) << "still looping the pointing range it was given";
    m.crowd.UpdateCrowd();
    EXPECT_EQ(m[5].state, Idle) << "a single idle hand waits";
    EXPECT_EQ(m[2].partner, &m[7]);
}

TEST(Crowd, SpawnTimerRefillsFreeSlotsThenWaitsTwentySeconds)
{
    MeshlessCrowd m(3);
    for (int i = 0; i < 3; ++i)
        m[i].state = Won;  // not idle, so no pairing draws
    m[1].state = Free;
    m.crowd.spawnSize = 1.5f;
    m.crowd.spawnTimer = 0.01f;
    SeedRandom(5);
    int d[8];
    for (int& draw : d)
        draw = RandomDraw();
    SeedRandom(5);
    SetFrameDelta(FRAME);
    m.crowd.UpdateCrowd();
    EXPECT_EQ(m[1].state, Idle);
    EXPECT_EQ(m[1].targetSize, 1.5f);
    EXPECT_FLOAT_EQ(m[1].position.z, float((d[0] % 300) * 0.1 - 15.0));
    EXPECT_FLOAT_EQ(m.crowd.spawnTimer, float((d[7] % 10) * 0.05)) << "the timer draw follows the spawn's seven";

    m.crowd.spawnTimer = 0.001f;
    m.crowd.UpdateCrowd();
    EXPECT_EQ(m.crowd.spawnTimer, 20.0f);
    EXPECT_EQ(m.crowd.SpawnInFreeSlot(), -1);
}

TEST(Crowd, AFailedSkeletonMakesTheCrowdEmpty)
{
    MeshlessCrowd m(4);
    m.crowd.skeleton->buildFailed = true;  // a joint table that could not be allocated
    m.crowd.spawnTimer = 0.0f;
    SetFrameDelta(FRAME);
    m.crowd.UpdateCrowd();
    EXPECT_EQ(m.crowd.UsableSlotCount(), 0);
    EXPECT_EQ(m.crowd.spawnTimer, 0.0f) << "nothing stepped";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m[i].state, Idle);
}

// Building from the embedded model and bitmaps needs a rendering context.
class GlCrowdBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = CreateHeadlessGl(32, 32);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override { DestroyHeadlessGl(context); }

    // Builds, runs a minute of frames with the camera and drawing, releases.
    void RunCrowd(Crowd& crowd)
    {
        SetFrameDelta(FRAME);
        for (int frame = 0; frame < 3600; ++frame) {
            crowd.UpdateCrowd();
            crowd.camera.UpdateCamera(crowd);
            crowd.DrawCrowd();
        }
        EXPECT_TRUE(std::isfinite(crowd.camera.eye.x) && std::isfinite(crowd.camera.eye.z));
        crowd.ReleaseCrowd();
        EXPECT_EQ(crowd.hands, nullptr);
        EXPECT_EQ(crowd.skeleton, nullptr);
        for (uint32_t texture : handTextures)
            EXPECT_EQ(texture, 0u);
    }

    HeadlessGl* context = nullptr;
};

TEST_F(GlCrowdBuild, BuildsEverySlotIdleAndGrowingFromNothing)
{
    Crowd crowd;
    crowd.handCount = 5;
    crowd.handSize = 150;
    crowd.BuildCrowd(nullptr);
    ASSERT_NE(crowd.hands, nullptr);
    ASSERT_NE(crowd.skeleton, nullptr);
    EXPECT_EQ(crowd.spawnSize, 1.5f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(crowd.hands[i].state, Idle);
        EXPECT_EQ(crowd.hands[i].size, 0.0f);
        EXPECT_EQ(crowd.hands[i].targetSize, 1.5f);
        EXPECT_TRUE(crowd.hands[i].IsUsable());
        EXPECT_EQ(crowd.hands[i].skeleton, crowd.skeleton);
    }
    for (uint32_t texture : handTextures)
        EXPECT_NE(texture, 0u);
    RunCrowd(crowd);
}

TEST_F(GlCrowdBuild, SkinTonesTakeOneDrawPerHandBeforeItsSpawn)
{
    SeedRandom(77);
    int d[16];
    for (int& draw : d)
        draw = RandomDraw();
    SeedRandom(77);
    Crowd crowd;
    crowd.handCount = 2;
    crowd.skinTones = true;
    crowd.BuildCrowd(nullptr);
    ASSERT_NE(crowd.hands, nullptr);
    EXPECT_FLOAT_EQ(crowd.hands[0].position.z, float((d[1] % 300) * 0.1 - 15.0));
    EXPECT_FLOAT_EQ(crowd.hands[1].position.z, float((d[9] % 300) * 0.1 - 15.0));
    if (crowd.hands[0].materials.Size() > 0) {
        EXPECT_EQ(crowd.hands[0].materials[0].textureId, handTextures[d[0] % 4]);
        EXPECT_EQ(crowd.hands[1].materials[0].textureId, handTextures[d[8] % 4]);
    }
    RunCrowd(crowd);
}

TEST_F(GlCrowdBuild, CountsOfZeroOrLessMakeAnEmptyCrowd)
{
    for (const int32_t count : {0, -1, INT_MIN}) {
        Crowd crowd;
        crowd.handCount = count;
        testing::internal::CaptureStderr();
        crowd.BuildCrowd(nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << count;
        EXPECT_EQ(crowd.hands, nullptr);
        EXPECT_EQ(crowd.UsableSlotCount(), 0);
        RunCrowd(crowd);
    }
}

TEST_F(GlCrowdBuild, CountsTooLargeForMemoryAreRefusedAndReported)
{
    for (const int32_t count : {MAX_HAND_COUNT + 1, INT_MAX}) {
        Crowd crowd;
        crowd.handCount = count;
        testing::internal::CaptureStderr();
        crowd.BuildCrowd(nullptr);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to allocate memory!"), std::string::npos);
        EXPECT_EQ(crowd.hands, nullptr);
        EXPECT_NE(crowd.skeleton, nullptr) << "the skeleton stays until the release";
        EXPECT_EQ(crowd.UsableSlotCount(), 0);
        RunCrowd(crowd);
    }
}

}  // namespace
