#include "kit/address_space.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr size_t MIB = size_t(1) << 20;
// What Mesa's software driver maps while it starts, its rasteriser threads'
// stacks apart: its own code and the compiler's, their heaps and the first
// shaders. Measured at about 280 MiB; the rest is a margin for where the
// libraries happen to land.
constexpr size_t DRIVER_BYTES = 300 * MIB;
// The driver starts one rasteriser thread per processor, at most this many.
constexpr long MAX_DRIVER_THREADS = 32;

size_t ThreadStackBytes()
{
    pthread_attr_t attributes;
    size_t stack = 8 * MIB;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    }
    return stack;
}

}  // namespace

bool RoomForGlDriver(size_t surfaceBytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return true;
    const long threads = std::clamp(sysconf(_SC_NPROCESSORS_ONLN), 1L, MAX_DRIVER_THREADS);
    const size_t stacks = size_t(threads) * ThreadStackBytes();
    const size_t needed = DRIVER_BYTES + stacks + std::min(surfaceBytes, SIZE_MAX - DRIVER_BYTES - stacks);
    // Reserved, never touched, and given back at once: only whether the
    // limit allows it is found out.
    void* room = mmap(nullptr, needed, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room != MAP_FAILED) {
        munmap(room, needed);
        return true;
    }
    std::fprintf(stderr,
                 "knucklebrawl: the address-space limit (ulimit -v) of %llu MiB leaves too little room for the "
                 "OpenGL driver, which needs some %zu MiB more than the program itself; raise the limit\n",
                 static_cast<unsigned long long>(limit.rlim_cur / MIB), needed / MIB);
    return false;
}
