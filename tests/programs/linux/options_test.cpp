// knucklebrawl's parser against the table of options: each ranged option
// takes its limits and refuses the values just outside them, naming itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/linux/options.h"
#include "tests/support/option_limits.h"

namespace {

// A run the option applies to, without it.
std::vector<const char*> RunFor(const RunOption& option)
{
    if (option.runs == 0 || (option.runs & LIVE_RUN))
        return {"knucklebrawl"};
    if (option.runs & SIMULATE_RUN)
        return {"knucklebrawl", "--simulate", "1"};
    if (std::string(option.name) == "--frames")
        return {"knucklebrawl", "--render", "out"};
    return {"knucklebrawl", "--render", "out", "--frames", "1"};
}

TEST(HostOptions, TakeTheLimitsOfTheTable)
{
    const std::vector<LimitCase> cases = LimitCases(ON_LINUX);
    ASSERT_FALSE(cases.empty());
    for (const LimitCase& limit : cases) {
        std::vector<const char*> argv = RunFor(*limit.option);
        argv.push_back(limit.option->name);
        argv.push_back(limit.value.c_str());
        SCOPED_TRACE(std::string(limit.option->name) + " " + limit.value);
        HostOptions options;
        std::string error;
        EXPECT_EQ(ParseHostOptions(int(argv.size()), argv.data(), nullptr, &options, &error), limit.accepted) << error;
        if (!limit.accepted) {
            EXPECT_NE(error.find("bad value for " + std::string(limit.option->name)), std::string::npos) << error;
        }
    }
}

}  // namespace
