// --simulate: runs the crowd without drawing for a span of simulated time at
// a fixed frame rate, and reports what happened.
#pragma once

#include <cstdint>

struct SimulateOptions {
    double seconds = 0;
    double fps = 60;
    bool seedGiven = false;
    uint32_t seed = 0;
};

// Returns the process exit status.
int RunSimulation(const SimulateOptions& options);
