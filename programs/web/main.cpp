// The page's program: the module linked in and driven as every host drives
// it (identity, engine info, font, staged setup, one update and draw a frame
// at the real elapsed time, teardown), with the page's own ways in and out.
// The page's script calls the functions below; nothing runs on its own.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdio>

#include "host/fps_overlay.h"
#include "host/frame_loop.h"
#include "host/module_api.h"
#include "host/scene_view.h"
#include "host/simulate.h"
#include "programs/web/page_context.h"

namespace {

// Settings the page fixes for one run; a negative value leaves the stored one.
RunSettings RunSettingsOf(int hands, int handSize, int background, int skinTones)
{
    RunSettings settings;
    if (hands >= 0)
        settings.maxHands = hands;
    if (handSize >= 0)
        settings.handSize = handSize;
    if (background >= 0)
        settings.drawBackground = background != 0;
    if (skinTones >= 0)
        settings.skinTones = skinTones != 0;
    return settings;
}

struct Scene {
    ModuleApi module;
    bool running = false;
    bool showFps = false;
    FpsMeter meter;
    int width = 0, height = 0;
    double previousMs = 0.0;
    int64_t frames = 0;
    // Full screen is the screensaver: it ends as the desktop hosts' runs do.
    MouseWatch mouse;
};

Scene TheScene;

// The canvas's size on the page, in device pixels.
void PageCanvasSize(int* width, int* height)
{
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    *width = int(cssWidth * ratio + 0.5);
    *height = int(cssHeight * ratio + 0.5);
}

void EndScene()
{
    if (!TheScene.running)
        return;
    emscripten_cancel_main_loop();
    TheScene.module.EndStuff();
    UnloadModule(&TheScene.module);
    TheScene.running = false;
}

bool IsFullScreen()
{
    EmscriptenFullscreenChangeEvent status{};
    return emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.isFullscreen;
}

void LeaveFullScreen()
{
    if (IsFullScreen())
        emscripten_exit_fullscreen();
}

void Frame()
{
    int width = 0, height = 0;
    PageCanvasSize(&width, &height);
    if (width != TheScene.width || height != TheScene.height) {
        TheScene.width = width;
        TheScene.height = height;
        SetCanvasSize(width, height);
        SetHostView(width, height);
    }
    const double now = emscripten_get_now();
    const double elapsed = (now - TheScene.previousMs) / 1000.0;
    TheScene.previousMs = now;
    BeginHostFrame();
    TheScene.module.UpdateStuff(elapsed);
    TheScene.module.DrawStuff();
    ++TheScene.frames;
    if (TheScene.showFps) {
        CountFrame(&TheScene.meter, elapsed);
        DrawFpsOverlay(TheScene.meter, width, height);
    }
    if (ModuleRequestedQuit()) {
        // The module has put its reason on the page; the scene stops there.
        std::fprintf(stderr, "knucklebrawl: the module ended the run\n");
        LeaveFullScreen();
        EndScene();
    }
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent*, void*)
{
    LeaveFullScreen();
    return EM_FALSE;
}

EM_BOOL OnMouseButton(int, const EmscriptenMouseEvent*, void*)
{
    LeaveFullScreen();
    return EM_FALSE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent*, void*)
{
    LeaveFullScreen();
    return EM_FALSE;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* event, void*)
{
    if (IsFullScreen() && IsRealMouseMove(&TheScene.mouse, int(event->screenX), int(event->screenY)))
        LeaveFullScreen();
    return EM_FALSE;
}

// Each time full screen begins, the mouse is watched afresh.
EM_BOOL OnFullScreenChange(int, const EmscriptenFullscreenChangeEvent*, void*)
{
    TheScene.mouse = MouseWatch{};
    return EM_FALSE;
}

// A hidden page draws no frames; the time it was hidden is not played.
EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*)
{
    if (!event->hidden)
        TheScene.previousMs = emscripten_get_now();
    return EM_FALSE;
}

void WatchInput()
{
    const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
    emscripten_set_keydown_callback(document, nullptr, EM_TRUE, OnKey);
    emscripten_set_mousedown_callback(document, nullptr, EM_TRUE, OnMouseButton);
    emscripten_set_wheel_callback(document, nullptr, EM_TRUE, OnWheel);
    emscripten_set_mousemove_callback(document, nullptr, EM_TRUE, OnMouseMove);
    emscripten_set_fullscreenchange_callback(document, nullptr, EM_TRUE, OnFullScreenChange);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibilityChange);
}

}  // namespace

// Starts the scene on the page's canvas, one frame per frame the browser
// shows. A seed below 0 leaves the module its clock seed. Returns false when
// there is no context or the module ended the run during setup.
extern "C" EMSCRIPTEN_KEEPALIVE bool KbStartScene(double seed, int hands, int handSize, int background, int skinTones,
                                                  bool showFps)
{
    if (TheScene.running)
        return false;
    int width = 0, height = 0;
    PageCanvasSize(&width, &height);
    if (!CreatePageContext(width, height))
        return false;
    LoadModule({}, &TheScene.module);
    const bool seedGiven = seed >= 0.0;
    PrepareModule(TheScene.module, seedGiven, seedGiven ? uint32_t(seed) : 0u,
                  RunSettingsOf(hands, handSize, background, skinTones));
    TheScene.width = width;
    TheScene.height = height;
    SetHostView(width, height);
    TheScene.running = true;
    if (!SetupModule(TheScene.module)) {
        std::fprintf(stderr, "knucklebrawl: the module ended the run during setup\n");
        EndScene();
        return false;
    }
    TheScene.showFps = showFps;
    TheScene.previousMs = emscripten_get_now();
    WatchInput();
    emscripten_set_main_loop(Frame, 0, EM_FALSE);
    return true;
}

extern "C" EMSCRIPTEN_KEEPALIVE void KbShowFps(bool show)
{
    TheScene.showFps = show;
    TheScene.meter = FpsMeter{};
}

// Frames drawn so far: what a page's test watches.
extern "C" EMSCRIPTEN_KEEPALIVE double KbFramesDrawn()
{
    return double(TheScene.frames);
}

// Teardown, when the page goes away.
extern "C" EMSCRIPTEN_KEEPALIVE void KbEndScene()
{
    EndScene();
}

// The headless game, as knucklebrawl --simulate plays and prints it; the
// page collects what it prints. Returns its exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int KbSimulate(double seconds, double fps, double seed, int hands, int handSize,
                                               int background, int skinTones)
{
    SimulateOptions options;
    options.seconds = seconds;
    options.fps = fps;
    options.seedGiven = seed >= 0.0;
    options.seed = options.seedGiven ? uint32_t(seed) : 0u;
    options.settings = RunSettingsOf(hands, handSize, background, skinTones);
    return RunSimulation(options);
}
