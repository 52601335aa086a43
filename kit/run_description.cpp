#include "kit/run_description.h"

bool IsRunOption(const GivenOption& option)
{
    const RunOption* row = FindRunOption(option.rule->name);
    return row && row->describesRun;
}

bool ApplyRunOption(const GivenOption& option, RunDescription* description, std::string* error)
{
    const std::string name = option.rule->name;
    RunSettings& settings = description->settings;
    double number = 0.0;
    if (!ReadOptionValue(option, &number, error))
        return false;
    if (name == "--seed") {
        description->seed = uint32_t(number);
    } else if (name == "--hands") {
        settings.maxHands = int32_t(number);
    } else if (name == "--hand-size") {
        settings.handSize = int32_t(number);
    } else if (name == "--background" || name == "--no-background") {
        if (settings.drawBackground)
            return OptionError(error, "--background and --no-background cannot be combined");
        settings.drawBackground = name == "--background";
    } else if (name == "--skin-tones" || name == "--no-skin-tones") {
        if (settings.skinTones)
            return OptionError(error, "--skin-tones and --no-skin-tones cannot be combined");
        settings.skinTones = name == "--skin-tones";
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
