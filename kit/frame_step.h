// One frame of the module, drawn the same way by every host and in every
// mode (a window, a given window, --render, --simulate, the Windows
// screensaver, the browser), and the runs made of such frames.
//
// A frame: the drawable's events; the view for its size (viewport, the
// projection that keeps the whole background box in view, depth test,
// colour-material tracking), set again when the size changes; clearing
// colour and depth; the modelview reset; UpdateStuff(seconds); DrawStuff;
// the frame-rate overlay when asked; present. An anti-aliased run draws all
// of that into its multisampled buffer and resolves it just before present.
//
// What --stats reports, in every mode:
// - frame time: from the start of one frame to the start of the next (the
//   last one: to the end of its pause), so it holds presenting and pacing;
// - update: the module's own arithmetic, from UpdateStuff until the module
//   reports the crowd and the camera stepped;
// - draw: the rest of DrawStuff, the module's drawing with the driver's
//   work that runs inside its calls;
// - paused: the time nobody saw the drawable; no frame's time holds it.
#pragma once

#include <chrono>
#include <cstdint>

#include "kit/fps_overlay.h"
#include "kit/frame_stats.h"
#include "kit/module_api.h"
#include "kit/multisample.h"

// A drawable as the frame step drives it; each window system, the
// headless modes and the browser provide one.
struct FrameSurface {
    void* system = nullptr;  // the drawable's own record, passed to each call
    // Handles what is queued for the drawable. False when that ends the run:
    // the user asked for it, or the drawable is gone.
    bool (*HandleEvents)(void* system) = nullptr;
    // The drawable's size in pixels, now.
    void (*GetSize)(void* system, int* width, int* height) = nullptr;
    // Shows, or takes, the frame just drawn. False when that failed and the
    // run must end (the reason is on standard error).
    bool (*Present)(void* system) = nullptr;
    // Takes the picture off the screen at once, before the module's teardown,
    // so that ending never waits for it. Optional.
    void (*Hide)(void* system) = nullptr;
    // Whether anyone may see the drawable now: false while it is hidden,
    // covered whole or on a display asleep to save power, and a live run
    // then draws nothing until it is seen again. Only events and the
    // display's state count: it is asked before every frame, so it must be
    // cheap. Optional: a drawable without it is always seen.
    bool (*Seen)(void* system) = nullptr;
    // Blocks until the drawable has events or the milliseconds have passed;
    // a paused run waits here. Optional: a paused run without it sleeps.
    void (*AwaitEvents)(void* system, int milliseconds) = nullptr;
};

using FrameClock = std::chrono::steady_clock;

// What a run keeps from one frame to the next.
struct FrameRun {
    const ModuleApi* module = nullptr;
    bool showFps = false;
    int width = -1, height = -1;  // the size the view was last set for
    FpsMeter meter;
    FrameStats stats;
    Multisample multisample;  // in use when its samples are set
    bool frameOpen = false;   // a frame has started and its time is not yet recorded
    FrameClock::time_point frameStart;
    double updateSeconds = 0.0, drawSeconds = 0.0;  // the open frame's
};

enum class FrameOutcome {
    Drawn,
    Ended,   // the drawable's events or a signal ended the run; nothing was drawn
    Failed,  // the drawable could not take the frame (it has said why)
};
// A run's start on a drawable whose context is current: prepare, the view
// for its size, anti-aliasing as the run wants it (kit/multisample.h: a live
// run is one told the real time), set up. False when the module ended the
// run during setup; it has been hidden and torn down then.
bool StartModuleRun(FrameRun* run, const ModuleApi& module, const RunDescription& description,
                    const FrameSurface& surface, bool live);
FrameOutcome StepFrame(FrameRun* run, const FrameSurface& surface, double seconds);
// A run's end: the last frame's time, the picture hidden, the statistics
// when the run asks, teardown.
void EndModuleRun(FrameRun* run, const RunDescription& description, const FrameSurface& surface);

// How a run's frames follow each other.
struct FramePacing {
    // Fixed: every frame is told `fixedSeconds` and the run ends after
    // `frameLimit` frames. Live (fixedSeconds 0): every frame is told the
    // real time since the one before, and the run goes on until something
    // ends it.
    double fixedSeconds = 0.0;
    int64_t frameLimit = 0;
    int maxFps = 0;                 // a live run's frame-rate cap; 0: none
    int64_t delayMicroseconds = 0;  // a pause after every frame
};

// A pause between frames: the open frame ends where the pause starts, and
// the pause, once over, counts as paused, never as a frame's time. A live
// run pauses this way by itself while its drawable is unseen; a drawable
// whose system holds back its frames (a hidden page) says so itself.
void BeginPause(FrameRun* run);
void EndPause(FrameRun* run, FrameClock::duration paused);

// A live run's pacing: the description's frame-rate cap and pause.
FramePacing LivePacing(const RunDescription& run);

// A whole run of the loaded module on a drawable whose context is current:
// its start, frames until the pacing, the drawable, a signal or the module
// ends them, and its end. A live run is one whose pacing is not fixed.
// While nobody sees its drawable, a live run pauses: no update, no draw, no
// present, the process asleep in the drawable's event wait; its game then
// goes on as if the pause had not been, told only the time it was seen.
// Returns the exit status: 0, or 1 when the module ended the run after an
// error or the drawable failed.
int RunModule(const ModuleApi& module, const RunDescription& run, const FrameSurface& surface,
              const FramePacing& pacing);
