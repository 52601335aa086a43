#include "kit/stop_signal.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t StopSignal = 0;
void (*NotifyStop)() = nullptr;

void OnStopSignal(int)
{
    StopSignal = 1;
    if (NotifyStop)
        NotifyStop();
}

}  // namespace

void CatchStopSignals()
{
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

bool StopSignalled()
{
    return StopSignal != 0;
}

void NotifyStopSignal(void (*notify)())
{
    NotifyStop = notify;
}
