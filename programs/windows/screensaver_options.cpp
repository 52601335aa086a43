#include "programs/windows/screensaver_options.h"

#include <cctype>
#include <vector>

const char SCREENSAVER_USAGE[] =
    "Usage: knucklebrawl.scr [SWITCH] [OPTION]...\n"
    "       knucklebrawl.scr --simulate SECONDS [--seed S] [--fps F]\n"
    "\n"
    "  (none)          the settings dialog\n"
    "  /c, /c:HWND     the settings dialog, owned by the foreground window or by HWND\n"
    "  /s              the screensaver across every monitor; a key, a button or a mouse move ends it\n"
    "  /p HWND         a preview inside the window HWND, until that window closes\n"
    "\n"
    "With /s or /p, for this run only (the stored settings are left as they are):\n"
    "  --hands N, --hand-size P, --background, --no-background, --skin-tones, --no-skin-tones\n"
    "  --max-fps N, --delay MICROSECONDS, --show-fps\n"
    "  --antialias, --no-antialias   smooth edges, or not (default: on with a graphics processor,\n"
    "                  off with a software renderer)\n"
    "With /s, /p or --simulate:\n"
    "  --seed S        fixes the random seed (0 to 4294967295)\n"
    "  --stats         prints frame-time statistics when the run ends\n"
    "\n"
    "  --simulate SECONDS  plays the game headless and prints one line per game event\n"
    "  --fps F         simulated frames per second (default 60)\n"
    "  --help          this text\n"
    "\n"
    "The module knucklebrawl.dll must lie beside the screensaver.\n";

namespace {

using enum ScreensaverMode;

constexpr unsigned Bit(ScreensaverMode mode)
{
    return 1u << unsigned(mode);
}

constexpr unsigned LIVE = Bit(FullScreen) | Bit(Preview);
constexpr unsigned RUNS = LIVE | Bit(Simulate);

const OptionRule OPTION_RULES[] = {
    {"--help"},
    {"--simulate", true},
    {"--seed", true, RUNS},
    {"--stats", false, RUNS},
    {"--fps", true, Bit(Simulate)},
    {"--hands", true, RUNS},
    {"--hand-size", true, RUNS},
    {"--background", false, RUNS},
    {"--no-background", false, RUNS},
    {"--skin-tones", false, RUNS},
    {"--no-skin-tones", false, RUNS},
    {"--max-fps", true, LIVE},
    {"--delay", true, LIVE},
    {"--show-fps", false, LIVE},
    {"--antialias", false, LIVE},
    {"--no-antialias", false, LIVE},
};

const char* ModeName(ScreensaverMode mode)
{
    switch (mode) {
    case FullScreen: return "/s";
    case Preview: return "/p";
    case Simulate: return "--simulate";
    default: return "the settings dialog";
    }
}

bool ParseHandle(const std::string& text, uint64_t* value)
{
    // A handle may use all 64 bits, beyond what a signed number holds.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos ||
        (text.size() == 20 && text > "18446744073709551615"))
        return false;
    *value = 0;
    for (char digit : text)
        *value = *value * 10 + uint64_t(digit - '0');
    return true;
}

// "/s", "-S", "/c:123" → letter 's' or 'c', attached "123" (empty when none).
bool SplitSwitch(const std::string& argument, char* letter, std::string* attached, bool* hasColon)
{
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-') || argument[1] == '-')
        return false;
    *letter = char(std::tolower(static_cast<unsigned char>(argument[1])));
    *hasColon = argument.size() > 2 && argument[2] == ':';
    if (argument.size() > 2 && !*hasColon)
        return false;
    *attached = *hasColon ? argument.substr(3) : std::string();
    return true;
}

bool TakesValue(const std::string& argument)
{
    for (const OptionRule& rule : OPTION_RULES)
        if (argument == rule.name)
            return rule.takesValue;
    return false;
}

}  // namespace

bool ParseScreensaverOptions(int argc, const char* const* argv, ScreensaverOptions* options, std::string* error)
{
    *options = ScreensaverOptions{};
    // The switch Windows passes, and the options, which go to the parser
    // every program shares.
    std::vector<const char*> optionArguments;
    bool switchSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("--")) {
            optionArguments.push_back(argv[i]);
            if (TakesValue(argument) && i + 1 < argc)
                optionArguments.push_back(argv[++i]);
            continue;
        }
        char letter = 0;
        std::string handle;
        bool hasColon = false;
        if (switchSeen || !SplitSwitch(argument, &letter, &handle, &hasColon) ||
            (letter != 's' && letter != 'c' && letter != 'p'))
            return OptionError(error, "unknown argument '" + argument + "'");
        switchSeen = true;
        if (letter == 's') {
            if (hasColon)
                return OptionError(error, "/s takes no window handle");
            options->mode = FullScreen;
            continue;
        }
        // A window handle after ':' or as the next argument; /c may go without one.
        const bool nextIsHandle = !hasColon && i + 1 < argc && std::isdigit(static_cast<unsigned char>(argv[i + 1][0]));
        if (nextIsHandle)
            handle = argv[++i];
        options->mode = letter == 'c' ? Settings : Preview;
        if (handle.empty() && !hasColon && letter == 'c') {
            options->ownedByForeground = true;
            continue;
        }
        if (!ParseHandle(handle, &options->window))
            return OptionError(error,
                               std::string("/") + letter + " needs a window handle (an unsigned decimal number)");
        options->windowGiven = true;
    }

    std::vector<GivenOption> given;
    if (!CollectOptions(optionArguments, OPTION_RULES, {}, &given, error))
        return false;
    for (const GivenOption& option : given) {
        if (option.rule->modes != 0)
            continue;
        if (std::string(option.rule->name) == "--help") {
            options->mode = Help;
            return true;
        }
        if (switchSeen)
            return OptionError(error, "--simulate goes without a screensaver switch");
        if (!ParsePositiveNumber(option.value, 1e300, &options->seconds))
            return OptionError(error, ValueMessage(option, "a number of seconds above 0"));
        options->mode = Simulate;
    }
    for (const GivenOption& option : given) {
        if (option.rule->modes == 0)
            continue;
        if (!(option.rule->modes & Bit(options->mode)))
            return OptionError(error, option.spelled + " does not apply to " + ModeName(options->mode));
        if (!ApplyRunOption(option, &options->run, error))
            return false;
    }
    return true;
}
