// Error reports, the clock and the shell, as Windows provides them.
#include <windows.h>
// After windows.h, which they need.
#include <mmsystem.h>
#include <shellapi.h>

#include <cstdio>

#include "contract/host_channel.h"
#include "platform/platform.h"

HostChannel* FindHostChannel()
{
    // The program exports the record by name; a process has one program, so
    // the answer never changes.
    static HostChannel* const channel = reinterpret_cast<HostChannel*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), KB_HOST_CHANNEL_SYMBOL)));
    return channel;
}

void ShowErrorMessage(const char* message, const char* caption)
{
    // A diagnostic host has nobody to click the box away; it reads standard
    // error instead.
    const HostChannel* channel = FindHostChannel();
    if (channel && channel->errorsToStandardError) {
        std::fprintf(stderr, "%s: %s\n", caption, message);
        std::fflush(stderr);
        return;
    }
    MessageBoxA(nullptr, message, caption, MB_OK);
}

void ShowNotice(const char* message)
{
    std::fprintf(stderr, "knucklebrawl: %s\n", message);
    std::fflush(stderr);
}

void PostQuitRequest()
{
    PostQuitMessage(0);
    if (HostChannel* channel = FindHostChannel())
        channel->quitRequested = 1;
}

uint32_t MillisecondClock()
{
    return timeGetTime();
}

void OpenWithShell(const char* target)
{
    ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
}
