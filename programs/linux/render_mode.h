// --render: a run without a display, through a headless context, at a fixed
// frame delta, each frame written as a PNG plus a contact sheet of the run.
#pragma once

#include "programs/linux/options.h"

inline constexpr int RENDER_DEFAULT_WIDTH = 640, RENDER_DEFAULT_HEIGHT = 480;

// Renders options.frames frames into options.renderFolder. Returns the
// process exit status.
int RunRender(const HostOptions& options);
