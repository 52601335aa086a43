// The per-frame animation work: all four steps for one, 100 and 1,000
// hands, each skinning kernel's passes alone for one and 100 hands beside
// the bare memory traffic of a pass, and the plain per-vertex arithmetic
// they must match, each reported in vertices per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "animation/skinning.h"
#include "model/model.h"
#include "model/model_instance.h"
#include "model/skeleton.h"
#include "resources/resource_ids.h"
#include "tests/animation/reference_skinning.h"
#include "tests/animation/test_hand.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// The embedded hand when its model has a mesh; otherwise the animation
// tests' small skeleton with a hand-sized buffer of 686 vertices.
struct Hands {
    Model model;
    Skeleton skeleton;
    std::vector<uint32_t> noTextures;
    std::vector<ModelInstance> instances;
    std::vector<std::unique_ptr<TestHand>> synthetic;
    bool embedded = false;

    explicit Hands(int count) : instances(size_t(count))
    {
        embedded = model.ReadFromResource(nullptr, HAND_MODEL) && model.vertices.Size() > 0 && model.joints.Size() > 0;
        if (embedded) {
            BuildSkeleton(skeleton, model, MODEL_SCALE);
            noTextures.assign(model.materials.Size() + 1u, 0);
            for (ModelInstance& instance : instances)
                instance.BuildInstance(skeleton, model, noTextures.data());
        } else {
            for (int i = 0; i < count; ++i)
                synthetic.push_back(std::make_unique<TestHand>(TestJointDescriptions(), std::vector<int>{686}));
        }
        // Every hand plays the looping pointing range, each from its own time.
        for (int i = 0; i < count; ++i) {
            ModelInstance& hand = Instance(i);
            if (embedded)
                SetAnimationRange(hand, 2, 10, 300, true, false);
            else
                SetAnimationRange(hand, 1, 5, 300, true, false);
            for (int k = 0; k < i % 60; ++k)
                UpdateAnimation(hand, FRAME);
        }
    }
    ~Hands()
    {
        for (ModelInstance& instance : instances)
            instance.Release();
        skeleton.Release();
        model.Release();
    }

    ModelInstance& Instance(int i) { return embedded ? instances[size_t(i)] : synthetic[size_t(i)]->instance; }
    int Count() const { return embedded ? int(instances.size()) : int(synthetic.size()); }

    int64_t VerticesPerHand()
    {
        int64_t n = 0;
        ModelInstance& hand = Instance(0);
        for (uint16_t g = 0; g < hand.groups.Size(); ++g)
            n += hand.groups[g].vertexCount;
        return n;
    }
};

void Report(benchmark::State& state, Hands& hands)
{
    const int64_t vertices = hands.VerticesPerHand() * hands.Count();
    state.SetItemsProcessed(state.iterations() * vertices);
    state.counters["vertices_per_second"] =
        benchmark::Counter(double(state.iterations() * vertices), benchmark::Counter::kIsRate);
    state.SetLabel(hands.embedded ? "embedded hand" : "synthetic hand");
}

// UpdateAnimation for every hand: one frame of the crowd's animation.
void BM_UpdateAnimation(benchmark::State& state)
{
    Hands hands(int(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < hands.Count(); ++i)
            UpdateAnimation(hands.Instance(i), FRAME);
        benchmark::ClobberMemory();
    }
    Report(state, hands);
}
BENCHMARK(BM_UpdateAnimation)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Each kernel's passes over one hand and over 100, the kernels side by side
// for each count: the two passes one after the other without a pose change,
// and the single pass the frame's update uses.
void KernelPasses(benchmark::State& state, SkinningKernel kernel, bool single)
{
    Hands hands(int(state.range(0)));
    const SkinningPasses& passes = *SkinningPassesOf(kernel);
    SkinningMatrices skinnedWith;
    for (auto _ : state) {
        for (int i = 0; i < hands.Count(); ++i) {
            ModelInstance& hand = hands.Instance(i);
            if (single) {
                CaptureSkinningMatrices(skinnedWith, hand);
                passes.reskin(hand, skinnedWith);
            } else {
                passes.unskin(hand);
                passes.skin(hand);
            }
        }
        benchmark::ClobberMemory();
    }
    Report(state, hands);
}

// The ceiling of memory traffic alone: every vertex's position and normal
// read and written back in place, with no arithmetic, over the same buffers.
void StreamInPlace(benchmark::State& state)
{
    Hands hands(int(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < hands.Count(); ++i) {
            ModelInstance& hand = hands.Instance(i);
            for (uint16_t g = 0; g < hand.groups.Size(); ++g) {
                for (uint16_t v = 0; v < hand.groups[g].vertexCount; ++v) {
                    char* bytes = reinterpret_cast<char*>(&hand.groups[g].vertices[v]) + offsetof(MeshVertex, position);
                    float values[6];
                    std::memcpy(values, bytes, sizeof values);
                    benchmark::DoNotOptimize(values);
                    std::memcpy(bytes, values, sizeof values);
                }
            }
        }
        benchmark::ClobberMemory();
    }
    Report(state, hands);
}

// The fastest repetition: on a shared machine the others only add time.
// Every counter of its row is its own lowest, so a rate is read from the time.
double Fastest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

const bool KERNEL_BENCHMARKS = [] {
    struct Pass {
        const char* name;
        bool single;
    };
    for (const Pass pass : {Pass{"UnskinThenSkin", false}, Pass{"Reskin", true}}) {
        for (const int count : {1, 100}) {
            if (pass.single)
                benchmark::RegisterBenchmark("StreamInPlace", StreamInPlace)
                    ->ArgName("hands")
                    ->Arg(count)
                    ->Unit(benchmark::kMicrosecond)
                    ->ComputeStatistics("min", Fastest);
            for (const SkinningKernel kernel : SupportedSkinningKernels()) {
                const std::string name = std::string(pass.name) + "/" + SkinningKernelName(kernel);
                benchmark::RegisterBenchmark(name.c_str(), KernelPasses, kernel, pass.single)
                    ->ArgName("hands")
                    ->Arg(count)
                    ->Unit(benchmark::kMicrosecond)
                    ->ComputeStatistics("min", Fastest);
            }
        }
    }
    return true;
}();

// The plain arithmetic, one vertex at a time through the geometry operations.
void BM_ReferenceUnskinThenSkin(benchmark::State& state)
{
    Hands hands(1);
    ModelInstance& hand = hands.Instance(0);
    for (auto _ : state) {
        ReferenceUnskin(hand);
        ReferenceSkin(hand);
        benchmark::ClobberMemory();
    }
    Report(state, hands);
}
BENCHMARK(BM_ReferenceUnskinThenSkin)->Unit(benchmark::kMicrosecond);

}  // namespace
