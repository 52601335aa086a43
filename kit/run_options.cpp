#include "kit/run_options.h"

#include <cstdio>

namespace {

// Where the help's descriptions begin.
constexpr size_t HELP_COLUMN = 26;

std::string WholeText(double number)
{
    return std::to_string((long long)number);
}

// The help line with its range filled in and each line after the first
// indented to the descriptions' column.
std::string HelpLines(const RunOption& option)
{
    std::string help = option.help;
    const size_t range = help.find("{range}");
    if (range != std::string::npos)
        help.replace(range, 7, RangeText(option));
    std::string lines;
    for (char c : help) {
        lines += c;
        if (c == '\n')
            lines.append(HELP_COLUMN, ' ');
    }
    return lines + "\n";
}

}  // namespace

const RunOption* FindRunOption(const std::string& name)
{
    for (const RunOption& option : RUN_OPTIONS)
        if (name == option.name)
            return &option;
    return nullptr;
}

std::vector<OptionRule> OptionRulesFor(OptionHost host, std::span<const unsigned, RUN_KIND_COUNT> modes)
{
    std::vector<OptionRule> rules;
    for (const RunOption& option : RUN_OPTIONS) {
        if (!(option.hosts & host))
            continue;
        unsigned hostModes = 0;
        for (int kind = 0; kind < RUN_KIND_COUNT; ++kind)
            if (option.runs & (1u << kind))
                hostModes |= modes[size_t(kind)];
        if (option.runs != 0 && hostModes == 0)
            continue;
        rules.push_back({option.name, option.kind != ValueKind::Switch, hostModes});
    }
    return rules;
}

std::vector<OptionSpelling> OneDashSpellings()
{
    std::vector<OptionSpelling> spellings;
    for (const RunOption& option : RUN_OPTIONS)
        if (option.oneDash)
            spellings.push_back({option.oneDash, option.name});
    return spellings;
}

bool ReadOptionValue(const GivenOption& option, double* number, std::string* error)
{
    const RunOption* row = FindRunOption(option.rule->name);
    if (!row)
        return true;
    const std::string unit = row->unit ? row->unit : "";
    switch (row->kind) {
    case ValueKind::WholeNumber: {
        long long whole = 0;
        if (!ParseWholeNumber(option.value, (long long)row->low, (long long)row->high, &whole))
            return OptionError(error, ValueMessage(option, RangeText(*row) + (unit.empty() ? "" : " " + unit)));
        *number = double(whole);
        return true;
    }
    case ValueKind::PositiveNumber:
        if (!ParsePositiveNumber(option.value, row->high, number))
            return OptionError(error,
                               ValueMessage(option,
                                            unit.empty() ? "a number above 0, at most " + WholeText(row->high)
                                                         : "a number of " + unit + " above 0"));
        return true;
    case ValueKind::Text:
        // Named as the table names it, whichever spelling was given.
        if (option.value.empty())
            return OptionError(error, std::string(row->name) + " needs " + unit);
        return true;
    default: return true;
    }
}

std::string RangeText(const RunOption& option)
{
    return WholeText(option.low) + " to " + WholeText(option.high);
}

std::string Spelled(const RunOption& option)
{
    return option.value ? std::string(option.name) + " " + option.value : std::string(option.name);
}

std::string OptionHelp(OptionHost host, HelpSection section)
{
    std::string help;
    const RunOption* entry = nullptr;  // the one whose help ends the entry
    std::string names;
    const auto finish = [&] {
        if (!entry)
            return;
        const std::string head = "  " + names;
        help += head.size() < HELP_COLUMN ? head + std::string(HELP_COLUMN - head.size(), ' ')
                                          : head + "\n" + std::string(HELP_COLUMN, ' ');
        help += HelpLines(*entry);
        entry = nullptr;
    };
    for (const RunOption& option : RUN_OPTIONS) {
        if (!(option.hosts & host) || option.section != section || option.entry == HelpEntry::Unlisted)
            continue;
        if (option.entry == HelpEntry::Listed) {
            finish();
            entry = &option;
            names = Spelled(option);
        } else {
            names += (option.entry == HelpEntry::Alternative ? ", " : " ") + Spelled(option);
        }
    }
    finish();
    return help;
}

std::string PageOptionsScript()
{
    std::string script = "// The address parameters the page takes, with their limits: made by the build\n"
                         "// from the programs' table of options.\n"
                         "'use strict';\n"
                         "\n"
                         "const RUN_OPTIONS = [\n";
    for (const RunOption& option : RUN_OPTIONS) {
        if (!(option.hosts & ON_PAGE))
            continue;
        script += "  {parameter: '" + std::string(option.name + 2) + "', kind: '";
        switch (option.kind) {
        case ValueKind::WholeNumber:
            script += "whole', min: " + WholeText(option.low) + ", max: " + WholeText(option.high);
            break;
        case ValueKind::PositiveNumber: {
            char high[32];
            std::snprintf(high, sizeof high, "%.15g", option.high);
            script += "positive', max: " + std::string(high);
            break;
        }
        default: script += "switch'"; break;
        }
        if (option.setting != NO_SETTING)
            script += ", setting: '" + std::string(SETTING_NAMES[option.setting]) + "'";
        script += "},\n";
    }
    script += "];\n"
              "\n"
              "// The stored settings in the order the scene takes their overrides.\n"
              "const SETTING_SLOTS = [";
    for (int slot = 0; slot < SETTING_SLOT_COUNT; ++slot)
        script += std::string(slot ? ", '" : "'") + SETTING_NAMES[slot] + "'";
    return script + "];\n";
}
