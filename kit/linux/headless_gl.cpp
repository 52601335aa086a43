#include "kit/headless_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>

#include "kit/address_space.h"

struct HeadlessGl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace {

HeadlessGl* Fail(HeadlessGl* headless, const char* step)
{
    std::fprintf(stderr, "knucklebrawl: headless OpenGL: %s failed (EGL error 0x%04x)\n", step,
                 unsigned(eglGetError()));
    DestroyHeadlessGl(headless);
    return nullptr;
}

}  // namespace

HeadlessGl* CreateHeadlessGl(int width, int height)
{
    // Colour and depth, four bytes a pixel each.
    if (!RoomForGlDriver(size_t(width) * size_t(height) * 8))
        return nullptr;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return Fail(nullptr, "finding eglGetPlatformDisplayEXT");
    auto* headless = new HeadlessGl;
    headless->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (headless->display == EGL_NO_DISPLAY || !eglInitialize(headless->display, &major, &minor))
        return Fail(headless, "opening the surfaceless display");
    if (!eglBindAPI(EGL_OPENGL_API))
        return Fail(headless, "choosing desktop OpenGL");
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(headless->display, configAttributes, &config, 1, &configCount) || configCount < 1)
        return Fail(headless, "choosing a pbuffer configuration");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    headless->surface = eglCreatePbufferSurface(headless->display, config, surfaceAttributes);
    if (headless->surface == EGL_NO_SURFACE)
        return Fail(headless, "creating the pbuffer");
    headless->context = eglCreateContext(headless->display, config, EGL_NO_CONTEXT, nullptr);
    if (headless->context == EGL_NO_CONTEXT)
        return Fail(headless, "creating the context");
    if (!eglMakeCurrent(headless->display, headless->surface, headless->surface, headless->context))
        return Fail(headless, "making the context current");
    glViewport(0, 0, width, height);
    return headless;
}

void DestroyHeadlessGl(HeadlessGl* headless)
{
    if (!headless)
        return;
    if (headless->display != EGL_NO_DISPLAY) {
        eglMakeCurrent(headless->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (headless->context != EGL_NO_CONTEXT)
            eglDestroyContext(headless->display, headless->context);
        if (headless->surface != EGL_NO_SURFACE)
            eglDestroySurface(headless->display, headless->surface);
        // The display stays initialised for the rest of the process: it is
        // shared by every context on it, and terminating it unloads the
        // driver while the driver still holds blocks of its own.
    }
    delete headless;
}
