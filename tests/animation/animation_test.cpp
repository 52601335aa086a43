#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/animation/reference_skinning.h"
#include "tests/animation/test_hand.h"

namespace {

constexpr double SIXTIETH = 1.0 / 60.0;

class AnimationTest : public ::testing::Test {
protected:
    static void Advance(ModelInstance& instance, double delta) { AdvanceAnimation(instance, delta); }
};

void ExpectSameQuaternion(const Quaternion& a, const Quaternion& b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.w, b.w);
}

void ExpectSameVector(const Vector3& a, const Vector3& b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// The key pair around `time` worked out from scratch: c keys lie before it.
int32_t KeysBefore(const std::vector<Keyframe>& keys, float time)
{
    int32_t c = 0;
    while (c < int32_t(keys.size()) && keys[c].time < time)
        ++c;
    return c;
}

float Span(const std::vector<Keyframe>& keys, int32_t c, float time)
{
    return float((double(time) - keys[c - 1].time) / (double(keys[c].time) - keys[c - 1].time));
}

Quaternion ExpectedRotation(const TestHand& hand, int j, float time)
{
    const std::vector<Keyframe>& keys = hand.rotationKeys[j];
    const std::vector<Quaternion>& q = hand.keyQuaternions[j];
    const int32_t c = KeysBefore(keys, time);
    if (c == 0)
        return q.front();
    if (c == int32_t(keys.size()))
        return q.back();
    return QuaternionSlerp(q[c - 1], q[c], Span(keys, c, time));
}

Vector3 ExpectedTranslation(const TestHand& hand, int j, float time)
{
    const std::vector<Keyframe>& keys = hand.translationKeys[j];
    const int32_t c = KeysBefore(keys, time);
    if (c == 0)
        return keys.front().value;
    if (c == int32_t(keys.size()))
        return keys.back().value;
    const double s = Span(keys, c, time);
    const Vector3& a = keys[c - 1].value;
    const Vector3& b = keys[c].value;
    return Vector3(float(a.x + (double(b.x) - a.x) * s), float(a.y + (double(b.y) - a.y) * s),
                   float(a.z + (double(b.z) - a.z) * s));
}

// Every keyed joint of the hand shows the pose of `time`.
void ExpectPoseAt(const TestHand& hand, float time)
{
    for (size_t j = 0; j < hand.joints.size(); ++j) {
        SCOPED_TRACE(testing::Message() << "joint " << j << " at " << time << " ms");
        const JointPose& pose = hand.poses[j];
        if (!hand.rotationKeys[j].empty()) {
            ExpectSameQuaternion(pose.rotation, ExpectedRotation(hand, int(j), time));
            const Matrix4 matrix = MatrixFromQuaternion(pose.rotation);
            EXPECT_EQ(0, std::memcmp(&pose.rotationMatrix, &matrix, sizeof(Matrix4)));
        }
        if (!hand.translationKeys[j].empty())
            ExpectSameVector(pose.translation, ExpectedTranslation(hand, int(j), time));
    }
}

TEST_F(AnimationTest, RangeIsStoredInMillisecondsAndSavesTheShowingPose)
{
    TestHand hand;
    ModelInstance& instance = hand.instance;
    hand.poses[1].rotation = QuaternionFromEulerDegrees(5, 6, 7);
    hand.poses[1].translation = Vector3(1, 2, 3);
    hand.poses[1].translationCursor = 2;
    hand.poses[1].rotationCursor = 1;
    hand.poses[1].appliedRotationCursor = 1;
    instance.blendFactor = 0.5f;

    SetAnimationRange(instance, 2, 10, 300, true, true);

    EXPECT_EQ(instance.animStart, float(2 * 1000.0 / 24));
    EXPECT_EQ(instance.animEnd, float(10 * 1000.0 / 24));
    EXPECT_NEAR(instance.animStart, 83.333, 0.001);
    EXPECT_NEAR(instance.animEnd, 416.667, 0.001);
    EXPECT_EQ(instance.animTime, instance.animStart);
    EXPECT_EQ(instance.animRate, 300.0f);
    EXPECT_TRUE(instance.animLoop);
    EXPECT_TRUE(instance.blendActive);
    EXPECT_EQ(instance.blendFactor, 0.0f);
    EXPECT_EQ(hand.poses[1].translationCursor, 0);
    EXPECT_EQ(hand.poses[1].rotationCursor, 0);
    EXPECT_EQ(hand.poses[1].appliedRotationCursor, 1);
    ExpectSameQuaternion(hand.poses[1].blendFromRotation, QuaternionFromEulerDegrees(5, 6, 7));
    ExpectSameVector(hand.poses[1].blendFromTranslation, Vector3(1, 2, 3));

    SetAnimationRange(instance, 20, 30, 400, false, false);
    EXPECT_FALSE(instance.animLoop);
    EXPECT_FALSE(instance.blendActive);
}

TEST_F(AnimationTest, ClockAdvancesByRateTimesDeltaAndTheRangeLastsAboutOneSecond)
{
    TestHand hand;
    ModelInstance& instance = hand.instance;
    SetAnimationRange(instance, 2, 10, 300, false, false);
    const float start = instance.animStart;

    Advance(instance, SIXTIETH);
    EXPECT_EQ(instance.animTime, float(start + 300.0f * SIXTIETH));
    EXPECT_NEAR(instance.animTime - start, 5.0, 1e-4);
    ExpectPoseAt(hand, instance.animTime);

    int updates = 1;
    while (instance.animTime < instance.animEnd) {
        Advance(instance, SIXTIETH);
        ++updates;
        ASSERT_LT(updates, 1000);
    }
    EXPECT_EQ(updates, 67);  // (416.7 − 83.3) / 5 ms, about 1.11 s at 60 per second
}

TEST_F(AnimationTest, LoopRestartsAtExactlyTheStartAndEvaluatesThereInTheSameUpdate)
{
    TestHand hand;
    ModelInstance& instance = hand.instance;
    SetAnimationRange(instance, 2, 10, 300, true, false);
    // 0.3 s advance 90 ms a step: the fourth step overshoots the end by 26.7 ms.
    for (int i = 0; i < 3; ++i)
        Advance(instance, 0.3);
    EXPECT_GT(instance.animTime, 350.0f);
    Advance(instance, 0.3);

    EXPECT_EQ(instance.animTime, instance.animStart);
    ExpectPoseAt(hand, instance.animStart);
    // Joint 0's translation keys lie at 50 and 300 ms: one before the start.
    EXPECT_EQ(hand.poses[0].translationCursor, 1);
    EXPECT_EQ(hand.poses[0].rotationCursor, 1);
}

TEST_F(AnimationTest, NonLoopingRangeClampsToItsEndEvaluatesOnceAndHolds)
{
    TestHand hand;
    ModelInstance& instance = hand.instance;
    SetAnimationRange(instance, 2, 10, 400, false, false);
    Advance(instance, 0.5);
    EXPECT_LT(instance.animTime, instance.animEnd);
    Advance(instance, 0.5);
    EXPECT_EQ(instance.animTime, instance.animEnd);
    ExpectPoseAt(hand, instance.animEnd);

    // A finished range changes nothing, even when a pose was disturbed.
    hand.poses[0].translation = Vector3(9, 9, 9);
    const std::vector<JointPose> before(hand.poses.begin(), hand.poses.end());
    Advance(instance, 0.5);
    EXPECT_EQ(instance.animTime, instance.animEnd);
    EXPECT_EQ(0, std::memcmp(before.data(), hand.poses.data(), before.size() * sizeof(JointPose)));
}

TEST_F(AnimationTest, RangeWithoutLengthNeverPlays)
{
    TestHand hand;
    SetAnimationRange(hand.instance, 5, 5, 1000, true, false);
    const std::vector<JointPose> before(hand.poses.begin(), hand.poses.end());
    Advance(hand.instance, 0.5);
    EXPECT_EQ(hand.instance.animTime, hand.instance.animStart);
    EXPECT_EQ(0, std::memcmp(before.data(), hand.poses.data(), before.size() * sizeof(JointPose)));
}

TEST_F(AnimationTest, BlendHoldsTheClockAndEndsAtExactlyOne)
{
    TestHand hand;
    ModelInstance& instance = hand.instance;
    SetAnimationRange(instance, 0, 12, 1000, false, false);
    Advance(instance, 0.32);  // a pose between keys to blend from
    const std::vector<JointPose> from(hand.poses.begin(), hand.poses.end());

    SetAnimationRange(instance, 2, 10, 300, true, true);
    const float start = instance.animStart;
    // The blend target is the key at or after the start, not an interpolation.
    auto expectBlend = [&](float factor) {
        for (size_t j = 0; j < hand.joints.size(); ++j) {
            SCOPED_TRACE(testing::Message() << "joint " << j << " factor " << factor);
            const JointPose& pose = hand.poses[j];
            if (!hand.rotationKeys[j].empty()) {
                const int32_t key =
                    std::min(KeysBefore(hand.rotationKeys[j], start), int32_t(hand.rotationKeys[j].size()) - 1);
                ExpectSameQuaternion(pose.rotation,
                                     QuaternionSlerp(from[j].rotation, hand.keyQuaternions[j][key], factor));
            } else {
                ExpectSameQuaternion(pose.rotation, from[j].rotation);
            }
            if (!hand.translationKeys[j].empty()) {
                const int32_t key =
                    std::min(KeysBefore(hand.translationKeys[j], start), int32_t(hand.translationKeys[j].size()) - 1);
                const Vector3& a = from[j].translation;
                const Vector3& b = hand.translationKeys[j][key].value;
                ExpectSameVector(pose.translation,
                                 Vector3(float(a.x + (double(b.x) - a.x) * factor),
                                         float(a.y + (double(b.y) - a.y) * factor),
                                         float(a.z + (double(b.z) - a.z) * factor)));
            }
        }
    };

    Advance(instance, 0.07);
    EXPECT_EQ(instance.blendFactor, float(4.0 * 0.07));
    EXPECT_TRUE(instance.blendActive);
    EXPECT_EQ(instance.animTime, start);
    expectBlend(instance.blendFactor);

    Advance(instance, 0.07);
    Advance(instance, 0.07);
    EXPECT_TRUE(instance.blendActive);
    Advance(instance, 0.07);  // 1.12 would pass the end
    EXPECT_FALSE(instance.blendActive);
    EXPECT_EQ(instance.blendFactor, 1.0f);
    EXPECT_EQ(instance.animTime, start);
    expectBlend(1.0f);

    // The next update plays from the start.
    Advance(instance, 0.07);
    EXPECT_EQ(instance.animTime, float(start + 300.0f * 0.07));
    ExpectPoseAt(hand, instance.animTime);
}

TEST_F(AnimationTest, ClockOutsideTheKeysUsesTheFirstOrLastKey)
{
    struct Case {
        double delta;  // seconds at rate 1000 from 0 ms
        int joint;
        bool rotation;
        bool last;
    };
    const Case cases[] = {
        {0.020, 0, false, false},  // translation keys at 50, 300
        {0.450, 0, false, true},
        {0.100, 1, true, false},  // rotation keys at 150, 250
        {0.300, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.delta * 1000 << " ms joint " << c.joint);
        TestHand hand;
        SetAnimationRange(hand.instance, 0, 12, 1000, false, false);
        Advance(hand.instance, c.delta);
        const JointPose& pose = hand.poses[c.joint];
        if (c.rotation) {
            const auto& keys = hand.keyQuaternions[c.joint];
            ExpectSameQuaternion(pose.rotation, c.last ? keys.back() : keys.front());
        } else {
            const auto& keys = hand.translationKeys[c.joint];
            ExpectSameVector(pose.translation, c.last ? keys.back().value : keys.front().value);
        }
    }
}

TEST_F(AnimationTest, TimeOnAKeySelectsItAsTheUpperEnd)
{
    TestHand hand;
    SetAnimationRange(hand.instance, 0, 12, 1000, false, false);
    Advance(hand.instance, 0.1);  // joint 0's rotation key 1 is at exactly 100 ms
    ASSERT_EQ(hand.instance.animTime, 100.0f);
    EXPECT_EQ(hand.poses[0].rotationCursor, 1);
    ExpectSameQuaternion(hand.poses[0].rotation,
                         QuaternionSlerp(hand.keyQuaternions[0][0], hand.keyQuaternions[0][1], 1.0));
}

TEST_F(AnimationTest, CursorsOnlyMoveForwardWithinARange)
{
    TestHand hand;
    ModelInstance& instance = hand.instance;
    SetAnimationRange(instance, 0, 12, 1000, false, false);
    int32_t lastTranslation = 0, lastRotation = 0;
    for (int i = 0; i < 30; ++i) {
        Advance(instance, 0.017);
        ExpectPoseAt(hand, instance.animTime);
        EXPECT_GE(hand.poses[0].translationCursor, lastTranslation);
        EXPECT_GE(hand.poses[0].rotationCursor, lastRotation);
        lastTranslation = hand.poses[0].translationCursor;
        lastRotation = hand.poses[0].rotationCursor;
    }
    EXPECT_EQ(lastRotation, 4);  // past the key at 400 ms
}

TEST_F(AnimationTest, RotationOnTheFirstOrLastKeyIsNotRecomputedOnceApplied)
{
    const Quaternion marker(0.6, 0.0, 0.0, 0.8);
    struct Case {
        double firstDelta, secondDelta;
        int32_t cursor;
    };
    // Joint 1's rotation keys lie at 150 and 250 ms.
    const Case cases[] = {{0.05, 0.05, 0}, {0.3, 0.05, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor " << c.cursor);
        TestHand hand;
        SetAnimationRange(hand.instance, 0, 12, 1000, false, false);
        Advance(hand.instance, c.firstDelta);
        ASSERT_EQ(hand.poses[1].appliedRotationCursor, c.cursor);
        hand.poses[1].rotation = marker;
        Advance(hand.instance, c.secondDelta);
        EXPECT_EQ(hand.poses[1].rotationCursor, c.cursor);
        ExpectSameQuaternion(hand.poses[1].rotation, marker);
    }

    // A fresh pose has applied nothing, so the first key is set.
    TestHand fresh;
    fresh.poses[1].rotation = marker;
    SetAnimationRange(fresh.instance, 0, 12, 1000, false, false);
    Advance(fresh.instance, 0.05);
    ExpectSameQuaternion(fresh.poses[1].rotation, fresh.keyQuaternions[1][0]);
}

TEST_F(AnimationTest, JointMatricesComposeParentThenBindThenKeyframe)
{
    TestHand hand;
    SetAnimationRange(hand.instance, 0, 12, 1000, false, false);
    Advance(hand.instance, 0.222);
    ComposeJointMatrices(hand.instance);
    for (size_t j = 0; j < hand.joints.size(); ++j) {
        SCOPED_TRACE(testing::Message() << "joint " << j);
        const JointPose& pose = hand.poses[j];
        Matrix4 keyframe = MatrixFromQuaternion(pose.rotation);
        keyframe.SetTranslation(pose.translation);
        const Matrix4 local = MatrixMultiply(hand.joints[j].bindLocal, keyframe);
        const Matrix4 absolute =
            pose.parent < 0 ? local : MatrixMultiply(hand.poses[pose.parent].absoluteMatrix, local);
        EXPECT_EQ(0, std::memcmp(&pose.localMatrix, &local, sizeof(Matrix4)));
        EXPECT_EQ(0, std::memcmp(&pose.absoluteMatrix, &absolute, sizeof(Matrix4)));
        EXPECT_EQ(pose.rotationMatrix[12], 0.0);
    }
}

TEST_F(AnimationTest, UnskinThenSkinReturnsEveryVertexAndFreeVerticesNeverMove)
{
    TestHand hand;
    ModelInstance& instance = hand.instance;
    SetAnimationRange(instance, 0, 12, 1000, false, false);
    UpdateAnimation(instance, 0.26);
    const std::vector<MeshVertex> posed(hand.vertices[0].begin(), hand.vertices[0].end());

    UnskinVertices(instance);
    // Joint space differs from the posed mesh: the pass really moved them.
    EXPECT_NE(0, std::memcmp(posed.data(), hand.vertices[0].data(), posed.size() * sizeof(MeshVertex)));
    SkinVertices(instance);

    bool sawFree = false;
    for (size_t i = 0; i < posed.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        const MeshVertex& a = posed[i];
        const MeshVertex& b = hand.vertices[0][i];
        if (a.jointIndex < 0) {
            sawFree = true;
            EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(MeshVertex)));
            continue;
        }
        EXPECT_NEAR(a.position.x, b.position.x, 1e-6);
        EXPECT_NEAR(a.position.y, b.position.y, 1e-6);
        EXPECT_NEAR(a.position.z, b.position.z, 1e-6);
        EXPECT_NEAR(a.normal.x, b.normal.x, 1e-6);
        EXPECT_NEAR(a.normal.y, b.normal.y, 1e-6);
        EXPECT_NEAR(a.normal.z, b.normal.z, 1e-6);
    }
    EXPECT_TRUE(sawFree);
}

TEST_F(AnimationTest, VertexOfAJointPastTheTableNeverMoves)
{
    TestHand hand;
    hand.vertices[1][3].jointIndex = 4;  // the table has joints 0..3
    hand.vertices[1][4].jointIndex = 127;
    const std::vector<MeshVertex> before(hand.vertices[1].begin(), hand.vertices[1].end());
    SetAnimationRange(hand.instance, 0, 12, 1000, false, false);
    for (int i = 0; i < 3; ++i)
        UpdateAnimation(hand.instance, 0.1);
    EXPECT_EQ(0, std::memcmp(&before[3], &hand.vertices[1][3], 2 * sizeof(MeshVertex)));
}

TEST_F(AnimationTest, FirstUpdateOfANewInstanceShowsTheBindPose)
{
    TestHand hand;
    TestHand reference;
    UpdateAnimation(hand.instance, SIXTIETH);
    for (size_t j = 0; j < hand.joints.size(); ++j) {
        const Matrix4& bind = hand.joints[j].bindLocal;
        const int32_t parent = hand.joints[j].parent;
        reference.poses[j].absoluteMatrix =
            parent < 0 ? bind : MatrixMultiply(reference.poses[parent].absoluteMatrix, bind);
        EXPECT_EQ(0, std::memcmp(&hand.poses[j].absoluteMatrix, &reference.poses[j].absoluteMatrix, sizeof(Matrix4)))
            << "joint " << j;
    }
    ReferenceSkin(reference.instance);
    EXPECT_EQ(hand.VertexBytes(), reference.VertexBytes());
}

}  // namespace
