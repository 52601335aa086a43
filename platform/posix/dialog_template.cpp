#include "platform/posix/dialog_template.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

// Splits one line into words and quoted texts; false on an unclosed quote.
bool Tokenize(const std::string& line, std::vector<Token>* tokens)
{
    tokens->clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            for (++i;; ++i) {
                if (i == line.size())
                    return false;
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        token.text += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.text += line[i];
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '"')
                token.text += line[i++];
        }
        tokens->push_back(token);
    }
    return true;
}

bool ToInt(const Token& token, int* value)
{
    if (token.quoted || token.text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(token.text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || number < -32768 || number > 65535)
        return false;
    *value = int(number);
    return true;
}

// Reads the integers tokens[first..first+count) into values.
bool ToInts(const std::vector<Token>& tokens, size_t first, std::initializer_list<int*> values)
{
    if (tokens.size() < first + values.size())
        return false;
    size_t i = first;
    for (int* value : values)
        if (!ToInt(tokens[i++], value))
            return false;
    return true;
}

bool ToStyles(const std::vector<Token>& tokens, size_t first, std::vector<std::string>* styles)
{
    for (size_t i = first; i < tokens.size(); ++i) {
        if (tokens[i].quoted || tokens[i].text.empty())
            return false;
        styles->push_back(tokens[i].text);
    }
    return true;
}

bool IsKnownClass(const std::string& name)
{
    return name == "BUTTON" || name == "STATIC" || name == "SCROLLBAR";
}

bool ParseLine(const std::vector<Token>& tokens, bool* sawDialog, DialogTemplate* result)
{
    const std::string& keyword = tokens[0].text;
    if (tokens[0].quoted)
        return false;
    if (keyword == "DIALOG") {
        if (*sawDialog)
            return false;  // one frame per template
        *sawDialog = true;
        return tokens.size() == 5 && ToInts(tokens, 1, {&result->x, &result->y, &result->width, &result->height});
    }
    if (!*sawDialog)
        return false;
    if (keyword == "STYLE")
        return ToStyles(tokens, 1, &result->styles);
    if (keyword == "CAPTION") {
        if (tokens.size() != 2 || !tokens[1].quoted)
            return false;
        result->caption = tokens[1].text;
        return true;
    }
    if (keyword == "FONT") {
        if (tokens.size() != 3 || !tokens[2].quoted || !ToInt(tokens[1], &result->fontPoints))
            return false;
        result->fontFace = tokens[2].text;
        return result->fontPoints > 0;
    }
    if (keyword == "CONTROL") {
        DialogControlTemplate control;
        if (tokens.size() < 8 || tokens[2].quoted || !IsKnownClass(tokens[2].text) || !tokens[3].quoted ||
            !ToInt(tokens[1], &control.id) ||
            !ToInts(tokens, 4, {&control.x, &control.y, &control.width, &control.height}) ||
            !ToStyles(tokens, 8, &control.styles))
            return false;
        control.className = tokens[2].text;
        control.text = tokens[3].text;
        result->controls.push_back(control);
        return true;
    }
    return false;
}

}  // namespace

bool DialogControlTemplate::HasStyle(const char* name) const
{
    return std::find(styles.begin(), styles.end(), name) != styles.end();
}

bool ParseDialogTemplate(const uint8_t* text, size_t size, DialogTemplate* result, std::string* error)
{
    *result = DialogTemplate{};
    const std::string all(reinterpret_cast<const char*>(text), size);
    bool sawDialog = false;
    std::vector<Token> tokens;
    size_t lineNumber = 0;
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!Tokenize(line, &tokens)) {
            *error = "unclosed quote on line " + std::to_string(lineNumber);
            return false;
        }
        if (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == ';'))
            continue;
        if (!ParseLine(tokens, &sawDialog, result)) {
            *error = "line " + std::to_string(lineNumber) + " is not understood";
            return false;
        }
    }
    if (!sawDialog) {
        *error = "no DIALOG line";
        return false;
    }
    return true;
}
