// The host program, run as a user runs it: headless renders, reproducible
// seeds, the version, the fallback without a display, and bad arguments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/png_file.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

struct Outcome {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out, err;
};

// Runs the host in folder with the given arguments. The environment is this
// process's, with settings read from folder/config, without the variables
// named in unset and with the entries of added.
Outcome RunHost(const std::string& folder, const std::vector<std::string>& arguments,
                const std::vector<std::string>& unset = {}, const std::vector<std::string>& added = {})
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = name == "XDG_CONFIG_HOME" || name == "LSAN_OPTIONS";
        for (const std::string& removed : unset)
            dropped = dropped || name == removed;
        if (!dropped)
            environment.push_back(entry);
    }
    environment.push_back("XDG_CONFIG_HOME=" + folder + "/config");
    // The sanitizer runtime's own allocations for a display's libraries
    // are not the host's (tests/host/sanitizer_runtime.supp).
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    environment.push_back("LSAN_OPTIONS=" + (leakOptions && *leakOptions ? std::string(leakOptions) + ":" : "") +
                          "suppressions=" KB_SOURCE_DIR "/tests/host/sanitizer_runtime.supp");
    environment.insert(environment.end(), added.begin(), added.end());
    std::vector<char*> envp, argv;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = KB_KNUCKLEBRAWL_HOST_PATH;
    std::vector<std::string> args = arguments;
    argv.push_back(program.data());
    for (std::string& argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const std::string outPath = folder + "/stdout.txt", errPath = folder + "/stderr.txt";
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // A host that never ends is a failure of its own, not a hung test.
        alarm(120);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    Outcome outcome;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    outcome.out = ReadWholeFile(outPath);
    outcome.err = ReadWholeFile(errPath);
    return outcome;
}

// Settings with the background on, so every frame shows the plasma box
// whatever the hands are doing.
void WriteBackgroundSettings(const std::string& folder)
{
    WriteWholeFile(folder + "/config/Grommetworks/KBRWL", "\"DrawBG\"=dword:00000001\n");
}

PngImage LoadImage(const std::string& path)
{
    PngImage image;
    EXPECT_TRUE(ReadPng(path, &image)) << path;
    return image;
}

bool IsSingleColour(const PngImage& image)
{
    for (size_t i = 4; i < image.rgba.size(); ++i)
        if (image.rgba[i] != image.rgba[i % 4])
            return false;
    return true;
}

// Whether the cell at (left, top) of the sheet is the frame shrunk by
// `factor`, each cell pixel the rounded average of its factor × factor block.
bool CellShowsFrame(const PngImage& sheet, int left, int top, const PngImage& frame, int factor)
{
    for (int y = 0; y < frame.height / factor; ++y)
        for (int x = 0; x < frame.width / factor; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int sy = y * factor; sy < (y + 1) * factor; ++sy)
                    for (int sx = x * factor; sx < (x + 1) * factor; ++sx)
                        sum += frame.rgba[(size_t(sy) * size_t(frame.width) + size_t(sx)) * 4 + size_t(channel)];
                const int expected = (sum + factor * factor / 2) / (factor * factor);
                const int actual =
                    sheet.rgba[(size_t(top + y) * size_t(sheet.width) + size_t(left + x)) * 4 + size_t(channel)];
                if (std::abs(actual - expected) > 1)
                    return false;
            }
    return true;
}

std::string FrameName(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frame);
    return name;
}

TEST(Host, RenderWritesFramesAndAContactSheet)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    WriteBackgroundSettings(folder.path);
    const Outcome outcome = RunHost(folder.path, {"--render", "frames", "--frames", "31", "--size", "64x48"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    const std::string frames = folder.path + "/frames/";
    std::vector<PngImage> images;
    for (int frame = 0; frame < 31; ++frame) {
        images.push_back(LoadImage(frames + FrameName(frame)));
        EXPECT_EQ(images.back().width, 64);
        EXPECT_EQ(images.back().height, 48);
        EXPECT_FALSE(IsSingleColour(images.back())) << FrameName(frame);
    }
    EXPECT_FALSE(std::filesystem::exists(frames + FrameName(31)));

    // Sixteen frames evenly from first to last (0, 2, 4 ... 30) in a 4 × 4
    // grid, each a quarter of a frame on each side.
    const PngImage sheet = LoadImage(frames + "sheet.png");
    ASSERT_EQ(sheet.width, 64);
    ASSERT_EQ(sheet.height, 48);
    for (int cell = 0; cell < 16; ++cell)
        EXPECT_TRUE(CellShowsFrame(sheet, (cell % 4) * 16, (cell / 4) * 12, images[size_t(cell) * 2], 4))
            << "cell " << cell;
}

TEST(Host, SameSeedRendersIdenticalFramesAndAnotherSeedDoesNot)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::vector<std::pair<const char*, const char*>> runs = {{"a", "1234"}, {"b", "1234"}, {"c", "4321"}};
    for (const auto& [run, seed] : runs) {
        const Outcome outcome =
            RunHost(folder.path, {"--render", run, "--seed", seed, "--frames", "40", "--size", "96x72", "--fps", "10"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
    }
    bool anotherSeedDiffers = false;
    for (int frame = 0; frame < 40; frame += 13) {
        const std::string a = ReadWholeFile(folder.path + "/a/" + FrameName(frame));
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, ReadWholeFile(folder.path + "/b/" + FrameName(frame))) << FrameName(frame);
        anotherSeedDiffers = anotherSeedDiffers || a != ReadWholeFile(folder.path + "/c/" + FrameName(frame));
    }
    EXPECT_EQ(ReadWholeFile(folder.path + "/a/sheet.png"), ReadWholeFile(folder.path + "/b/sheet.png"));
    EXPECT_TRUE(anotherSeedDiffers);
}

TEST(Host, VersionNamesHostAndModule)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const Outcome outcome = RunHost(folder.path, {"--version", "--module", KB_KNUCKLEBRAWL_PATH});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("knucklebrawl 1.0\n", 0), 0u) << outcome.out;
    EXPECT_NE(outcome.out.find("Knucklebrawl 3D Screensaver 1.0"), std::string::npos) << outcome.out;
}

TEST(Host, WithoutADisplayFallsBackToHeadlessFrames)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const Outcome outcome = RunHost(folder.path, {"--size", "32x24", "--seed", "3"}, {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("knucklebrawl-frames"), std::string::npos) << outcome.err;
    const std::string frames = folder.path + "/knucklebrawl-frames/";
    EXPECT_EQ(LoadImage(frames + FrameName(0)).width, 32);
    EXPECT_EQ(LoadImage(frames + FrameName(119)).height, 24);
    EXPECT_FALSE(std::filesystem::exists(frames + FrameName(120)));
    EXPECT_EQ(LoadImage(frames + "sheet.png").width, 4 * 8);
}

// The host finds its module beside itself, or in the installed layout, and
// nowhere else (not in the folder it runs in); missing, it says which file
// and every place it looked.
TEST(Host, FindsItsModuleBesideItselfAndSaysWhereItLooked)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string bin = folder.path + "/bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(KB_KNUCKLEBRAWL_HOST_PATH, bin + "/knucklebrawl");
    std::filesystem::copy_file(KB_KNUCKLEBRAWL_PATH, folder.path + "/libknucklebrawl.so");
    const std::string command = "cd '" + folder.path + "' && '" + bin + "/knucklebrawl' --version 2>&1";
    const CommandRun alone = RunCommand(command);
    EXPECT_EQ(alone.status, 1) << alone.output;
    EXPECT_NE(alone.output.find("The module libknucklebrawl.so was not found. Looked for:\n  " + bin +
                                "/libknucklebrawl.so\n  " + folder.path + "/"),
              std::string::npos)
        << alone.output;
    EXPECT_EQ(alone.output.find("Knucklebrawl 3D Screensaver"), std::string::npos) << alone.output;

    std::filesystem::copy_file(KB_KNUCKLEBRAWL_PATH, bin + "/libknucklebrawl.so");
    const CommandRun beside = RunCommand(command);
    EXPECT_EQ(beside.status, 0) << beside.output;
    EXPECT_NE(beside.output.find("(" + bin + "/libknucklebrawl.so)"), std::string::npos) << beside.output;
}

TEST(Host, ModuleThatCannotBeUsedIsRefused)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const Outcome missing = RunHost(folder.path, {"--version", "--module", folder.path + "/none.so"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(folder.path + "/none.so"), std::string::npos) << missing.err;
    // A real library without the exports: the settings dialog's.
    const Outcome foreign =
        RunHost(folder.path, {"--render", "out", "--frames", "1", "--module", KB_KNUCKLEBRAWL_DIALOG_PATH});
    EXPECT_EQ(foreign.status, 1);
    EXPECT_NE(foreign.err.find("missing exports: GetModuleVersion"), std::string::npos) << foreign.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/out/" + FrameName(0)));
}

struct BadArguments {
    std::vector<std::string> arguments;
    std::string named;  // what the message must mention
};

TEST(Host, BadArgumentsExitWithStatusTwoAndSayWhich)
{
    const BadArguments cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"--render", "out"}, "--frames"},
        {{"--render", "out", "--frames", "0"}, "--frames"},
        {{"--render", "out", "--frames", "ten"}, "ten"},
        {{"--render", "out", "--frames", "2", "--size", "64"}, "--size"},
        {{"--render", "out", "--frames", "2", "--size", "0x48"}, "0x48"},
        {{"--render", "out", "--frames", "2", "--fps", "-5"}, "--fps"},
        {{"--render", "out", "--frames", "2", "--fullscreen"}, "--fullscreen"},
        {{"--render", "out", "--frames", "2", "--simulate", "10"}, "--simulate"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "4294967296"}, "4294967296"},
        {{"--max-fps", "fast"}, "--max-fps"},
        {{"--seed"}, "--seed"},
        {{"--fullscreen=yes"}, "--fullscreen"},
        {{"--window-id", "window"}, "window"},
        {{"--window-id", "0x"}, "--window-id"},
        {{"--window-id", "0"}, "--window-id"},
        {{"-window-id", "0x1g"}, "-window-id"},
        {{"--root", "--window-id", "0x200001"}, "cannot be combined"},
        {{"-root", "--fullscreen"}, "--fullscreen"},
        {{"--hands", "0"}, "--hands"},
        {{"-hands", "1001"}, "1 to 1000"},
        {{"--hand-size", "big"}, "--hand-size"},
        {{"--delay", "-1"}, "--delay"},
        {{"--simulate", "1", "--show-fps"}, "--show-fps"},
        {{"--simulate", "1", "-fps"}, "-fps"},
        {{"-render", "out"}, "-render"},
        {{"--background=1"}, "--background"},
    };
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    for (const BadArguments& bad : cases) {
        const Outcome outcome = RunHost(folder.path, bad.arguments);
        EXPECT_EQ(outcome.status, 2) << bad.arguments[0] << " ... " << outcome.err;
        EXPECT_NE(outcome.err.find(bad.named), std::string::npos) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(folder.path + "/out")) << bad.arguments[0];
    }
}

TEST(Host, DaemonWindowThatIsNoWindowIdIsABadArgument)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const Outcome outcome = RunHost(folder.path, {}, {"XSCREENSAVER_WINDOW"}, {"XSCREENSAVER_WINDOW=screen"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("XSCREENSAVER_WINDOW is not a window id: 'screen'"), std::string::npos) << outcome.err;
}

// A display number nobody serves: no socket and no lock file for it.
std::string UnservedDisplay()
{
    for (int number = 150; number < 400; ++number)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            return ":" + std::to_string(number);
    return {};
}

// A stale DISPLAY, or one whose only driver draws off the screen, is no
// display: the documented fallback, never a run that nobody sees.
TEST(Host, StaleDisplayFallsBackToHeadlessFramesAndEnds)
{
    const std::string stale = "DISPLAY=" + UnservedDisplay();
    ASSERT_NE(stale, "DISPLAY=");
    const std::vector<std::vector<std::string>> environments = {{stale}, {stale, "SDL_VIDEODRIVER=offscreen"}};
    for (const std::vector<std::string>& added : environments) {
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const Outcome outcome =
            RunHost(folder.path, {"--size", "16x12"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, added);
        EXPECT_EQ(outcome.status, 0) << added.back() << ": " << outcome.err;
        EXPECT_NE(outcome.err.find("knucklebrawl: no display ("), std::string::npos) << outcome.err;
        EXPECT_TRUE(std::filesystem::exists(folder.path + "/knucklebrawl-frames/sheet.png")) << added.back();
    }
}

// The module's dialog cannot say that it failed, so the host finds out first.
TEST(Host, SettingsWithoutADisplaySaySoAndFail)
{
    const std::vector<std::vector<std::string>> environments = {{}, {"DISPLAY=" + UnservedDisplay()}};
    for (const std::vector<std::string>& added : environments) {
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const Outcome outcome = RunHost(folder.path, {"--settings"}, {"DISPLAY", "WAYLAND_DISPLAY"}, added);
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        EXPECT_NE(outcome.err.find("the settings dialog needs a display, and there is none"), std::string::npos)
            << outcome.err;
        EXPECT_EQ(outcome.err.find("2003"), std::string::npos) << outcome.err;
    }
}

TEST(Host, ModuleNamedWithoutAFolderIsAFileInTheCurrentFolder)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    std::filesystem::copy_file(KB_KNUCKLEBRAWL_PATH, folder.path + "/mymod.so");
    const Outcome outcome = RunHost(folder.path, {"--version", "--module", "mymod.so"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("(./mymod.so)"), std::string::npos) << outcome.out;
}

}  // namespace
