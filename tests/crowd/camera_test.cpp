// The camera: its opening overview, the follow distance, the pair's
// midpoint, handing over from a vanished hand, the mode timers and the
// orbit's way back to 0, and staying finite for any frame delta.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "crowd/game_events.h"
#include "crowd_fixture.h"
#include "state/random.h"
#include "kit/headless_gl.h"

namespace {

// gluLookAt needs a current rendering context.
class GlCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = CreateHeadlessGl(16, 16);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override { DestroyHeadlessGl(context); }

    // Follows hand 0 of the crowd with both timers far off.
    static void FollowFirst(MeshlessCrowd& m)
    {
        Camera& camera = m.crowd.camera;
        camera.following = true;
        camera.followed = &m[0];
        camera.modeTimer = 100.0f;
        camera.orbitTimer = 100.0f;
    }

    HeadlessGl* context = nullptr;
};

TEST_F(GlCamera, OpensWithAStillOverviewEasingInFromTwentyFive)
{
    MeshlessCrowd m(4);
    Camera& camera = m.crowd.camera;
    SetFrameDelta(FRAME);
    float lastZ = camera.eye.z;
    float lastRate = camera.moveRate;
    for (int frame = 1; frame <= 290; ++frame) {
        camera.UpdateCamera(m.crowd);
        // Strictly closer until the gap drops below the float's resolution.
        ASSERT_LE(camera.eye.z, lastZ);
        if (frame <= 60) {
            ASSERT_LT(camera.eye.z, lastZ);
        }
        ASSERT_GE(camera.eye.z, 20.0f);
        ASSERT_GT(camera.moveRate, lastRate);
        lastZ = camera.eye.z;
        lastRate = camera.moveRate;
    }
    EXPECT_EQ(camera.eye.x, 0.0f);
    EXPECT_EQ(camera.eye.y, 0.0f);
    EXPECT_EQ(camera.lookAt.x, 0.0f);
    EXPECT_EQ(camera.lookAt.z, 0.0f);
    EXPECT_EQ(camera.orbitAngles.y, 0.0f);
    EXPECT_FALSE(camera.spinning);
    EXPECT_FALSE(camera.following);
    // 5 − 2·e^(−t/4) after t seconds, to the rounding of 60 steps a second.
    EXPECT_NEAR(camera.moveRate, 5.0 - 2.0 * std::exp(-290.0 / 60.0 / 4.0), 0.01);
    EXPECT_LT(camera.eye.z, 20.01f);
}

TEST_F(GlCamera, TheEyeEasesWithThisFramesNewMoveRate)
{
    MeshlessCrowd m(4);
    Camera& camera = m.crowd.camera;
    SetFrameDelta(0.1);
    camera.UpdateCamera(m.crowd);
    // moveRate first climbs from 3 to 3.05, and the eye moves at that rate.
    const float moveRate = float(3.0f + (5.0f - 3.0f) * 0.1 * 0.25);
    EXPECT_EQ(camera.moveRate, moveRate);
    EXPECT_EQ(camera.eye.z, float(25.0f + (20.0f - 25.0f) * 0.1f * moveRate));
}

TEST_F(GlCamera, FollowDistanceGrowsWithSizeDownToAMinimum)
{
    for (const float size : {2.0f, 0.5f}) {
        MeshlessCrowd m(2);
        m[0].position = Vector3(3.0f, 4.0f, 5.0f);
        m[0].size = size;
        FollowFirst(m);
        SetFrameDelta(FRAME);
        m.crowd.camera.UpdateCamera(m.crowd);
        const Camera& camera = m.crowd.camera;
        const float distance = size == 2.0f ? 5.0f : 1.75f;
        EXPECT_FLOAT_EQ(camera.eyeOffset.z, 5.0f + distance) << size;
        EXPECT_FLOAT_EQ(camera.eyeOffset.x, 3.0f);
        EXPECT_FLOAT_EQ(camera.focus.y, 4.0f);
    }
}

TEST_F(GlCamera, ShakingPairIsFramedAtItsMidpointFromTheFollowedHand)
{
    MeshlessCrowd m(2);
    m[0].position = Vector3(3.0f, 4.0f, 5.0f);
    m[1].position = Vector3(7.0f, 4.0f, 5.0f);
    m[0].size = 2.0f;
    m[0].state = m[1].state = Shake;
    m[0].partner = &m[1];
    FollowFirst(m);
    SetFrameDelta(FRAME);
    m.crowd.camera.UpdateCamera(m.crowd);
    const Camera& camera = m.crowd.camera;
    EXPECT_FLOAT_EQ(camera.focus.x, 5.0f);
    EXPECT_FLOAT_EQ(camera.eyeOffset.x, 3.0f);
    EXPECT_FLOAT_EQ(camera.eyeOffset.z, 10.0f);
}

TEST_F(GlCamera, AVanishedHandHandsTheViewToItsPartner)
{
    MeshlessCrowd m(3);
    m[0].state = Free;
    m[0].partner = &m[2];
    FollowFirst(m);
    m.crowd.camera.moveRate = 4.0f;
    SetFrameDelta(FRAME);
    m.crowd.camera.UpdateCamera(m.crowd);
    EXPECT_EQ(m.crowd.camera.followed, &m[2]);
    EXPECT_FLOAT_EQ(m.crowd.camera.moveRate, float(5.0 * FRAME * 0.25)) << "restarted from 0";

    // A vanished hand without a partner gives way to the first slot.
    m[2].state = Free;
    m[2].partner = nullptr;
    m.crowd.camera.UpdateCamera(m.crowd);
    EXPECT_EQ(m.crowd.camera.followed, &m[0]);
}

TEST_F(GlCamera, ModeTimerIsThirtyToFollowAndWholeSecondsToOverlook)
{
    MeshlessCrowd m(6);
    Camera& camera = m.crowd.camera;
    SetFrameDelta(FRAME);
    for (int round = 0; round < 20; ++round) {
        camera.modeTimer = 0.001f;
        const bool wasFollowing = camera.following;
        camera.UpdateCamera(m.crowd);
        EXPECT_NE(camera.following, wasFollowing);
        EXPECT_EQ(camera.moveRate, float(5.0 * FRAME * 0.25));
        ASSERT_NE(camera.followed, nullptr);
        EXPECT_GE(camera.followed, &m[0]);
        EXPECT_LE(camera.followed, &m[5]);
        if (camera.following) {
            EXPECT_EQ(camera.modeTimer, 30.0f);
        } else {
            EXPECT_EQ(camera.modeTimer, std::floor(camera.modeTimer));
            EXPECT_GE(camera.modeTimer, 10.0f);
            EXPECT_LE(camera.modeTimer, 69.0f);
        }
    }
}

TEST(CameraOrbit, NormalisingBringsAnglesIntoHalfTurnsForAnyValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float angle;
        float expected;
    } cases[] = {{350.0f, -10.0f}, {190.0f, -170.0f}, {-200.0f, 160.0f}, {180.0f, 180.0f},
                 {0.0f, 0.0f},     {-720.5f, -0.5f},  {1080.25f, 0.25f}, {36000.0f + 90.0f, 90.0f},
                 {1.0e9f, -80.0f}, {-1.0e30f, NAN},   {inf, 0.0f},       {nan, 0.0f}};
    for (const auto& c : cases) {
        const float result = NormaliseOrbitAngle(c.angle);
        EXPECT_TRUE(std::isfinite(result)) << c.angle;
        EXPECT_GE(result, -180.0f) << c.angle;
        EXPECT_LE(result, 180.0f) << c.angle;
        if (!std::isnan(c.expected)) {
            EXPECT_FLOAT_EQ(result, c.expected) << c.angle;
        }
    }
}

TEST_F(GlCamera, AStoppedOrbitEasesBackTheShortWay)
{
    MeshlessCrowd m(2);
    Camera& camera = m.crowd.camera;
    camera.orbitTimer = 100.0f;
    camera.orbitAngles = Vector3(350.0f, 190.0f, -200.0f);
    SetFrameDelta(FRAME);
    camera.UpdateCamera(m.crowd);
    const float keep = float(1.0 - float(FRAME));
    EXPECT_FLOAT_EQ(camera.orbitAngles.x, -10.0f * keep);
    EXPECT_FLOAT_EQ(camera.orbitAngles.y, -170.0f * keep);
    EXPECT_FLOAT_EQ(camera.orbitAngles.z, 160.0f * keep);
}

TEST_F(GlCamera, SpinningGoalPastAFullTurnComesBackWithItsAngle)
{
    MeshlessCrowd m(2);
    Camera& camera = m.crowd.camera;
    camera.orbitTimer = 100.0f;
    camera.spinning = true;
    camera.orbitSpin = Vector3(19.0f, -20.0f, 0.0f);
    camera.orbitGoal = Vector3(359.9f, -359.9f, 0.0f);
    camera.orbitAngles = Vector3(355.0f, -350.0f, 0.0f);
    camera.orbitRate = 0.0f;  // the angles keep still this frame
    SetFrameDelta(0.1);
    camera.UpdateCamera(m.crowd);
    EXPECT_NEAR(camera.orbitGoal.x, 359.9 + 1.9 - 360.0, 1e-4);
    EXPECT_NEAR(camera.orbitAngles.x, -5.0, 1e-4);
    EXPECT_NEAR(camera.orbitGoal.y, -359.9 - 2.0 + 360.0, 1e-4);
    EXPECT_NEAR(camera.orbitAngles.y, 10.0, 1e-4);
}

TEST_F(GlCamera, FirstOrbitChangeAlwaysStartsSpinning)
{
    MeshlessCrowd m(2);
    Camera& camera = m.crowd.camera;
    camera.orbitTimer = 0.001f;
    SeedRandom(3);
    int d[7];
    for (int& draw : d)
        draw = RandomDraw();
    SeedRandom(3);
    SetFrameDelta(FRAME);
    camera.UpdateCamera(m.crowd);
    EXPECT_TRUE(camera.spinning);
    EXPECT_EQ(camera.orbitSpin.z, float(d[2] % 40 - 20)) << "the first spin draw goes to the third angle";
    EXPECT_EQ(camera.orbitSpin.y, float(d[3] % 40 - 20));
    EXPECT_EQ(camera.orbitSpin.x, float(d[4] % 40 - 20));
    EXPECT_EQ(camera.orbitTimer, d[5] % 90 < 10 ? 10.0f : float(d[6] % 90));
}

TEST_F(GlCamera, AnyFrameDeltasKeepTheViewFinite)
{
    MeshlessCrowd m(6);
    for (int i = 0; i < 6; ++i)
        m[i].position = Vector3(float(i) * 2.0f, float(i % 2), 0.0f);
    const double deltas[] = {
        1e6, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, FRAME};
    for (int frame = 0; frame < 3000; ++frame) {
        SetFrameDelta(deltas[frame % 6]);
        m.crowd.UpdateCrowd();
        m.crowd.camera.UpdateCamera(m.crowd);
    }
    const Camera& camera = m.crowd.camera;
    for (const Vector3& v : {camera.eye, camera.lookAt, camera.up, camera.orbitAngles, camera.orbitGoal})
        for (const float f : {v.x, v.y, v.z})
            EXPECT_TRUE(std::isfinite(f));
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::isfinite(m[i].position.x) && std::isfinite(m[i].position.z));
        EXPECT_TRUE(std::isfinite(m[i].size));
    }
}

TEST_F(GlCamera, ReportsModeChangesToTheListener)
{
    static int changes = 0, frames = 0, followedSlot = -2;
    changes = frames = 0;
    GameEventListener = [](const GameEvent& event) {
        if (event.kind == GameEventKind::CameraMode) {
            ++changes;
            followedSlot = event.hand;
        }
        if (event.kind == GameEventKind::FrameDone)
            ++frames;
    };
    MeshlessCrowd m(3);
    m.crowd.camera.modeTimer = 0.001f;
    SetFrameDelta(FRAME);
    m.crowd.camera.UpdateCamera(m.crowd);
    m.crowd.camera.UpdateCamera(m.crowd);
    GameEventListener = nullptr;
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(&m[followedSlot], m.crowd.camera.followed);
}

TEST_F(GlCamera, AnEmptyCrowdIsOnlyEverOverlooked)
{
    static int follows = 0, overviews = 0;
    follows = overviews = 0;
    GameEventListener = [](const GameEvent& event) {
        if (event.kind == GameEventKind::CameraMode)
            ++(event.handValue ? follows : overviews);
    };
    MeshlessCrowd m(3);
    m.crowd.handCount = 0;
    SetFrameDelta(0.25);
    for (int frame = 0; frame < 4 * 600; ++frame)
        m.crowd.camera.UpdateCamera(m.crowd);
    GameEventListener = nullptr;
    EXPECT_EQ(follows, 0);
    EXPECT_GT(overviews, 5);
    EXPECT_FALSE(m.crowd.camera.following);
}

}  // namespace
