#include "programs/linux/window_sight.h"

#include <X11/extensions/dpms.h>
#include <poll.h>

namespace {

// How often the display's power state is asked: a round trip to the server
// each time, and a display that wakes is seen within this.
constexpr auto POWER_QUERY_PERIOD = std::chrono::milliseconds(250);

bool DisplayAsleep(Display* display)
{
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    return DPMSInfo(display, &level, &enabled) && enabled && level != DPMSModeOn;
}

}  // namespace

void WatchWindowSight(WindowSight* sight, Display* display, Window window)
{
    *sight = WindowSight{};
    sight->display = display;
    sight->window = window;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes)) {
        // A mapped window whose parent is not is shown with its parent, with
        // no map event of its own.
        sight->mapped = attributes.map_state != IsUnmapped;
        XSelectInput(display, window, attributes.your_event_mask | StructureNotifyMask | VisibilityChangeMask);
    }
    int event = 0, error = 0;
    sight->powerQueryable = DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
}

void NoteSightEvent(WindowSight* sight, const XEvent& event)
{
    if (event.xany.window != sight->window)
        return;
    if (event.type == MapNotify)
        sight->mapped = true;
    else if (event.type == UnmapNotify)
        sight->mapped = false;
    else if (event.type == VisibilityNotify)
        sight->covered = event.xvisibility.state == VisibilityFullyObscured;
}

bool WindowSeen(WindowSight* sight)
{
    if (sight->powerQueryable) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= sight->nextPowerQuery) {
            sight->displayAsleep = DisplayAsleep(sight->display);
            sight->nextPowerQuery = now + POWER_QUERY_PERIOD;
        }
    }
    return sight->mapped && !sight->covered && !sight->displayAsleep;
}

void AwaitXEvents(Display* display, int milliseconds)
{
    XFlush(display);
    if (XPending(display) > 0)
        return;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, milliseconds);
}
