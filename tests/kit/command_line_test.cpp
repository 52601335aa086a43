// The command line every program reads the same way: options and their
// values, the errors a user can make, and the run options' limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/command_line.h"
#include "kit/run_description.h"

namespace {

const OptionRule RULES[] = {
    {"--mode"},
    {"--name", true, 1},
    {"--flag", false, 1},
    {"--seed", true, 1},
    {"--hands", true, 1},
    {"--hand-size", true, 1},
    {"--fps", true, 1},
    {"--delay", true, 1},
    {"--background", false, 1},
    {"--no-background", false, 1},
};
const OptionSpelling SPELLINGS[] = {{"-flag", "--flag"}};

struct Parsed {
    bool valid = false;
    std::string error;
    RunDescription run;
    std::vector<GivenOption> given;
};

Parsed Parse(const std::vector<const char*>& arguments)
{
    Parsed parsed;
    parsed.valid = CollectOptions(arguments, RULES, SPELLINGS, &parsed.given, &parsed.error);
    for (const GivenOption& option : parsed.given)
        if (parsed.valid && IsRunOption(option))
            parsed.valid = ApplyRunOption(option, &parsed.run, &parsed.error);
    return parsed;
}

TEST(CommandLine, OptionsAndTheirValues)
{
    const Parsed parsed = Parse({"--name", "a b", "-flag", "--seed=7", "--mode"});
    ASSERT_TRUE(parsed.valid) << parsed.error;
    ASSERT_EQ(parsed.given.size(), 4u);
    EXPECT_STREQ(parsed.given[0].rule->name, "--name");
    EXPECT_EQ(parsed.given[0].value, "a b");
    EXPECT_STREQ(parsed.given[1].rule->name, "--flag");
    EXPECT_EQ(parsed.given[1].spelled, "-flag");
    EXPECT_EQ(parsed.given[2].value, "7");
    EXPECT_EQ(parsed.run.seed, 7u);
}

TEST(CommandLine, MistakesAreErrorsThatNameTheArgument)
{
    const struct {
        std::vector<const char*> arguments;
        const char* named;
    } cases[] = {
        {{"--other"}, "'--other'"},
        {{"--name"}, "--name needs a value"},
        // A forgotten value is never the next option.
        {{"--name", "--flag"}, "--name needs a value"},
        {{"--flag=1"}, "--flag takes no value"},
        {{"--name", "a", "--name", "b"}, "--name is given more than once"},
        {{"-flag", "--flag"}, "is given more than once"},
        {{"--background", "--no-background"}, "--background and --no-background cannot be combined"},
        {{"--no-background", "--background"}, "--background and --no-background cannot be combined"},
        {{"--seed", "4294967296"}, "--seed: '4294967296'"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", " 5"}, "--seed"},
        {{"--seed", "\t5"}, "--seed"},
        {{"--seed", "+5"}, "--seed"},
        {{"--seed", "5 "}, "--seed"},
        {{"--hands", "0"}, "1 to 1000"},
        {{"--hands", "1001"}, "1 to 1000"},
        {{"--hand-size", "1001"}, "1 to 1000 percent"},
        {{"--fps", "0"}, "--fps"},
        {{"--fps", "10000.5"}, "at most 10000"},
        {{"--fps", "1e9"}, "--fps"},
        {{"--fps", "inf"}, "--fps"},
        {{"--fps", "nan"}, "--fps"},
        {{"--fps", "0x10"}, "--fps"},
        {{"--delay", "10000001"}, "microseconds"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.arguments);
        std::string trace;
        for (const char* argument : c.arguments)
            trace += std::string(argument) + " ";
        EXPECT_FALSE(parsed.valid) << trace;
        EXPECT_NE(parsed.error.find(c.named), std::string::npos) << trace << "→ " << parsed.error;
    }
}

TEST(CommandLine, TheLimitsThemselvesAreAccepted)
{
    const Parsed parsed =
        Parse({"--seed", "4294967295", "--hands", "1000", "--hand-size", "1", "--fps", "10000", "--delay", "10000000"});
    ASSERT_TRUE(parsed.valid) << parsed.error;
    EXPECT_EQ(parsed.run.seed, 4294967295u);
    EXPECT_EQ(parsed.run.settings[MAX_HANDS_SETTING], 1000);
    EXPECT_EQ(parsed.run.settings[HAND_SIZE_SETTING], 1);
    EXPECT_EQ(parsed.run.fps, 10000.0);
    EXPECT_EQ(parsed.run.delayMicroseconds, 10000000);
}

}  // namespace
