// Whether this build can make the headless OpenGL context its tests draw in:
// prints the renderer and exits 0, or prints why not and exits 1. The
// Windows stage asks it before the suites, so that a machine without a
// working OpenGL says so once, plainly.
#include <GL/gl.h>

#include <cstdio>

#include "kit/headless_gl.h"

int main()
{
    HeadlessGl* context = CreateHeadlessGl(16, 16);
    if (!context)
        return 1;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf("%s\n", renderer ? renderer : "an unnamed renderer");
    DestroyHeadlessGl(context);
    return 0;
}
