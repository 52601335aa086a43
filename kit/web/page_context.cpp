#include "kit/web/page_context.h"

#include <GL/glut.h>
#include <emscripten/html5.h>

#include <cstdio>

#include "kit/headless_gl.h"

namespace {

constexpr char CANVAS[] = "#canvas";

}  // namespace

// The emulation is set up for a context that GLUT makes; a context made
// through the HTML5 interface alone leaves it unset.
bool CreatePageContext(int width, int height)
{
    SetCanvasSize(width, height);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    if (glutCreateWindow("Knucklebrawl") == 0) {
        std::fprintf(stderr, "knucklebrawl: this browser offers no WebGL\n");
        return false;
    }
    return true;
}

void SetCanvasSize(int width, int height)
{
    emscripten_set_canvas_element_size(CANVAS, width, height);
}

// The headless modes' context is the page's canvas at the size asked for:
// a page that simulates shows nothing else.
struct HeadlessGl {};

HeadlessGl* CreateHeadlessGl(int width, int height)
{
    static HeadlessGl pageCanvas;
    return CreatePageContext(width, height) ? &pageCanvas : nullptr;
}

// A page keeps its one context until it is closed.
void DestroyHeadlessGl(HeadlessGl*) {}
