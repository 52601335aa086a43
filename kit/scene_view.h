// The part of the OpenGL state that belongs to the host rather than the
// module: viewport, projection, depth test, colour-material tracking, the
// backdrop's clear colour, and the clearing and modelview reset before each draw.
#pragma once

// The backdrop the host clears each frame to, red, green and blue from 0 to
// 1: a dark slate rather than black, so that the game's darkest colours (a
// black or navy hand) show against it and its lightest do not glare.
inline constexpr float BACKDROP_COLOUR[3] = {0.24f, 0.26f, 0.31f};

// Sets the viewport and a perspective projection for a width × height frame
// that keeps the whole background box (±20 around the origin) in view, and
// the host's fixed state. Call again when the frame size changes.
void SetHostView(int width, int height);
// Clears colour and depth and resets the modelview matrix to identity, so
// the module's camera starts from a clean matrix each frame.
void BeginHostFrame();
