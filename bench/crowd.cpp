// One whole frame's update of the game: spawning, pairing, every hand's
// step with its animation and skinning, and the camera, for crowds of 20,
// 100, 1,000 and 4,000 embedded hands in play, with the cost per hand.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "crowd/crowd.h"
#include "state/module_state.h"
#include "state/random.h"
#include "kit/headless_gl.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;
constexpr int WARM_UP_FRAMES = 600;  // ten seconds: hands grown, pairs walking, games under way

void WholeFrameUpdate(benchmark::State& state)
{
    // The textures and the camera's gluLookAt need a rendering context.
    HeadlessGl* context = CreateHeadlessGl(16, 16);
    if (!context) {
        state.SkipWithError("no headless OpenGL context");
        return;
    }
    SeedRandom(1);
    Crowd crowd;
    crowd.handCount = int32_t(state.range(0));
    crowd.handSize = 200;
    crowd.BuildCrowd(nullptr);
    FrameClock.FrameDelta = FRAME;
    auto step = [&crowd] {
        crowd.UpdateCrowd();
        glLoadIdentity();
        crowd.camera.UpdateCamera(crowd);
    };
    for (int i = 0; i < WARM_UP_FRAMES; ++i)
        step();

    for (auto _ : state)
        step();

    int64_t vertices = 0;
    for (int32_t g = 0; g < crowd.hands[0].groups.Size(); ++g)
        vertices += crowd.hands[0].groups[g].vertexCount;
    // What the hands were doing at the end: the cost per hand depends on it,
    // an approaching hand scanning the whole crowd to avoid the others.
    int32_t inPlay = 0, approaching = 0;
    for (int32_t i = 0; i < crowd.handCount; ++i) {
        inPlay += crowd.hands[i].state != Free;
        approaching += crowd.hands[i].state == Approach;
    }
    state.counters["in_play"] = double(inPlay);
    state.counters["approaching"] = double(approaching);
    state.counters["hands"] = double(crowd.handCount);
    state.counters["vertices_per_hand"] = double(vertices);
    state.SetItemsProcessed(state.iterations() * crowd.handCount);
    // Seconds per hand slot, free or in play.
    state.counters["time_per_hand"] = benchmark::Counter(double(state.iterations()) * crowd.handCount,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    crowd.ReleaseCrowd();
    DestroyHeadlessGl(context);
}

}  // namespace

BENCHMARK(WholeFrameUpdate)->Arg(20)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
