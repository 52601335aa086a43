// knucklebrawl.dll as a host engine drives it: loaded with LoadLibraryA,
// its exports found with GetProcAddress, drawing into a WGL context whose
// pixels are read back, its settings in the (private) registry.
//
// Each test loads a copy of its own under a name of its own: the module is
// set up once per load, and loading the same file again would only hand
// back the copy already loaded.
#include <windows.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/headless_gl.h"
#include "kit/module_api.h"
#include "kit/offered_channel.h"
#include "platform/library.h"
#include "tests/support/channel_guard.h"
#include "tests/support/module_frames.h"
#include "tests/support/private_registry.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int WIDTH = 96, HEIGHT = 64;

int HandViews = 0;

void CountHandViews(const GameEvent& event)
{
    HandViews += event.kind == GameEventKind::HandView;
}

std::string BuiltModule()
{
    const std::string program = ProgramFile();
    return program.substr(0, program.find_last_of("\\/") + 1) + MODULE_LIBRARY_FILE;
}

class WindowsModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        ASSERT_FALSE(registry.path.empty());
        static int copies = 0;
        const std::string copy = folder.path + "\\knucklebrawl-" + std::to_string(++copies) + ".dll";
        ASSERT_TRUE(std::filesystem::copy_file(BuiltModule(), copy)) << BuiltModule();
        ASSERT_TRUE(LoadModule(copy, &module));
        KnucklebrawlHostChannel.seedFixed = 1;
        KnucklebrawlHostChannel.seed = 12345;
        KnucklebrawlHostChannel.quitRequested = 0;
        context = CreateHeadlessGl(WIDTH, HEIGHT);
        ASSERT_NE(context, nullptr);
    }

    void TearDown() override
    {
        if (module.EndStuff && context)
            module.EndStuff();
        DestroyHeadlessGl(context);
        UnloadModule(&module);
    }

    void SetUpModule() { SetUpInStages(module); }
    std::vector<uint8_t> DrawFrame(double seconds) { return DrawHostFrame(module, seconds, WIDTH, HEIGHT); }

    HostChannelGuard channel;
    TempFolder folder;
    PrivateRegistry registry;
    ModuleApi module;
    HeadlessGl* context = nullptr;
};

TEST_F(WindowsModule, AnswersTheIdentityQueries)
{
    ExpectIdentityAnswers(module);
}

TEST_F(WindowsModule, SetsUpInFiveStagesWithTheModulesState)
{
    SetUpModule();
    EXPECT_TRUE(module.SetupStuff()) << "later calls return true at once";
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(WindowsModule, DrawsTheCrowdAndTheStoredBackground)
{
    StoreSettingsDword("MaxHands", 12);
    StoreSettingsDword("DrawBG", 1);
    KnucklebrawlHostChannel.gameEventListener = CountHandViews;
    HandViews = 0;
    SetUpModule();
    std::vector<uint8_t> frame;
    for (int i = 0; i < 10; ++i)
        frame = DrawFrame(1.0 / 30);
    EXPECT_EQ(HandViews, 10 * 12) << "the stored MaxHands, read from the registry";
    EXPECT_GT(CountLitPixels(frame), size_t(WIDTH * HEIGHT * 9 / 10)) << "the stored background lines the view";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(KnucklebrawlHostChannel.quitRequested, 0);
}

TEST_F(WindowsModule, DrawsHandsWithoutTheBackgroundAndTearsDown)
{
    SetUpModule();
    const std::vector<uint8_t> first = DrawFrame(1.0 / 30);
    std::vector<uint8_t> later;
    for (int i = 0; i < 30; ++i)
        later = DrawFrame(1.0 / 30);
    EXPECT_GT(CountLitPixels(later), 0u) << "the hands are drawn";
    EXPECT_LT(CountLitPixels(later), size_t(WIDTH * HEIGHT / 2)) << "no background";
    EXPECT_NE(first, later) << "the scene moves";
    module.EndStuff();
    for (GLenum capability : {GL_LIGHTING, GL_LIGHT0, GL_CULL_FACE, GL_NORMALIZE, GL_TEXTURE_2D})
        EXPECT_FALSE(glIsEnabled(capability)) << capability;
    module.EndStuff();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(KnucklebrawlHostChannel.quitRequested, 0);
}

TEST_F(WindowsModule, TheSameSeedDrawsTheSamePixels)
{
    SetUpModule();
    std::vector<uint8_t> frame;
    for (int i = 0; i < 20; ++i)
        frame = DrawFrame(1.0 / 30);
    module.EndStuff();
    DestroyHeadlessGl(context);
    UnloadModule(&module);

    const std::string copy = folder.path + "\\knucklebrawl-again.dll";
    ASSERT_TRUE(std::filesystem::copy_file(BuiltModule(), copy));
    ASSERT_TRUE(LoadModule(copy, &module));
    context = CreateHeadlessGl(WIDTH, HEIGHT);
    ASSERT_NE(context, nullptr);
    SetUpModule();
    std::vector<uint8_t> again;
    for (int i = 0; i < 20; ++i)
        again = DrawFrame(1.0 / 30);
    EXPECT_EQ(frame, again);
}

}  // namespace
