// A small 5 x 7 bitmap font of our own for the printable characters from the
// space (32) to 127, drawn scaled up into the font strip and the pictures.
#pragma once

inline constexpr int GLYPH_WIDTH = 5;
inline constexpr int GLYPH_HEIGHT = 7;
inline constexpr int GLYPH_FIRST = 32;
inline constexpr int GLYPH_COUNT = 96;

// Whether pixel (x, y) of the character's glyph is set, y = 0 the top row.
// Characters outside the font are blank.
bool GlyphPixel(int character, int x, int y);
