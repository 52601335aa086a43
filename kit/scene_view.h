// The part of the OpenGL state that belongs to the host rather than the
// module: viewport, projection, depth test, colour-material tracking, the
// backdrop's clear colour, and the clearing and modelview reset before each draw.
#pragma once

// Sets the viewport and a perspective projection for a width × height frame
// that keeps the whole background box (±20 around the origin) in view, and
// the host's fixed state. Call again when the frame size changes.
void SetHostView(int width, int height);
// Clears colour and depth and resets the modelview matrix to identity, so
// the module's camera starts from a clean matrix each frame.
void BeginHostFrame();
