// SIGINT and SIGTERM end the program within STOP_LIMIT, whatever it is
// doing. A run notices the signal between frames and ends with its
// teardown; what cannot notice in time (the driver busy with a huge frame,
// a frame being encoded, a dialog) is ended by the guard's own thread
// STOP_LIMIT after the signal, with status 0, once the cleanup the running
// mode set has made safe what it left. Half a second leaves the system time
// to take down a process of several gigabytes within the second the program
// promises.
#pragma once

#include <chrono>

// The sanitizers make a frame and a teardown many times slower; their build
// waits as many times longer, so that its runs still end by themselves.
inline constexpr auto STOP_LIMIT = std::chrono::milliseconds(KB_SANITIZED_BUILD ? 10000 : 500);

// Installs the signal handlers and starts the guard: first thing in main(),
// so that no moment of the program is without them.
void GuardStopSignals();

// The cleanup for the guard to run before it ends the process (null: none,
// and the guard says only that it stopped). It runs on the guard's thread
// while the rest of the program may be anywhere, inside the driver or
// holding the allocator's locks: it may take only locks that are held
// briefly, and should write with write(2). Setting it waits while a cleanup
// runs, so a cleanup never sees a context that is gone.
void SetStopCleanup(void (*cleanup)(void* context), void* context);

// The cleanup for as long as the record lives.
struct StopCleanup {
    StopCleanup(void (*cleanup)(void* context), void* context) { SetStopCleanup(cleanup, context); }
    ~StopCleanup() { SetStopCleanup(nullptr, nullptr); }
    StopCleanup(const StopCleanup&) = delete;
    StopCleanup& operator=(const StopCleanup&) = delete;
};
