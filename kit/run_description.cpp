#include "kit/run_description.h"

#include <cstring>

#include "contract/host_channel.h"

namespace {

constexpr const char* RUN_OPTION_NAMES[] = {
    "--seed",  "--hands",    "--hand-size", "--background", "--no-background", "--skin-tones", "--no-skin-tones",
    "--stats", "--show-fps", "--delay",     "--max-fps",    "--fps",           "--antialias",  "--no-antialias",
};

std::string Range(long long low, long long high)
{
    return std::to_string(low) + " to " + std::to_string(high);
}

}  // namespace

bool IsRunOption(const GivenOption& option)
{
    for (const char* name : RUN_OPTION_NAMES)
        if (std::strcmp(option.rule->name, name) == 0)
            return true;
    return false;
}

bool ApplyRunOption(const GivenOption& option, RunDescription* description, std::string* error)
{
    const std::string name = option.rule->name;
    const std::string& value = option.value;
    RunSettings& settings = description->settings;
    long long number = 0;
    double real = 0.0;
    if (name == "--seed") {
        if (!ParseWholeNumber(value, 0, UINT32_MAX, &number))
            return OptionError(error, ValueMessage(option, Range(0, UINT32_MAX)));
        description->seed = uint32_t(number);
    } else if (name == "--hands") {
        if (!ParseWholeNumber(value, 1, CROWD_MAX_HANDS, &number))
            return OptionError(error, ValueMessage(option, Range(1, CROWD_MAX_HANDS)));
        settings.maxHands = int32_t(number);
    } else if (name == "--hand-size") {
        if (!ParseWholeNumber(value, HAND_SIZE_MIN, HAND_SIZE_MAX, &number))
            return OptionError(error, ValueMessage(option, Range(HAND_SIZE_MIN, HAND_SIZE_MAX) + " percent"));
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
        if (!ParseWholeNumber(value, 0, MAX_DELAY_MICROSECONDS, &number))
            return OptionError(error, ValueMessage(option, Range(0, MAX_DELAY_MICROSECONDS) + " microseconds"));
        description->delayMicroseconds = number;
    } else if (name == "--max-fps") {
        if (!ParseWholeNumber(value, 0, MAX_FRAME_RATE_CAP, &number))
            return OptionError(error, ValueMessage(option, Range(0, MAX_FRAME_RATE_CAP)));
        description->maxFps = int(number);
    } else if (name == "--fps") {
        if (!ParsePositiveNumber(value, MAX_FIXED_FPS, &real))
            return OptionError(error,
                               ValueMessage(option, "a number above 0, at most " + std::to_string(int(MAX_FIXED_FPS))));
        description->fps = real;
    }
    return true;
}
