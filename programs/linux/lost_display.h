// An X server that goes away (killed, or its connection cut) under a run.
#pragma once

// From now on, a broken connection to an X display ends the process with
// status 1 and one line naming the display, instead of Xlib's own report
// and exit. The module's teardown is skipped: it would draw on the lost
// display.
void SayWhenTheXDisplayIsLost();
