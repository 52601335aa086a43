#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstring>

#include "animation/animation.h"
#include "animation/skinning.h"
#include "model/model.h"
#include "model/skeleton.h"
#include "resources/resource_ids.h"
#include "tests/animation/reference_skinning.h"
#include "tests/animation/test_hand.h"

namespace {

// Ranges over the test skeleton's 12 frames, looping and not, with and
// without blend-in, one of them starting before every key.
const Range RANGES[] = {
    {1, 5, 300, true, true},   {5, 9, 500, false, true},   {6, 12, 400, false, false},
    {0, 3, 400, false, false}, {2, 11, 1000, true, false},
};

uint32_t NextDraw(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Every vertex's bytes after the two reserved ones, which a build leaves as
// the allocator gave them.
std::vector<uint8_t> VertexBytes(const ModelInstance& instance)
{
    std::vector<uint8_t> bytes;
    for (uint16_t g = 0; g < instance.groups.Size(); ++g) {
        for (uint16_t i = 0; i < instance.groups[g].vertexCount; ++i) {
            const uint8_t* data = reinterpret_cast<const uint8_t*>(&instance.groups[g].vertices[i]);
            bytes.insert(bytes.end(), data + offsetof(MeshVertex, jointIndex), data + sizeof(MeshVertex));
        }
    }
    return bytes;
}

// Drives both instances through the same ranges and frame deltas, the fast
// one with the kernel's passes; returns the first update after which the
// vertex buffers differ, or −1.
int FirstDivergence(const SkinningPasses& passes, ModelInstance& fast, ModelInstance& reference, const Range* ranges,
                    size_t rangeCount, int updates, uint32_t seed)
{
    const double deltas[] = {0.0, 1.0 / 60, 1.0 / 30, 0.05, 0.25, 1e-5};
    uint32_t state = seed;
    SkinningMatrices skinnedWith;
    for (int n = 0; n < updates; ++n) {
        if (NextDraw(state) % 40 == 0) {
            const Range& r = ranges[NextDraw(state) % rangeCount];
            SetAnimationRange(fast, r.start, r.end, r.rate, r.loop, r.blend);
            SetAnimationRange(reference, r.start, r.end, r.rate, r.loop, r.blend);
        }
        const double delta = deltas[NextDraw(state) % std::size(deltas)];
        // The frame as UpdateAnimation runs it: one pass from the old pose to the new.
        CaptureSkinningMatrices(skinnedWith, fast);
        AdvanceAnimation(fast, delta);
        ComposeJointMatrices(fast);
        passes.reskin(fast, skinnedWith);
        ReferenceUpdate(reference, delta);
        if (NextDraw(state) % 50 == 0) {
            // The passes on their own, without a pose change between them.
            passes.unskin(fast);
            passes.skin(fast);
            ReferenceUnskin(reference);
            ReferenceSkin(reference);
        }
        if (VertexBytes(fast) != VertexBytes(reference))
            return n;
    }
    return -1;
}

// Every test runs once for each kernel this machine supports.
class SkinningTest : public testing::TestWithParam<SkinningKernel> {
protected:
    void SetUp() override
    {
        passes = SkinningPassesOf(GetParam());
        ASSERT_NE(passes, nullptr);
    }

    const SkinningPasses* passes = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Kernels, SkinningTest, testing::ValuesIn(SupportedSkinningKernels()),
                         [](const testing::TestParamInfo<SkinningKernel>& info) {
                             return std::string(SkinningKernelName(info.param));
                         });

TEST_P(SkinningTest, MatchesTheReferenceArithmeticBitForBit)
{
    // Group layouts: the test hand's own, single and short groups that leave
    // partial blocks, and an empty group.
    const std::vector<std::vector<int>> layouts = {{37, 10}, {1}, {2, 3, 5}, {0, 7}, {64}};
    for (const std::vector<int>& layout : layouts) {
        SCOPED_TRACE(testing::Message() << "first group of " << layout[0] << " in " << layout.size());
        TestHand fast(TestJointDescriptions(), layout);
        TestHand reference(TestJointDescriptions(), layout);
        EXPECT_EQ(FirstDivergence(*passes, fast.instance, reference.instance, RANGES, std::size(RANGES), 3000,
                                  7u + uint32_t(layout.size())),
                  -1);
        // The pose really changed the buffer over the run.
        TestHand untouched(TestJointDescriptions(), layout);
        if (layout[0] > 0) {
            EXPECT_NE(fast.VertexBytes(), untouched.VertexBytes());
        }
    }
}

TEST_P(SkinningTest, ManyJointsMatchTheReference)
{
    // A long chain: more joints than any small per-frame table would hold.
    std::vector<TestJointDescription> descriptions;
    for (int j = 0; j < 200; ++j)
        descriptions.push_back(
            {j - 1, {float(j % 7), 0, 3}, {0, 0.01f, 0}, {0, 250}, {{0, 0, 0}, {2, float(j % 5), 1}}, {}, {}});
    TestHand fast(descriptions, {300});
    TestHand reference(descriptions, {300});
    uint8_t joint = 0;
    for (MeshVertex& v : fast.vertices[0])
        v.jointIndex = int8_t(joint++ % 128);
    joint = 0;
    for (MeshVertex& v : reference.vertices[0])
        v.jointIndex = int8_t(joint++ % 128);
    EXPECT_EQ(FirstDivergence(*passes, fast.instance, reference.instance, RANGES, std::size(RANGES), 300, 3u), -1);
}

TEST_P(SkinningTest, ValuesAtTheEdgesOfFloatMatchTheReference)
{
    // Zeros of both signs, subnormals, the smallest normal and values whose
    // results overflow to infinity, in every component of some vertex.
    const float edges[] = {0.0f, -0.0f, 1e-45f, -1e-45f, 1e-40f, FLT_MIN, -FLT_MIN, 3e38f, -3e38f, FLT_MAX};
    TestHand fast;
    TestHand reference;
    for (TestHand* hand : {&fast, &reference}) {
        size_t n = 0;
        for (std::span<MeshVertex> group : hand->vertices) {
            for (MeshVertex& v : group) {
                const size_t k = n++;
                v.position = Vector3(edges[k % std::size(edges)], edges[(k / 3) % std::size(edges)], 0.5f);
                v.normal = Vector3(edges[(k / 7) % std::size(edges)], -0.25f, edges[(k + 4) % std::size(edges)]);
            }
        }
    }
    EXPECT_EQ(FirstDivergence(*passes, fast.instance, reference.instance, RANGES, std::size(RANGES), 200, 5u), -1);
}

TEST_P(SkinningTest, EmbeddedHandMatchesTheReference)
{
    Model model;
    ASSERT_TRUE(model.ReadFromResource(nullptr, HAND_MODEL));
    if (model.vertices.Size() == 0 || model.joints.Size() == 0) {
        model.Release();
        GTEST_SKIP() << "the embedded model has no skinned mesh";
    }
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, MODEL_SCALE);
    std::vector<uint32_t> noTextures(model.materials.Size() + 1u, 0);
    ModelInstance fast, reference;
    fast.BuildInstance(skeleton, model, noTextures.data());
    reference.BuildInstance(skeleton, model, noTextures.data());
    EXPECT_EQ(FirstDivergence(*passes, fast, reference, GAME_RANGES, std::size(GAME_RANGES), 2000, 11u), -1);
    fast.Release();
    reference.Release();
    skeleton.Release();
    model.Release();
}

TEST(SkinningKernelsTest, ThePortableKernelComesFirstAndOnlyListedKernelsRun)
{
    const std::vector<SkinningKernel> supported = SupportedSkinningKernels();
    ASSERT_FALSE(supported.empty());
    EXPECT_EQ(supported.front(), SkinningKernel::Portable);
    EXPECT_TRUE(std::is_sorted(supported.begin(), supported.end()));
    for (SkinningKernel kernel : {SkinningKernel::Portable, SkinningKernel::Sse2, SkinningKernel::Avx2}) {
        const bool listed = std::find(supported.begin(), supported.end(), kernel) != supported.end();
        EXPECT_EQ(SkinningPassesOf(kernel) != nullptr, listed) << SkinningKernelName(kernel);
    }
}

}  // namespace
