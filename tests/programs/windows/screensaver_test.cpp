// knucklebrawl.scr: its switches, and the program itself as Windows runs
// it, under Wine on an X server: the settings dialog closed with the
// keyboard, the preview inside a window of the test's, the full screen run
// ended by a key. Keys and clicks arrive as real X input (xdotool).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/library.h"
#include "programs/windows/screensaver_options.h"
#include "settings/settings.h"
#include "tests/settings/expect_settings.h"
#include "tests/support/option_limits.h"
#include "tests/support/private_registry.h"
#include "tests/support/processes.h"

namespace {

// ---- The switches ---------------------------------------------------------------

struct SwitchCase {
    std::vector<const char*> arguments;
    bool valid;
    ScreensaverMode mode;
    bool windowGiven;
    uint64_t window;
    bool ownedByForeground;
};

TEST(ScreensaverSwitches, TheConventionsOfWindowsScreensavers)
{
    using M = ScreensaverMode;
    const SwitchCase cases[] = {
        {{}, true, M::Settings, false, 0, false},
        {{"/c"}, true, M::Settings, false, 0, true},
        {{"/C:1234"}, true, M::Settings, true, 1234, false},
        {{"/c", "1234"}, true, M::Settings, true, 1234, false},
        {{"-c:77"}, true, M::Settings, true, 77, false},
        {{"/s"}, true, M::FullScreen, false, 0, false},
        {{"/S"}, true, M::FullScreen, false, 0, false},
        {{"/p", "4242"}, true, M::Preview, true, 4242, false},
        {{"/P:18446744073709551615"}, true, M::Preview, true, 18446744073709551615ull, false},
        {{"/p"}, false, M::Preview, false, 0, false},
        {{"/p:"}, false, M::Preview, false, 0, false},
        {{"/p", "12x"}, false, M::Preview, false, 0, false},
        {{"/p:18446744073709551616"}, false, M::Preview, false, 0, false},
        {{"/s:5"}, false, M::FullScreen, false, 0, false},
        {{"/x"}, false, M::Settings, false, 0, false},
        {{"/sx"}, false, M::Settings, false, 0, false},
        {{"/s", "/c"}, false, M::Settings, false, 0, false},
        {{"/s", "--seed", "9"}, true, M::FullScreen, false, 0, false},
        {{"--simulate", "10", "--seed", "7"}, true, M::Simulate, false, 0, false},
        {{"--simulate", "0"}, false, M::Simulate, false, 0, false},
        {{"--simulate", "5", "/s"}, false, M::Simulate, false, 0, false},
        {{"--seed", "4294967296"}, false, M::Settings, false, 0, false},
        {{"--seed"}, false, M::Settings, false, 0, false},
        {{"--seed", "5"}, false, M::Settings, false, 0, false},
        {{"--fps", "30"}, false, M::Settings, false, 0, false},
        {{"/s", "--fps", "30"}, false, M::FullScreen, false, 0, false},
        {{"--simulate", "1", "--fps", "1e9"}, false, M::Simulate, false, 0, false},
        {{"--simulate", " 5"}, false, M::Simulate, false, 0, false},
        {{"--simulate", "5", "--seed", "1", "--seed", "2"}, false, M::Simulate, false, 0, false},
        {{"--simulate", "--seed", "1"}, false, M::Simulate, false, 0, false},
        {{"/p", "4242", "--hands", "50", "--stats"}, true, M::Preview, true, 4242, false},
    };
    for (const SwitchCase& c : cases) {
        std::vector<const char*> argv = {"knucklebrawl.scr"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string trace;
        for (const char* argument : c.arguments)
            trace += std::string(argument) + " ";
        SCOPED_TRACE(trace);
        ScreensaverOptions options;
        std::string error;
        const bool valid = ParseScreensaverOptions(int(argv.size()), argv.data(), &options, &error);
        ASSERT_EQ(valid, c.valid) << error;
        if (!valid) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_EQ(options.windowGiven, c.windowGiven);
        EXPECT_EQ(options.window, c.window);
        EXPECT_EQ(options.ownedByForeground, c.ownedByForeground);
    }
    ScreensaverOptions options;
    std::string error;
    const char* const simulate[] = {"knucklebrawl.scr", "--simulate", "2.5", "--seed", "7", "--fps", "30"};
    ASSERT_TRUE(ParseScreensaverOptions(7, simulate, &options, &error));
    EXPECT_EQ(options.seconds, 2.5);
    EXPECT_EQ(options.run.fps, 30.0);
    EXPECT_EQ(options.run.seed, 7u);
}

// Each ranged option takes the table's limits and refuses the values just
// outside them, naming itself, in a run it applies to.
TEST(ScreensaverSwitches, TakeTheLimitsOfTheTable)
{
    const std::vector<LimitCase> cases = LimitCases(ON_WINDOWS);
    ASSERT_FALSE(cases.empty());
    for (const LimitCase& limit : cases) {
        std::vector<const char*> argv = {"knucklebrawl.scr"};
        if (limit.option->runs & LIVE_RUN)
            argv.push_back("/s");
        else if (limit.option->runs & SIMULATE_RUN)
            argv.insert(argv.end(), {"--simulate", "1"});
        argv.push_back(limit.option->name);
        argv.push_back(limit.value.c_str());
        SCOPED_TRACE(std::string(limit.option->name) + " " + limit.value);
        ScreensaverOptions options;
        std::string error;
        EXPECT_EQ(ParseScreensaverOptions(int(argv.size()), argv.data(), &options, &error), limit.accepted) << error;
        if (!limit.accepted) {
            EXPECT_NE(error.find("bad value for " + std::string(limit.option->name)), std::string::npos) << error;
        }
    }
}

// ---- The program ------------------------------------------------------------------

std::string BesideThisProgram(const char* name)
{
    const std::string program = ProgramFile();
    return program.substr(0, program.find_last_of("\\/") + 1) + name;
}

constexpr char XDOTOOL[] = "/usr/bin/xdotool";

bool HaveXdotool()
{
    return GetFileAttributesA("Z:\\usr\\bin\\xdotool") != INVALID_FILE_ATTRIBUTES;
}

// Wine starts a Unix program too, when given its Unix path.
void RunXdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {XDOTOOL};
    command.insert(command.end(), arguments.begin(), arguments.end());
    RunProgram(command, {}, {}, std::chrono::seconds(10));
    Sleep(200);
}

// The screensaver program beside the tests, started as Windows starts it.
struct Screensaver {
    RunningProgram program;
    bool started = false;

    explicit Screensaver(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {BesideThisProgram("knucklebrawl.scr")};
        command.insert(command.end(), arguments.begin(), arguments.end());
        started = StartProgram(&program, command);
    }

    // The exit code, or -1 while it still runs after the wait. A window of
    // this process that the program's windows live in needs its messages
    // handled meanwhile.
    int WaitForExit(DWORD milliseconds, bool pumpMessages = false)
    {
        const ULONGLONG end = GetTickCount64() + milliseconds;
        for (;;) {
            const int status = ::WaitForExit(&program, std::chrono::milliseconds(50));
            if (status != -1)
                return status;
            if (pumpMessages) {
                MSG message;
                while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageA(&message);
            }
            if (GetTickCount64() >= end)
                return -1;
        }
    }

    DWORD ProcessId() const { return GetProcessId(reinterpret_cast<HANDLE>(program.process)); }
};

// Waits for a top-level window of the given class or title to be shown.
HWND WaitForWindow(const char* windowClass, const char* title, DWORD milliseconds)
{
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        HWND window = FindWindowA(windowClass, title);
        if (window && IsWindowVisible(window))
            return window;
        Sleep(100);
    }
    return nullptr;
}

POINT CentreRight(HWND control, int inset)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    return POINT{rect.right - inset, (rect.top + rect.bottom) / 2};
}

POINT CentreLeft(HWND control, int inset)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    return POINT{rect.left + inset, (rect.top + rect.bottom) / 2};
}

void Click(POINT at)
{
    RunXdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
}

// The program reads the user's settings (Wine's registry): each test starts
// from none, as a fresh account has, whatever an earlier one saved.
class ScreensaverProgram : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, SETTINGS_SUBKEY); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, SETTINGS_SUBKEY); }
};

// The dialog of another process, with the user's keys and clicks; its OK
// saves into the settings key of the user, which the module's own load then
// reads.
TEST_F(ScreensaverProgram, TheSettingsDialogSavesWhatTheUserChanges)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "needs xdotool";
    Screensaver settings({"/c"});
    ASSERT_TRUE(settings.started);
    HWND dialog = WaitForWindow(nullptr, "Knucklebrawl Settings", 30000);
    ASSERT_NE(dialog, nullptr) << "the dialog did not appear";
    Sleep(500);  // its first drawing
    // The hands bar's right arrow once, the size bar's left arrow twice.
    Click(CentreRight(GetDlgItem(dialog, 1005), 4));
    Click(CentreLeft(GetDlgItem(dialog, 1007), 4));
    Click(CentreLeft(GetDlgItem(dialog, 1007), 4));
    // From OK, which has the focus, three tabs reach the background check box.
    RunXdotool({"key", "Tab", "Tab", "Tab", "space"});
    RunXdotool({"key", "Return"});
    EXPECT_EQ(settings.WaitForExit(10000), 0) << "the program did not end with the dialog";

    Settings = SettingsRecord{};
    LoadSettings();
    ExpectSettings(21, 198, true, false);
}

// What --stats said at the end of a run: the seconds its frames took (their
// count times their mean time), which leave out every pause, and the
// seconds it was paused unseen.
struct RunStats {
    bool found = false;
    double frameSeconds = 0.0;
    double pausedSeconds = 0.0;
};

double SecondsSince(ULONGLONG tick)
{
    return double(GetTickCount64() - tick) / 1e3;
}

RunStats StatsOf(const std::string& said)
{
    RunStats stats;
    const size_t line = said.find("stats: ");
    if (line == std::string::npos)
        return stats;
    long long frames = 0;
    double meanMs = 0.0;
    if (std::sscanf(said.c_str() + line, "stats: %lld frames; frame time mean %lf ms", &frames, &meanMs) == 2) {
        stats.found = true;
        stats.frameSeconds = double(frames) * meanMs / 1e3;
    }
    const size_t paused = said.find("; paused ", line);
    if (paused != std::string::npos)
        std::sscanf(said.c_str() + paused, "; paused %lf s unseen", &stats.pausedSeconds);
    return stats;
}

// Wine shows nothing that one process draws into a child window of another
// process's window, by OpenGL or by GDI alike, so the preview's pixels cannot
// be read back here; what the test sees is the window the preview draws
// into, that the preview keeps running with it, and that it ends when its
// parent closes.
TEST_F(ScreensaverProgram, ThePreviewDrawsInsideItsParentWhileItIsShownUntilItCloses)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KnucklebrawlPreviewParent";
    ASSERT_TRUE(RegisterClassA(&windowClass));
    HWND parent = CreateWindowExA(0, windowClass.lpszClassName, "Preview", WS_POPUP | WS_VISIBLE, 40, 40, 200, 150,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(parent, nullptr);

    Screensaver preview({"/p", std::to_string(reinterpret_cast<uintptr_t>(parent)), "--stats"});
    ASSERT_TRUE(preview.started);
    HWND child = nullptr;
    for (int waited = 0; waited < 300 && !child; ++waited) {
        preview.WaitForExit(100, true);
        child = GetWindow(parent, GW_CHILD);
    }
    ASSERT_NE(child, nullptr) << "no preview window inside the parent";
    DWORD owner = 0;
    GetWindowThreadProcessId(child, &owner);
    EXPECT_EQ(owner, preview.ProcessId());
    RECT childRect{};
    GetClientRect(child, &childRect);
    EXPECT_EQ(childRect.right, 200) << "the preview covers the parent's client area";
    EXPECT_EQ(childRect.bottom, 150);
    EXPECT_EQ(preview.WaitForExit(3000, true), -1) << "the preview ended with its parent still open";
    EXPECT_TRUE(IsWindowVisible(child));

    // Hidden with its parent, it pauses; shown again, it draws again; with
    // its parent minimised it pauses again, and the parent closing while it
    // is paused ends it as it ends a running one. Wine without a window
    // manager takes a while to hide a window, so the spans are timed rather
    // than assumed.
    const ULONGLONG hidden = GetTickCount64();
    ShowWindow(parent, SW_HIDE);
    EXPECT_EQ(preview.WaitForExit(2000, true), -1);
    double hiddenSeconds = SecondsSince(hidden);
    ShowWindow(parent, SW_SHOWNA);
    const ULONGLONG shown = GetTickCount64();
    EXPECT_EQ(preview.WaitForExit(2000, true), -1);
    const double shownSeconds = SecondsSince(shown);
    const ULONGLONG hiddenAgain = GetTickCount64();
    ShowWindow(parent, SW_SHOWMINNOACTIVE);
    EXPECT_EQ(preview.WaitForExit(1000, true), -1);
    // Wine hides a shown window before destroying it, waiting on the
    // missing window manager meanwhile: the parent is gone when the call
    // returns.
    DestroyWindow(parent);
    const ULONGLONG closed = GetTickCount64();
    EXPECT_EQ(preview.WaitForExit(15000, true), 0) << "the preview did not end with its parent";
    EXPECT_LT(SecondsSince(closed), 1.0) << "the paused preview outlived its parent";
    hiddenSeconds += SecondsSince(hiddenAgain);
    UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);

    // Paused just while hidden: a preview that went on drawing would have
    // paused for none of it, one that stayed paused for the shown span too.
    const std::string said = ErrorsSoFar(preview.program);
    const RunStats stats = StatsOf(said);
    ASSERT_TRUE(stats.found) << said;
    ASSERT_GT(shownSeconds, 1.5);
    EXPECT_NEAR(stats.pausedSeconds, hiddenSeconds, 0.6) << said;
}

TEST_F(ScreensaverProgram, FullScreenCoversTheScreenAndEndsOnAKey)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "needs xdotool";
    // Asked to, it anti-aliases; Wine's software renderer would not by default.
    for (const bool antialias : {false, true}) {
        SCOPED_TRACE(antialias ? "--antialias" : "the default");
        std::vector<std::string> arguments = {"/s", "--seed", "3", "--stats"};
        if (antialias)
            arguments.push_back("--antialias");
        Screensaver saver(arguments);
        ASSERT_TRUE(saver.started);
        HWND window = WaitForWindow("KnucklebrawlScreensaver", nullptr, 30000);
        ASSERT_NE(window, nullptr) << "no full-screen window";
        RECT rect{};
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
        EXPECT_EQ(rect.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
        EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
        EXPECT_EQ(rect.bottom - rect.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
        EXPECT_EQ(saver.WaitForExit(3000), -1) << "it ended before any input";
        RunXdotool({"key", "space"});
        EXPECT_EQ(saver.WaitForExit(15000), 0) << "a key did not end it";
        const std::string said = ErrorsSoFar(saver.program);
        EXPECT_NE(said.find("stats: "), std::string::npos) << said;
        EXPECT_EQ(said.find("; anti-aliased, 4 samples a pixel") != std::string::npos, antialias) << said;
    }
}

// Windows tells a window the console display's state with WM_POWERBROADCAST,
// whose lParam points to the setting in the receiving process; Wine sends
// none. The test does what Windows does: it writes the setting into the
// screensaver's memory and sends the message with that address.
void SendDisplayState(const Screensaver& saver, HWND window, DWORD state)
{
    POWERBROADCAST_SETTING header{};
    header.PowerSetting = GUID_CONSOLE_DISPLAY_STATE;
    header.DataLength = sizeof state;
    std::vector<unsigned char> setting(offsetof(POWERBROADCAST_SETTING, Data) + sizeof state);
    std::memcpy(setting.data(), &header, offsetof(POWERBROADCAST_SETTING, Data));
    std::memcpy(setting.data() + offsetof(POWERBROADCAST_SETTING, Data), &state, sizeof state);
    HANDLE process = reinterpret_cast<HANDLE>(saver.program.process);
    void* remote = VirtualAllocEx(process, nullptr, setting.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(WriteProcessMemory(process, remote, setting.data(), setting.size(), nullptr));
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutA(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(remote),
                                    SMTO_ABORTIFHUNG, 10000, &result));
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
}

// Off and dimmed alike, nobody sees the screen: the run pauses until the
// display is on again, and the user's key or the window's closing ends it
// while it is paused as promptly as while it draws.
TEST_F(ScreensaverProgram, FullScreenPausesWhileTheDisplaySleeps)
{
    enum { OFF = 0, ON = 1, DIMMED = 2 };
    struct Case {
        const char* name;
        DWORD asleep;
        bool byKey;
    };
    for (const Case& c : {Case{"off, then closed", OFF, false}, Case{"dimmed, then a key", DIMMED, true}}) {
        SCOPED_TRACE(c.name);
        if (c.byKey && !HaveXdotool()) {
            std::printf("skipped (needs xdotool): %s\n", c.name);
            continue;
        }
        Screensaver saver({"/s", "--seed", "3", "--stats"});
        ASSERT_TRUE(saver.started);
        HWND window = WaitForWindow("KnucklebrawlScreensaver", nullptr, 30000);
        ASSERT_NE(window, nullptr) << "no full-screen window";
        EXPECT_EQ(saver.WaitForExit(1000), -1);
        const ULONGLONG asleep = GetTickCount64();
        SendDisplayState(saver, window, c.asleep);
        EXPECT_EQ(saver.WaitForExit(2000), -1);
        SendDisplayState(saver, window, ON);
        double asleepSeconds = SecondsSince(asleep);
        const ULONGLONG awake = GetTickCount64();
        EXPECT_EQ(saver.WaitForExit(2000), -1);
        const double awakeSeconds = SecondsSince(awake);
        const ULONGLONG asleepAgain = GetTickCount64();
        SendDisplayState(saver, window, c.asleep);
        EXPECT_EQ(saver.WaitForExit(1000), -1);

        const ULONGLONG asked = GetTickCount64();
        if (c.byKey)
            RunXdotool({"key", "space"});
        else
            PostMessageA(window, WM_CLOSE, 0, 0);
        // The screen is given back at once; the window's hiding may then
        // wait on Wine, as it does for a run that draws.
        while (IsWindowVisible(window) && SecondsSince(asked) < 5.0)
            Sleep(10);
        // xdotool's own start and the 200 ms after it count here too.
        EXPECT_LT(SecondsSince(asked), c.byKey ? 1.5 : 1.0) << "the paused run went on";
        EXPECT_EQ(saver.WaitForExit(15000), 0) << "the paused run did not end";
        asleepSeconds += SecondsSince(asleepAgain);

        // Paused just while the display slept, to the end; drawing again
        // once it woke.
        const std::string said = ErrorsSoFar(saver.program);
        const RunStats stats = StatsOf(said);
        ASSERT_TRUE(stats.found) << said;
        ASSERT_GT(awakeSeconds, 1.5);
        EXPECT_NEAR(stats.pausedSeconds, asleepSeconds, 0.6) << said;
        EXPECT_GT(stats.frameSeconds, awakeSeconds - 0.5) << "it drew nothing once the display woke: " << said;
    }
}

// A screensaver alone in a folder (as one copied into the system folder is)
// finds the module in the folder the installer recorded, in the registry's
// view of its own kind, and nowhere else; with none there it says in a
// message box which file is missing and every place it looked.
struct InstallRecord {
    explicit InstallRecord(const std::string& folder)
    {
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, INSTALL_KEY, "InstallDir", REG_SZ, folder.c_str(),
                        DWORD(folder.size() + 1));
    }
    ~InstallRecord() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Grommetworks"); }
    static constexpr char INSTALL_KEY[] = "Software\\Grommetworks\\KBRWL";
};

TEST_F(ScreensaverProgram, ALoneScreensaverFindsTheRecordedModuleOrSaysWhereItLooked)
{
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    const std::string folder = std::string(temp) + "knucklebrawl-lone-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string lone = folder + "\\knucklebrawl.scr";
    ASSERT_TRUE(CopyFileA(BesideThisProgram("knucklebrawl.scr").c_str(), lone.c_str(), FALSE));
    const std::string buildFolder = BesideThisProgram("");
    {
        InstallRecord record(buildFolder.substr(0, buildFolder.size() - 1));
        const ProgramRun run = RunProgram({lone, "--simulate", "1", "--seed", "7"}, {}, {}, std::chrono::minutes(2));
        EXPECT_EQ(run.status, 0) << "the recorded module was not used: " << run.err;
    }
    {
        InstallRecord record("C:\\nowhere\\KBRWL");
        RunningProgram saver;
        ASSERT_TRUE(StartProgram(&saver, {lone, "/s"}));
        HWND box = WaitForWindow("#32770", "Knucklebrawl", 30000);
        ASSERT_NE(box, nullptr) << "no message box";
        char text[2048] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        const std::string message = text;
        EXPECT_NE(message.find("knucklebrawl.dll was not found"), std::string::npos) << message;
        EXPECT_NE(message.find(folder + "\\knucklebrawl.dll"), std::string::npos) << message;
        EXPECT_NE(message.find("C:\\nowhere\\KBRWL\\knucklebrawl.dll"), std::string::npos) << message;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(WaitForExit(&saver, std::chrono::seconds(15)), 1);
    }
    DeleteFileA(lone.c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
