#include "programs/windows/screensaver_options.h"

#include <cctype>
#include <vector>

namespace {

using enum ScreensaverMode;

constexpr unsigned Bit(ScreensaverMode mode)
{
    return 1u << unsigned(mode);
}

constexpr unsigned LIVE = Bit(FullScreen) | Bit(Preview);

// The program's modes, for the runs of the table of options: it renders no
// frames into files and prints no version.
constexpr unsigned MODES_OF_RUNS[RUN_KIND_COUNT] = {LIVE, 0, Bit(Simulate), Bit(Settings), 0};

const std::vector<OptionRule>& Rules()
{
    static const std::vector<OptionRule> rules = OptionRulesFor(ON_WINDOWS, MODES_OF_RUNS);
    return rules;
}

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
    for (const OptionRule& rule : Rules())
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
    if (!CollectOptions(optionArguments, Rules(), {}, &given, error))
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
        double seconds = 0.0;
        if (!ReadOptionValue(option, &seconds, error))
            return false;
        options->seconds = seconds;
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

namespace {

// The option as the table spells it, with its value's name.
std::string Named(const char* name)
{
    const RunOption* option = FindRunOption(name);
    return option ? Spelled(*option) : name;
}

// "  --seed S        fixes ...": the descriptions in one column where they fit.
std::string Entry(const std::string& names, const std::string& description)
{
    constexpr size_t COLUMN = 18;
    const std::string head = "  " + names;
    return head + std::string(head.size() + 2 <= COLUMN ? COLUMN - head.size() : 2, ' ') + description + "\n";
}

}  // namespace

std::string ScreensaverUsage()
{
    // The settings a run may fix, as the scene's options of the table.
    std::string scene;
    for (const RunOption& option : RUN_OPTIONS)
        if ((option.hosts & ON_WINDOWS) && option.section == HelpSection::Scene)
            scene += (scene.empty() ? "  " : ", ") + Spelled(option);
    return "Usage: knucklebrawl.scr [SWITCH] [OPTION]...\n"
           "       knucklebrawl.scr " +
        Named("--simulate") + " [" + Named("--seed") + "] [" + Named("--fps") +
        "]\n"
        "\n"
        "  (none)          the settings dialog\n"
        "  /c, /c:HWND     the settings dialog, owned by the foreground window or by HWND\n"
        "  /s              the screensaver across every monitor; a key, a button or a mouse move ends it\n"
        "  /p HWND         a preview inside the window HWND, until that window closes\n"
        "\n"
        "With /s or /p, for this run only (the stored settings are left as they are):\n" +
        scene + "\n  " + Named("--max-fps") + ", " + Named("--delay") + ", " + Named("--show-fps") + "\n  " +
        Named("--antialias") + ", " + Named("--no-antialias") +
        "   smooth edges, or not (default: on with a graphics processor,\n"
        "                  off with a software renderer)\n"
        "With /s, /p or --simulate:\n" +
        Entry(Named("--seed"), "fixes the random seed (" + RangeText(*FindRunOption("--seed")) + ")") +
        Entry(Named("--stats"), "prints frame-time statistics when the run ends") + "\n" +
        Entry(Named("--simulate"), "plays the game headless and prints one line per game event") +
        Entry(Named("--fps"), "simulated frames per second (default 60)") + Entry(Named("--help"), "this text") +
        "\n"
        "The module knucklebrawl.dll must lie beside the screensaver.\n";
}
