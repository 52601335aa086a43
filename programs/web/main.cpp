// The page's program: the module linked in and driven as every host drives
// it (identity, engine info, font, staged setup, the kit's frame step once
// for each frame the browser shows, at the real elapsed time, teardown),
// with the page's own ways in and out. The page's script calls the
// functions below; nothing runs on its own.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "kit/frame_step.h"
#include "kit/module_api.h"
#include "kit/mouse_watch.h"
#include "kit/simulate.h"
#include "kit/web/page_context.h"

namespace {

// What the page fixes for one run, its settings' overrides by their slots:
// a negative number leaves the module its clock seed or the stored setting.
RunDescription DescribeRun(double seed, const std::array<int, SETTING_SLOT_COUNT>& overrides, bool showFps)
{
    RunDescription run;
    if (seed >= 0.0)
        run.seed = uint32_t(seed);
    for (int slot = 0; slot < SETTING_SLOT_COUNT; ++slot) {
        if (overrides[slot] >= 0)
            run.settings[slot] = overrides[slot];
    }
    run.showFps = showFps;
    return run;
}

struct Scene {
    ModuleApi module;
    RunDescription run;
    bool running = false;
    FrameRun frames;
    double previousMs = 0.0;
    double hiddenSinceMs = -1.0;  // when the page was hidden; below 0: it is shown
    int64_t framesDrawn = 0;
    // Full screen is the screensaver: it ends as the desktop hosts' runs do.
    MouseWatch mouse;
};

Scene TheScene;

// The canvas's size on the page, in device pixels; its drawing buffer
// follows it.
void GetCanvasSize(void*, int* width, int* height)
{
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    *width = int(cssWidth * ratio + 0.5);
    *height = int(cssHeight * ratio + 0.5);
    if (*width != TheScene.frames.width || *height != TheScene.frames.height)
        SetCanvasSize(*width, *height);
}

// Input reaches the page through its own callbacks (below), and the browser
// shows each frame when the frame's callback returns.
bool NoEvents(void*)
{
    return true;
}

bool Shown(void*)
{
    return true;
}

const FrameSurface PAGE_SURFACE = {nullptr, NoEvents, GetCanvasSize, Shown};

void EndScene()
{
    if (!TheScene.running)
        return;
    emscripten_cancel_main_loop();
    EndModuleRun(&TheScene.frames, TheScene.run, PAGE_SURFACE);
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
    const double now = emscripten_get_now();
    const double elapsed = (now - TheScene.previousMs) / 1000.0;
    TheScene.previousMs = now;
    StepFrame(&TheScene.frames, PAGE_SURFACE, elapsed);
    ++TheScene.framesDrawn;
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

// A hidden page gets no frames from the browser: a pause, as on the desktop,
// after which its game goes on as if the pause had not been, its clock
// moved past the time it was hidden.
EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*)
{
    const double now = emscripten_get_now();
    if (event->hidden) {
        if (TheScene.hiddenSinceMs < 0.0) {
            TheScene.hiddenSinceMs = now;
            BeginPause(&TheScene.frames);
        }
        return EM_FALSE;
    }
    if (TheScene.hiddenSinceMs < 0.0)
        return EM_FALSE;
    const double hiddenMs = now - TheScene.hiddenSinceMs;
    TheScene.hiddenSinceMs = -1.0;
    TheScene.previousMs += hiddenMs;
    EndPause(&TheScene.frames,
             std::chrono::duration_cast<FrameClock::duration>(std::chrono::duration<double, std::milli>(hiddenMs)));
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
// shows, with the settings' overrides in their slots' order. A seed below 0
// leaves the module its clock seed. Returns false when there is no context
// or the module ended the run during setup.
extern "C" EMSCRIPTEN_KEEPALIVE bool KbStartScene(double seed, int maxHands, int handSize, int drawBackground,
                                                  int skinTones, bool showFps)
{
    if (TheScene.running)
        return false;
    int width = 0, height = 0;
    GetCanvasSize(nullptr, &width, &height);
    if (!CreatePageContext(width, height))
        return false;
    LoadModule({}, &TheScene.module);
    TheScene.run = DescribeRun(seed, {maxHands, handSize, drawBackground, skinTones}, showFps);
    if (!StartModuleRun(&TheScene.frames, TheScene.module, TheScene.run, PAGE_SURFACE, true)) {
        UnloadModule(&TheScene.module);
        return false;
    }
    TheScene.running = true;
    TheScene.previousMs = emscripten_get_now();
    WatchInput();
    emscripten_set_main_loop(Frame, 0, EM_FALSE);
    return true;
}

extern "C" EMSCRIPTEN_KEEPALIVE void KbShowFps(bool show)
{
    TheScene.frames.showFps = show;
    TheScene.frames.meter = FpsMeter{};
}

// Frames drawn so far: what a page's test watches.
extern "C" EMSCRIPTEN_KEEPALIVE double KbFramesDrawn()
{
    return double(TheScene.framesDrawn);
}

// Teardown, when the page goes away.
extern "C" EMSCRIPTEN_KEEPALIVE void KbEndScene()
{
    EndScene();
}

// The headless game, as knucklebrawl --simulate plays and prints it; the
// page collects what it prints. Returns its exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int KbSimulate(double seconds, double fps, double seed, int maxHands, int handSize,
                                               int drawBackground, int skinTones)
{
    RunDescription run = DescribeRun(seed, {maxHands, handSize, drawBackground, skinTones}, false);
    run.fps = fps;
    return RunSimulation(run, seconds);
}
