// An hour of play on one hand: the in-place buffer is never refreshed, so
// rounding accumulates. It must stay small and finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/animation.h"
#include "model/model.h"
#include "model/model_instance.h"
#include "model/skeleton.h"
#include "resources/resource_ids.h"
#include "tests/animation/test_hand.h"

namespace {

constexpr int UPDATES_PER_SECOND = 60;
constexpr int HOUR_OF_UPDATES = 3600 * UPDATES_PER_SECOND;
constexpr double LOOP_SECONDS = 2.0;  // how long a looping range plays before the next

struct Drift {
    double position = 0.0;
    double normal = 0.0;
    bool finite = true;
};

// The largest difference between the long-lived hand's buffer and a freshly
// built copy skinned once with the same joint matrices.
Drift MeasureDrift(const ModelInstance& played, ModelInstance& fresh, const std::vector<MeshVertex>& jointSpace)
{
    std::copy(jointSpace.begin(), jointSpace.end(), fresh.groups[0].vertices);
    for (uint16_t j = 0; j < fresh.poses.Size(); ++j)
        fresh.poses[j].absoluteMatrix = played.poses[j].absoluteMatrix;
    SkinVertices(fresh);
    Drift drift;
    for (uint16_t g = 0; g < played.groups.Size(); ++g) {
        for (uint16_t i = 0; i < played.groups[g].vertexCount; ++i) {
            const MeshVertex& a = played.groups[g].vertices[i];
            const MeshVertex& b = fresh.groups[g].vertices[i];
            const float values[] = {a.position.x, a.position.y, a.position.z, a.normal.x, a.normal.y, a.normal.z};
            for (float v : values)
                drift.finite = drift.finite && std::isfinite(v);
            drift.position = std::max({drift.position, std::fabs(double(a.position.x) - b.position.x),
                                       std::fabs(double(a.position.y) - b.position.y),
                                       std::fabs(double(a.position.z) - b.position.z)});
            drift.normal =
                std::max({drift.normal, std::fabs(double(a.normal.x) - b.normal.x),
                          std::fabs(double(a.normal.y) - b.normal.y), std::fabs(double(a.normal.z) - b.normal.z)});
        }
    }
    return drift;
}

// Plays the ranges in turn for an hour at 60 updates per second, measuring
// the drift ten times along the way; returns the worst.
Drift PlayAnHour(ModelInstance& played, ModelInstance& fresh, const Range* ranges, size_t rangeCount)
{
    std::vector<MeshVertex> jointSpace(fresh.groups[0].vertices,
                                       fresh.groups[0].vertices + fresh.groups[0].vertexCount);
    Drift worst;
    size_t next = 0;
    int rangeUpdates = 0;
    for (int n = 1; n <= HOUR_OF_UPDATES; ++n) {
        const Range& current = ranges[(next + rangeCount - 1) % rangeCount];
        const bool finished = next > 0 &&
            (current.loop ? rangeUpdates >= LOOP_SECONDS * UPDATES_PER_SECOND : !(played.animTime < played.animEnd));
        if (next == 0 || finished) {
            const Range& r = ranges[next % rangeCount];
            SetAnimationRange(played, r.start, r.end, r.rate, r.loop, r.blend);
            ++next;
            rangeUpdates = 0;
        }
        UpdateAnimation(played, 1.0 / UPDATES_PER_SECOND);
        ++rangeUpdates;
        if (n % (HOUR_OF_UPDATES / 10) == 0) {
            const Drift d = MeasureDrift(played, fresh, jointSpace);
            worst.position = std::max(worst.position, d.position);
            worst.normal = std::max(worst.normal, d.normal);
            worst.finite = worst.finite && d.finite;
        }
    }
    return worst;
}

TEST(DriftTest, AnHourOfTheEmbeddedHandStaysWithinTheMeasuredBound)
{
    Model model;
    ASSERT_TRUE(model.ReadFromResource(nullptr, HAND_MODEL));
    if (model.vertices.Size() == 0 || model.joints.Size() == 0 || model.groups.Size() != 1) {
        model.Release();
        GTEST_SKIP() << "the embedded model has no single skinned group";
    }
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, MODEL_SCALE);
    std::vector<uint32_t> noTextures(model.materials.Size() + 1u, 0);
    ModelInstance played, fresh;
    played.BuildInstance(skeleton, model, noTextures.data());
    fresh.BuildInstance(skeleton, model, noTextures.data());

    const Drift drift = PlayAnHour(played, fresh, GAME_RANGES, std::size(GAME_RANGES));
    std::printf("drift after an hour: position %.3g, normal %.3g\n", drift.position, drift.normal);
    // Measured: positions 8.2e-4, growing steadily (every cycle of ranges
    // repeats the same roundings), normals 6.6e-6. The hand is 1.4 units
    // long, so this is far below a pixel.
    EXPECT_TRUE(drift.finite);
    EXPECT_LT(drift.position, 2e-3);
    EXPECT_LT(drift.normal, 2e-3);

    played.Release();
    fresh.Release();
    skeleton.Release();
    model.Release();
}

TEST(DriftTest, AnHourOfTheTestHandStaysWithinTheMeasuredBound)
{
    TestHand played(TestJointDescriptions(), {47});
    TestHand fresh(TestJointDescriptions(), {47});
    const Range ranges[] = {
        {1, 5, 300, true, true},   {5, 9, 500, false, true},   {6, 12, 400, false, false},
        {0, 3, 400, false, false}, {2, 11, 1000, true, false},
    };
    const Drift drift = PlayAnHour(played.instance, fresh.instance, ranges, std::size(ranges));
    std::printf("drift after an hour: position %.3g, normal %.3g\n", drift.position, drift.normal);
    // Measured: positions 4.8e-4 (growing steadily, since every cycle of
    // ranges repeats the same roundings), normals 6.6e-6 (not growing).
    EXPECT_TRUE(drift.finite);
    EXPECT_LT(drift.position, 1e-3);
    EXPECT_LT(drift.normal, 5e-5);
}

}  // namespace
