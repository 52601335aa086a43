// The settings store and the settings dialog run inside the module, behind
// its C exports: when an allocation fails there, they must fail cleanly,
// never let an exception out. This program's global operator new can be
// made to fail, for the module's code and for the dialog library it loads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "platform/posix/dialog_runtime.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "tests/settings/expect_settings.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_server.h"

// Under the leak checker: the toolkit, once started in this process, keeps
// what it and the display's GL library allocate until the process ends;
// none of that is the module's.
extern "C" [[gnu::visibility("default")]] const char* __lsan_default_suppressions()
{
    return "leak:libGLX_mesa.so\nleak:libglib-2.0.so\n";
}

namespace {

bool FailAllocations = false;

void* Allocate(std::size_t size)
{
    return FailAllocations ? nullptr : std::malloc(size ? size : 1);
}

// Out of line, so that the compiler never pairs an inlined delete's free
// with an operator new and warns of a mismatch that is not one.
[[gnu::noinline]] void Release(void* memory)
{
    std::free(memory);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* memory) noexcept
{
    Release(memory);
}

void operator delete[](void* memory) noexcept
{
    Release(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    Release(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    Release(memory);
}

namespace {

// Runs call with every allocation failing; whether it threw.
template <typename Call>
bool ThrowsWhileAllocationsFail(Call call)
{
    bool threw = false;
    FailAllocations = true;
    try {
        call();
    } catch (...) {
        threw = true;
    }
    FailAllocations = false;
    return threw;
}

class SettingsWithoutMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.path.empty());
        setenv("XDG_CONFIG_HOME", home.path.c_str(), 1);
        file = home.path + "/Grommetworks/KBRWL";
        WriteWholeFile(file, stored);
    }

    TempFolder home;
    std::string file;
    const std::string stored = "\"MaxHands\"=dword:00000032\n\"DrawBG\"=dword:00000001\n";
};

TEST_F(SettingsWithoutMemory, ASaveFailsWithTheReasonAndChangesNothing)
{
    Settings = SettingsRecord{77, 300, false, true};
    SettingsFailure failure;
    bool saved = true;
    EXPECT_FALSE(ThrowsWhileAllocationsFail([&] { saved = SaveSettings(&failure); }));
    EXPECT_FALSE(saved);
    EXPECT_EQ(failure.place, file);
    EXPECT_STREQ(failure.reason, "Cannot allocate memory");
    EXPECT_EQ(ReadWholeFile(file), stored);
    EXPECT_EQ(Settings.MaxHands, 77);
}

TEST_F(SettingsWithoutMemory, ALoadFallsBackToTheDefaults)
{
    Settings = SettingsRecord{-1, -1, false, true};
    EXPECT_FALSE(ThrowsWhileAllocationsFail([] { LoadSettings(); }));
    ExpectSettings(DEFAULT_MAX_HANDS, DEFAULT_HAND_SIZE, false, false);
    // With memory again, the stored values are there as they were.
    LoadSettings();
    EXPECT_EQ(Settings.MaxHands, 50);
}

// Finding the dialog library and the help document build paths.
TEST_F(SettingsWithoutMemory, TheDialogsWayToItsLibraryAndTheHelpDocumentFailCleanly)
{
    ActiveDialogRuntime = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ThrowsWhileAllocationsFail([] { RunSettingsDialog(nullptr, nullptr); }));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Cannot show the settings dialog: Cannot allocate memory"), std::string::npos) << said;
    EXPECT_NE(said.find("Error!: The settings dialog cannot be shown."), std::string::npos) << said;

    const char* resolved = nullptr;
    EXPECT_FALSE(ThrowsWhileAllocationsFail([&] { resolved = ResolveShellTarget(HELP_DOCUMENT); }));
    EXPECT_EQ(resolved, HELP_DOCUMENT) << "the target is passed on as it is";
}

// The dialog library builds its windows from the template with C++
// containers; on a real display, that fails as a dialog not shown.
TEST_F(SettingsWithoutMemory, TheDialogLibraryFailsCleanlyWhileBuildingTheDialog)
{
    if (FindProgram("Xvfb").empty())
        GTEST_SKIP() << "needs Xvfb";
    XServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    ActiveDialogRuntime = LoadDialogRuntime(KB_KNUCKLEBRAWL_DIALOG_PATH, &error);
    ASSERT_NE(ActiveDialogRuntime, nullptr) << error;

    testing::internal::CaptureStderr();
    EXPECT_FALSE(ThrowsWhileAllocationsFail([] { RunSettingsDialog(nullptr, nullptr); }));
    const std::string said = testing::internal::GetCapturedStderr();
    ActiveDialogRuntime = nullptr;
    EXPECT_NE(said.find("Cannot show the settings dialog: Cannot allocate memory"), std::string::npos) << said;
    EXPECT_NE(said.find("Error!: The settings dialog cannot be shown."), std::string::npos) << said;
    EXPECT_EQ(ReadWholeFile(file), stored);
}

}  // namespace
