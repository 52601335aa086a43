#include "kit/command_line.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

const OptionRule* FindRule(std::span<const OptionRule> rules, const std::string& name)
{
    for (const OptionRule& rule : rules)
        if (name == rule.name)
            return &rule;
    return nullptr;
}

std::string CanonicalName(std::span<const OptionSpelling> spellings, const std::string& spelled)
{
    for (const OptionSpelling& spelling : spellings)
        if (spelled == spelling.spelled)
            return spelling.name;
    return spelled;
}

// strtoll and strtod take leading white space and a sign; an option's
// number takes neither.
bool StartsPlainly(const std::string& text)
{
    return !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '.');
}

}  // namespace

bool CollectOptions(std::span<const char* const> arguments, std::span<const OptionRule> rules,
                    std::span<const OptionSpelling> spellings, std::vector<GivenOption>* given, std::string* error)
{
    given->clear();
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string spelled = arguments[i];
        std::string value;
        bool valueInline = false;
        const size_t equals = spelled.find('=');
        if (spelled.starts_with("--") && equals != std::string::npos) {
            value = spelled.substr(equals + 1);
            spelled.resize(equals);
            valueInline = true;
        }
        const OptionRule* rule = FindRule(rules, CanonicalName(spellings, spelled));
        if (!rule)
            return OptionError(error, "unknown argument '" + std::string(arguments[i]) + "'");
        if (rule->takesValue && !valueInline) {
            if (i + 1 >= arguments.size() || std::string(arguments[i + 1]).starts_with("--"))
                return OptionError(error, spelled + " needs a value");
            value = arguments[++i];
        } else if (!rule->takesValue && valueInline) {
            return OptionError(error, spelled + " takes no value");
        }
        for (const GivenOption& earlier : *given)
            if (earlier.rule == rule)
                return OptionError(error, spelled + " is given more than once");
        given->push_back({rule, spelled, value});
    }
    return true;
}

bool ParseWholeNumber(const std::string& text, long long low, long long high, long long* value)
{
    if (!StartsPlainly(text))
        return false;
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

bool ParsePositiveNumber(const std::string& text, double high, double* value)
{
    // Decimal only: strtod would also read "inf", "nan" and hexadecimal.
    if (!StartsPlainly(text) || text.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed) || !(parsed > 0.0) || parsed > high)
        return false;
    *value = parsed;
    return true;
}

bool OptionError(std::string* error, const std::string& message)
{
    *error = message;
    return false;
}

std::string ValueMessage(const GivenOption& option, const std::string& expected)
{
    return "bad value for " + option.spelled + ": '" + option.value + "' (expected " + expected + ")";
}
