// A mouse that only settles or jitters must not end a full-screen run: the
// first few motion reports are ignored, then only a move farther than
// MOTION_THRESHOLD_PIXELS along either axis from where the mouse was first
// seen counts. Every live host (own window, the Windows screensaver, the
// browser page) ends on such a move.
#pragma once

inline constexpr int IGNORED_MOTION_EVENTS = 3;
inline constexpr int MOTION_THRESHOLD_PIXELS = 8;

struct MouseWatch {
    int motionEvents = 0;
    bool anchored = false;
    int anchorX = 0, anchorY = 0;
};

// Takes one motion report at x, y; true when it is a real move.
bool IsRealMouseMove(MouseWatch* mouse, int x, int y);
