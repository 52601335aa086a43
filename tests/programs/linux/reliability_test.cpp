// The program under the conditions a careful tester makes: a display that
// never answers, signals at every moment, writes that cannot be made, too
// little memory. Each ends the run promptly, says what failed, and gives
// the documented exit status.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webp/demux.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/display_watch.h"
#include "kit/png_file.h"
#include "tests/programs/linux/host_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_server.h"

namespace {

using namespace std::chrono_literals;

// An X display on this machine's loopback that takes connections and never
// answers them, as a stopped server does: every client hangs in its first
// request.
struct SilentDisplay {
    int listener = -1;
    std::string name;  // "127.0.0.1:N"

    SilentDisplay()
    {
        for (int number = 90; number < 200 && name.empty(); ++number) {
            listener = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(uint16_t(6000 + number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener, 8) == 0)
                name = "127.0.0.1:" + std::to_string(number);
            else
                close(listener);
        }
    }
    ~SilentDisplay()
    {
        if (!name.empty())
            close(listener);
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;
};

// Whether the program ended within the limit; its status in *status.
bool EndsWithin(RunningProgram* program, std::chrono::milliseconds limit, int* status)
{
    *status = WaitForExit(program, limit);
    return *status != -1;
}

// The sanitizers' own work at exit takes longer than the program's.
constexpr auto EXIT_SLACK = KB_SANITIZED ? 20s : 2s;

// SIGINT and SIGTERM end a run that hangs on its display within a second,
// in every mode that opens one, with status 0.
TEST(Reliability, ASignalEndsARunWhoseDisplayNeverAnswers)
{
    SilentDisplay display;
    ASSERT_FALSE(display.name.empty()) << "no free port for a display";
    TempFolder folder;
    const std::vector<std::string> modes[] = {{}, {"--root"}, {"--window-id", "0x200001"}, {"--settings"}};
    for (const std::vector<std::string>& mode : modes)
        for (const int signal : {SIGINT, SIGTERM}) {
            const std::string what = (mode.empty() ? "own window" : mode[0]) + " with signal " + std::to_string(signal);
            RunningProgram host;
            ASSERT_TRUE(StartProgram(&host, HostArguments(mode),
                                     HostEnvironment(folder.path,
                                                     {{"DISPLAY", display.name.c_str()},
                                                      {"WAYLAND_DISPLAY", nullptr},
                                                      {"XSCREENSAVER_WINDOW", nullptr}}),
                                     folder.path));
            ASSERT_EQ(WaitForExit(&host, 1500ms), -1) << what << " did not wait on the display: " << ErrorsSoFar(host);
            const auto sent = std::chrono::steady_clock::now();
            SignalProgram(&host, signal);
            int status = -1;
            ASSERT_TRUE(EndsWithin(&host, 1s + EXIT_SLACK, &status)) << what << " outlived the signal";
            EXPECT_LE(std::chrono::steady_clock::now() - sent, 1s + EXIT_SLACK) << what;
            EXPECT_EQ(status, 0) << what << ": " << ErrorsSoFar(host);
            EXPECT_NE(ErrorsSoFar(host).find("did not answer"), std::string::npos) << what << ": " << ErrorsSoFar(host);
            EXPECT_FALSE(std::filesystem::exists(folder.path + "/knucklebrawl-frames")) << what;
        }
}

// Without a signal, a display that never answers ends the run after a
// bounded wait, with a message and status 1.
TEST(Reliability, ADisplayThatNeverAnswersIsGivenUpOn)
{
    SilentDisplay display;
    ASSERT_FALSE(display.name.empty()) << "no free port for a display";
    TempFolder folder;
    RunningProgram host;
    ASSERT_TRUE(StartProgram(&host, HostArguments({"--root"}),
                             HostEnvironment(folder.path, {{"DISPLAY", display.name.c_str()}}), folder.path));
    int status = -1;
    ASSERT_TRUE(EndsWithin(&host, DISPLAY_STALL_LIMIT + 5s + EXIT_SLACK, &status));
    EXPECT_EQ(status, 1);
    EXPECT_NE(ErrorsSoFar(host).find("the display " + display.name + " has not answered for "), std::string::npos)
        << ErrorsSoFar(host);
}

std::string FrameName(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frame);
    return name;
}

// Whether the file is a whole WebP picture.
bool IsWholeWebp(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    const WebPData data = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    WebPDemuxer* demuxer = WebPDemuxPartial(&data, &state);
    const bool whole = demuxer && state == WEBP_DEMUX_DONE && WebPDemuxGetI(demuxer, WEBP_FF_FRAME_COUNT) > 0;
    WebPDemuxDelete(demuxer);
    return whole;
}

// Every file in the folder is a whole picture under its final name (the
// frames, the sheet, and the animation of a run without a display); the
// frames among them, counted.
int CountWholeFrames(const std::string& folder)
{
    int frames = 0;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name == "run.webp") {
                EXPECT_TRUE(IsWholeWebp(entry.path().string())) << name << " is not a whole animation";
                continue;
            }
            EXPECT_EQ(entry.path().extension(), ".png") << name << " is left over";
            PngImage image;
            EXPECT_TRUE(ReadPng(entry.path().string(), &image)) << name << " is not a whole picture";
            frames += name.starts_with("frame-");
        }
    return frames;
}

// Every file in the folder is a whole picture under its final name, and
// the message names exactly the frames there are, and the sheet and the
// animation if there are.
void ExpectFramesNamed(const std::string& folder, const std::string& errors)
{
    const int frames = CountWholeFrames(folder);
    const bool sheet = std::filesystem::exists(folder + "/sheet.png");
    const bool animation = std::filesystem::exists(folder + "/run.webp");
    const std::string andSheet = !sheet ? ""
        : animation ? ", sheet.png and " + std::filesystem::path(folder).filename().string() + "/run.webp"
                    : " and sheet.png";
    const std::string named = frames == 0 ? "no frame"
        : frames == 1                     ? "/frame-0000.png" + andSheet + "\n"
                                          : "/frame-0000.png to " + FrameName(frames - 1) + andSheet + "\n";
    EXPECT_NE(errors.find(named), std::string::npos) << "expected " << named << " in: " << errors;
}

// A render stopped by a signal, asked for or the fallback of a window with
// no display, ends within a frame: every frame written is whole, the sheet
// shows them, the message names exactly what was written, and the status is 0.
TEST(Reliability, ASignalEndsARenderWithWholeFramesAndASheet)
{
    const std::vector<std::string> runs[] = {
        {"--render", "knucklebrawl-frames", "--frames", "10000", "--size", "160x120"},
        {"--size", "160x120"},
    };
    for (const std::vector<std::string>& run : runs) {
        TempFolder folder;
        const std::string frames = folder.path + "/knucklebrawl-frames/";
        RunningProgram host;
        ASSERT_TRUE(StartProgram(&host, HostArguments(run),
                                 HostEnvironment(folder.path, {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}}),
                                 folder.path));
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!std::filesystem::exists(frames + FrameName(3)) && std::chrono::steady_clock::now() < end &&
               WaitForExit(&host, 20ms) == -1) {}
        ASSERT_TRUE(std::filesystem::exists(frames + FrameName(3))) << ErrorsSoFar(host);
        SignalProgram(&host, SIGTERM);
        int status = -1;
        ASSERT_TRUE(EndsWithin(&host, 1s + EXIT_SLACK, &status)) << run[0];
        EXPECT_EQ(status, 0) << ErrorsSoFar(host);
        EXPECT_FALSE(std::filesystem::exists(frames + FrameName(119))) << "it went on to the end";
        EXPECT_TRUE(std::filesystem::exists(frames + "sheet.png"));
        EXPECT_GT(CountWholeFrames(frames), 0);
        ExpectFramesNamed(folder.path + "/knucklebrawl-frames", ErrorsSoFar(host));
    }
}

// Whether the system counts SIGINT and SIGTERM among the signals the
// program catches.
bool CatchesStopSignals(const RunningProgram& program)
{
    std::ifstream status("/proc/" + std::to_string(program.process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:")) {
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return (caught >> (SIGINT - 1) & 1) && (caught >> (SIGTERM - 1) & 1);
        }
    return false;
}

// Whether an OpenGL driver of Mesa's is mapped into the program.
bool LoadedDriver(const RunningProgram& program)
{
    std::ifstream maps("/proc/" + std::to_string(program.process) + "/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.ends_with("_dri.so"))
            return true;
    return false;
}

struct StopMoment {
    const char* what;
    std::vector<std::string> arguments;
    bool display;                     // on a display of the test's
    std::chrono::milliseconds after;  // the signal, after the handlers are in place
    int signal;
};

// SIGINT and SIGTERM end every mode within a second at every moment, from
// the first the program can catch them: while it starts, while the driver
// draws a huge frame or the frame is encoded, while the settings dialog is
// open. The status is 0, and a render leaves whole frames only and names them.
TEST(Reliability, ASignalAtAnyMomentEndsEveryModeWithinASecond)
{
    const std::vector<std::string> render = {"--render", "out", "--frames", "10000", "--size", "160x120"};
    const std::vector<std::string> huge = {"--render", "out", "--frames", "2", "--size", "16384x16384"};
    const std::vector<std::string> simulate = {"--simulate", "100000", "--seed", "1"};
    std::vector<StopMoment> moments = {
        {"render", render, false, 0ms, SIGTERM},
        {"render", render, false, 10ms, SIGINT},
        {"render", render, false, 50ms, SIGTERM},
        {"render", render, false, 300ms, SIGTERM},
        {"simulate", simulate, false, 0ms, SIGINT},
        {"simulate", simulate, false, 10ms, SIGTERM},
        {"simulate", simulate, false, 100ms, SIGTERM},
        {"settings", {"--settings"}, true, 0ms, SIGTERM},
        {"settings", {"--settings"}, true, 300ms, SIGINT},
        {"settings", {"--settings"}, true, 1500ms, SIGTERM},
        {"settings", {"--settings"}, true, 1500ms, SIGINT},
    };
    // Frames of a gigabyte: beyond what the sanitizers' shadow memory allows.
    if (!KB_SANITIZED)
        for (const auto after : {1000ms, 3000ms, 6000ms})
            moments.push_back({"16384x16384 render", huge, false, after, SIGTERM});
    XServer server("640x480x24");
    ASSERT_FALSE(server.display.empty()) << "no X server";
    for (const StopMoment& moment : moments) {
        const std::string what = std::string(moment.what) + " signalled " + std::to_string(moment.after.count()) +
            " ms after it could catch signal " + std::to_string(moment.signal);
        TempFolder folder;
        RunningProgram host;
        // The dialog's toolkit keeps its font caches to the end, which the
        // leak checker would report; its own tests check the dialog's heap.
        const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
        const std::string leakCheck =
            moment.display ? SanitizerOptionsWithoutLeakCheck() : std::string(sanitizerOptions ? sanitizerOptions : "");
        ASSERT_TRUE(StartProgram(&host, HostArguments(moment.arguments),
                                 HostEnvironment(folder.path,
                                                 {{"DISPLAY", moment.display ? server.display.c_str() : nullptr},
                                                  {"WAYLAND_DISPLAY", nullptr},
                                                  {"ASAN_OPTIONS", leakCheck.c_str()}}),
                                 folder.path));
        // In place before anything else: never is the driver loaded while
        // the signals are not caught (looked at in that order).
        bool driverFirst = false;
        const auto end = std::chrono::steady_clock::now() + 30s;
        for (bool driver = LoadedDriver(host);
             !CatchesStopSignals(host) && std::chrono::steady_clock::now() < end && WaitForExit(&host, 0ms) == -1;
             driver = LoadedDriver(host)) {
            driverFirst = driverFirst || driver;
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(CatchesStopSignals(host)) << what << ": " << ErrorsSoFar(host);
        EXPECT_FALSE(driverFirst) << what << ": the signals were caught only once the driver was loaded";
        std::this_thread::sleep_for(moment.after);
        ASSERT_EQ(WaitForExit(&host, 0ms), -1) << what << " ended before the signal: " << ErrorsSoFar(host);
        const auto sent = std::chrono::steady_clock::now();
        SignalProgram(&host, moment.signal);
        int status = -1;
        const bool ended = EndsWithin(&host, 1s + EXIT_SLACK, &status);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        ASSERT_TRUE(ended) << what << " outlived the signal: " << ErrorsSoFar(host);
        EXPECT_EQ(status, 0) << what << ": " << ErrorsSoFar(host);
        std::printf("%s: status %d after %lld ms\n", what.c_str(), status, static_cast<long long>(took.count()));
        if (moment.arguments[0] == "--render")
            ExpectFramesNamed(folder.path + "/out", ErrorsSoFar(host));
        // A simulation sums up where it stopped, unless the driver's start
        // held it past the limit; then the guard says it stopped.
        if (moment.arguments[0] == "--simulate") {
            EXPECT_TRUE(OutputSoFar(host).find("stopped by a signal after ") != std::string::npos ||
                        ErrorsSoFar(host).find("stopped by a signal before the run could end") != std::string::npos)
                << what << ": " << OutputSoFar(host) << ErrorsSoFar(host);
        }
    }
}

// Under every address-space limit from one the program can hardly start
// with to one it runs in, each mode ends by itself with status 1 and a
// message, or runs: the software driver neither hangs (its threads' stacks
// not mapped) nor crashes (its shader compiler out of memory).
TEST(Reliability, LowAddressSpaceLimitsEndWithAMessage)
{
    const std::string prlimit = FindProgram("prlimit");
    if (prlimit.empty() || KB_SANITIZED)
        GTEST_SKIP() << "needs prlimit, and an address space the sanitizers do not reserve";
    XServer server("640x480x24");
    ASSERT_FALSE(server.display.empty()) << "no X server";
    const std::vector<std::string> modes[] = {
        {"--simulate", "1", "--seed", "1"}, {"--render", "out", "--frames", "1"}, {}, {"--root"}};
    for (const std::vector<std::string>& mode : modes)
        for (long kib = 150000; kib <= 450000; kib += 25000) {
            const std::string what =
                (mode.empty() ? "own window" : mode[0]) + " under ulimit -v " + std::to_string(kib);
            TempFolder folder;
            std::vector<std::string> arguments = {prlimit, "--as=" + std::to_string(kib * 1024), "--"};
            for (const std::string& argument : HostArguments(mode))
                arguments.push_back(argument);
            RunningProgram host;
            ASSERT_TRUE(StartProgram(
                &host, arguments,
                HostEnvironment(folder.path, {{"DISPLAY", server.display.c_str()}, {"WAYLAND_DISPLAY", nullptr}}),
                folder.path));
            // A window runs until it is stopped; the other modes end by themselves.
            int status = WaitForExit(&host, mode.empty() || mode[0] == "--root" ? 5s : 60s);
            const bool running = status == -1;
            if (running) {
                SignalProgram(&host, SIGTERM);
                status = WaitForExit(&host, 1s + EXIT_SLACK);
            }
            std::printf("%s: %s, status %d\n", what.c_str(), running ? "ran" : "ended", status);
            ASSERT_NE(status, -1) << what << " hung: " << ErrorsSoFar(host);
            if (running)
                EXPECT_EQ(status, 0) << what << ": " << ErrorsSoFar(host);
            else
                EXPECT_TRUE(status == 0 ||
                            (status == 1 && ErrorsSoFar(host).find("knucklebrawl: ") != std::string::npos))
                    << what << ": status " << status << ": " << ErrorsSoFar(host);
        }
}

// Output the user relies on that cannot be written is a failure with its
// reason, whatever mode printed it.
TEST(Reliability, OutputThatCannotBeWrittenIsAFailure)
{
    TempFolder folder;
    const std::vector<std::string> modes[] = {{"--help"}, {"--version"}, {"--simulate", "2", "--seed", "1"}};
    for (const std::vector<std::string>& mode : modes) {
        const ProgramRun run = RunProgramInto("/dev/full", HostArguments(mode), HostEnvironment(folder.path));
        EXPECT_EQ(run.status, 1) << mode[0] << ": " << run.err;
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << mode[0] << ": " << run.err;
    }
}

// A frame that cannot be written (a file-size limit stands in for a full
// disk, even for the superuser) ends the render with the reason; no file is
// left half-written under its name.
TEST(Reliability, AFrameThatCannotBeWrittenEndsTheRender)
{
    const std::string prlimit = FindProgram("prlimit");
    if (prlimit.empty())
        GTEST_SKIP() << "needs prlimit";
    TempFolder folder;
    std::vector<std::string> arguments = {prlimit, "--fsize=2000", "--"};
    for (const std::string& argument :
         HostArguments({"--render", "out", "--frames", "3", "--size", "320x240", "--background"}))
        arguments.push_back(argument);
    const ProgramRun run = RunProgram(arguments, HostEnvironment(folder.path), folder.path);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot write out/frame-0000.png: File too large"), std::string::npos) << run.err;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path + "/out"))
        ADD_FAILURE() << entry.path() << " is left behind";
}

// Frames too large for the memory there is are refused with a message,
// after the module's teardown.
TEST(Reliability, FramesThatDoNotFitInMemoryAreRefused)
{
    const std::string prlimit = FindProgram("prlimit");
    if (prlimit.empty() || KB_SANITIZED)
        GTEST_SKIP() << "needs prlimit, and an address space the sanitizers do not reserve";
    TempFolder folder;
    std::vector<std::string> arguments = {prlimit, "--as=1500000000", "--"};
    for (const std::string& argument : HostArguments({"--render", "out", "--frames", "2", "--size", "8000x8000"}))
        arguments.push_back(argument);
    const ProgramRun run = RunProgram(arguments, HostEnvironment(folder.path), folder.path);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("not enough memory for frames of 8000x8000"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/out/sheet.png"));
}

}  // namespace
