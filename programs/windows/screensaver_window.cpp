#include "programs/windows/screensaver_window.h"

#include <GL/gl.h>
#include <windowsx.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kit/module_run.h"
#include "kit/mouse_watch.h"
#include "kit/windows/wgl_context.h"

namespace {

constexpr char WINDOW_CLASS[] = "KnucklebrawlScreensaver";

// What the window procedure and the frame loop share; one window per process.
struct WindowState {
    HWND previewParent = nullptr;  // null: full screen
    bool preview = false;
    HWND window = nullptr;
    HDC dc = nullptr;
    bool ended = false;
    bool displayAsleep = false;  // the monitor is off or dimmed
    HPOWERNOTIFY displayNotice = nullptr;
    int width = 0, height = 0;
    MouseWatch mouse;
};

WindowState State;

// The screen is given back at once: the window goes out of sight before the
// module's teardown and the context's release. Its region is emptied first,
// which shows at once, since hiding may wait on the window system (Wine
// without a window manager waits two seconds for one before it unmaps).
void EndRun()
{
    State.ended = true;
    if (!State.window || !IsWindowVisible(State.window))
        return;
    SetWindowRgn(State.window, CreateRectRgn(0, 0, 0, 0), TRUE);
    ShowWindow(State.window, SW_HIDE);
}

// Full screen, any key, button or wheel, a real mouse move, or a switch to
// another program ends the run; a preview takes no input of its own.
bool EndsFullScreenRun(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: return true;
    case WM_MOUSEMOVE: return IsRealMouseMove(&State.mouse, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_ACTIVATEAPP: return wParam == FALSE;
    default: return false;
    }
}

// The console display's state, which Windows sends on registering and on
// every change: 0 off, 1 on, 2 dimmed. A dimmed screen still shows the
// picture, but power saving is about to turn it off, and nobody is looking.
bool IsDisplayStateNotice(WPARAM wParam, LPARAM lParam)
{
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
    return wParam == PBT_POWERSETTINGCHANGE && setting &&
        IsEqualGUID(setting->PowerSetting, GUID_CONSOLE_DISPLAY_STATE) && setting->DataLength >= sizeof(DWORD);
}

LRESULT CALLBACK ScreensaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!State.preview && EndsFullScreenRun(message, wParam, lParam)) {
        EndRun();
        return 0;
    }
    switch (message) {
    case WM_SIZE:
        State.width = LOWORD(lParam);
        State.height = HIWORD(lParam);
        return 0;
    case WM_ERASEBKGND: return 1;  // every frame paints the whole window
    case WM_PAINT: ValidateRect(window, nullptr); return 0;
    case WM_SETCURSOR:
        if (!State.preview) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        // Already the screensaver: no second one, no sleeping monitor in between.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER)
            return 0;
        break;
    case WM_POWERBROADCAST:
        if (IsDisplayStateNotice(wParam, lParam)) {
            DWORD state;
            std::memcpy(&state, reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam)->Data, sizeof state);
            State.displayAsleep = state != 1;
            return TRUE;
        }
        break;
    case WM_CLOSE: EndRun(); return 0;
    case WM_DESTROY:
        // A preview's window goes when its parent closes.
        State.ended = true;
        return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateScreensaverWindow(HINSTANCE instance, HWND parent)
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = ScreensaverProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = WINDOW_CLASS;
    if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    if (parent) {
        RECT client{};
        GetClientRect(parent, &client);
        return CreateWindowExA(0, WINDOW_CLASS, "Knucklebrawl", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                               client.right - client.left, client.bottom - client.top, parent, nullptr, instance,
                               nullptr);
    }
    // The virtual screen: every monitor at once.
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, WINDOW_CLASS, "Knucklebrawl", WS_POPUP | WS_VISIBLE, x, y, width,
                                  height, nullptr, nullptr, instance, nullptr);
    if (window)
        SetForegroundWindow(window);
    return window;
}

// The frame loop's view of the window.
bool HandleEvents(void*)
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The module's error report posts the quit message.
        if (message.message == WM_QUIT)
            EndRun();
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (State.previewParent && !IsWindow(State.previewParent))
        EndRun();
    return !State.ended;
}

void GetSize(void*, int* width, int* height)
{
    *width = State.width;
    *height = State.height;
}

bool Present(void*)
{
    SwapBuffers(State.dc);
    return true;
}

// Nobody sees the window while the monitor sleeps, while it or a window it
// lives in (a preview's parent, the settings dialog around that) is hidden,
// or while its top-level window is minimised. The parent belongs to another
// process and says nothing when it is shown again, so a paused run asks.
bool Seen(void*)
{
    return !State.displayAsleep && IsWindowVisible(State.window) && !IsIconic(GetAncestor(State.window, GA_ROOT));
}

// A paused run sleeps until a message arrives (input, the window's closing,
// the display waking) or the time has passed. Messages already queued count
// too, so none waits a whole pause for the next one.
void AwaitEvents(void*, int milliseconds)
{
    MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(milliseconds), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

// For a user who may have no console.
void SayModuleNotLoaded(const std::string& path, HWND owner)
{
    MessageBoxA(owner, ("The module " + path + " could not be loaded.").c_str(), "Knucklebrawl", MB_OK | MB_ICONERROR);
}

}  // namespace

bool LoadModuleOrSaySo(const std::string& path, HWND owner, ModuleApi* module)
{
    if (LoadModule(path, module))
        return true;
    SayModuleNotLoaded(path, owner);
    return false;
}

int RunScreensaver(const RunDescription& run, HWND previewParent)
{
    State = WindowState{};
    State.previewParent = previewParent;
    State.preview = previewParent != nullptr;
    const LoadedModule module(run.modulePath);
    if (!module.loaded) {
        SayModuleNotLoaded(run.modulePath, nullptr);
        return 1;
    }
    HWND window = CreateScreensaverWindow(GetModuleHandleA(nullptr), previewParent);
    if (!window) {
        std::fprintf(stderr, "knucklebrawl: no window could be opened\n");
        return 1;
    }
    State.window = window;
    // Where the system sends no such notices, the run is seen whatever the
    // monitor does, as before.
    State.displayNotice =
        RegisterPowerSettingNotification(window, &GUID_CONSOLE_DISPLAY_STATE, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!State.preview)
        ShowCursor(FALSE);
    RECT client{};
    GetClientRect(window, &client);
    State.width = client.right - client.left;
    State.height = client.bottom - client.top;
    State.dc = GetDC(window);
    std::string error;
    HGLRC context = CreateWglContext(State.dc, &error);
    int status = 1;
    if (!context)
        std::fprintf(stderr, "knucklebrawl: %s\n", error.c_str());
    else if (!wglMakeCurrent(State.dc, context))
        std::fprintf(stderr, "knucklebrawl: the OpenGL context could not be made current\n");
    else
        status = module.Run(run, FrameSurface{nullptr, HandleEvents, GetSize, Present, nullptr, Seen, AwaitEvents},
                            LivePacing(run));
    if (context) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
    }
    if (State.displayNotice)
        UnregisterPowerSettingNotification(State.displayNotice);
    ReleaseDC(window, State.dc);
    if (IsWindow(window))
        DestroyWindow(window);
    return status;
}
