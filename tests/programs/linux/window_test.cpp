// The host on a real X server (Xvfb), as a screensaver daemon runs it: in a
// window the test makes and hands over, on the root window, and in a window
// of its own without a window manager. The pixels are read back from the
// server, and the host is ended the ways a daemon ends it.
#include <gtest/gtest.h>
#include <signal.h>

// After the test framework, whose names X's macros would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kit/scene_view.h"
#include "tests/programs/linux/host_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_server.h"

namespace {

using namespace std::chrono_literals;

// Long enough for setup under the sanitizers on a busy machine.
constexpr auto FIRST_DRAWING_LIMIT = 60s;

std::string Hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// How far each pixel of a window's area is from the backdrop colour (the
// largest channel difference), and how bright it is.
struct PixelCounts {
    int farFromBackdrop = 0, nearBackdrop = 0, bright = 0, all = 0;
};

PixelCounts CountPixels(Display* display, Window window, int left, int top, int width, int height)
{
    PixelCounts counts;
    XImage* image = XGetImage(display, window, left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return counts;
    long backdrop[3];
    for (int channel = 0; channel < 3; ++channel)
        backdrop[channel] = std::lround(BACKDROP_COLOUR[channel] * 255.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const long rgb[3] = {long((pixel >> 16) & 0xff), long((pixel >> 8) & 0xff), long(pixel & 0xff)};
            long farthest = 0;
            for (int channel = 0; channel < 3; ++channel)
                farthest = std::max(farthest, std::labs(rgb[channel] - backdrop[channel]));
            counts.farFromBackdrop += farthest > 40;
            counts.nearBackdrop += farthest <= 6;
            counts.bright += std::max({rgb[0], rgb[1], rgb[2]}) > 48;
        }
    counts.all = width * height;
    XDestroyImage(image);
    return counts;
}

// Pixels the scene drew with the background off: the host clears to its
// backdrop colour, so anything far from it is a hand, once the host's frame
// is there (a tenth of the area or more shows the backdrop; before, the
// window shows its own background).
int CountHandPixels(Display* display, Window window, int left, int top, int width, int height)
{
    const PixelCounts counts = CountPixels(display, window, left, top, width, height);
    return counts.nearBackdrop * 10 >= counts.all ? counts.farFromBackdrop : 0;
}

// The plasma box drawn: the window is painted over (not the black it was
// cleared to) and the backdrop shows nowhere.
bool BackgroundCovers(Display* display, Window window, int width, int height)
{
    const PixelCounts counts = CountPixels(display, window, 0, 0, width, height);
    return counts.bright * 10 > counts.all * 9 && counts.nearBackdrop * 100 < counts.all;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return condition();
}

// One X server for the file's tests, with the test's own connection to it,
// and a settings folder of its own (the defaults: no background).
class GivenWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!FindProgram("Xvfb").empty())
            server = new XServer("640x480x24");
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "needs Xvfb";
        ASSERT_FALSE(server->display.empty()) << "Xvfb did not start";
        display = XOpenDisplay(server->display.c_str());
        ASSERT_NE(display, nullptr);
        ASSERT_FALSE(home.path.empty());
    }
    void TearDown() override
    {
        StopProgram(&host);
        if (display)
            XCloseDisplay(display);
    }

    Window MakeWindow(int width, int height)
    {
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width), unsigned(height), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    }

    // Starts the host on the test's X server, its settings in the test's folder.
    // The leak checker stays out of these runs: the software GL driver is
    // unloaded when the display closes, and a few blocks it sometimes keeps
    // are then reported from a module no longer mapped, which no suppression
    // can name. The program's own heap is checked in its runs without a
    // display.
    void StartHost(const std::vector<std::string>& arguments, const char* daemonWindow = nullptr,
                   const char* videoDriver = nullptr, const Environment& more = {})
    {
        StopProgram(&host);
        const std::string withoutLeakCheck = SanitizerOptionsWithoutLeakCheck();
        Environment changes({{"DISPLAY", server->display.c_str()},
                             {"XSCREENSAVER_WINDOW", daemonWindow},
                             {"WAYLAND_DISPLAY", nullptr},
                             {"SDL_VIDEODRIVER", videoDriver},
                             {"ASAN_OPTIONS", withoutLeakCheck.c_str()}});
        changes.Then(more);
        ASSERT_TRUE(StartProgram(&host, HostArguments(arguments), HostEnvironment(home.path, changes), home.path));
    }

    std::string Errors() const { return ErrorsSoFar(host); }

    bool HandsAppear(Window window, int width, int height)
    {
        return WaitFor([&] { return CountHandPixels(display, window, 0, 0, width, height) > 50; }, FIRST_DRAWING_LIMIT);
    }

    // SIGTERM, as a daemon ends its screensaver: exit 0 within a second, or
    // longer for a sanitized host, whose teardown is many times slower.
    void ExpectEndOnSigterm()
    {
        ASSERT_EQ(WaitForExit(&host, 0ms), -1) << "the host ended before it was asked to";
        SignalProgram(&host, SIGTERM);
        EXPECT_EQ(WaitForExit(&host, KB_SANITIZED ? 20000ms : 1000ms), 0) << Errors();
    }

    static XServer* server;
    Display* display = nullptr;
    TempFolder home;
    RunningProgram host;
};

XServer* GivenWindow::server = nullptr;

TEST_F(GivenWindow, DrawsHandsFollowsTheSizeIgnoresInputAndEndsOnSigterm)
{
    const Window window = MakeWindow(200, 150);
    StartHost({"--window-id", Hex(window), "--hands", "60", "--hand-size", "400"});
    ASSERT_TRUE(HandsAppear(window, 200, 150)) << Errors();

    // A key and a mouse move in the window are the daemon's business.
    const std::string xdotool = FindProgram("xdotool");
    if (!xdotool.empty()) {
        RunProgram({xdotool, "mousemove", "--window", Hex(window), "100", "75", "key", "--window", Hex(window), "a",
                    "mousemove", "--window", Hex(window), "10", "10", "click", "1"},
                   {{"DISPLAY", server->display.c_str()}});
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(WaitForExit(&host, 0ms), -1) << "input ended the run";
    }

    // Widened, the window fills with hands where it was not before.
    XResizeWindow(display, window, 600, 150);
    XSync(display, False);
    EXPECT_TRUE(WaitFor([&] { return CountHandPixels(display, window, 300, 0, 300, 150) > 50; }, 20s))
        << "the view did not follow the window's new size";
    ExpectEndOnSigterm();
}

// The daemon passes its window in the environment, with or without -root.
TEST_F(GivenWindow, DaemonWindowIsDrawnIntoAndItsDestructionEndsTheRun)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"-root", "-hands", "60"}}) {
        const Window window = MakeWindow(160, 120);
        StartHost(arguments, std::to_string(window).c_str());
        ASSERT_TRUE(HandsAppear(window, 160, 120)) << Errors();
        XDestroyWindow(display, window);
        XSync(display, False);
        EXPECT_EQ(WaitForExit(&host, 5000ms), 0) << Errors();
        EXPECT_EQ(Errors().find("rror"), std::string::npos) << Errors();
    }
}

TEST_F(GivenWindow, RootWindowIsDrawnOnAndSigtermEndsTheRun)
{
    const Window root = DefaultRootWindow(display);
    StartHost({"-root", "-hands", "60", "-hand-size", "400"});
    ASSERT_TRUE(HandsAppear(root, 640, 480)) << Errors();
    ExpectEndOnSigterm();
    // The next test's windows start from a clear screen.
    XClearWindow(display, root);
    XSync(display, False);
}

TEST_F(GivenWindow, WindowThatDoesNotExistIsAnError)
{
    const Window window = MakeWindow(32, 32);
    XDestroyWindow(display, window);
    XSync(display, False);
    StartHost({"--window-id", std::to_string(window)});
    EXPECT_EQ(WaitForExit(&host, 30s), 1);
    EXPECT_NE(Errors().find("no window " + Hex(window)), std::string::npos) << Errors();
}

// A window nothing can be drawn into is an error, said once, not an X error
// every frame.
TEST_F(GivenWindow, InputOnlyWindowIsAnError)
{
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, 64, 48, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    XMapWindow(display, window);
    XSync(display, False);
    StartHost({"--window-id", Hex(window)});
    EXPECT_EQ(WaitForExit(&host, 30s), 1);
    EXPECT_NE(Errors().find("window " + Hex(window) + " is an input-only window"), std::string::npos) << Errors();
    EXPECT_EQ(Errors().find("X error"), std::string::npos) << Errors();
}

// In the daemon's window the program pauses as the daemon's GL display modes
// do by default, 30,000 µs after every frame.
TEST_F(GivenWindow, DaemonWindowPausesAsTheDaemonDoesByDefault)
{
    const Window window = MakeWindow(64, 48);
    StartHost({"-root", "--stats"}, std::to_string(window).c_str());
    ASSERT_TRUE(HandsAppear(window, 64, 48)) << Errors();
    std::this_thread::sleep_for(1s);
    ExpectEndOnSigterm();
    double mean = 0.0;
    const size_t at = Errors().find("frame time mean ");
    ASSERT_NE(at, std::string::npos) << Errors();
    ASSERT_EQ(std::sscanf(Errors().c_str() + at, "frame time mean %lf ms", &mean), 1) << Errors();
    EXPECT_GE(mean, 30.0) << Errors();
    XDestroyWindow(display, window);
}

// On a software renderer, as here, the live windows draw plainly unless
// asked to anti-alias; asked, they do, the daemon's window too.
TEST_F(GivenWindow, LiveWindowsAntialiasWhenAskedOnASoftwareRenderer)
{
    const Window given = MakeWindow(96, 72);
    const struct {
        std::vector<std::string> arguments;
        bool antialiased;
    } cases[] = {
        {{"--size", "96x72", "--stats"}, false},
        {{"--size", "96x72", "--stats", "--antialias"}, true},
        {{"--window-id", Hex(given), "--stats", "--antialias"}, true},
        {{"--window-id", Hex(given), "--stats"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + (c.antialiased ? " --antialias" : ""));
        StartHost(c.arguments);
        std::this_thread::sleep_for(1500ms);
        ExpectEndOnSigterm();
        EXPECT_EQ(Errors().find("; anti-aliased, 4 samples a pixel") != std::string::npos, c.antialiased) << Errors();
        EXPECT_NE(Errors().find("stats: "), std::string::npos) << Errors();
    }
    XDestroyWindow(display, given);
}

// The top-level window called Knucklebrawl, once it is there.
Window FindHostWindow(Display* display)
{
    Window found = 0;
    WaitFor(
        [&] {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes attributes{};
                if (XFetchName(display, children[i], &name) && std::string(name) == "Knucklebrawl" &&
                    XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                    found = children[i];
                if (name)
                    XFree(name);
            }
            if (children)
                XFree(children);
            return found != 0;
        },
        FIRST_DRAWING_LIMIT);
    return found;
}

// Without a window manager to act on requests, the host places its own
// window: the whole 640 × 480 screen, or the 1024 × 768 default shrunk to fit.
TEST_F(GivenWindow, OwnWindowFitsTheScreenWithoutAWindowManager)
{
    for (const char* mode : {"--fullscreen", "--max-fps"}) {
        std::vector<std::string> arguments = {mode};
        if (std::string(mode) == "--max-fps")
            arguments.push_back("30");
        StartHost(arguments);
        const Window window = FindHostWindow(display);
        ASSERT_NE(window, 0u) << mode << ": " << Errors();
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
        EXPECT_EQ(attributes.x, 0) << mode;
        EXPECT_EQ(attributes.y, 0) << mode;
        EXPECT_EQ(attributes.width, 640) << mode;
        EXPECT_EQ(attributes.height, 480) << mode;
        EXPECT_TRUE(HandsAppear(window, attributes.width, attributes.height)) << Errors();
        ExpectEndOnSigterm();
        XSync(display, False);
    }
}

// Its own window destroyed by another program ends the run as closing it
// does: status 0, after the module's teardown (the statistics come after
// the frames), and no X error on the way out.
TEST_F(GivenWindow, OwnWindowDestroyedByAnotherProgramEndsTheRun)
{
    StartHost({"--size", "160x120", "--stats"});
    const Window window = FindHostWindow(display);
    ASSERT_NE(window, 0u) << Errors();
    ASSERT_TRUE(HandsAppear(window, 160, 120)) << Errors();
    XDestroyWindow(display, window);
    XSync(display, False);
    EXPECT_EQ(WaitForExit(&host, KB_SANITIZED ? 30000ms : 5000ms), 0) << Errors();
    EXPECT_NE(Errors().find("stats: "), std::string::npos) << Errors();
    EXPECT_EQ(Errors().find("BadDrawable"), std::string::npos) << Errors();
}

// The seconds a stopped host's --stats says it paused unseen; 0 when it never did.
double PausedSeconds(const std::string& errors)
{
    const size_t at = errors.find("; paused ");
    double seconds = 0.0;
    return at != std::string::npos && std::sscanf(errors.c_str() + at, "; paused %lf s unseen", &seconds) == 1
        ? seconds
        : 0.0;
}

// Nobody sees a window that is unmapped or covered whole, given or its own:
// the host draws nothing then, draws again once the window is seen, and a
// signal ends it while it waits as quickly as while it draws.
TEST_F(GivenWindow, UnseenWindowIsNotDrawnUntilSeenAgain)
{
    Window cover = 0;
    const struct {
        const char* name;
        std::function<void(Window)> hide, show;
    } ways[] = {
        {"unmapped", [&](Window window) { XUnmapWindow(display, window); },
         [&](Window window) { XMapWindow(display, window); }},
        {"covered",
         [&](Window window) {
             XWindowAttributes attributes{};
             XGetWindowAttributes(display, window, &attributes);
             cover = XCreateSimpleWindow(display, DefaultRootWindow(display), attributes.x - 10, attributes.y - 10,
                                         unsigned(attributes.width + 20), unsigned(attributes.height + 20), 0, 0, 0);
             XMapRaised(display, cover);
         },
         [&](Window) { XDestroyWindow(display, cover); }},
    };
    for (const bool own : {false, true})
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(own ? "own window, " : "given window, ") + way.name);
            Window window = 0;
            if (own) {
                StartHost({"--size", "160x120", "--stats"});
                window = FindHostWindow(display);
                ASSERT_NE(window, 0u) << Errors();
            } else {
                window = MakeWindow(160, 120);
                StartHost({"--window-id", Hex(window), "--stats"});
            }
            ASSERT_TRUE(HandsAppear(window, 160, 120)) << Errors();
            way.hide(window);
            XSync(display, False);
            std::this_thread::sleep_for(1500ms);
            // Shown again, it is blank until the host draws into it.
            way.show(window);
            XSync(display, False);
            EXPECT_TRUE(HandsAppear(window, 160, 120)) << "drawing did not resume; " << Errors();
            way.hide(window);
            XSync(display, False);
            std::this_thread::sleep_for(1000ms);
            ExpectEndOnSigterm();
            EXPECT_GE(PausedSeconds(Errors()), 2.0) << Errors();
            if (std::string(way.name) == "covered")
                way.show(window);
            if (!own)
                XDestroyWindow(display, window);
            XSync(display, False);
        }
}

// A display asleep to save power shows nothing: the host draws nothing
// until it wakes. No X server here has the power-saving extension, so the
// host is given one whose display is off while a file of the test's exists.
TEST_F(GivenWindow, WindowOnASleepingDisplayIsNotDrawnUntilItWakes)
{
    const Window window = MakeWindow(160, 120);
    const std::string off = home.path + "/display-off";
    // A library of the test's before the sanitizer's own is no fault here.
    const std::string sanitizerOptions = SanitizerOptionsWithoutLeakCheck() + ":verify_asan_link_order=0";
    StartHost({"--window-id", Hex(window), "--stats"}, nullptr, nullptr,
              Environment({{"LD_PRELOAD", KB_TEST_DISPLAY_POWER_SWITCH_PATH},
                           {"KB_TEST_DISPLAY_OFF", off.c_str()},
                           {"ASAN_OPTIONS", sanitizerOptions.c_str()}}));
    ASSERT_TRUE(HandsAppear(window, 160, 120)) << Errors();
    std::fclose(std::fopen(off.c_str(), "w"));
    // The host asks for the display's state a few times a second.
    std::this_thread::sleep_for(600ms);
    XClearWindow(display, window);
    XSync(display, False);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(CountHandPixels(display, window, 0, 0, 160, 120), 0) << "drawn while the display was off";
    std::filesystem::remove(off);
    EXPECT_TRUE(HandsAppear(window, 160, 120)) << "drawing did not resume; " << Errors();
    std::fclose(std::fopen(off.c_str(), "w"));
    std::this_thread::sleep_for(1000ms);
    ExpectEndOnSigterm();
    EXPECT_GE(PausedSeconds(Errors()), 2.0) << Errors();
    XDestroyWindow(display, window);
}

// A display without OpenGL is a display: the window mode says what it lacks
// and fails, and never renders its headless frames in its place.
TEST(OwnWindow, DisplayWithoutOpenGlIsAnErrorNotAFallback)
{
    if (FindProgram("Xvfb").empty())
        GTEST_SKIP() << "needs Xvfb";
    XServer server("320x240x24", {"-extension", "GLX"});
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    TempFolder home;
    const ProgramRun run =
        RunHost(home.path, {"--size", "64x48"},
                {{"DISPLAY", server.display.c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"XSCREENSAVER_WINDOW", nullptr}});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("the display " + server.display + " gives no OpenGL"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(home.path + "/knucklebrawl-frames"));
}

// With a working display, a video driver that shows nothing on it is no
// display: the window mode falls back to its headless frames and ends.
TEST_F(GivenWindow, OffscreenVideoDriverCountsAsNoDisplay)
{
    StartHost({"--size", "16x12"}, nullptr, "offscreen");
    EXPECT_EQ(WaitForExit(&host, 120s), 0);
    EXPECT_NE(Errors().find("no display (the video driver 'offscreen' shows nothing"), std::string::npos) << Errors();
    EXPECT_FALSE(ReadWholeFile(home.path + "/knucklebrawl-frames/sheet.png").empty());
}

// What the daemon's panel shows is what is drawn: in the daemon's window,
// with no -background from its panel, no background is drawn, whatever the
// settings file says; the panel's check box draws one. A window the user
// names keeps the settings file's choice.
TEST_F(GivenWindow, DaemonPanelIsWhatIsDrawnWhateverTheSettingsFileSays)
{
    WriteWholeFile(home.path + "/config/Grommetworks/KBRWL", "\"DrawBG\"=dword:00000001\n");
    const Window window = MakeWindow(96, 72);
    const std::string id = std::to_string(window);
    const struct {
        std::vector<std::string> arguments;
        const char* daemonWindow;
        bool background;
    } cases[] = {
        {{}, id.c_str(), false},
        {{"-root"}, id.c_str(), false},
        {{"-root", "-background"}, id.c_str(), true},
        {{"--window-id", id}, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daemonWindow ? "in the daemon's window" : "in a window the user names");
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments.back());
        // The last run's frame goes first, so that what is seen is this run's.
        XClearWindow(display, window);
        XSync(display, False);
        StartHost(c.arguments, c.daemonWindow);
        if (c.background) {
            EXPECT_TRUE(WaitFor([&] { return BackgroundCovers(display, window, 96, 72); }, FIRST_DRAWING_LIMIT))
                << Errors();
        } else {
            ASSERT_TRUE(HandsAppear(window, 96, 72)) << Errors();
            std::this_thread::sleep_for(1s);
            // No plasma: the backdrop shows around the hands.
            EXPECT_GT(CountPixels(display, window, 0, 0, 96, 72).nearBackdrop * 4, 96 * 72);
        }
        ExpectEndOnSigterm();
    }
    XDestroyWindow(display, window);
}

// The root window of a server without GLX: the same cause named as the
// other modes name it.
TEST(RootWindow, ServerWithoutGlxSaysGlxIsMissing)
{
    if (FindProgram("Xvfb").empty())
        GTEST_SKIP() << "needs Xvfb";
    XServer server("320x240x24", {"-extension", "GLX"});
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    TempFolder home;
    const ProgramRun run = RunHost(home.path, {"-root"}, {{"DISPLAY", server.display.c_str()}});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("the display " + server.display + " has no GLX"), std::string::npos) << run.err;
}

// The X server killed under a run, in a window of its own and on the root
// window: one line naming the lost display, and status 1.
TEST(LostDisplay, XServerGoingAwayIsNamedWithStatusOne)
{
    if (FindProgram("Xvfb").empty())
        GTEST_SKIP() << "needs Xvfb";
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--size", "64x48"}, {"-root"}}) {
        SCOPED_TRACE(arguments[0]);
        XServer server("320x240x24");
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        TempFolder home;
        RunningProgram host;
        const std::string withoutLeakCheck = SanitizerOptionsWithoutLeakCheck();
        ASSERT_TRUE(StartProgram(&host, HostArguments(arguments),
                                 HostEnvironment(home.path,
                                                 {{"DISPLAY", server.display.c_str()},
                                                  {"WAYLAND_DISPLAY", nullptr},
                                                  {"XSCREENSAVER_WINDOW", nullptr},
                                                  {"ASAN_OPTIONS", withoutLeakCheck.c_str()}}),
                                 home.path));
        Display* display = XOpenDisplay(server.display.c_str());
        ASSERT_NE(display, nullptr);
        const Window window = arguments[0] == "-root" ? DefaultRootWindow(display) : FindHostWindow(display);
        const bool drawn = window != 0 &&
            WaitFor([&] { return CountHandPixels(display, window, 0, 0, 64, 48) > 50; }, FIRST_DRAWING_LIMIT);
        XCloseDisplay(display);
        ASSERT_TRUE(drawn) << ErrorsSoFar(host);
        SignalProgram(&server.server, SIGKILL);
        EXPECT_EQ(WaitForExit(&host, 20s), 1) << ErrorsSoFar(host);
        EXPECT_NE(ErrorsSoFar(host).find("knucklebrawl: lost the X display " + server.display + ": "),
                  std::string::npos)
            << ErrorsSoFar(host);
        StopProgram(&host);
    }
}

}  // namespace
