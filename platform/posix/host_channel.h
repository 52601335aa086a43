// The one channel between this module and its host beyond the thirteen
// exports, standing in for what the original platform has built in: the
// quit request of a message loop, and the clock value that seeds the
// random source, which a host may fix for a reproducible run.
#pragma once

#include <cstdint>

struct KnucklebrawlHostChannel {
    int32_t quitRequested;  // set by the module; the host ends its run
    int32_t seedFixed;      // set by the host: seed with `seed` instead of the clock
    uint32_t seed;
};

#define KB_HOST_CHANNEL_SYMBOL "KnucklebrawlGetHostChannel"
extern "C" KnucklebrawlHostChannel* KnucklebrawlGetHostChannel();
