// What every run of the module is told, whichever program and mode runs
// it: parsed once from the command line and handed to the mode.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "kit/command_line.h"
#include "kit/run_options.h"

// Settings a host fixes for one run over the stored ones, by their slots
// (a switch is 0 or 1). The module applies them after reading its settings
// and never writes them back.
using RunSettings = std::array<std::optional<int32_t>, SETTING_SLOT_COUNT>;

struct RunDescription {
    std::string modulePath;        // empty: the program's own search
    std::optional<uint32_t> seed;  // else the module seeds from its clock
    RunSettings settings;
    bool printStats = false;        // frame-time statistics when the run ends
    bool showFps = false;           // the frame-rate readout over a corner
    int64_t delayMicroseconds = 0;  // a pause after every frame, as screensaver daemons ask
    int maxFps = 60;                // a live window's frame-rate cap; 0: none
    std::optional<double> fps;      // a headless run's fixed frame rate; else its mode's default
    std::optional<bool> antialias;  // else the host's default (kit/multisample.h)
};

// The options every program reads into a RunDescription (the rows of
// kit/run_options.h that describe the run). A program takes the ones its
// rows give it.
bool IsRunOption(const GivenOption& option);
// Applies one of them. False, with the reason in *error, for a bad value.
bool ApplyRunOption(const GivenOption& option, RunDescription* description, std::string* error);
