// The screensaver run: a window (or the whole screen) with an OpenGL
// context, real elapsed time per frame, and an end on user input, window
// close, SIGINT/SIGTERM or the module's quit request.
#pragma once

#include <cstdint>
#include <string>

struct WindowOptions {
    bool fullscreen = false;
    int width = 1024, height = 768;
    int maxFps = 60;  // 0: no cap
    bool seedGiven = false;
    uint32_t seed = 0;
    std::string modulePath;
};

// What became of a window run.
struct WindowResult {
    bool noDisplay = false;  // no window could be opened; nothing was run
    std::string reason;      // why, when noDisplay
    int status = 0;          // the exit status otherwise
};

WindowResult RunWindow(const WindowOptions& options);
