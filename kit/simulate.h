// --simulate: plays the game headless for a span of simulated time at a
// fixed frame rate (the run's, else 60 a second) and prints every game event
// the module reports, with its simulated time, then a summary. The same seed
// prints the same text, byte for byte, on every platform.
#pragma once

#include "kit/run_description.h"

// Returns the process exit status: 0 when the run played and its checks
// passed, 1 when they failed, the module could not be loaded or ended the
// run, or the output could not be written, 2 for a span of no frames.
int RunSimulation(const RunDescription& description, double seconds);
