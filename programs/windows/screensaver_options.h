// The screensaver's command line: the switches Windows passes a screensaver
// (/s, /c[:HWND], /p HWND; the letter in any case, ':' or a space before a
// window handle, which is an unsigned decimal number) and the options it
// shares with the Linux program, read by the same parser with the same limits.
#pragma once

#include <cstdint>
#include <string>

#include "kit/run_description.h"

enum class ScreensaverMode {
    Settings,    // no switch, /c, /c:HWND: the settings dialog
    FullScreen,  // /s: the screensaver across every monitor
    Preview,     // /p HWND: drawn inside the given window until it closes
    Simulate,    // --simulate SECONDS: the game headless, its events printed
    Help,        // --help
};

struct ScreensaverOptions {
    ScreensaverMode mode = ScreensaverMode::Settings;
    // The window that owns the dialog or holds the preview. /c without one
    // means the window in the foreground; no switch at all means none.
    bool windowGiven = false;
    uint64_t window = 0;
    bool ownedByForeground = false;
    RunDescription run;
    double seconds = 0.0;  // --simulate
};

// Parses argv. False with a message naming the bad argument in *error.
bool ParseScreensaverOptions(int argc, const char* const* argv, ScreensaverOptions* options, std::string* error);

// The --help text.
std::string ScreensaverUsage();
