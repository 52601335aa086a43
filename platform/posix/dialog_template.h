// A dialog template as this platform embeds it: a small text resource of
// type "DIALOG". Lines (blank lines and lines starting with ';' are comments):
//   DIALOG x y width height
//   STYLE name...
//   CAPTION "text"
//   FONT points "face"
//   CONTROL id class "text" x y width height style...
// Positions and sizes are in dialog units; the controls come in tab order.
// Text is in double quotes, a quote inside it doubled. Class is BUTTON,
// STATIC or SCROLLBAR; a STATIC with SS_BITMAP names its bitmap as "#id".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DialogControlTemplate {
    int id = 0;
    std::string className;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::string> styles;

    bool HasStyle(const char* name) const;
};

struct DialogTemplate {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::string> styles;
    std::string caption;
    int fontPoints = 0;
    std::string fontFace;
    std::vector<DialogControlTemplate> controls;
};

// False, with a one-line reason in *error, when the text is not a whole
// template: a DIALOG line and well-formed lines throughout.
bool ParseDialogTemplate(const uint8_t* text, size_t size, DialogTemplate* result, std::string* error);
