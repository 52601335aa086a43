#include "programs/linux/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "contract/host_channel.h"

namespace {

constexpr int MAX_SIDE = 16384;
// What the daemon's settings panel shows for a control it passes nothing
// for (packaging/knucklebrawl.xml): a slider or check box at its default.
constexpr RunSettings PANEL_SETTINGS = [] {
    RunSettings settings;
    settings[MAX_HANDS_SETTING] = 20;
    settings[HAND_SIZE_SETTING] = 200;
    settings[DRAW_BACKGROUND_SETTING] = 0;
    settings[SKIN_TONES_SETTING] = 0;
    return settings;
}();
// Window ids are 29 bits on the wire; anything a 32-bit id can hold is let
// through for the server to judge.
constexpr unsigned long long MAX_WINDOW_ID = 0xFFFFFFFFull;

using enum HostMode;

constexpr unsigned Bit(HostMode mode)
{
    return 1u << unsigned(mode);
}

constexpr unsigned WINDOW = Bit(Window), RENDER = Bit(Render), SIMULATE = Bit(Simulate);

// The program's modes, for the runs of the table of options.
constexpr unsigned MODES_OF_RUNS[RUN_KIND_COUNT] = {WINDOW, RENDER, SIMULATE, Bit(Settings), Bit(Version)};

bool Named(const GivenOption& option, const char* name)
{
    return std::string(option.rule->name) == name;
}

HostMode ModeOf(const GivenOption& option)
{
    const std::string name = option.rule->name;
    return name == "--render"  ? Render
        : name == "--simulate" ? Simulate
        : name == "--settings" ? Settings
        : name == "--help"     ? Help
                               : Version;
}

const char* ModeName(HostMode mode)
{
    switch (mode) {
    case Render: return "--render";
    case Simulate: return "--simulate";
    case Settings: return "--settings";
    case Help: return "--help";
    case Version: return "--version";
    default: return "the window mode";
    }
}

bool ParseSize(const std::string& text, int* width, int* height)
{
    const size_t x = text.find('x');
    long long w = 0, h = 0;
    if (x == std::string::npos || !ParseWholeNumber(text.substr(0, x), 1, MAX_SIDE, &w) ||
        !ParseWholeNumber(text.substr(x + 1), 1, MAX_SIDE, &h))
        return false;
    *width = int(w);
    *height = int(h);
    return true;
}

// Decimal, or hexadecimal after 0x.
bool ParseWindowId(const std::string& text, uint64_t* id)
{
    if (text.empty() || !std::isxdigit(static_cast<unsigned char>(text[0])))
        return false;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || parsed == 0 || parsed > MAX_WINDOW_ID)
        return false;
    *id = parsed;
    return true;
}

// The options of this program alone (the run options are the kit's).
bool ApplyHostOption(const GivenOption& option, HostOptions* options, std::string* error)
{
    const std::string name = option.rule->name;
    const std::string& value = option.value;
    double number = 0.0;
    if (!ReadOptionValue(option, &number, error))
        return false;
    if (name == "--render") {
        options->renderFolder = value;
    } else if (name == "--simulate") {
        options->seconds = number;
    } else if (name == "--fullscreen") {
        options->fullscreen = true;
    } else if (name == "--window-id") {
        if (!ParseWindowId(value, &options->windowId))
            return OptionError(error, ValueMessage(option, "a window id, decimal or 0x hexadecimal"));
        options->target = WindowTarget::GivenWindow;
    } else if (name == "--root") {
        options->target = WindowTarget::RootWindow;
    } else if (name == "--display") {
        options->display = value;
    } else if (name == "--size") {
        if (!ParseSize(value, &options->width, &options->height))
            return OptionError(error, ValueMessage(option, "WxH, e.g. 640x480"));
        options->sizeGiven = true;
    } else if (name == "--animation") {
        options->animationPath = value;
    } else if (name == "--frames") {
        options->frames = int(number);
    } else if (name == "--module") {
        // A path the user gives is a path, never a name for the library
        // search: "mymod.so" is the one in the current folder.
        options->run.modulePath = value.find('/') == std::string::npos ? "./" + value : value;
    }
    // --window, --visual, --install and --noinstall change nothing: the own
    // window is the default, and a given window's own visual and colour map
    // are always used.
    return true;
}

// Where the window mode draws, once every option is in: a window the user
// named, the root window, or else the window a screensaver daemon passes in
// the environment, unless the user asked for a window of their own.
bool ChooseWindowTarget(const std::vector<GivenOption>& given, const char* daemonWindow, HostOptions* options,
                        std::string* error)
{
    bool root = false, windowId = false, ownWindow = false;
    for (const GivenOption& option : given) {
        root = root || Named(option, "--root");
        windowId = windowId || Named(option, "--window-id");
        ownWindow = ownWindow || Named(option, "--fullscreen") || Named(option, "--size") || Named(option, "--window");
    }
    if (root && windowId)
        return OptionError(error, "--root and --window-id cannot be combined");
    if ((root || windowId) && ownWindow)
        return OptionError(error,
                           std::string(root ? "--root" : "--window-id") +
                               " draws into a window that exists; --window, --fullscreen and --size do not apply");
    const bool daemonWindowGiven = daemonWindow && *daemonWindow;
    if (windowId || ownWindow || !daemonWindowGiven)
        return true;
    if (!ParseWindowId(daemonWindow, &options->windowId))
        return OptionError(error, std::string("XSCREENSAVER_WINDOW is not a window id: '") + daemonWindow + "'");
    // The daemon's window stands in for the root window too.
    options->target = WindowTarget::GivenWindow;
    return true;
}

// Whether the window mode draws into the window the daemon passes in the
// environment (ChooseWindowTarget's rule).
bool DaemonWindowUsed(const std::vector<GivenOption>& given, const char* daemonWindow)
{
    const bool ownOrGiven = std::ranges::any_of(given, [](const GivenOption& option) {
        return Named(option, "--window-id") || Named(option, "--fullscreen") || Named(option, "--size") ||
            Named(option, "--window");
    });
    return daemonWindow && *daemonWindow && !ownOrGiven;
}

}  // namespace

bool ParseHostOptions(int argc, const char* const* argv, const char* daemonWindow, HostOptions* options,
                      std::string* error)
{
    *options = HostOptions{};
    static const std::vector<OptionRule> rules = OptionRulesFor(ON_LINUX, MODES_OF_RUNS);
    static const std::vector<OptionSpelling> spellings = OneDashSpellings();
    std::vector<GivenOption> given;
    if (!CollectOptions(std::span(argv + 1, size_t(argc > 0 ? argc - 1 : 0)), rules, spellings, &given, error))
        return false;
    // The mode first, so that each option can be judged by it. Asking for
    // help or the version wins over everything else.
    HostMode chosen = Window;
    bool help = false, version = false;
    for (const GivenOption& option : given) {
        if (option.rule->modes != 0)
            continue;
        const HostMode mode = ModeOf(option);
        help = help || mode == Help;
        version = version || mode == Version;
        if (mode == Help || mode == Version)
            continue;
        if (chosen != Window)
            return OptionError(error, std::string(ModeName(chosen)) + " and " + option.spelled + " cannot be combined");
        chosen = mode;
    }
    options->mode = help ? Help : version ? Version : chosen;
    if (options->mode == Help)
        return true;
    for (const GivenOption& option : given) {
        if (option.rule->modes == 0 || (options->mode == Version && !Named(option, "--module")))
            continue;
        if (!(option.rule->modes & Bit(options->mode)))
            return OptionError(error,
                               option.spelled + " does not apply to " + ModeName(options->mode) +
                                   (options->mode == Window && Named(option, "--fps")
                                        ? "; --max-fps N caps a window's frame rate"
                                        : ""));
        if (!(IsRunOption(option) ? ApplyRunOption(option, &options->run, error)
                                  : ApplyHostOption(option, options, error)))
            return false;
    }
    for (const GivenOption& option : given)
        if (option.rule->modes == 0 && !ApplyHostOption(option, options, error))
            return false;
    if (options->mode == Render && options->frames == 0)
        return OptionError(error, "--render needs --frames N");
    if (options->mode == Window && !ChooseWindowTarget(given, daemonWindow, options, error))
        return false;
    // The daemon runs the program on the root window or in the window it
    // passes, and passes only the options its panel's controls have moved
    // from their defaults. What the panel shows is what is drawn: a control
    // left at its default stands for that default, not for the settings file.
    const bool daemonRun = options->target == WindowTarget::RootWindow || DaemonWindowUsed(given, daemonWindow);
    if (options->mode == Window && daemonRun) {
        RunSettings& settings = options->run.settings;
        for (int slot = 0; slot < SETTING_SLOT_COUNT; ++slot)
            settings[slot] = settings[slot].value_or(*PANEL_SETTINGS[slot]);
    }
    // In a window a screensaver daemon gives, the daemon's own default pause.
    const bool delayGiven =
        std::ranges::any_of(given, [](const GivenOption& option) { return Named(option, "--delay"); });
    if (options->mode == Window && options->target != WindowTarget::OwnWindow && !delayGiven)
        options->run.delayMicroseconds = DAEMON_DEFAULT_DELAY;
    return true;
}

std::string HostUsage()
{
    const struct {
        HelpSection section;
        const char* heading;
    } sections[] = {
        {HelpSection::Draws, "Where it draws:"},
        {HelpSection::Runs, "How it runs:"},
        {HelpSection::Scene, "The scene, for this run only (the settings file is left as it is):"},
        {HelpSection::Modes, "Other modes:"},
    };
    std::string usage = "Usage: knucklebrawl [OPTION]...\n"
                        "Runs the Knucklebrawl screensaver in a window; ends on a key, a mouse button\n"
                        "or a mouse move.\n";
    for (const auto& part : sections)
        usage += "\n" + std::string(part.heading) + "\n" + OptionHelp(ON_LINUX, part.section);
    return usage +
        "\n"
        "Screensaver daemons may use one dash: -root, -window-id, -delay, -hands,\n"
        "-hand-size, -background, -no-background, -skin-tones, -no-skin-tones,\n"
        "-display, -fps for --show-fps, -window for a window of its own and -h for\n"
        "--help; -visual VISUAL, -install and -noinstall are accepted and ignored (the\n"
        "window's own visual and colour map are always used).\n"
        "Without --window-id, --root, --fullscreen or --size, a window id in\n"
        "$XSCREENSAVER_WINDOW is drawn into.\n"
        "Without a display (none set, or $DISPLAY unreachable) the window mode renders\n"
        "12 seconds (360 frames) into ./knucklebrawl-frames, with the animation\n"
        "run.webp there.\n"
        "Settings are read from $XDG_CONFIG_HOME/Grommetworks/KBRWL (default\n"
        "~/.config).\n";
}
