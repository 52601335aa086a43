// OpenGL functions beyond 1.1 on Windows: the current context's driver has
// them, and opengl32.dll hands out only 1.1 by name.
#include <windows.h>

#include "kit/multisample.h"

GlFunction FindGlFunction(const char* name)
{
    return reinterpret_cast<GlFunction>(wglGetProcAddress(name));
}
