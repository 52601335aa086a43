// Reading a program's command line, the same way in every program: an
// option is "--name", "--name VALUE" or "--name=VALUE"; a value never starts
// with "--", so a forgotten value is never taken for the next option; an
// option given twice is an error; a number is written plainly (no sign, no
// space around it) and must lie in its range.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// An option a program takes. Modes are the program's own, as bits: the
// modes the option applies to, or 0 for an option that chooses a mode.
struct OptionRule {
    const char* name;
    bool takesValue = false;
    unsigned modes = 0;
};

// Another spelling of an option (screensaver daemons pass "-root" for "--root").
struct OptionSpelling {
    const char* spelled;
    const char* name;
};

struct GivenOption {
    const OptionRule* rule = nullptr;
    std::string spelled;  // as the user wrote it
    std::string value;
};

// Collects arguments (argv without the program) into given options. False,
// with a message naming the argument in *error, for an unknown argument, a
// missing value, a value where none is taken, or an option given twice.
bool CollectOptions(std::span<const char* const> arguments, std::span<const OptionRule> rules,
                    std::span<const OptionSpelling> spellings, std::vector<GivenOption>* given, std::string* error);

// Numbers as options write them: false unless the whole text is one.
bool ParseWholeNumber(const std::string& text, long long low, long long high, long long* value);
// A number above 0 and at most `high`, with or without a fraction.
bool ParsePositiveNumber(const std::string& text, double high, double* value);

// Puts the message in *error and returns false: a refusal in one line.
bool OptionError(std::string* error, const std::string& message);

// "bad value for --name: 'text' (expected …)"
std::string ValueMessage(const GivenOption& option, const std::string& expected);
