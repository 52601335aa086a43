// A display that stops answering (a stopped X server, a listener that never
// replies) blocks every call into it, and no signal handler can end such a
// call. While a display is watched, a thread of its own ends the process
// when the program has stopped making progress: within a second of SIGINT
// or SIGTERM (status 0), or after DISPLAY_STALL_LIMIT without progress
// (status 1), saying why. The module's teardown is skipped then: it would
// wait on the same display.
#pragma once

#include <chrono>
#include <string>
#include <thread>

inline constexpr auto DISPLAY_STALL_LIMIT = std::chrono::seconds(10);

// The program is moving: every frame step and setup stage reports it.
void ReportProgress();

// Watches the named display (the name is for the messages) from before the
// first call that may wait on it until the record goes.
struct DisplayWatch {
    // A record of the caller's, never a static: a process that ends through
    // exit() while the watch runs never destroys it.
    std::thread watcher;

    explicit DisplayWatch(const std::string& display);
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;
};
