// Headless frames per second at 1280 × 720 through the module's exports:
// 20 and 100 hands, with and without the plasma background. Each case loads
// its own copy of the shared library, since the module sets up once per load,
// and the host's part of each frame (clear, modelview reset, waiting for the
// frame to finish) is counted in.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/headless_gl.h"
#include "kit/module_api.h"
#include "kit/png_file.h"
#include "kit/scene_view.h"
#include "platform/memory.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr double FRAME = 1.0 / 60.0;
constexpr int WARM_UP_FRAMES = 120;

// The host's allocator hint, unless the run asks to measure without it.
const bool AllocatorHint = [] {
    if (std::getenv("KB_BENCH_DEFAULT_ALLOCATOR"))
        return false;
    KeepFreedMemoryForReuse();
    return true;
}();

// A private copy of the library: the module sets up once per load.
bool LoadFreshModule(const std::string& folder, ModuleApi* module)
{
    const std::string copy = folder + "/libknucklebrawl.so";
    std::error_code error;
    std::filesystem::copy_file(KB_KNUCKLEBRAWL_PATH, copy, error);
    return !error && LoadModule(copy, module);
}

// A module loaded afresh with its own settings, on a headless context of
// the frame's size, set up and past its warm-up frames.
struct RenderingModule {
    TempFolder folder;
    HeadlessGl* context = nullptr;
    ModuleApi module;

    RenderingModule(int hands, bool background)
    {
        char settings[160];
        std::snprintf(
            settings, sizeof settings,
            "\"MaxHands\"=dword:%08x\n\"HandSize\"=dword:%08x\n\"DrawBG\"=dword:%08x\n\"Skintone\"=dword:%08x\n", hands,
            200, background ? 1 : 0, 0);
        WriteWholeFile(folder.path + "/config/Grommetworks/KBRWL", settings);
        setenv("XDG_CONFIG_HOME", (folder.path + "/config").c_str(), 1);
        context = CreateHeadlessGl(WIDTH, HEIGHT);
        if (!context || !LoadFreshModule(folder.path, &module))
            return;
        RunDescription run;
        run.seed = 1;
        PrepareModule(module, run);
        SetHostView(WIDTH, HEIGHT);
        SetupModule(module);
        for (int i = 0; i < WARM_UP_FRAMES; ++i)
            Frame();
    }
    ~RenderingModule()
    {
        if (module.library) {
            module.EndStuff();
            UnloadModule(&module);
        }
        DestroyHeadlessGl(context);
    }
    RenderingModule(const RenderingModule&) = delete;
    RenderingModule& operator=(const RenderingModule&) = delete;

    bool Ready() const { return context && module.library; }

    void Frame()
    {
        BeginHostFrame();
        module.UpdateStuff(FRAME);
        module.DrawStuff();
        glFinish();
    }
};

void RenderFrames(benchmark::State& state)
{
    RenderingModule rendering(int(state.range(0)), state.range(1) != 0);
    if (!rendering.Ready()) {
        state.SkipWithError("no headless context or no module");
        return;
    }
    for (auto _ : state)
        rendering.Frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocator_hint"] = AllocatorHint ? 1 : 0;
}

// Writing one such frame as --render does, beside the drawing above: with
// the encoder's fast setting (the frames) and its small one (the sheet).
void EncodeFrame(benchmark::State& state)
{
    RenderingModule rendering(100, state.range(0) != 0);
    if (!rendering.Ready()) {
        state.SkipWithError("no headless context or no module");
        return;
    }
    const std::vector<uint8_t> pixels = ReadFramePixels(WIDTH, HEIGHT);
    const PngCompression compression = state.range(1) ? PngCompression::Fast : PngCompression::Small;
    const std::string file = rendering.folder.path + "/frame.png";
    for (auto _ : state)
        WritePng(file, WIDTH, HEIGHT, pixels.data(), compression);
    state.counters["file_bytes"] = double(std::filesystem::file_size(file));
}

}  // namespace

BENCHMARK(RenderFrames)
    ->ArgNames({"hands", "background"})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(EncodeFrame)
    ->ArgNames({"background", "fast"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
