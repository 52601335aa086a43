// The screensaver in a window: one of its own (SDL2, on X11 or Wayland), or
// one it is given by a screensaver daemon or the user (X11: --window-id,
// --root, $XSCREENSAVER_WINDOW). Either runs until user input (own window
// only), closing, SIGINT/SIGTERM or the module's quit request.
#pragma once

#include <string>

#include "programs/linux/options.h"

// What became of a run in a window of its own.
struct WindowResult {
    bool noDisplay = false;  // no window could be shown; nothing was run
    std::string reason;      // why, when noDisplay
    int status = 0;          // the exit status otherwise
};

WindowResult RunOwnWindow(const HostOptions& options);

// Whether an X11 or Wayland display can be opened, as a toolkit opens one;
// the reason when not.
bool FindDisplay(std::string* reason);

// Draws into the window the options name. Returns the exit status; a window
// or display that cannot be used is an error (status 1), never a fallback:
// whoever named the window is waiting for it.
int RunGivenWindow(const HostOptions& options);
