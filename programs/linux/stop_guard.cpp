#include "programs/linux/stop_guard.h"

#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "kit/stop_signal.h"

namespace {

// The guard does little, so its stack is small: under an address-space
// limit it must not take the room the driver needs.
constexpr size_t GUARD_STACK_BYTES = 256 * 1024;

sem_t Signalled;
std::mutex CleanupLock;
void (*Cleanup)(void*) = nullptr;
void* CleanupContext = nullptr;

// From the signal handler: sem_post is safe there.
void WakeGuard()
{
    sem_post(&Signalled);
}

void* Guard(void*)
{
    while (sem_wait(&Signalled) != 0 && errno == EINTR) {}
    std::this_thread::sleep_for(STOP_LIMIT);
    CleanupLock.lock();
    if (Cleanup) {
        Cleanup(CleanupContext);
    } else {
        static const char NOTE[] = "knucklebrawl: stopped by a signal before the run could end\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, NOTE, sizeof NOTE - 1);
    }
    _exit(0);
}

}  // namespace

void GuardStopSignals()
{
    sem_init(&Signalled, 0, 0);
    NotifyStopSignal(WakeGuard);
    CatchStopSignals();
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, GUARD_STACK_BYTES);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t guard;
    // Without the guard (no thread could be made) a signal still ends every
    // run between its frames.
    pthread_create(&guard, &attributes, Guard, nullptr);
    pthread_attr_destroy(&attributes);
}

void SetStopCleanup(void (*cleanup)(void* context), void* context)
{
    const std::lock_guard<std::mutex> guard(CleanupLock);
    Cleanup = cleanup;
    CleanupContext = context;
}
