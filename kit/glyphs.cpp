#include "kit/glyphs.h"

namespace {

struct Glyph {
    char character;
    uint8_t rows[GLYPH_HEIGHT];
};

constexpr Glyph GLYPHS[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {'f', {3, 4, 6, 4, 4}},
    {'p', {0, 7, 5, 7, 4}}, {'s', {0, 3, 6, 1, 6}},
};

}  // namespace

const uint8_t* FindGlyphRows(char character)
{
    for (const Glyph& glyph : GLYPHS)
        if (glyph.character == character)
            return glyph.rows;
    return nullptr;
}
