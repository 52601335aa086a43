#include "support/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

struct HeadlessContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

HeadlessContext* CreateHeadlessContext(int width, int height)
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return nullptr;
    auto* headless = new HeadlessContext;
    headless->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                       EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24,
                                       EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (headless->display == EGL_NO_DISPLAY || !eglInitialize(headless->display, &major, &minor) ||
        !eglBindAPI(EGL_OPENGL_API) ||
        !eglChooseConfig(headless->display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        DestroyHeadlessContext(headless);
        return nullptr;
    }
    headless->surface = eglCreatePbufferSurface(headless->display, config, surfaceAttributes);
    headless->context = eglCreateContext(headless->display, config, EGL_NO_CONTEXT, nullptr);
    if (headless->surface == EGL_NO_SURFACE || headless->context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(headless->display, headless->surface, headless->surface, headless->context)) {
        DestroyHeadlessContext(headless);
        return nullptr;
    }
    glViewport(0, 0, width, height);
    return headless;
}

void DestroyHeadlessContext(HeadlessContext* headless)
{
    if (!headless)
        return;
    if (headless->display != EGL_NO_DISPLAY) {
        eglMakeCurrent(headless->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (headless->context != EGL_NO_CONTEXT)
            eglDestroyContext(headless->display, headless->context);
        if (headless->surface != EGL_NO_SURFACE)
            eglDestroySurface(headless->display, headless->surface);
        eglTerminate(headless->display);
    }
    delete headless;
}

std::vector<uint8_t> ReadPixels(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
