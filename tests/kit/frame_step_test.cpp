// A live run pauses while nobody sees its drawable: no update, no draw, no
// present; the game is then told only the time the drawable was seen, as if
// the pause had not been, and the paused time is counted apart.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "kit/frame_step.h"
#include "kit/headless_gl.h"

namespace {

// A module that only records what it is told.
std::vector<double> Updates;
int Draws = 0;

float Version() { return 1.0f; }
int32_t Name(char* buffer) { return std::snprintf(buffer, 8, "Fake"); }
int32_t Zero() { return 0; }
int32_t NoPath(char* buffer) { return buffer[0] = 0; }
void EngineInfo(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void*, uint32_t, uint32_t, uint32_t) {}
void Font(const void*) {}
bool Ready() { return true; }
bool Update(double seconds)
{
    Updates.push_back(seconds);
    return true;
}
void Draw() { ++Draws; }
void Nothing() {}
bool NoInput() { return false; }
int32_t NoDialog(void*, const void*, int32_t) { return 0; }

ModuleApi RecordingModule()
{
    ModuleApi module;
    module.GetModuleVersion = Version;
    module.GetModuleName = Name;
    module.GetModuleType = Zero;
    module.GetModuleFlags = Zero;
    module.GetRegistryPath = NoPath;
    module.SetEngineInfo = EngineInfo;
    module.SetModuleFont = Font;
    module.SetupStuff = Ready;
    module.UpdateStuff = Update;
    module.DrawStuff = Draw;
    module.EndStuff = Nothing;
    module.HandleInteractiveStuff = NoInput;
    module.DisplayDialog = NoDialog;
    return module;
}

// Seen for its first frames, then unseen for a few event waits of the time
// the run asks, then seen again until its frames are done.
struct ScriptedDrawable {
    int presents = 0;
    int unseenAfter = 3, waitsUnseen = 3, frames = 6;
    int waits = 0;
    int presentsWhileUnseen = 0;
};

bool Seen(void* system)
{
    auto* drawable = static_cast<ScriptedDrawable*>(system);
    return drawable->presents < drawable->unseenAfter || drawable->waits >= drawable->waitsUnseen;
}

bool HandleEvents(void* system)
{
    const auto* drawable = static_cast<ScriptedDrawable*>(system);
    return drawable->presents < drawable->frames;
}

void GetSize(void*, int* width, int* height)
{
    *width = 32;
    *height = 32;
}

bool Present(void* system)
{
    auto* drawable = static_cast<ScriptedDrawable*>(system);
    drawable->presentsWhileUnseen += Seen(system) ? 0 : 1;
    ++drawable->presents;
    return true;
}

void AwaitEvents(void* system, int milliseconds)
{
    ++static_cast<ScriptedDrawable*>(system)->waits;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TEST(GlFrameStep, LiveRunPausesUnseenAndTheGameIsToldOnlyTheTimeSeen)
{
    HeadlessGl* gl = CreateHeadlessGl(32, 32);
    ASSERT_NE(gl, nullptr);
    const ModuleApi module = RecordingModule();
    RunDescription description;
    description.printStats = true;
    description.maxFps = 0;
    ScriptedDrawable drawable;
    Updates.clear();
    Draws = 0;
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    const int status = RunModule(module, description,
                                 FrameSurface{&drawable, HandleEvents, GetSize, Present, nullptr, Seen, AwaitEvents},
                                 FramePacing{});
    const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string stats = testing::internal::GetCapturedStderr();
    DestroyHeadlessGl(gl);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(drawable.presents, drawable.frames);
    EXPECT_EQ(drawable.presentsWhileUnseen, 0);
    EXPECT_EQ(drawable.waits, drawable.waitsUnseen);
    EXPECT_EQ(Draws, drawable.frames);
    ASSERT_EQ(int(Updates.size()), drawable.frames);
    double told = 0.0;
    for (const double seconds : Updates)
        told += seconds;
    double paused = 0.0;
    const size_t at = stats.find("; paused ");
    ASSERT_NE(at, std::string::npos) << stats;
    ASSERT_EQ(std::sscanf(stats.c_str() + at, "; paused %lf s unseen", &paused), 1) << stats;
    // Three waits of the tenth of a second a paused run waits at most.
    EXPECT_GE(paused, 0.25) << stats;
    EXPECT_GE(runSeconds, told + 0.25);
    EXPECT_LT(told, 0.2) << "the game was told the paused time";
}

}  // namespace
