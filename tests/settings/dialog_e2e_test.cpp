// The real settings dialog in a real X server: the host opens it, a user's
// clicks and keys arrive through the X test extension, and the settings
// store shows what OK saved.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_server.h"

namespace {

using namespace std::chrono_literals;

// Pixels of a point given in the template's dialog units (6 × 13 pixel base units).
int Across(int units)
{
    return units * 6 / 4;
}

int Down(int units)
{
    return units * 13 / 8;
}

constexpr char DIALOG_TITLE[] = "^Knucklebrawl Settings$";

class SettingsDialogOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdotool = FindProgram("xdotool");
        if (FindProgram("Xvfb").empty() || xdotool.empty())
            GTEST_SKIP() << "needs Xvfb and xdotool";
        server = std::make_unique<XServer>();
        ASSERT_FALSE(server->display.empty()) << "Xvfb did not start";
        ASSERT_FALSE(home.path.empty());
    }

    void TearDown() override { StopProgram(&host); }

    // The host with the given settings folder and arguments.
    void StartHost(const std::string& configHome, const std::vector<std::string>& arguments)
    {
        // Under the leak checker, the font library's caches, which it keeps
        // until the process ends, are its own business, not the module's.
        const std::string suppressions = home.path + "/leaks.supp";
        WriteWholeFile(suppressions, "leak:libfontconfig.so\nleak:libdbus-1.so\n");
        const char* leakOptions = std::getenv("LSAN_OPTIONS");
        const std::string hostLeakOptions =
            (leakOptions && *leakOptions ? std::string(leakOptions) + ":" : std::string()) +
            "suppressions=" + suppressions;
        environment.reset(new Environment({{"DISPLAY", server->display.c_str()},
                                           {"XDG_CONFIG_HOME", configHome.c_str()},
                                           {"LSAN_OPTIONS", hostLeakOptions.c_str()},
                                           {"WAYLAND_DISPLAY", nullptr},
                                           {"GDK_BACKEND", "x11"},
                                           {"NO_AT_BRIDGE", "1"}}));
        std::vector<std::string> command = {KB_KNUCKLEBRAWL_HOST_PATH};
        command.insert(command.end(), arguments.begin(), arguments.end());
        StopProgram(&host);
        started = StartProgram(&host, command, *environment);
    }

    // The host's exit status, or −1 while it still runs after the wait.
    int WaitForHost(std::chrono::milliseconds limit) { return WaitForExit(&host, limit); }

    std::string Said() { return ErrorsSoFar(host); }

    // The first visible window with this title, waiting for it a while (a
    // loaded machine may take a long time to start a toolkit for the first
    // time); empty when none came.
    std::string FindWindow(const char* title, int attempts = 1200)
    {
        std::string window;
        for (int attempt = 0; attempt < attempts && window.empty(); ++attempt) {
            window = RunProgram({xdotool, "search", "--onlyvisible", "--name", title}, *environment).out;
            if (window.empty())
                std::this_thread::sleep_for(100ms);
        }
        return window.substr(0, window.find('\n'));
    }

    // Waits until no visible window has this title.
    bool WindowGone(const char* title)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (RunProgram({xdotool, "search", "--onlyvisible", "--name", title}, *environment).out.empty())
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    void Click(const std::string& window, int x, int y)
    {
        RunProgram({xdotool, "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"},
                   *environment)
            .out;
        std::this_thread::sleep_for(200ms);
    }

    // A key pressed in the window, which takes the focus first.
    void PressKey(const std::string& window, const char* key)
    {
        RunProgram({xdotool, "windowfocus", "--sync", window}, *environment).out;
        RunProgram({xdotool, "key", "--clearmodifiers", key}, *environment).out;
        std::this_thread::sleep_for(200ms);
    }

    SettingsRecord Stored(const std::string& configHome)
    {
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        Settings = SettingsRecord{};
        LoadSettings();
        return Settings;
    }

    std::string xdotool;
    std::unique_ptr<XServer> server;
    TempFolder home;
    std::unique_ptr<Environment> environment;
    RunningProgram host;
    bool started = false;
};

TEST_F(SettingsDialogOnScreen, ClicksAndEnterChangeTheStoredSettings)
{
    StartHost(home.path, {"--settings"});
    ASSERT_TRUE(started);
    const std::string window = FindWindow(DIALOG_TITLE);
    ASSERT_FALSE(window.empty()) << "the dialog did not appear; the host said: " << Said();
    std::this_thread::sleep_for(500ms);  // its first drawing

    // The background check box's mark, at the left of control 1003 (197, 23, 103 × 10).
    Click(window, Across(197) + 8, Down(23) + Down(10) / 2);
    // The right arrow of the hands bar, control 1005 (197, 76, 150 × 11).
    Click(window, Across(197 + 150) - 6, Down(76) + Down(11) / 2);
    // The left arrow of the size bar, control 1007 (197, 112, 150 × 11), twice.
    Click(window, Across(197) + 6, Down(112) + Down(11) / 2);
    Click(window, Across(197) + 6, Down(112) + Down(11) / 2);

    // A picture of the dialog for the documentation, where a screenshot tool is at hand.
    const std::string import = FindProgram("import");
    const char* buildDir = std::getenv("KB_BUILD_DIR");
    if (!import.empty() && buildDir)
        RunProgram({import, "-window", window, std::string(buildDir) + "/settings-dialog.png"}, *environment).out;

    RunProgram({xdotool, "key", "--clearmodifiers", "Return"}, *environment).out;
    const int status = WaitForHost(10s);
    EXPECT_EQ(status, 0) << "the host did not end with the dialog";

    const SettingsRecord stored = Stored(home.path);
    EXPECT_EQ(stored.MaxHands, 21);
    EXPECT_EQ(stored.HandSize, 198);
    EXPECT_TRUE(stored.DrawBG);
    EXPECT_FALSE(stored.Skintone);
}

// OK that cannot save shows a message box over the dialog, which stays
// open with what the user set; once the cause is gone, OK saves it.
TEST_F(SettingsDialogOnScreen, ASaveThatFailsShowsAMessageAndTheDialogStaysOpen)
{
    // A file where the settings folder would go: no user, the superuser
    // included, can save there.
    const std::string configHome = home.path + "/config";
    WriteWholeFile(configHome, "not a folder");
    StartHost(configHome, {"--settings"});
    ASSERT_TRUE(started);
    const std::string dialog = FindWindow(DIALOG_TITLE);
    ASSERT_FALSE(dialog.empty()) << "the dialog did not appear";
    std::this_thread::sleep_for(500ms);

    Click(dialog, Across(197) + 8, Down(23) + Down(10) / 2);  // the background check box
    PressKey(dialog, "Return");
    const std::string message = FindWindow("^Settings Not Saved$", 100);
    ASSERT_FALSE(message.empty()) << "no message box came; the host said: " << Said();
    EXPECT_EQ(WaitForHost(0ms), -1) << "the host ended with the failed save";
    EXPECT_EQ(FindWindow(DIALOG_TITLE), dialog);

    PressKey(message, "Return");
    ASSERT_TRUE(WindowGone("^Settings Not Saved$"));
    EXPECT_EQ(FindWindow(DIALOG_TITLE), dialog) << "the dialog closed with the message box";
    EXPECT_EQ(WaitForHost(0ms), -1);

    std::filesystem::remove(configHome);
    PressKey(dialog, "Return");
    EXPECT_EQ(WaitForHost(10s), 0) << Said();
    EXPECT_TRUE(Stored(configHome).DrawBG) << "the click made before the failed save was kept and saved";
}

// A module without its dialog library cannot show the dialog: it reports
// an error, and the host ends with a failure status.
TEST_F(SettingsDialogOnScreen, WithoutTheDialogLibraryTheHostFails)
{
    const std::string alone = home.path + "/alone";
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(KB_KNUCKLEBRAWL_PATH, alone + "/libknucklebrawl.so");
    StartHost(home.path, {"--settings", "--module", alone + "/libknucklebrawl.so"});
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForHost(30s), 1) << Said();
    const std::string said = Said();
    EXPECT_NE(said.find("Cannot show the settings dialog: "), std::string::npos) << said;
    EXPECT_NE(said.find("Error!: The settings dialog cannot be shown."), std::string::npos) << said;
}

}  // namespace
