// A window of its own, through SDL2.
#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/address_space.h"
#include "kit/display_watch.h"
#include "kit/module_run.h"
#include "kit/mouse_watch.h"
#include "programs/linux/lost_display.h"
#include "programs/linux/wayland_frames.h"
#include "programs/linux/window_mode.h"
#include "programs/linux/window_sight.h"

namespace {

// SDL falls back to drivers that show nothing on any screen ("offscreen",
// "dummy") when the real ones cannot start; only these put a window in front
// of a person.
constexpr const char* SCREEN_DRIVERS[] = {"x11", "wayland", "kmsdrm"};
// How long a new window may take to appear before the screen counts as gone.
constexpr uint32_t MAP_TIMEOUT_MS = 3000;
// The window's size unless --size gives one, shrunk to fit a smaller screen.
constexpr int DEFAULT_WIDTH = 1024, DEFAULT_HEIGHT = 768;

struct OwnWindow {
    SDL_Window* window = nullptr;
    MouseWatch mouse;
    bool displayLost = false;  // the Wayland compositor went away
    bool onX = false;          // X tells more of what covers the window than the video system does
    WindowSight sight;
    WaylandFrames frames;      // on Wayland, whether the compositor asks for frames
};

// On X, another program may destroy the window under the run; the errors
// that drawing into it then raises come through one process-wide handler,
// which marks the window gone, so the run ends as on a close.
Display* XDisplayOfRun = nullptr;
Window XWindowOfRun = 0;
volatile bool XWindowGone = false;

int NoteXError(Display*, XErrorEvent* error)
{
    if (error->resourceid == XWindowOfRun)
        XWindowGone = true;
    return 0;
}

// What the window system tells beyond the video system's events: on X, the
// window's destruction by another program and whether it is seen, passed
// on as the window system's own events; on Wayland, whether the compositor
// asks for frames.
void WatchWindowSystem(OwnWindow* own)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(own->window, &info))
        return;
    if (info.subsystem == SDL_SYSWM_WAYLAND) {
        own->frames.display = info.info.wl.display;
        own->frames.surface = info.info.wl.surface;
        return;
    }
    if (info.subsystem != SDL_SYSWM_X11)
        return;
    XDisplayOfRun = info.info.x11.display;
    XWindowOfRun = info.info.x11.window;
    XWindowGone = false;
    XSetErrorHandler(NoteXError);
    SayWhenTheXDisplayIsLost();
    own->onX = true;
    WatchWindowSight(&own->sight, XDisplayOfRun, XWindowOfRun);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// Whether the event is one that ends a screensaver run.
bool EndsRun(const SDL_Event& event, MouseWatch* mouse)
{
    switch (event.type) {
    case SDL_QUIT:
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL: return true;
    case SDL_WINDOWEVENT: return event.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_MOUSEMOTION: return IsRealMouseMove(mouse, event.motion.x, event.motion.y);
    default: return false;
    }
}

// Whether the window's Wayland connection has failed, as when the
// compositor goes away: the video system then reports a quit like any other.
bool WaylandDisplayLost(const OwnWindow& own)
{
    return own.frames.display && wl_display_get_error(own.frames.display) != 0;
}

bool HandleEvents(void* system)
{
    auto* own = static_cast<OwnWindow*>(system);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_SYSWMEVENT && own->onX)
            NoteSightEvent(&own->sight, event.syswm.msg->msg.x11.event);
        if (EndsRun(event, &own->mouse)) {
            own->displayLost = event.type == SDL_QUIT && WaylandDisplayLost(*own);
            return false;
        }
    }
    return !XWindowGone;
}

bool Seen(void* system)
{
    auto* own = static_cast<OwnWindow*>(system);
    if (SDL_GetWindowFlags(own->window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))
        return false;
    return own->onX ? WindowSeen(&own->sight) : CompositorAsksForFrames(own->frames);
}

void AwaitEvents(void*, int milliseconds)
{
    // Leaves the event queued for HandleEvents.
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

void GetSize(void* system, int* width, int* height)
{
    SDL_GL_GetDrawableSize(static_cast<OwnWindow*>(system)->window, width, height);
}

bool Present(void* system)
{
    auto* own = static_cast<OwnWindow*>(system);
    const auto start = std::chrono::steady_clock::now();
    SDL_GL_SwapWindow(own->window);
    NoteSwap(&own->frames, std::chrono::steady_clock::now() - start);
    return true;
}

void Hide(void* system)
{
    SDL_HideWindow(static_cast<OwnWindow*>(system)->window);
}

WindowResult NoDisplay(const std::string& reason)
{
    WindowResult result;
    result.noDisplay = true;
    result.reason = reason;
    return result;
}

// Whether the name has the shape of an X display: [host]:number[.screen].
bool IsDisplayName(const std::string& name)
{
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos || colon + 1 == name.size())
        return false;
    const std::string number = name.substr(colon + 1);
    const size_t dot = number.find('.');
    const auto digits = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    return digits(number.substr(0, dot)) && (dot == std::string::npos || digits(number.substr(dot + 1)));
}

// Why the X display cannot be reached, or empty when it can. Asked of Xlib
// directly, before the video system tries its other drivers, whose own
// complaints about an environment that was never meant for them are no
// reason the user needs.
std::string UnreachableXDisplay(const std::string& name)
{
    if (!IsDisplayName(name))
        return "'" + name + "' is not an X display name (such as :0)";
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        return "the X display '" + name + "' cannot be reached";
    XCloseDisplay(display);
    return {};
}

// Starts SDL's video on a driver that shows windows on a screen. Empty when
// it did; otherwise why not, with SDL stopped again. An X display that cannot
// be reached, with no Wayland display beside it, is the reason itself.
std::string StartVideo()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!display && !wayland)
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (display && !wayland) {
        const std::string unreachable = UnreachableXDisplay(display);
        if (!unreachable.empty())
            return unreachable;
    }
    // The host handles SIGINT and SIGTERM itself, the same way in every mode.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL holds off the system's idle timers by default; a screensaver must
    // not, or the desktop's later steps (locking, powering the screen off)
    // never come while it runs.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return std::string("the video system did not start: ") + SDL_GetError();
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* screenDriver : SCREEN_DRIVERS)
        if (driver && std::strcmp(driver, screenDriver) == 0)
            return {};
    const std::string reason =
        std::string("the video driver '") + (driver ? driver : "") + "' shows nothing on a screen";
    SDL_Quit();
    return reason;
}

// The window's place: the whole screen, or the asked-for size, or the
// default size shrunk to fit the screen, keeping its shape.
SDL_Rect PlaceWindow(const HostOptions& options)
{
    const int width = options.sizeGiven ? options.width : DEFAULT_WIDTH;
    const int height = options.sizeGiven ? options.height : DEFAULT_HEIGHT;
    SDL_Rect place = {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), width, height};
    SDL_Rect screen{};
    if (options.fullscreen) {
        // Sized and placed on the screen by hand too, so that it covers the
        // screen where no window manager acts on the fullscreen request.
        if (SDL_GetDisplayBounds(0, &screen) == 0)
            place = screen;
    } else if (!options.sizeGiven && SDL_GetDisplayUsableBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0) {
        const double scale = std::min({1.0, double(screen.w) / width, double(screen.h) / height});
        place.w = std::max(1, int(width * scale));
        place.h = std::max(1, int(height * scale));
    }
    return place;
}

// Waits until the window system shows the window. False when it never does.
// An X server reports the exposure of a mapped window; other drivers report
// the window shown.
bool WaitUntilShown(SDL_Window* window)
{
    const uint32_t id = SDL_GetWindowID(window);
    const char* driver = SDL_GetCurrentVideoDriver();
    const uint8_t shown = driver && std::strcmp(driver, "x11") == 0 ? SDL_WINDOWEVENT_EXPOSED : SDL_WINDOWEVENT_SHOWN;
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < MAP_TIMEOUT_MS) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_WINDOWEVENT && event.window.windowID == id && event.window.event == shown)
                return true;
        SDL_Delay(10);
    }
    return false;
}

// The display the run shows on, for messages.
std::string DisplayName()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return display ? display : wayland ? wayland : "";
}

WindowResult Failed(const std::string& what)
{
    std::fprintf(stderr, "knucklebrawl: the display %s %s: %s\n", DisplayName().c_str(), what.c_str(), SDL_GetError());
    WindowResult result;
    result.status = 1;
    return result;
}

}  // namespace

bool FindDisplay(std::string* reason)
{
    // The display a toolkit would open, whatever video driver SDL is told to
    // prefer for its own windows.
    const DisplayWatch watch(DisplayName());
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (const char* driver : {"x11", "wayland"})
        if (SDL_VideoInit(driver) == 0) {
            SDL_VideoQuit();
            return true;
        }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!display && !wayland)
        *reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    else
        *reason = std::string("no X11 or Wayland display could be opened: DISPLAY is ") +
            (display ? "'" + std::string(display) + "'" : "not set") + ", WAYLAND_DISPLAY is " +
            (wayland ? "'" + std::string(wayland) + "'" : "not set");
    SDL_Quit();
    return false;
}

WindowResult RunOwnWindow(const HostOptions& options)
{
    const DisplayWatch watch(DisplayName());
    // A display the user named is the one wanted: no stand-in will do.
    if (!options.display.empty()) {
        const std::string unreachable = UnreachableXDisplay(options.display);
        if (!unreachable.empty()) {
            std::fprintf(stderr, "knucklebrawl: %s (--display)\n", unreachable.c_str());
            WindowResult result;
            result.status = 1;
            return result;
        }
    }
    const std::string noVideo = StartVideo();
    if (!noVideo.empty())
        return NoDisplay(noVideo);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI |
        (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE);
    const SDL_Rect place = PlaceWindow(options);
    // An OpenGL window loads the driver as it is made. Colour, back buffer
    // and depth, four bytes a pixel each.
    if (!RoomForGlDriver(size_t(place.w) * size_t(place.h) * 12)) {
        SDL_Quit();
        WindowResult result;
        result.status = 1;
        return result;
    }
    OwnWindow own;
    own.window = SDL_CreateWindow("Knucklebrawl", place.x, place.y, place.w, place.h, flags);
    if (!own.window) {
        // There is a display, so this is no case for the headless fallback:
        // most often it offers no OpenGL.
        const WindowResult result = Failed("gives no OpenGL window");
        SDL_Quit();
        return result;
    }
    if (!WaitUntilShown(own.window)) {
        SDL_DestroyWindow(own.window);
        SDL_Quit();
        return NoDisplay("the window never appeared on the screen");
    }
    SDL_GLContext context = SDL_GL_CreateContext(own.window);
    if (!context) {
        const WindowResult result = Failed("gives no OpenGL context");
        SDL_DestroyWindow(own.window);
        SDL_Quit();
        return result;
    }
    WatchWindowSystem(&own);
    SDL_GL_SetSwapInterval(1);
    if (options.fullscreen)
        SDL_ShowCursor(SDL_DISABLE);

    WindowResult result;
    result.status = LoadedModule(options.run.modulePath)
                        .Run(options.run, FrameSurface{&own, HandleEvents, GetSize, Present, Hide, Seen, AwaitEvents},
                             LivePacing(options.run));
    if (own.displayLost) {
        std::fprintf(stderr,
                     "knucklebrawl: lost the Wayland display %s: its compositor went away or the connection broke\n",
                     std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "wayland-0");
        result.status = 1;
    }
    StopAskingForFrames(&own.frames);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(own.window);
    // Destroying a window that another program destroyed first is an error
    // too: it is taken here, before the video system's clean-up puts back
    // the handler that would end the process over it.
    if (XWindowGone) {
        XSetErrorHandler(NoteXError);
        XSync(XDisplayOfRun, False);
    }
    SDL_Quit();
    return result;
}
