#include <gtest/gtest.h>

#include <cstring>

#include "module/module_state.h"
#include "tests/animation/reference_skinning.h"
#include "tests/animation/test_hand.h"

namespace {

struct Range {
    double start, end, rate;
    bool loop, blend;
};

// Ranges over the test skeleton's 12 frames, looping and not, with and
// without blend-in, one of them starting before every key.
const Range RANGES[] = {
    {1, 5, 300, true, true}, {5, 9, 500, false, true}, {6, 12, 400, false, false},
    {0, 3, 400, false, false}, {2, 11, 1000, true, false},
};

uint32_t NextDraw(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Drives both hands through the same ranges and frame deltas; returns the
// first update after which the vertex buffers differ, or −1.
int FirstDivergence(TestHand& fast, TestHand& reference, int updates, uint32_t seed)
{
    const double deltas[] = {0.0, 1.0 / 60, 1.0 / 30, 0.05, 0.25, 1e-5};
    uint32_t state = seed;
    for (int n = 0; n < updates; ++n) {
        if (NextDraw(state) % 40 == 0) {
            const Range& r = RANGES[NextDraw(state) % std::size(RANGES)];
            fast.instance.SetAnimationRange(r.start, r.end, r.rate, r.loop, r.blend);
            reference.instance.SetAnimationRange(r.start, r.end, r.rate, r.loop, r.blend);
        }
        FrameClock.FrameDelta = deltas[NextDraw(state) % std::size(deltas)];
        fast.instance.UpdateAnimation();
        ReferenceUpdate(reference.instance);
        if (NextDraw(state) % 50 == 0) {
            // The passes on their own, without a pose change between them.
            fast.instance.UnskinVertices();
            fast.instance.SkinVertices();
            ReferenceUnskin(reference.instance);
            ReferenceSkin(reference.instance);
        }
        if (fast.VertexBytes() != reference.VertexBytes()) return n;
    }
    return -1;
}

TEST(SkinningTest, MatchesTheReferenceArithmeticBitForBit)
{
    // Group layouts: the test hand's own, single and short groups that leave
    // partial blocks, and an empty group.
    const std::vector<std::vector<int>> layouts = {{37, 10}, {1}, {2, 3, 5}, {0, 7}, {64}};
    for (const std::vector<int>& layout : layouts) {
        SCOPED_TRACE(testing::Message() << "first group of " << layout[0] << " in " << layout.size());
        TestHand fast(TestJointSpecs(), layout);
        TestHand reference(TestJointSpecs(), layout);
        EXPECT_EQ(FirstDivergence(fast, reference, 3000, 7u + uint32_t(layout.size())), -1);
        // The pose really changed the buffer over the run.
        TestHand untouched(TestJointSpecs(), layout);
        if (layout[0] > 0) {
            EXPECT_NE(fast.VertexBytes(), untouched.VertexBytes());
        }
    }
    FrameClock.FrameDelta = 0.0;
}

TEST(SkinningTest, ManyJointsMatchTheReference)
{
    // A long chain: more joints than any small per-frame table would hold.
    std::vector<TestJointSpec> specs;
    for (int j = 0; j < 200; ++j)
        specs.push_back({j - 1, {float(j % 7), 0, 3}, {0, 0.01f, 0}, {0, 250}, {{0, 0, 0}, {2, float(j % 5), 1}},
                         {}, {}});
    TestHand fast(specs, {300});
    TestHand reference(specs, {300});
    uint8_t joint = 0;
    for (MeshVertex& v : fast.vertices[0]) v.jointIndex = int8_t(joint++ % 128);
    joint = 0;
    for (MeshVertex& v : reference.vertices[0]) v.jointIndex = int8_t(joint++ % 128);
    EXPECT_EQ(FirstDivergence(fast, reference, 300, 3u), -1);
    FrameClock.FrameDelta = 0.0;
}

}  // namespace
