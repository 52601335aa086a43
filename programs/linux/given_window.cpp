// Drawing into a window someone else made, as screensaver daemons ask: an
// OpenGL context for that window's own visual (GLX), the view following its
// size, and an end when it is destroyed. Input is the daemon's business: no
// input events are selected, so none can end the run.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/address_space.h"
#include "kit/display_watch.h"
#include "kit/module_run.h"
#include "programs/linux/lost_display.h"
#include "programs/linux/window_mode.h"
#include "programs/linux/window_sight.h"

namespace {

// Frames in a row whose drawing the server refused, with the window still
// there, before the run gives up on the window.
constexpr int REFUSED_FRAMES_LIMIT = 3;

struct GivenWindow {
    Display* display = nullptr;
    Window window = 0;
    bool doubleBuffered = true;
    int width = 0, height = 0;
    bool destroyed = false;
    int refusedFrames = 0;
    WindowSight sight;
};

// X reports errors asynchronously through one process-wide handler. Drawing
// into a window that has just been destroyed raises some; they are
// expected, counted, and looked into at the end of the frame.
int XErrors = 0;
XErrorEvent FirstXError{};

int CountXError(Display*, XErrorEvent* error)
{
    if (XErrors++ == 0)
        FirstXError = *error;
    return 0;
}

std::string DescribeXError(Display* display, const XErrorEvent& error)
{
    char text[256] = {};
    XGetErrorText(display, error.error_code, text, sizeof text);
    return text;
}

bool WindowExists(GivenWindow* given)
{
    XWindowAttributes attributes{};
    const int errors = XErrors;
    return XGetWindowAttributes(given->display, given->window, &attributes) != 0 && XErrors == errors;
}

bool HandleEvents(void* system)
{
    auto* given = static_cast<GivenWindow*>(system);
    while (XPending(given->display) > 0) {
        XEvent event;
        XNextEvent(given->display, &event);
        NoteSightEvent(&given->sight, event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == given->window)
            given->destroyed = true;
        if (event.type == ConfigureNotify && event.xconfigure.window == given->window) {
            given->width = event.xconfigure.width;
            given->height = event.xconfigure.height;
        }
    }
    return !given->destroyed;
}

bool Seen(void* system)
{
    return WindowSeen(&static_cast<GivenWindow*>(system)->sight);
}

void AwaitEvents(void* system, int milliseconds)
{
    AwaitXEvents(static_cast<GivenWindow*>(system)->display, milliseconds);
}

void GetSize(void* system, int* width, int* height)
{
    const auto* given = static_cast<GivenWindow*>(system);
    *width = given->width;
    *height = given->height;
}

bool Present(void* system)
{
    auto* given = static_cast<GivenWindow*>(system);
    if (given->doubleBuffered)
        glXSwapBuffers(given->display, given->window);
    else
        glFinish();
    // Waits for the server, so frames never queue up and the frame's errors
    // are known now.
    XSync(given->display, False);
    if (XErrors == 0 || given->destroyed) {
        given->refusedFrames = 0;
        return true;
    }
    // Errors without a DestroyNotify yet: the window may be gone all the
    // same (its destruction is reported after our failed drawing), and the
    // next frame's events end the run.
    if (!WindowExists(given)) {
        given->destroyed = true;
        return true;
    }
    if (given->refusedFrames++ == 0)
        std::fprintf(stderr, "knucklebrawl: X error on window 0x%lx: %s\n", given->window,
                     DescribeXError(given->display, FirstXError).c_str());
    XErrors = 0;
    if (given->refusedFrames < REFUSED_FRAMES_LIMIT)
        return true;
    std::fprintf(stderr, "knucklebrawl: window 0x%lx refuses every frame; giving up\n", given->window);
    return false;
}

int Fail(const char* format, const std::string& detail)
{
    std::fprintf(stderr, format, detail.c_str());
    return 1;
}

std::string WindowName(Window window)
{
    char name[32];
    std::snprintf(name, sizeof name, "0x%lx", window);
    return name;
}

Window ChooseWindow(Display* display, const HostOptions& options)
{
    return options.target == WindowTarget::GivenWindow ? Window(options.windowId) : DefaultRootWindow(display);
}

// With the display open and the error handler in place.
int RunOnWindow(GivenWindow* given, const HostOptions& options)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(given->display, given->window, &attributes) || XErrors > 0)
        return Fail("knucklebrawl: there is no window %s on this display\n", WindowName(given->window));
    if (attributes.c_class == InputOnly)
        return Fail("knucklebrawl: window %s is an input-only window, which nothing can be drawn into\n",
                    WindowName(given->window));
    given->width = attributes.width;
    given->height = attributes.height;
    // The first GLX call loads the driver. Colour, back buffer and depth,
    // four bytes a pixel each.
    if (!RoomForGlDriver(size_t(given->width) * size_t(given->height) * 12))
        return 1;
    int glxErrors = 0, glxEvents = 0;
    if (!glXQueryExtension(given->display, &glxErrors, &glxEvents))
        return Fail("knucklebrawl: the display %s has no GLX, the X extension OpenGL draws through\n",
                    DisplayString(given->display));

    // The context must suit the window's own visual: the window is not ours
    // to change.
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(given->display, VisualIDMask, &wanted, &count);
    int usesGl = 0;
    if (!visual || glXGetConfig(given->display, visual, GLX_USE_GL, &usesGl) != 0 || !usesGl) {
        if (visual)
            XFree(visual);
        return Fail("knucklebrawl: window %s has a visual that OpenGL cannot draw on\n", WindowName(given->window));
    }
    int doubleBuffered = 0, depthBits = 0;
    glXGetConfig(given->display, visual, GLX_DOUBLEBUFFER, &doubleBuffered);
    glXGetConfig(given->display, visual, GLX_DEPTH_SIZE, &depthBits);
    given->doubleBuffered = doubleBuffered != 0;
    if (depthBits == 0)
        std::fprintf(stderr, "knucklebrawl: window %s has no depth buffer; hands may show through each other\n",
                     WindowName(given->window).c_str());
    GLXContext context = glXCreateContext(given->display, visual, nullptr, True);
    XFree(visual);
    XSync(given->display, False);
    if (!context || XErrors > 0)
        return Fail("knucklebrawl: no OpenGL context for window %s\n", WindowName(given->window));
    if (!glXMakeCurrent(given->display, given->window, context)) {
        glXDestroyContext(given->display, context);
        return Fail("knucklebrawl: cannot draw on window %s\n", WindowName(given->window));
    }
    // Its size changes, its end and whether it is seen; every client may
    // ask for these.
    WatchWindowSight(&given->sight, given->display, given->window);

    const int status =
        LoadedModule(options.run.modulePath)
            .Run(options.run, FrameSurface{given, HandleEvents, GetSize, Present, nullptr, Seen, AwaitEvents},
                 LivePacing(options.run));
    glXMakeCurrent(given->display, None, nullptr);
    glXDestroyContext(given->display, context);
    XSync(given->display, False);
    return status;
}

}  // namespace

int RunGivenWindow(const HostOptions& options)
{
    const char* name = std::getenv("DISPLAY");
    const DisplayWatch watch(name ? name : "");
    GivenWindow given;
    given.display = XOpenDisplay(nullptr);
    if (!given.display) {
        return Fail("knucklebrawl: cannot open the display %s to draw on\n",
                    name ? "'" + std::string(name) + "'" : std::string("(DISPLAY is not set)"));
    }
    XSetErrorHandler(CountXError);
    SayWhenTheXDisplayIsLost();
    given.window = ChooseWindow(given.display, options);
    const int status = RunOnWindow(&given, options);
    XCloseDisplay(given.display);
    return status;
}
