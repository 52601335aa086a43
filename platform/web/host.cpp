// Error reports, the clock and the quit request, as a web page provides them.
#include <emscripten.h>

#include <cstdio>

#include "contract/host_channel.h"
#include "platform/platform.h"

// The page's program is linked with the module, so the channel it offers is
// a symbol of the same program; weak, so a program that offers none links
// too and the module gets its plain behaviour.
extern "C" __attribute__((weak)) HostChannel KnucklebrawlHostChannel;

namespace {

// The console shows it to whoever debugs the page; the page shows it to
// whoever watches it (the page defines Module.showError).
EM_JS(void, ShowOnPage, (const char* text), {
    const message = UTF8ToString(text);
    console.error(message);
    if (Module["showError"])
        Module["showError"](message);
});

// A notice (a setting the module changed for the run) on the console, and
// on the page beside the scene (the page defines Module.showNotice).
EM_JS(void, NoticeOnPage, (const char* text), {
    const message = UTF8ToString(text);
    console.warn(message);
    if (Module["showNotice"])
        Module["showNotice"](message);
});

}  // namespace

HostChannel* FindHostChannel()
{
    return &KnucklebrawlHostChannel;
}

void ShowErrorMessage(const char* message, const char* caption)
{
    char text[1024];
    std::snprintf(text, sizeof text, "%s: %s", caption, message);
    ShowOnPage(text);
}

void ShowNotice(const char* message)
{
    char text[1024];
    std::snprintf(text, sizeof text, "knucklebrawl: %s", message);
    NoticeOnPage(text);
}

void PostQuitRequest()
{
    if (HostChannel* channel = FindHostChannel())
        channel->quitRequested = 1;
}

uint32_t MillisecondClock()
{
    return uint32_t(uint64_t(emscripten_get_now()));
}
