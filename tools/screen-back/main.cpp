// screen-back: how soon the screen comes back after a key. Takes the picture
// the X server's screen shows now, waits for a line on standard input (the
// screensaver is running by then), presses space through the XTEST extension
// and prints the milliseconds until the screen shows that picture again, or
// "timeout" after 30 seconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Every fourth pixel of every fourth row, hashed (FNV-1a): enough to tell a
// screensaver's frame from the screen beneath it, and quick to read.
uint64_t ScreenDigest(Display* display)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    uint64_t digest = 1469598103934665603ull;
    for (int y = 0; y < image->height; y += 4)
        for (int x = 0; x < image->width; x += 4) {
            digest ^= XGetPixel(image, x, y);
            digest *= 1099511628211ull;
        }
    XDestroyImage(image);
    return digest;
}

}  // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen-back: no X display\n");
        return 1;
    }
    const uint64_t before = ScreenDigest(display);
    std::string line;
    std::getline(std::cin, line);
    const KeyCode space = XKeysymToKeycode(display, XK_space);
    XTestFakeKeyEvent(display, space, True, CurrentTime);
    XTestFakeKeyEvent(display, space, False, CurrentTime);
    XSync(display, False);
    const Clock::time_point pressed = Clock::now();
    while (ScreenDigest(display) != before)
        if (Clock::now() - pressed > std::chrono::seconds(30)) {
            std::puts("timeout");
            return 1;
        }
    std::printf("%.0f\n", std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
    XCloseDisplay(display);
    return 0;
}
