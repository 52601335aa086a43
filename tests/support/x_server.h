// A private X server (Xvfb) on a display number it picks itself, for tests
// of windows and dialogs; stopped when the record goes.
#pragma once

#include <string>
#include <vector>

#include "tests/support/processes.h"

struct XServer {
    RunningProgram server;
    std::string display;  // ":N", or empty when it did not start

    // extra: more of the server's options (such as "-extension", "GLX").
    explicit XServer(const std::string& screen = "1024x768x24", const std::vector<std::string>& extra = {});
};
