// Headless frames per second at 1280 × 720 through the module's exports:
// 20 and 100 hands, with and without the plasma background. Each case loads
// its own copy of the shared library, since the module sets up once per load,
// and the host's part of each frame (clear, modelview reset, waiting for the
// frame to finish) is counted in.
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/posix/host_channel.h"
#include "support/gl_context.h"
#include "support/temp_folder.h"

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr double FRAME = 1.0 / 60.0;
constexpr int WARM_UP_FRAMES = 120;

// The host's allocator hint: software rendering allocates temporary buffers
// on every draw from client arrays, and by default they go back to the
// kernel and fault in again each time.
const bool AllocatorHint = [] {
    if (std::getenv("KB_BENCH_DEFAULT_ALLOCATOR")) return false;
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    return true;
}();

struct Module {
    void* handle = nullptr;
    void (*SetEngineInfo)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void*, uint32_t, uint32_t,
                          uint32_t) = nullptr;
    bool (*SetupStuff)() = nullptr;
    bool (*UpdateStuff)(double) = nullptr;
    void (*DrawStuff)() = nullptr;
    void (*EndStuff)() = nullptr;
    KnucklebrawlHostChannel* (*GetHostChannel)() = nullptr;
};

template <typename Function>
bool Resolve(void* handle, Function*& function, const char* name)
{
    function = reinterpret_cast<Function*>(dlsym(handle, name));
    return function != nullptr;
}

bool LoadModule(const std::string& folder, Module* module)
{
    const std::string copy = folder + "/libknucklebrawl.so";
    std::error_code error;
    std::filesystem::copy_file(KB_KNUCKLEBRAWL_PATH, copy, error);
    module->handle = error ? nullptr : dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* h = module->handle;
    return h && Resolve(h, module->SetEngineInfo, "SetEngineInfo") && Resolve(h, module->SetupStuff, "SetupStuff") &&
           Resolve(h, module->UpdateStuff, "UpdateStuff") && Resolve(h, module->DrawStuff, "DrawStuff") &&
           Resolve(h, module->EndStuff, "EndStuff") && Resolve(h, module->GetHostChannel, KB_HOST_CHANNEL_SYMBOL);
}

// What a host sets once: viewport, a projection that keeps the ±20 box in
// view, depth test and colour-material tracking.
void SetView()
{
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, double(WIDTH) / HEIGHT, 0.5, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glClearColor(0.05f, 0.05f, 0.08f, 1.0f);
}

void RenderFrames(benchmark::State& state)
{
    const int hands = int(state.range(0));
    const bool background = state.range(1) != 0;
    TempFolder folder;
    char settings[160];
    std::snprintf(settings, sizeof settings,
                  "\"MaxHands\"=dword:%08x\n\"HandSize\"=dword:%08x\n\"DrawBG\"=dword:%08x\n\"Skintone\"=dword:%08x\n",
                  hands, 200, background ? 1 : 0, 0);
    WriteWholeFile(folder.path + "/config/Grommetworks/KBRWL", settings);
    setenv("XDG_CONFIG_HOME", (folder.path + "/config").c_str(), 1);

    HeadlessContext* context = CreateHeadlessContext(WIDTH, HEIGHT);
    Module module;
    if (!context || !LoadModule(folder.path, &module)) {
        state.SkipWithError("no headless context or no module");
        DestroyHeadlessContext(context);
        return;
    }
    module.GetHostChannel()->seedFixed = 1;
    module.GetHostChannel()->seed = 1;
    module.SetEngineInfo(0, 0, 0, 0, 0, nullptr, 0, 0, 0);
    SetView();
    while (!module.SetupStuff()) {
    }
    auto frame = [&module] {
        module.UpdateStuff(FRAME);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        module.DrawStuff();
        glFinish();
    };
    for (int i = 0; i < WARM_UP_FRAMES; ++i) frame();

    for (auto _ : state) frame();

    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocator_hint"] = AllocatorHint ? 1 : 0;
    module.EndStuff();
    dlclose(module.handle);
    DestroyHeadlessContext(context);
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
