#include "programs/linux/wayland_frames.h"

#include <wayland-client.h>

namespace {

// A swap that waited this long waited in vain for the compositor's request
// (a frame at the slowest refresh takes far less); one such swap may be a
// busy moment, several in a row are not.
constexpr auto SLOW_SWAP = std::chrono::milliseconds(100);
constexpr int SLOW_SWAPS_UNSEEN = 2;

void Answered(void* data, wl_callback* callback, uint32_t)
{
    auto* frames = static_cast<WaylandFrames*>(data);
    wl_callback_destroy(callback);
    frames->asked = nullptr;
    frames->slowSwaps = 0;
}

const wl_callback_listener ANSWER_LISTENER = {Answered};

}  // namespace

void NoteSwap(WaylandFrames* frames, std::chrono::steady_clock::duration took)
{
    if (!frames->surface || frames->asked)
        return;
    frames->slowSwaps = took >= SLOW_SWAP ? frames->slowSwaps + 1 : 0;
    if (frames->slowSwaps < SLOW_SWAPS_UNSEEN)
        return;
    // Asked on the surface's own queue, which the video system dispatches
    // with the window's other events; the commit carries only the request.
    frames->asked = wl_surface_frame(frames->surface);
    wl_callback_add_listener(frames->asked, &ANSWER_LISTENER, frames);
    wl_surface_commit(frames->surface);
    wl_display_flush(frames->display);
}

bool CompositorAsksForFrames(const WaylandFrames& frames)
{
    return frames.asked == nullptr;
}

void StopAskingForFrames(WaylandFrames* frames)
{
    if (frames->asked)
        wl_callback_destroy(frames->asked);
    frames->asked = nullptr;
}
