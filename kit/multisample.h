// Anti-aliasing, the same way for every host and system: the frame is drawn
// into an offscreen multisampled buffer and resolved into the drawable
// before it is presented. The host does this with OpenGL's framebuffer
// objects where the context offers them; the module's drawing stays what it
// is and never knows. Where a context offers none, frames are drawn as
// they always were.
#pragma once

#include "kit/run_description.h"

inline constexpr int ANTIALIAS_SAMPLES = 4;

struct Multisample {
    unsigned framebuffer = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    int samples = 0;  // 0: not in use
};

// Whether the current context draws in software (Mesa's llvmpipe or
// softpipe, SwiftShader, Windows' own renderer), where multisampling costs
// the processor a great deal.
bool SoftwareRenderer();

// Whether a run anti-aliases: as it asks (--antialias, --no-antialias), else
// always when it makes pictures (live false) and, in the live hosts, only
// where the renderer is not software. Call with the context current.
bool WantsAntialias(const RunDescription& run, bool live);

// Makes the buffers for a width × height frame of the given samples, with
// the context current. False, with nothing made, where the context offers
// no multisampled framebuffer.
bool CreateMultisample(Multisample* multisample, int width, int height, int samples);
// Makes the buffers again for a new size. Where that fails the record is
// emptied, and frames are drawn plainly from then on.
void ResizeMultisample(Multisample* multisample, int width, int height);
// Frames are drawn into the buffer from here on.
void BeginMultisampledFrame(const Multisample& multisample);
// Resolves the frame into the drawable, where the frame is read or shown.
void ResolveMultisampledFrame(const Multisample& multisample);
void DestroyMultisample(Multisample* multisample);

// An OpenGL function of the current context beyond 1.1, or null (each
// system's own: linux/gl_functions.cpp, windows/gl_functions.cpp).
using GlFunction = void (*)();
GlFunction FindGlFunction(const char* name);
