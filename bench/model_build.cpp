// The crowd's setup cost for its meshes: reading and preparing the embedded
// model once, then building 100 hands from it. The linear weld (every
// corner compared with every earlier vertex) is measured beside the hashed
// one that BuildInstance uses, which gives identical groups.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "model/model_instance.h"
#include "model/skeleton.h"
#include "resources/resource_ids.h"
#include "tests/support/linear_weld.h"

namespace {

constexpr int HANDS = 100;

struct PreparedHand {
    Model model;
    Skeleton skeleton;
    std::vector<uint32_t> noTextures;

    PreparedHand()
    {
        model.ReadFromResource(nullptr, HAND_MODEL);
        BuildSkeleton(skeleton, model, MODEL_SCALE);
        noTextures.assign(model.materials.Size(), 0);
    }
    ~PreparedHand()
    {
        skeleton.Release();
        model.Release();
    }
};

void ReadAndPrepare(benchmark::State& state)
{
    for (auto _ : state) {
        Model model;
        Skeleton skeleton;
        model.ReadFromResource(nullptr, HAND_MODEL);
        BuildSkeleton(skeleton, model, MODEL_SCALE);
        benchmark::DoNotOptimize(skeleton.joints);
        skeleton.Release();
        model.Release();
    }
}
BENCHMARK(ReadAndPrepare)->Unit(benchmark::kMicrosecond);

void BuildHundredHands(benchmark::State& state)
{
    PreparedHand hand;
    std::vector<ModelInstance> instances(HANDS);
    double welded = 0;
    for (auto _ : state) {
        for (ModelInstance& instance : instances)
            instance.BuildInstance(hand.skeleton, hand.model, hand.noTextures.data());
        state.PauseTiming();
        if (!instances[0].IsUsable())
            state.SkipWithError("the embedded model did not build");
        welded = 0;
        for (const MeshGroup& group : instances[0].groups)
            welded += group.vertexCount;
        for (ModelInstance& instance : instances)
            instance.Release();
        state.ResumeTiming();
    }
    state.counters["welded_per_hand"] = welded;
    state.SetItemsProcessed(state.iterations() * HANDS);
}
BENCHMARK(BuildHundredHands)->Unit(benchmark::kMillisecond);

void LinearWeldHundredHands(benchmark::State& state)
{
    PreparedHand hand;
    const Model& model = hand.model;
    for (auto _ : state) {
        for (int h = 0; h < HANDS; ++h) {
            for (const ModelGroup& source : model.groups) {
                MeshGroup group = LinearWeld(model, source);
                benchmark::DoNotOptimize(group.vertexCount);
                ReleaseMeshGroup(group);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * HANDS);
}
BENCHMARK(LinearWeldHundredHands)->Unit(benchmark::kMillisecond);

}  // namespace
