// Whether a Wayland compositor still asks the window for frames. It asks
// only for frames someone may see, and stops for a window on another
// workspace, covered or minimised, which it never reports otherwise. The
// video system waits for that request before each swap, but only so long,
// then swaps anyway: swaps that take that long mean the requests stopped.
// The window then counts as unseen until the compositor answers a frame
// request of our own.
#pragma once

#include <chrono>

struct wl_callback;
struct wl_display;
struct wl_surface;

struct WaylandFrames {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    wl_callback* asked = nullptr;  // our frame request, not yet answered
    int slowSwaps = 0;             // in a row
};

// Notes how long a swap took.
void NoteSwap(WaylandFrames* frames, std::chrono::steady_clock::duration took);
// False from the slow swaps until the compositor answers.
bool CompositorAsksForFrames(const WaylandFrames& frames);
// Drops an unanswered request; before the window goes.
void StopAskingForFrames(WaylandFrames* frames);
