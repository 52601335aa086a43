// The host's small lettering: 3 × 5 cell glyphs for the digits, the point
// and the few letters its readouts need ("fps", "s"), for the frame-rate
// overlay and the contact sheet's captions.
#pragma once

#include <cstdint>

inline constexpr int GLYPH_WIDTH = 3, GLYPH_HEIGHT = 5;
inline constexpr int GLYPH_ADVANCE = 4;  // cells from one glyph to the next

// The glyph's rows, top row first, bit 2 the left cell; null for a
// character it has none for, such as a space.
const uint8_t* FindGlyphRows(char character);
