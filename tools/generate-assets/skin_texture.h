// The hand's skin: one drawing (soft noise, knuckle creases, wrinkles over the
// knuckles, palm lines and nails) laid out where the model's texture
// coordinates put each part, painted in a given tone.
#pragma once

#include "image.h"

// The drawing in `tone`; its average colour comes out close to the tone.
Image PaintSkin(Colour tone);
