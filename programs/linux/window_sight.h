// Whether anyone can see an X window: it is mapped, not covered whole by
// other windows, and its display is not asleep to save power. The first two
// come as events on the window; the display's power state has none, so it
// is asked at most a few times a second.
#pragma once

#include <X11/Xlib.h>

#include <chrono>

struct WindowSight {
    Display* display = nullptr;
    Window window = 0;
    bool mapped = true;
    bool covered = false;
    bool powerQueryable = false;  // the display has the power-saving extension
    bool displayAsleep = false;
    std::chrono::steady_clock::time_point nextPowerQuery;
};

// Starts watching the window: its current state, and the events that
// change it, added to those the connection already takes for it.
void WatchWindowSight(WindowSight* sight, Display* display, Window window);
// Takes the window's map and visibility events.
void NoteSightEvent(WindowSight* sight, const XEvent& event);
bool WindowSeen(WindowSight* sight);
// Blocks until the connection has events or the milliseconds have passed.
void AwaitXEvents(Display* display, int milliseconds);
