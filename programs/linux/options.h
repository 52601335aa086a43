// The command line of knucklebrawl: one mode, where it draws, and the run
// description every mode is handed.
#pragma once

#include <cstdint>
#include <string>

#include "kit/run_description.h"

enum class HostMode { Window, Render, Simulate, Settings, Help, Version };

enum class WindowTarget {
    OwnWindow,    // a window of its own, or the whole screen
    GivenWindow,  // an existing window, by its id
    RootWindow,   // the screen's root window, or the daemon's stand-in for it
};

// The pause after every frame in a window a daemon gives, unless --delay
// says otherwise: the default GL display modes of screensaver daemons have,
// and what the daemon's frame-rate slider starts at.
inline constexpr int64_t DAEMON_DEFAULT_DELAY = 30000;

struct HostOptions {
    HostMode mode = HostMode::Window;
    RunDescription run;
    std::string display;  // the X display to use (-display); empty: $DISPLAY
    // The window mode.
    WindowTarget target = WindowTarget::OwnWindow;
    uint64_t windowId = 0;  // for GivenWindow
    bool fullscreen = false;
    bool sizeGiven = false;  // else each mode's default size
    int width = 0, height = 0;
    // --render: DIR/frame-NNNN.png and DIR/sheet.png.
    std::string renderFolder;
    int frames = 0;
    std::string animationPath;  // --animation: also the run as an animated picture; empty: none
    // --simulate.
    double seconds = 0.0;
};

// Parses argv, and the window id a screensaver daemon may pass in the
// environment (null when none). False with a message naming the bad
// argument in *error.
bool ParseHostOptions(int argc, const char* const* argv, const char* daemonWindow, HostOptions* options,
                      std::string* error);

// The --help text.
std::string HostUsage();
