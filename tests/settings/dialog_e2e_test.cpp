// The real settings dialog in a real X server: the host opens it, a user's
// clicks and keys arrive through the X test extension, and the settings
// store shows what OK saved.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "settings/settings.h"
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

TEST(SettingsDialogOnScreen, ClicksAndEnterChangeTheStoredSettings)
{
    const std::string xdotool = FindProgram("xdotool");
    if (FindProgram("Xvfb").empty() || xdotool.empty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    XServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";

    TempFolder home;
    ASSERT_FALSE(home.path.empty());
    // Under the leak checker, the font library's caches, which it keeps
    // until the process ends, are its own business, not the module's.
    const std::string suppressions = home.path + "/leaks.supp";
    WriteWholeFile(suppressions, "leak:libfontconfig.so\nleak:libdbus-1.so\n");
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    const std::string hostLeakOptions =
        (leakOptions && *leakOptions ? std::string(leakOptions) + ":" : std::string()) + "suppressions=" + suppressions;
    const Environment environment({{"DISPLAY", server.display.c_str()},
                                   {"XDG_CONFIG_HOME", home.path.c_str()},
                                   {"LSAN_OPTIONS", hostLeakOptions.c_str()},
                                   {"WAYLAND_DISPLAY", nullptr},
                                   {"GDK_BACKEND", "x11"},
                                   {"NO_AT_BRIDGE", "1"}});
    RunningProgram host;
    ASSERT_TRUE(StartProgram(&host, {KB_KNUCKLEBRAWL_HOST_PATH, "--settings"}, environment));

    std::string window;
    for (int attempt = 0; attempt < 300 && window.empty(); ++attempt) {
        window = RunProgram({xdotool, "search", "--onlyvisible", "--name", "^Knucklebrawl Settings$"}, environment).out;
        if (window.empty())
            std::this_thread::sleep_for(100ms);
    }
    if (!window.empty())
        window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << "the dialog did not appear";
    std::this_thread::sleep_for(500ms);  // its first drawing

    const auto click = [&](int x, int y) {
        RunProgram({xdotool, "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"},
                   environment);
        std::this_thread::sleep_for(200ms);
    };
    // The background check box's mark, at the left of control 1003 (197, 23, 103 × 10).
    click(Across(197) + 8, Down(23) + Down(10) / 2);
    // The right arrow of the hands bar, control 1005 (197, 76, 150 × 11).
    click(Across(197 + 150) - 6, Down(76) + Down(11) / 2);
    // The left arrow of the size bar, control 1007 (197, 112, 150 × 11), twice.
    click(Across(197) + 6, Down(112) + Down(11) / 2);
    click(Across(197) + 6, Down(112) + Down(11) / 2);

    // A picture of the dialog for the documentation, where a screenshot tool is at hand.
    const std::string import = FindProgram("import");
    const char* buildDir = std::getenv("KB_BUILD_DIR");
    if (!import.empty() && buildDir)
        RunProgram({import, "-window", window, std::string(buildDir) + "/settings-dialog.png"}, environment);

    RunProgram({xdotool, "key", "--clearmodifiers", "Return"}, environment);
    EXPECT_EQ(WaitForExit(&host, 10s), 0) << "the host did not end with the dialog: " << ErrorsSoFar(host);

    setenv("XDG_CONFIG_HOME", home.path.c_str(), 1);
    Settings = SettingsRecord{};
    LoadSettings();
    EXPECT_EQ(Settings.MaxHands, 21);
    EXPECT_EQ(Settings.HandSize, 198);
    EXPECT_TRUE(Settings.DrawBG);
    EXPECT_FALSE(Settings.Skintone);
}

}  // namespace
