// The browser's OpenGL is an emulation of 1.1 over WebGL: it offers no
// framebuffer objects to a host, so the page draws plainly (the browser
// smooths the canvas as it is set to).
#include "kit/multisample.h"

GlFunction FindGlFunction(const char*)
{
    return nullptr;
}
