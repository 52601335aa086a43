// The one table of the programs' options: each option's name, the kind of
// value it takes and its limits, its help line, the programs that take it
// and the runs it applies to. The programs' parsers and help, the manual's
// check and the page's limits are all made from it, so a new option is one
// row here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "contract/host_channel.h"
#include "kit/command_line.h"

enum class ValueKind {
    Switch,          // the option alone, no value
    WholeNumber,     // from low to high
    PositiveNumber,  // above 0 and at most high, with or without a fraction
    Text,            // anything but empty
    Own,             // read by the program that takes it (a size, a window id)
};

// The programs that take an option, as bits.
enum OptionHost : unsigned { ON_LINUX = 1u, ON_WINDOWS = 2u, ON_PAGE = 4u };

// The kinds of run an option applies to, as bits; an option that applies to
// none chooses the run instead (--simulate, --help). Each program has its
// modes stand for these.
enum RunKind : unsigned {
    LIVE_RUN = 1u,      // drawn in a window as it plays
    RENDER_RUN = 2u,    // frames written without a display
    SIMULATE_RUN = 4u,  // the game without a display, its events printed
    SETTINGS_RUN = 8u,  // the settings dialog
    VERSION_RUN = 16u,  // the version printed
};
inline constexpr int RUN_KIND_COUNT = 5;
inline constexpr unsigned EVERY_PLAY = LIVE_RUN | RENDER_RUN | SIMULATE_RUN;

// Where an option stands in the Linux program's help.
enum class HelpSection { Draws, Runs, Scene, Modes };
enum class HelpEntry {
    Listed,       // an entry of its own
    Alternative,  // named after the entry before it, with a comma: "--antialias, --no-antialias"
    Companion,    // named after the entry before it: "--render DIR --frames N"
    Unlisted,     // not listed (the help's closing lines speak of it)
};

inline constexpr int NO_SETTING = -1;

struct RunOption {
    const char* name;
    ValueKind kind = ValueKind::Switch;
    const char* value = nullptr;  // the value's name in the help
    double low = 0.0, high = 0.0;
    // What follows the range in a refusal ("percent"), what a positive
    // number counts ("seconds"), or what an empty text lacks ("a folder").
    const char* unit = nullptr;
    unsigned hosts = 0;
    unsigned runs = 0;
    bool describesRun = false;      // read into the RunDescription rather than by the program
    int setting = NO_SETTING;       // the stored setting it overrides for a run (a SettingSlot)
    const char* oneDash = nullptr;  // the spelling of screensaver daemons, on Linux
    HelpSection section = HelpSection::Modes;
    HelpEntry entry = HelpEntry::Listed;
    // The help line, broken where the help's lines break; "{range}" stands
    // for the value's limits.
    const char* help = nullptr;
};

// The largest values the run options take.
inline constexpr long long MAX_DELAY_MICROSECONDS = 10000000;  // ten seconds
inline constexpr int MAX_FRAME_RATE_CAP = 1000;
inline constexpr double MAX_FIXED_FPS = 10000.0;
inline constexpr int RENDER_MAX_FRAMES = 10000;  // four digits in the file names

namespace run_options {

using enum ValueKind;
using enum HelpSection;
using enum HelpEntry;

inline constexpr unsigned HOSTS = ON_LINUX | ON_WINDOWS, EVERYWHERE = HOSTS | ON_PAGE;

// In the order of the Linux program's help, one option a line.
// clang-format off
inline constexpr RunOption TABLE[] = {
    {.name = "--fullscreen", .hosts = ON_LINUX, .runs = LIVE_RUN, .section = Draws, .help = "cover the whole screen"},
    {.name = "--window", .hosts = ON_LINUX, .runs = LIVE_RUN, .oneDash = "-window", .section = Draws, .entry = Unlisted},
    {.name = "--size", .kind = Own, .value = "WxH", .hosts = ON_LINUX, .runs = LIVE_RUN | RENDER_RUN, .section = Draws, .help = "window or image size (window 1024x768 or what fits\nthe screen, --render 640x480)"},
    {.name = "--window-id", .kind = Own, .value = "ID", .hosts = ON_LINUX, .runs = LIVE_RUN, .oneDash = "-window-id", .section = Draws, .help = "draw into the existing X window ID (decimal or 0x\nhex); only SIGINT, SIGTERM or the window's end stop\nit"},
    {.name = "--root", .hosts = ON_LINUX, .runs = LIVE_RUN, .oneDash = "-root", .section = Draws, .help = "draw on the root window (or $XSCREENSAVER_WINDOW\nwhen set)"},
    {.name = "--display", .kind = Text, .value = "NAME", .unit = "a display name", .hosts = ON_LINUX, .runs = LIVE_RUN | SETTINGS_RUN, .oneDash = "-display", .section = Draws, .help = "the X display to draw on (default $DISPLAY); one\nthat cannot be reached is an error"},
    // A given window's own visual and colour map are always used.
    {.name = "--visual", .kind = Own, .value = "VISUAL", .hosts = ON_LINUX, .runs = LIVE_RUN, .oneDash = "-visual", .section = Draws, .entry = Unlisted},
    {.name = "--install", .hosts = ON_LINUX, .runs = LIVE_RUN, .oneDash = "-install", .section = Draws, .entry = Unlisted},
    {.name = "--noinstall", .hosts = ON_LINUX, .runs = LIVE_RUN, .oneDash = "-noinstall", .section = Draws, .entry = Unlisted},

    {.name = "--max-fps", .kind = WholeNumber, .value = "N", .low = 0, .high = MAX_FRAME_RATE_CAP, .hosts = HOSTS, .runs = LIVE_RUN, .describesRun = true, .section = Runs, .help = "cap the window's frame rate (default 60; 0: none)"},
    {.name = "--delay", .kind = WholeNumber, .value = "MICROSECONDS", .low = 0, .high = MAX_DELAY_MICROSECONDS, .unit = "microseconds", .hosts = HOSTS, .runs = LIVE_RUN | RENDER_RUN, .describesRun = true, .oneDash = "-delay", .section = Runs, .help = "pause this long after every frame (default 0; 30000\nin a given window or the root window, as\nscreensaver daemons have it)"},
    // "-fps" is the daemon's frame-rate display; "--fps" sets a headless rate.
    {.name = "--show-fps", .hosts = EVERYWHERE, .runs = LIVE_RUN | RENDER_RUN, .describesRun = true, .oneDash = "-fps", .section = Runs, .help = "show the frame rate in a corner"},
    {.name = "--antialias", .hosts = HOSTS, .runs = LIVE_RUN | RENDER_RUN, .describesRun = true, .section = Runs, .help = "smooth edges with 4 samples a pixel, or not\n(default: on for --render; in a window on where the\nrenderer is a graphics processor, off where it is\nsoftware, which pays dearly for it)"},
    {.name = "--no-antialias", .hosts = HOSTS, .runs = LIVE_RUN | RENDER_RUN, .describesRun = true, .section = Runs, .entry = Alternative},
    {.name = "--stats", .hosts = HOSTS, .runs = EVERY_PLAY, .describesRun = true, .section = Runs, .help = "print frame-time statistics when the run ends"},
    {.name = "--seed", .kind = WholeNumber, .value = "S", .low = 0, .high = UINT32_MAX, .hosts = EVERYWHERE, .runs = EVERY_PLAY, .describesRun = true, .section = Runs, .help = "fix the random seed ({range}) for a\nreproducible run"},
    {.name = "--module", .kind = Text, .value = "PATH", .unit = "a path", .hosts = ON_LINUX, .runs = EVERY_PLAY | SETTINGS_RUN | VERSION_RUN, .section = Runs, .help = "load this module library instead of the installed\none"},

    {.name = "--hands", .kind = WholeNumber, .value = "N", .low = 1, .high = CROWD_MAX_HANDS, .hosts = EVERYWHERE, .runs = EVERY_PLAY, .describesRun = true, .setting = MAX_HANDS_SETTING, .oneDash = "-hands", .section = Scene, .help = "hands in the crowd ({range})"},
    {.name = "--hand-size", .kind = WholeNumber, .value = "P", .low = HAND_SIZE_MIN, .high = HAND_SIZE_MAX, .unit = "percent", .hosts = EVERYWHERE, .runs = EVERY_PLAY, .describesRun = true, .setting = HAND_SIZE_SETTING, .oneDash = "-hand-size", .section = Scene, .help = "hand size in percent ({range})"},
    {.name = "--background", .hosts = EVERYWHERE, .runs = EVERY_PLAY, .describesRun = true, .setting = DRAW_BACKGROUND_SETTING, .oneDash = "-background", .section = Scene, .help = "the plasma background box on or off"},
    {.name = "--no-background", .hosts = HOSTS, .runs = EVERY_PLAY, .describesRun = true, .setting = DRAW_BACKGROUND_SETTING, .oneDash = "-no-background", .section = Scene, .entry = Alternative},
    {.name = "--skin-tones", .hosts = EVERYWHERE, .runs = EVERY_PLAY, .describesRun = true, .setting = SKIN_TONES_SETTING, .oneDash = "-skin-tones", .section = Scene, .help = "skin textures instead of coloured hands, or not"},
    {.name = "--no-skin-tones", .hosts = HOSTS, .runs = EVERY_PLAY, .describesRun = true, .setting = SKIN_TONES_SETTING, .oneDash = "-no-skin-tones", .section = Scene, .entry = Alternative},

    {.name = "--render", .kind = Text, .value = "DIR", .unit = "a folder", .hosts = ON_LINUX, .section = Modes, .help = "draw N frames without a display into\nDIR/frame-NNNN.png and a contact sheet DIR/sheet.png\nof the game's moments (the frames and sheet of an\nearlier run there are removed first)"},
    {.name = "--frames", .kind = WholeNumber, .value = "N", .low = 1, .high = RENDER_MAX_FRAMES, .hosts = ON_LINUX, .runs = RENDER_RUN, .section = Modes, .entry = Companion},
    {.name = "--animation", .kind = Text, .value = "FILE", .unit = "a file name", .hosts = ON_LINUX, .runs = RENDER_RUN, .section = Modes, .help = "with --render, also write the run as an animated\nWebP picture, FILE (15 frames a second at most)"},
    {.name = "--fps", .kind = PositiveNumber, .value = "F", .high = MAX_FIXED_FPS, .hosts = EVERYWHERE, .runs = RENDER_RUN | SIMULATE_RUN, .describesRun = true, .section = Modes, .help = "frames per simulated second for --render (default\n30) and --simulate (default 60)"},
    {.name = "--simulate", .kind = PositiveNumber, .value = "SECONDS", .high = 1e300, .unit = "seconds", .hosts = EVERYWHERE, .section = Modes, .help = "run the game without a display and print its events"},
    {.name = "--settings", .hosts = ON_LINUX, .section = Modes, .help = "open the settings dialog"},
    {.name = "--version", .hosts = ON_LINUX, .section = Modes, .help = "print the program's and the module's version"},
    {.name = "--help", .hosts = HOSTS, .oneDash = "-h", .section = Modes, .help = "print this help"},
};
// clang-format on

}  // namespace run_options

inline constexpr std::span<const RunOption> RUN_OPTIONS = run_options::TABLE;

// The row of an option by its name; null when there is none.
const RunOption* FindRunOption(const std::string& name);

// One program's rules for CollectOptions: the rows it takes, each with the
// program's modes that stand for its runs (modes[i] for the run kind 1 << i).
// A row whose runs none of the program's modes stands for is left out.
std::vector<OptionRule> OptionRulesFor(OptionHost host, std::span<const unsigned, RUN_KIND_COUNT> modes);
// The one-dash spellings screensaver daemons pass the Linux program.
std::vector<OptionSpelling> OneDashSpellings();

// Reads a given option's value as its row says: a whole number in its range
// or a positive number up to its limit into *number, a text that is not
// empty. False, with the refusal in *error, for a value the row does not take.
bool ReadOptionValue(const GivenOption& option, double* number, std::string* error);

// "low to high", as refusals and the help write a range.
std::string RangeText(const RunOption& option);
// The name and the value's name: "--hands N".
std::string Spelled(const RunOption& option);

// The entries of one section of the help, each a line or more of the form
// "  --size WxH              window or image size ...".
std::string OptionHelp(OptionHost host, HelpSection section);

// run_options.js: the options the page takes, with their limits, as the
// page's script reads them.
std::string PageOptionsScript();
