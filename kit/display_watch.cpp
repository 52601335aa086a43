#include "kit/display_watch.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "kit/stop_signal.h"

namespace {

using Clock = std::chrono::steady_clock;

// Well within the second a stop signal is given, and before the stop
// guard of the program acts; scaled as the guard's limit is where the
// sanitizers slow every frame.
constexpr auto SIGNAL_GRACE = std::chrono::milliseconds(KB_SANITIZED_BUILD ? 6000 : 300);
constexpr auto LOOK_EVERY = std::chrono::milliseconds(50);

// Plain values only: a watch thread may still look at them while the
// process exits.
std::atomic<Clock::rep> LastProgress{0};
std::atomic<unsigned> Watch{0};  // the current watch's number; 0: none
char WatchedDisplay[256];

Clock::duration SinceProgress()
{
    return Clock::now().time_since_epoch() - Clock::duration(LastProgress.load());
}

void WatchThread(unsigned watch)
{
    while (Watch.load() == watch) {
        std::this_thread::sleep_for(LOOK_EVERY);
        const Clock::duration still = SinceProgress();
        if (StopSignalled() && still > SIGNAL_GRACE) {
            std::fprintf(stderr, "knucklebrawl: stopped while the display %s did not answer\n", WatchedDisplay);
            _exit(0);
        }
        if (still > DISPLAY_STALL_LIMIT) {
            std::fprintf(stderr, "knucklebrawl: the display %s has not answered for %lld seconds; giving up\n",
                         WatchedDisplay,
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(still).count()));
            _exit(1);
        }
    }
}

}  // namespace

DisplayWatch::DisplayWatch(const std::string& display)
{
    static unsigned watches = 0;
    std::snprintf(WatchedDisplay, sizeof WatchedDisplay, "%s", display.c_str());
    ReportProgress();
    Watch = ++watches;
    watcher = std::thread(WatchThread, watches);
}

DisplayWatch::~DisplayWatch()
{
    Watch = 0;
    watcher.join();
}

void ReportProgress()
{
    LastProgress = Clock::now().time_since_epoch().count();
}
