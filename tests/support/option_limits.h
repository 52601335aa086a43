// The values at the limits of every ranged option a program takes, and just
// outside them, from the table of options: a parser that keeps limits of
// its own, or takes a value the table does not, fails the tests built on it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "kit/run_options.h"

struct LimitCase {
    const RunOption* option;
    std::string value;
    bool accepted;
};

inline std::vector<LimitCase> LimitCases(OptionHost host)
{
    const auto text = [](double number) {
        char written[40];
        std::snprintf(written, sizeof written, "%.17g", number);
        return std::string(written);
    };
    std::vector<LimitCase> cases;
    for (const RunOption& option : RUN_OPTIONS) {
        if (!(option.hosts & host))
            continue;
        if (option.kind == ValueKind::WholeNumber) {
            cases.push_back({&option, text(option.low), true});
            cases.push_back({&option, text(option.high), true});
            cases.push_back({&option, text(option.low - 1), false});
            cases.push_back({&option, text(option.high + 1), false});
        } else if (option.kind == ValueKind::PositiveNumber) {
            cases.push_back({&option, text(option.high), true});
            cases.push_back({&option, "0", false});
            cases.push_back({&option, text(option.high * 1.0001), false});
        }
    }
    return cases;
}
