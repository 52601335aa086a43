// SIGINT and SIGTERM as a run sees them: a request to end within a frame,
// with teardown, that the frame step, the display watch and the programs
// each ask about.
#pragma once

// From here on SIGINT and SIGTERM end a run within a frame, with teardown.
void CatchStopSignals();
bool StopSignalled();
// Also called from the signal handler when a stop signal arrives, so it
// must be safe there (null: nothing). Set it before CatchStopSignals.
void NotifyStopSignal(void (*notify)());
