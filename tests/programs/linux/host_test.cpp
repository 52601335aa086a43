// The host program, run as a user runs it: headless renders, reproducible
// seeds, the version, the fallback without a display, and bad arguments.
#include <gtest/gtest.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kit/png_file.h"
#include "programs/linux/contact_sheet.h"
#include "tests/programs/linux/host_run.h"
#include "tests/support/temp_folder.h"

namespace {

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

// A caption is lettering in a light grey on the gutters' dark grey.
int CaptionPixels(const PngImage& sheet, int left, int top, int width, int height)
{
    int count = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            count += sheet.rgba[(size_t(y) * size_t(sheet.width) + size_t(x)) * 4] == 200;
    return count;
}

// The frames of a run, and a sheet of them. A run too short for a game to
// be decided shows frames spread evenly, from once the hands have grown in
// (two seconds, or a quarter of a short run) to the last, each shrunk by a
// whole factor to at most 320 pixels across, parted by gutters, with its
// time beneath.
TEST(Host, RenderWritesFramesAndAContactSheet)
{
    const struct {
        int frames;
        const char* fps;
        int width, height;
        int factor;
        std::vector<int> shown;  // the cells' frames
        int columns, rows;
        int gutter, caption;
    } runs[] = {
        {31, "30", 64, 48, 1, {7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 30}, 4, 3, 2, 7},
        {12, "10", 660, 90, 3, {3, 4, 5, 6, 7, 8, 9, 10, 11}, 4, 3, 2, 7},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.frames);
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        WriteBackgroundSettings(folder.path);
        const ProgramRun outcome =
            RunHost(folder.path,
                    {"--render", "frames", "--frames", std::to_string(run.frames), "--fps", run.fps, "--seed", "1",
                     "--size", std::to_string(run.width) + "x" + std::to_string(run.height)});
        ASSERT_EQ(outcome.status, 0) << outcome.err;

        const std::string frames = folder.path + "/frames/";
        std::vector<PngImage> images;
        for (int frame = 0; frame < run.frames; ++frame) {
            images.push_back(LoadImage(frames + FrameName(frame)));
            EXPECT_EQ(images.back().width, run.width);
            EXPECT_EQ(images.back().height, run.height);
            EXPECT_FALSE(IsSingleColour(images.back())) << FrameName(frame);
        }
        EXPECT_FALSE(std::filesystem::exists(frames + FrameName(run.frames)));

        const int cellWidth = run.width / run.factor, cellHeight = run.height / run.factor;
        const PngImage sheet = LoadImage(frames + "sheet.png");
        ASSERT_EQ(sheet.width, run.columns * cellWidth + (run.columns + 1) * run.gutter);
        ASSERT_EQ(sheet.height, run.rows * (cellHeight + run.caption) + (run.rows + 1) * run.gutter);
        for (size_t cell = 0; cell < run.shown.size(); ++cell) {
            const int left = run.gutter + int(cell) % run.columns * (cellWidth + run.gutter);
            const int top = run.gutter + int(cell) / run.columns * (cellHeight + run.caption + run.gutter);
            EXPECT_TRUE(CellShowsFrame(sheet, left, top, images[size_t(run.shown[cell])], run.factor))
                << "cell " << cell;
            EXPECT_GT(CaptionPixels(sheet, left, top + cellHeight, cellWidth, run.caption), 10)
                << "cell " << cell << " has no time";
        }
        EXPECT_EQ(CaptionPixels(sheet, 0, 0, sheet.width, run.gutter), 0) << "the top gutter is bare";
    }
}

// The frames of the game's events, from --simulate's account of the same
// seeded game, by kind: "shake", "reveal", "win", "loss".
std::vector<std::pair<std::string, int>> SimulatedEvents(const std::string& folder, const char* seconds,
                                                         const char* fps, const char* seed)
{
    const ProgramRun run = RunHost(folder, {"--simulate", seconds, "--fps", fps, "--seed", seed});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::pair<std::string, int>> events;
    size_t start = 0;
    while (start < run.out.size()) {
        size_t end = run.out.find('\n', start);
        if (end == std::string::npos)
            end = run.out.size();
        char kind[16] = {};
        double time = 0.0;
        // "     5.233  shake 18 and 1": the time is that of the frame's end.
        if (std::sscanf(run.out.substr(start, end - start).c_str(), "%lf %15s", &time, kind) == 2)
            events.emplace_back(kind, int(std::lround(time * std::atof(fps))) - 1);
        start = end + 1;
    }
    return events;
}

// A seeded run's sheet shows the moments of its games, each at its event's
// frame and the time after it that moment takes: the pointing before the
// shake, the shake, the throws, the win and the loser shrinking; among them
// a throw and a win. Twelve seconds give fewer moments than cells: the
// frames spread evenly over the run fill the rest.
TEST(Host, RenderSheetShowsTheMomentsOfTheGame)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    WriteBackgroundSettings(folder.path);
    const ProgramRun outcome = RunHost(
        folder.path, {"--render", "frames", "--frames", "120", "--fps", "10", "--seed", "1", "--size", "64x48"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::pair<std::string, int>> events = SimulatedEvents(folder.path, "12", "10", "1");
    // At 10 frames a second, in frames from the event.
    const std::map<std::string, std::vector<int>> after = {
        {"shake", {-5, 10}}, {"reveal", {3}}, {"win", {8}}, {"loss", {13}}};
    std::map<int, std::set<std::string>> moments;
    for (const auto& [kind, frame] : events)
        if (after.count(kind))
            for (int later : after.at(kind))
                moments[frame + later].insert(kind);

    const PngImage sheet = LoadImage(folder.path + "/frames/sheet.png");
    ASSERT_EQ(sheet.width, 4 * 64 + 5 * 2);
    ASSERT_EQ(sheet.height, 3 * (48 + 7) + 4 * 2);
    const std::vector<int> even = EvenSheetFrames(120, 10.0, 12);
    std::set<std::string> shown;
    int previous = -1;
    for (int cell = 0; cell < 12; ++cell) {
        const int left = 2 + cell % 4 * 66, top = 2 + cell / 4 * 57;
        int frame = 0;
        while (frame < 120 &&
               !CellShowsFrame(sheet, left, top, LoadImage(folder.path + "/frames/" + FrameName(frame)), 1))
            ++frame;
        ASSERT_LT(frame, 120) << "cell " << cell << " shows none of the frames";
        EXPECT_GT(frame, previous) << "cell " << cell;
        previous = frame;
        if (moments.count(frame))
            shown.insert(moments[frame].begin(), moments[frame].end());
        else
            EXPECT_TRUE(std::ranges::count(even, frame))
                << "cell " << cell << ", frame " << frame << ", is no moment of the game and no even frame";
    }
    for (const char* kind : {"shake", "reveal", "win", "loss"})
        EXPECT_TRUE(shown.count(kind)) << "no " << kind;
}

struct DecodedAnimation {
    int width = 0, height = 0, loops = -1;
    std::vector<int> endTimes;                 // each frame's end, in milliseconds
    std::vector<std::vector<uint8_t>> frames;  // RGBA
};

// False when the file is no animated WebP the decoder reads to its end.
bool DecodeAnimation(const std::string& path, DecodedAnimation* animation)
{
    const std::string bytes = ReadWholeFile(path);
    const WebPData data = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return false;
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder)
        return false;
    WebPAnimInfo info;
    bool read = WebPAnimDecoderGetInfo(decoder, &info) != 0;
    if (read) {
        animation->width = int(info.canvas_width);
        animation->height = int(info.canvas_height);
        animation->loops = int(info.loop_count);
    }
    while (read && WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t* pixels = nullptr;
        int timestamp = 0;
        read = WebPAnimDecoderGetNext(decoder, &pixels, &timestamp) != 0;
        if (read) {
            animation->frames.emplace_back(pixels, pixels + size_t(info.canvas_width) * info.canvas_height * 4);
            animation->endTimes.push_back(timestamp);
        }
    }
    read = read && animation->frames.size() == info.frame_count;
    WebPAnimDecoderDelete(decoder);
    return read;
}

// The mean difference of the colour channels, 0 to 255.
double MeanDifference(const std::vector<uint8_t>& rgba, const PngImage& image)
{
    double sum = 0.0;
    for (size_t i = 0; i < rgba.size(); ++i)
        if (i % 4 != 3)
            sum += std::abs(int(rgba[i]) - int(image.rgba[i]));
    return sum / double(rgba.size() / 4 * 3);
}

// --animation writes the run as an animated WebP that plays on and on: the
// run's frames at the frame rate, or every second one above 15 a second,
// each shown until the next is due, close to the frame written beside it.
TEST(Host, RenderWritesTheRunAsAnAnimation)
{
    const struct {
        const char* fps;
        int frames;
        int step;  // every step-th frame of the run is in the animation
        std::vector<int> endTimes;
    } runs[] = {
        {"10", 4, 1, {100, 200, 300, 400}},
        {"30", 7, 2, {67, 133, 200, 267}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.fps);
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        WriteBackgroundSettings(folder.path);
        const ProgramRun outcome = RunHost(folder.path,
                                           {"--render", "frames", "--frames", std::to_string(run.frames), "--fps",
                                            run.fps, "--size", "96x64", "--animation", "run.webp"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        DecodedAnimation animation;
        ASSERT_TRUE(DecodeAnimation(folder.path + "/run.webp", &animation));
        EXPECT_EQ(animation.width, 96);
        EXPECT_EQ(animation.height, 64);
        EXPECT_EQ(animation.loops, 0) << "it does not play on and on";
        EXPECT_EQ(animation.endTimes, run.endTimes);
        for (size_t i = 0; i < animation.frames.size(); ++i) {
            const PngImage frame = LoadImage(folder.path + "/frames/" + FrameName(int(i) * run.step));
            EXPECT_LT(MeanDifference(animation.frames[i], frame), 8.0) << "frame " << i;
        }
        EXPECT_NE(animation.frames.front(), animation.frames.back()) << "a still picture";
        EXPECT_FALSE(std::filesystem::exists(folder.path + "/run.webp.part"));
    }
}

// An animation that cannot be written fails the render, which says why and
// keeps its frames and sheet.
TEST(Host, AnAnimationThatCannotBeWrittenFailsTheRender)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const ProgramRun outcome = RunHost(
        folder.path, {"--render", "frames", "--frames", "3", "--size", "32x24", "--animation", "missing/run.webp"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("cannot write missing/run.webp: No such file or directory"), std::string::npos)
        << outcome.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/frames/" + FrameName(2)));
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/frames/sheet.png"));
}

TEST(Host, SameSeedRendersIdenticalFramesAndAnotherSeedDoesNot)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::vector<std::pair<const char*, const char*>> runs = {{"a", "1234"}, {"b", "1234"}, {"c", "4321"}};
    for (const auto& [run, seed] : runs) {
        const ProgramRun outcome =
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

// A pixel on an edge of the plain frame, a hand's against the background or
// against another hand or finger: a neighbour differs from it sharply,
// where shading across a surface changes gently.
bool OnAnEdge(const PngImage& frame, int x, int y)
{
    const uint8_t* centre = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = std::clamp(x + dx, 0, frame.width - 1), ny = std::clamp(y + dy, 0, frame.height - 1);
            const uint8_t* pixel = &frame.rgba[(size_t(ny) * size_t(frame.width) + size_t(nx)) * 4];
            for (int channel = 0; channel < 3; ++channel)
                if (std::abs(int(pixel[channel]) - int(centre[channel])) > 16)
                    return true;
        }
    return false;
}

// Pictures are anti-aliased unless asked not to be: the same seed draws the
// same scene, and the two differ only on the plain frame's edges.
TEST(Host, RenderSmoothsEdgesAndNothingElse)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    for (const char* variant : {"--antialias", "--no-antialias"}) {
        std::vector<std::string> arguments = {"--render", variant + 2, "--frames", "31",     "--size",
                                              "200x150",  "--seed",    "42",       "--stats"};
        if (std::string(variant) == "--no-antialias")
            arguments.push_back(variant);
        const ProgramRun run = RunHost(folder.path, arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("anti-aliased, 4 samples a pixel") != std::string::npos,
                  std::string(variant) == "--antialias")
            << run.err;
    }
    const PngImage smooth = LoadImage(folder.path + "/antialias/" + FrameName(30));
    const PngImage plain = LoadImage(folder.path + "/no-antialias/" + FrameName(30));
    int changed = 0, changedOffEdges = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const size_t at = (size_t(y) * size_t(plain.width) + size_t(x)) * 4;
            if (std::memcmp(&smooth.rgba[at], &plain.rgba[at], 3) == 0)
                continue;
            ++changed;
            changedOffEdges += !OnAnEdge(plain, x, y);
        }
    EXPECT_GT(changed, 50) << "no edge was smoothed";
    EXPECT_LT(changedOffEdges, changed / 20) << changed << " pixels changed";
}

TEST(Host, VersionNamesHostAndModule)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const ProgramRun outcome = RunHost(folder.path, {"--version", "--module", KB_KNUCKLEBRAWL_PATH});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("knucklebrawl 1.0\n", 0), 0u) << outcome.out;
    EXPECT_NE(outcome.out.find("Knucklebrawl 3D Screensaver 1.0"), std::string::npos) << outcome.out;
}

TEST(Host, WithoutADisplayFallsBackToHeadlessFrames)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const ProgramRun outcome =
        RunHost(folder.path, {"--size", "32x24", "--seed", "3"}, {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("knucklebrawl-frames"), std::string::npos) << outcome.err;
    const std::string frames = folder.path + "/knucklebrawl-frames/";
    EXPECT_EQ(LoadImage(frames + FrameName(0)).width, 32);
    EXPECT_EQ(LoadImage(frames + FrameName(359)).height, 24);
    EXPECT_FALSE(std::filesystem::exists(frames + FrameName(360)));
    EXPECT_EQ(LoadImage(frames + "sheet.png").width, 4 * 32 + 5 * 2);
    // Every second frame of the 30 a second; a frame that repeats the one
    // before (the first, nearly empty ones at this size) only lengthens it.
    DecodedAnimation animation;
    ASSERT_TRUE(DecodeAnimation(frames + "run.webp", &animation));
    EXPECT_LE(animation.frames.size(), 180u);
    EXPECT_GT(animation.frames.size(), 150u);
    EXPECT_EQ(animation.width, 32);
    EXPECT_EQ(animation.endTimes.back(), 12000);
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
    const ProgramRun alone = RunProgram({bin + "/knucklebrawl", "--version"}, {}, folder.path);
    EXPECT_EQ(alone.status, 1) << alone.err;
    EXPECT_NE(alone.err.find("The module libknucklebrawl.so was not found. Looked for:\n  " + bin +
                             "/libknucklebrawl.so\n  " + folder.path + "/"),
              std::string::npos)
        << alone.err;
    EXPECT_EQ(alone.out.find("Knucklebrawl 3D Screensaver"), std::string::npos) << alone.out;

    std::filesystem::copy_file(KB_KNUCKLEBRAWL_PATH, bin + "/libknucklebrawl.so");
    const ProgramRun beside = RunProgram({bin + "/knucklebrawl", "--version"}, {}, folder.path);
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_NE(beside.out.find("(" + bin + "/libknucklebrawl.so)"), std::string::npos) << beside.out;
}

TEST(Host, ModuleThatCannotBeUsedIsRefused)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const ProgramRun missing = RunHost(folder.path, {"--version", "--module", folder.path + "/none.so"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(folder.path + "/none.so"), std::string::npos) << missing.err;
    // A real library without the exports: the settings dialog's.
    const ProgramRun foreign =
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
        {{"--render", "out", "--frames", "2", "--animation", ""}, "--animation needs a file name"},
        {{"--simulate", "1", "--animation", "run.webp"}, "--animation"},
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
        // An option's value never starts with "--": a forgotten value is not
        // the next option, nor a folder made from its name.
        {{"--render", "--frames", "--frames", "1"}, "--render needs a value"},
        {{"--render", "out", "--frames", "2", "--frames", "3"}, "--frames is given more than once"},
        {{"--hands", "5", "-hands", "6"}, "-hands is given more than once"},
        {{"--simulate", " 5"}, "--simulate"},
        {{"--simulate", "\t5"}, "--simulate"},
        {{"--background", "--no-background"}, "cannot be combined"},
        {{"-visual"}, "-visual needs a value"},
        {{"--fps", "30"}, "--fps does not apply to the window mode; --max-fps N caps a window's frame rate"},
    };
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    for (const BadArguments& bad : cases) {
        const ProgramRun outcome = RunHost(folder.path, bad.arguments);
        EXPECT_EQ(outcome.status, 2) << bad.arguments[0] << " ... " << outcome.err;
        EXPECT_NE(outcome.err.find(bad.named), std::string::npos) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(folder.path + "/out")) << bad.arguments[0];
        EXPECT_FALSE(std::filesystem::exists(folder.path + "/--frames")) << bad.arguments[0];
    }
}

TEST(Host, DaemonWindowThatIsNoWindowIdIsABadArgument)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const ProgramRun outcome = RunHost(folder.path, {}, {{"XSCREENSAVER_WINDOW", "screen"}});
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
    const std::string stale = UnservedDisplay();
    ASSERT_FALSE(stale.empty());
    for (const char* driver : {static_cast<const char*>(nullptr), "offscreen"}) {
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const ProgramRun outcome =
            RunHost(folder.path, {"--size", "16x12"},
                    {{"DISPLAY", stale.c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", driver}});
        EXPECT_EQ(outcome.status, 0) << (driver ? driver : "") << ": " << outcome.err;
        EXPECT_NE(outcome.err.find("knucklebrawl: no display ("), std::string::npos) << outcome.err;
        EXPECT_TRUE(std::filesystem::exists(folder.path + "/knucklebrawl-frames/sheet.png")) << (driver ? driver : "");
    }
}

// A display that cannot be reached is named as such, with none of the
// libraries' complaints about an environment they were never meant for. One
// the user names with --display is an error; one that $DISPLAY names alone
// gives the fallback, which says why.
TEST(Host, UnreachableDisplayIsNamedAndAGivenOneIsAnError)
{
    const std::string stale = UnservedDisplay();
    ASSERT_FALSE(stale.empty());
    const struct {
        std::vector<std::string> arguments;
        const char* display;  // $DISPLAY
        int status;
        std::string said;
    } cases[] = {
        {{}, stale.c_str(), 0, "no display (the X display '" + stale + "' cannot be reached); rendering 360 frames"},
        {{}, "garbage", 0, "no display ('garbage' is not an X display name (such as :0)); rendering 360 frames"},
        {{"--display", stale}, nullptr, 1, "the X display '" + stale + "' cannot be reached (--display)\n"},
        {{"--display", "garbage"}, ":0", 1, "'garbage' is not an X display name (such as :0) (--display)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.arguments.empty() ? std::string("DISPLAY=") + c.display : c.arguments[1]));
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        std::vector<std::string> arguments = {"--size", "16x12"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramRun outcome =
            RunHost(folder.path, arguments,
                    {{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", nullptr}, {"XDG_RUNTIME_DIR", nullptr}});
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find("knucklebrawl: " + c.said), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("XDG_RUNTIME_DIR"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("offscreen"), std::string::npos) << outcome.err;
        EXPECT_EQ(std::filesystem::exists(folder.path + "/knucklebrawl-frames/sheet.png"), c.status == 0);
        if (c.status != 0) {
            EXPECT_FALSE(std::filesystem::exists(folder.path + "/knucklebrawl-frames"));
        }
    }
}

// Nothing is announced before it can start: a module that cannot be loaded
// fails the fallback before it says it renders, and makes no folder.
TEST(Host, FallbackThatCannotStartSaysNothingOfRenderingAndMakesNoFolder)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const ProgramRun outcome =
        RunHost(folder.path, {"--module", "/nonexistent"}, {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("/nonexistent"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("rendering"), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/knucklebrawl-frames"));
}

// A folder that holds an earlier run's frames ends with this run's alone;
// the user's own files in it stay.
TEST(Host, RenderRemovesTheFramesOfAnEarlierRun)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string out = folder.path + "/out";
    ASSERT_EQ(RunHost(folder.path, {"--render", "out", "--frames", "5", "--size", "16x12"}).status, 0);
    WriteWholeFile(out + "/notes.txt", "mine");
    WriteWholeFile(out + "/frame-12.png", "mine too: not a name of this mode's");
    const ProgramRun second = RunHost(folder.path, {"--render", "out", "--frames", "2", "--size", "16x12"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("removed 6 frames and sheets of an earlier run from out"), std::string::npos)
        << second.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    EXPECT_EQ(names,
              (std::vector<std::string>{"frame-0000.png", "frame-0001.png", "frame-12.png", "notes.txt", "sheet.png"}));
}

TEST(Host, HelpFitsEightyColumns)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const ProgramRun help = RunHost(folder.path, {"--help"});
    ASSERT_EQ(help.status, 0);
    size_t lines = 0;
    for (size_t at = 0; at < help.out.size(); ++lines) {
        const size_t end = help.out.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - at, 80u) << help.out.substr(at, end - at);
        at = end + 1;
    }
    EXPECT_GT(lines, 40u);
}

// The module's dialog cannot say that it failed, so the host finds out first.
TEST(Host, SettingsWithoutADisplaySaySoAndFail)
{
    const std::string stale = UnservedDisplay();
    for (const char* display : {static_cast<const char*>(nullptr), stale.c_str()}) {
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const ProgramRun outcome =
            RunHost(folder.path, {"--settings"}, {{"DISPLAY", display}, {"WAYLAND_DISPLAY", nullptr}});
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
    const ProgramRun outcome = RunHost(folder.path, {"--version", "--module", "mymod.so"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("(./mymod.so)"), std::string::npos) << outcome.out;
}

}  // namespace
