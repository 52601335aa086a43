// OpenGL functions beyond 1.1 on Linux: the dispatching entry points that
// EGL hands out serve whichever context is current, an EGL or a GLX one.
#include <EGL/egl.h>

#include "kit/multisample.h"

GlFunction FindGlFunction(const char* name)
{
    return reinterpret_cast<GlFunction>(eglGetProcAddress(name));
}
