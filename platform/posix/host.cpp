// Error reports, the clock and the shell, as a POSIX host provides them.
#include <dlfcn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "contract/host_channel.h"
#include "platform/platform.h"

HostChannel* FindHostChannel()
{
    // The program's exported symbols are in the global scope, whatever
    // scope the module itself was loaded into. A process has one program,
    // so the answer never changes.
    static HostChannel* const channel = static_cast<HostChannel*>(dlsym(RTLD_DEFAULT, KB_HOST_CHANNEL_SYMBOL));
    return channel;
}

void ShowErrorMessage(const char* message, const char* caption)
{
    std::fprintf(stderr, "%s: %s\n", caption, message);
    std::fflush(stderr);
}

void ShowNotice(const char* message)
{
    std::fprintf(stderr, "knucklebrawl: %s\n", message);
    std::fflush(stderr);
}

void PostQuitRequest()
{
    if (HostChannel* channel = FindHostChannel())
        channel->quitRequested = 1;
}

uint32_t MillisecondClock()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

void OpenWithShell(const char* target)
{
    // An argument vector, never a command line: the target cannot become a
    // command. The opener runs in a grandchild so that a program that stays
    // open, such as a browser, never blocks the caller, and no zombie is left.
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(target), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            execvp(program, argv);
            _exit(127);
        }
        _exit(0);
    }
    if (child > 0)
        waitpid(child, nullptr, 0);
}
