// The headless context on Windows: a window that is never shown, with a
// WGL context whose back buffer is drawn into and read back.
#include "kit/headless_gl.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "kit/windows/wgl_context.h"

struct HeadlessGl {
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
};

namespace {

constexpr char WINDOW_CLASS[] = "KnucklebrawlHeadless";

bool RegisterWindowClass(HINSTANCE instance)
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = WINDOW_CLASS;
    return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HeadlessGl* Fail(HeadlessGl* headless, const std::string& step)
{
    std::fprintf(stderr, "knucklebrawl: headless OpenGL: %s\n", step.c_str());
    DestroyHeadlessGl(headless);
    return nullptr;
}

}  // namespace

HeadlessGl* CreateHeadlessGl(int width, int height)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!RegisterWindowClass(instance))
        return Fail(nullptr, "the window class could not be registered");
    auto* headless = new HeadlessGl;
    // A popup's client area is the whole window, so the back buffer has the size asked for.
    headless->window = CreateWindowExA(0, WINDOW_CLASS, "Knucklebrawl", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                       instance, nullptr);
    if (!headless->window)
        return Fail(headless, "no window");
    headless->dc = GetDC(headless->window);
    std::string error;
    headless->context = CreateWglContext(headless->dc, &error);
    if (!headless->context)
        return Fail(headless, error);
    if (!wglMakeCurrent(headless->dc, headless->context))
        return Fail(headless, "the context could not be made current");
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glViewport(0, 0, width, height);
    return headless;
}

void DestroyHeadlessGl(HeadlessGl* headless)
{
    if (!headless)
        return;
    if (headless->context) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(headless->context);
    }
    if (headless->dc)
        ReleaseDC(headless->window, headless->dc);
    if (headless->window)
        DestroyWindow(headless->window);
    delete headless;
}
