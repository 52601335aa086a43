// Puts the program's host channel, and the kit's game-event listener, back
// as they were when the guard was made, however the test ends: a failed
// assertion in one test must not leave a listener for the next.
#pragma once

#include "kit/game_events.h"
#include "kit/offered_channel.h"

struct HostChannelGuard {
    HostChannel saved = KnucklebrawlHostChannel;

    HostChannelGuard() = default;
    ~HostChannelGuard()
    {
        KnucklebrawlHostChannel = saved;
        ListenToGameEvents(nullptr);
    }
    HostChannelGuard(const HostChannelGuard&) = delete;
    HostChannelGuard& operator=(const HostChannelGuard&) = delete;
};
