// End to end through the shared library's exports, on a headless context,
// loaded the way the hosts load it.
//
// Each test loads its own copy of the library, from a file of its own: the
// module is set up once per load and keeps its state in static storage, and
// opening the same file again would only hand back the copy already loaded.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "kit/headless_gl.h"
#include "kit/module_api.h"
#include "kit/offered_channel.h"
#include "tests/support/channel_guard.h"
#include "tests/support/module_frames.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int WIDTH = 96, HEIGHT = 64;

class Exports : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        setenv("XDG_CONFIG_HOME", (folder.path + "/config").c_str(), 1);
        KnucklebrawlHostChannel = HostChannel{};
        KnucklebrawlHostChannel.seedFixed = 1;
        KnucklebrawlHostChannel.seed = 12345;
        LoadCopy("first");
        context = CreateHeadlessGl(WIDTH, HEIGHT);
        ASSERT_NE(context, nullptr);
    }

    // Loads a private copy of the library, so that it is set up afresh.
    void LoadCopy(const std::string& name)
    {
        std::filesystem::create_directories(folder.path + "/" + name);
        const std::string copy = folder.path + "/" + name + "/libknucklebrawl.so";
        std::filesystem::copy_file(KB_KNUCKLEBRAWL_PATH, copy);
        ASSERT_TRUE(LoadModule(copy, &module));
    }

    void TearDown() override
    {
        // A host always ends a run; teardown is safe to repeat.
        if (module.EndStuff && context)
            module.EndStuff();
        DestroyHeadlessGl(context);
        UnloadModule(&module);
    }

    void WriteSettings(const std::string& lines) { WriteWholeFile(folder.path + "/config/Grommetworks/KBRWL", lines); }

    void SetUpModule() { SetUpInStages(module); }
    std::vector<uint8_t> DrawFrame(double seconds) { return DrawHostFrame(module, seconds, WIDTH, HEIGHT); }

    HostChannelGuard channel;
    TempFolder folder;
    ModuleApi module;
    HeadlessGl* context = nullptr;
};

TEST_F(Exports, IdentityQueries)
{
    ExpectIdentityAnswers(module);
}

// The library's dynamic symbol table: what it defines and shows.
std::set<std::string> DefinedDynamicSymbols(const std::string& library)
{
    std::set<std::string> names;
    const ProgramRun nm = RunProgram({FindProgram("nm"), "-D", "--defined-only", library});
    EXPECT_EQ(nm.status, 0) << nm.err;
    std::istringstream lines(nm.out);
    for (std::string line; std::getline(lines, line);) {
        char type = 0;
        char name[400] = {};
        if (std::sscanf(line.c_str(), "%*s %c %399s", &type, name) == 2 && type != 'A')
            names.insert(name);
    }
    return names;
}

TEST(ExportTable, HoldsTheThirteenAndNothingElse)
{
    const std::set<std::string> expected(MODULE_EXPORT_NAMES, MODULE_EXPORT_NAMES + MODULE_EXPORT_COUNT);
    EXPECT_EQ(DefinedDynamicSymbols(KB_KNUCKLEBRAWL_PATH), expected);
}

TEST_F(Exports, SetupSetsTheModuleStateAndTheLight)
{
    SetUpModule();
    EXPECT_TRUE(module.SetupStuff()) << "later calls return true at once";
    GLint source = 0, destination = 0, cullMode = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(cullMode, GL_BACK);
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    const struct {
        GLenum name;
        float value[4];
    } light[] = {{GL_AMBIENT, {0, 0, 0, 0}},
                 {GL_DIFFUSE, {1, 1, 1, 1}},
                 {GL_SPECULAR, {0.3f, 0.3f, 0.3f, 1}},
                 {GL_POSITION, {0, 5, 5, 1}}};
    for (const auto& parameter : light) {
        float value[4] = {};
        glGetLightfv(GL_LIGHT0, parameter.name, value);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(value[i], parameter.value[i]) << parameter.name << "[" << i << "]";
    }
}

TEST_F(Exports, TheBackgroundShowsOnlyWhenSetAtSetup)
{
    WriteSettings("\"DrawBG\"=dword:00000000\n");
    SetUpModule();
    const size_t withoutBox = CountLitPixels(DrawFrame(0.0));
    module.EndStuff();
    UnloadModule(&module);

    // A second load of the library with the background set.
    LoadCopy("second");
    WriteSettings("\"DrawBG\"=dword:00000001\n");
    SetUpModule();
    const std::vector<uint8_t> first = DrawFrame(0.0);
    const std::vector<uint8_t> second = DrawFrame(0.0);
    EXPECT_GT(CountLitPixels(first), size_t(WIDTH * HEIGHT * 9 / 10)) << "the box lines the whole view";
    EXPECT_LT(withoutBox, size_t(WIDTH * HEIGHT / 2));
    EXPECT_NE(first, second) << "the plasma steps once per drawn frame, even with no time passing";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    module.EndStuff();
}

TEST_F(Exports, TeardownBeforeSetupAndTwice)
{
    module.EndStuff();
    SetUpModule();
    DrawFrame(1.0 / 60);
    module.EndStuff();
    module.EndStuff();
    for (GLenum capability : {GL_LIGHTING, GL_LIGHT0, GL_CULL_FACE, GL_NORMALIZE})
        EXPECT_FALSE(glIsEnabled(capability)) << capability;
    EXPECT_TRUE(module.SetupStuff()) << "the module is set up once per load";
}

TEST_F(Exports, FramesRunWithoutErrorsOrQuitRequests)
{
    SetUpModule();
    for (int frame = 0; frame < 30; ++frame)
        DrawFrame(1.0 / 30);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(KnucklebrawlHostChannel.quitRequested, 0);
    EXPECT_GT(CountLitPixels(DrawFrame(1.0 / 30)), 0u) << "the hands are drawn";
    module.EndStuff();
}

int HandViews = 0;

TEST_F(Exports, TheHostFixesSettingsForOneRunWithoutStoringThem)
{
    const std::string stored = "\"MaxHands\"=dword:00000014\n\"DrawBG\"=dword:00000000\n";
    WriteSettings(stored);
    KnucklebrawlHostChannel.overrides[MAX_HANDS_SETTING] = {1, 12};
    KnucklebrawlHostChannel.overrides[DRAW_BACKGROUND_SETTING] = {1, 1};
    KnucklebrawlHostChannel.gameEventListener = [](const GameEvent& event) {
        HandViews += event.kind == GameEventKind::HandView;
    };
    HandViews = 0;
    SetUpModule();
    const std::vector<uint8_t> frame = DrawFrame(1.0 / 30);
    EXPECT_EQ(HandViews, 12) << "one view of each slot of a crowd of the host's size";
    EXPECT_GT(CountLitPixels(frame), size_t(WIDTH * HEIGHT * 9 / 10)) << "the host's background";
    module.EndStuff();
    EXPECT_EQ(ReadWholeFile(folder.path + "/config/Grommetworks/KBRWL"), stored);
}

TEST_F(Exports, MaxHandsAboveTheLargestCrowdIsClampedAndSaidOnce)
{
    WriteSettings("\"MaxHands\"=dword:00001388\n");  // 5000
    KnucklebrawlHostChannel.gameEventListener = [](const GameEvent& event) {
        HandViews += event.kind == GameEventKind::HandView;
    };
    HandViews = 0;
    testing::internal::CaptureStderr();
    SetUpModule();
    DrawFrame(1.0 / 30);
    DrawFrame(1.0 / 30);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(HandViews, 2 * 1000);
    EXPECT_EQ(said, "knucklebrawl: MaxHands 5000 is more than a crowd plays with; using 1000\n");
    EXPECT_EQ(KnucklebrawlHostChannel.quitRequested, 0) << "no failure to report";
    module.EndStuff();
}

float LargestTargetSize = 0.0f;

// A hand size that draws no visible hand (none at all, or one far larger
// than the box) is used as the nearest size that does, with a notice, as
// MaxHands above the largest crowd is; a size within the limits is used as
// it is, without a word.
TEST_F(Exports, HandSizeOutsideWhatDrawsAVisibleHandIsClampedAndSaid)
{
    const struct {
        const char* stored;
        float targetSize;  // each new hand's
        const char* notice;
    } cases[] = {
        {"7fffffff", 10.0f, "knucklebrawl: HandSize 2147483647 is outside 1 to 1000; using 1000\n"},
        {"80000000", 0.01f, "knucklebrawl: HandSize -2147483648 is outside 1 to 1000; using 1\n"},
        {"ffffffff", 0.01f, "knucklebrawl: HandSize -1 is outside 1 to 1000; using 1\n"},
        {"00000000", 0.01f, "knucklebrawl: HandSize 0 is outside 1 to 1000; using 1\n"},
        {"000003e8", 10.0f, ""},
        {"00000001", 0.01f, ""},
    };
    int copy = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        module.EndStuff();
        UnloadModule(&module);
        LoadCopy("size-" + std::to_string(++copy));
        WriteSettings(std::string("\"HandSize\"=dword:") + c.stored + "\n");
        KnucklebrawlHostChannel.gameEventListener = [](const GameEvent& event) {
            if (event.kind == GameEventKind::HandView)
                LargestTargetSize = std::max(LargestTargetSize, event.targetSize);
        };
        LargestTargetSize = 0.0f;
        testing::internal::CaptureStderr();
        SetUpModule();
        DrawFrame(1.0 / 30);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.notice);
        EXPECT_FLOAT_EQ(LargestTargetSize, c.targetSize);
    }
}

// Under the leak checker this also shows that teardown frees everything.
TEST_F(Exports, AThousandFramesAllocateNothingThatStays)
{
    WriteSettings("\"DrawBG\"=dword:00000001\n");
    SetUpModule();
    for (int frame = 0; frame < 100; ++frame)
        DrawFrame(1.0 / 30);
    const size_t before = mallinfo2().uordblks;
    for (int frame = 0; frame < 900; ++frame)
        DrawFrame(1.0 / 30);
    const size_t after = mallinfo2().uordblks;
    EXPECT_LE(after, before + 64 * 1024) << "heap in use grew by " << after - before << " bytes";
    module.EndStuff();
}

}  // namespace
