// The browser's OpenGL is the module's 1.1 calls drawn with WebGL 2: it
// offers no framebuffer objects to a host, so the page draws plainly.
#include "kit/multisample.h"

GlFunction FindGlFunction(const char*)
{
    return nullptr;
}
