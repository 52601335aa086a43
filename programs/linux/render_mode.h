// --render: a run without a display, through a headless context, at a fixed
// frame delta, each frame written as a PNG plus a contact sheet of the run
// and, when asked, the run as an animated picture.
#pragma once

#include <string>

#include "programs/linux/options.h"

inline constexpr int RENDER_DEFAULT_WIDTH = 640, RENDER_DEFAULT_HEIGHT = 480;

// Renders options.frames frames into options.renderFolder, first removing
// the frames and sheet an earlier run left there. Says startLine on
// standard error once the module and the context are ready, before the
// folder is touched. Returns the process exit status.
int RunRender(const HostOptions& options, const std::string& startLine = {});
