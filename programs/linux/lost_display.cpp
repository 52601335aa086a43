/*
 * Installs a process-wide Xlib handler that reports the lost connection and never returns.
 */
#include "programs/linux/lost_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace {

int EndOnLostDisplay(Display* display)
{
    std::fprintf(stderr, "knucklebrawl: lost the X display %s: its server went away or the connection broke\n",
                 DisplayString(display));
    std::fflush(stderr);
    // Runs no atexit handlers or static destructors.
    _exit(1);
}

}  // namespace

void SayWhenTheXDisplayIsLost()
{
    XSetIOErrorHandler(EndOnLostDisplay);
}
