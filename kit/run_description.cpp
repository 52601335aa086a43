#include "kit/run_description.h"

bool IsRunOption(const GivenOption& option)
{
    const RunOption* row = FindRunOption(option.rule->name);
    return row && row->describesRun;
}

bool ApplyRunOption(const GivenOption& option, RunDescription* description, std::string* error)
{
    const std::string name = option.rule->name;
    double number = 0.0;
    if (!ReadOptionValue(option, &number, error))
        return false;
    const RunOption& row = *FindRunOption(name);
    if (row.setting != NO_SETTING) {
        std::optional<int32_t>& value = description->settings[row.setting];
        if (row.kind != ValueKind::Switch) {
            value = int32_t(number);
            return true;
        }
        // A setting's switch comes as a pair: --skin-tones and --no-skin-tones.
        const bool off = name.starts_with("--no-");
        const std::string on = off ? "--" + name.substr(5) : name;
        if (value)
            return OptionError(error, on + " and --no-" + on.substr(2) + " cannot be combined");
        value = off ? 0 : 1;
    } else if (name == "--seed") {
        description->seed = uint32_t(number);
    } else if (name == "--antialias" || name == "--no-antialias") {
        if (description->antialias)
            return OptionError(error, "--antialias and --no-antialias cannot be combined");
        description->antialias = name == "--antialias";
    } else if (name == "--stats") {
        description->printStats = true;
    } else if (name == "--show-fps") {
        description->showFps = true;
    } else if (name == "--delay") {
        description->delayMicroseconds = int64_t(number);
    } else if (name == "--max-fps") {
        description->maxFps = int(number);
    } else if (name == "--fps") {
        description->fps = number;
    }
    return true;
}
