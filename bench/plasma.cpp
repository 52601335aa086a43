// The plasma's per-frame work: the processor step alone, and the step with
// its upload to the texture.
#include <benchmark/benchmark.h>

#include "render/plasma.h"
#include "kit/headless_gl.h"

namespace {

void PlasmaStep(benchmark::State& state)
{
    HeadlessGl* context = CreateHeadlessGl(16, 16);
    PlasmaTexture plasma;
    plasma.Create(32);
    for (auto _ : state) {
        plasma.Step();
        benchmark::DoNotOptimize(plasma.pixels[0]);
    }
    state.SetItemsProcessed(state.iterations() * 32 * 32);
    plasma.Release();
    DestroyHeadlessGl(context);
}
BENCHMARK(PlasmaStep);

void PlasmaUpdate(benchmark::State& state)
{
    HeadlessGl* context = CreateHeadlessGl(16, 16);
    PlasmaTexture plasma;
    plasma.Create(32);
    for (auto _ : state)
        plasma.Update();
    state.SetItemsProcessed(state.iterations() * 32 * 32);
    plasma.Release();
    DestroyHeadlessGl(context);
}
BENCHMARK(PlasmaUpdate);

}  // namespace
