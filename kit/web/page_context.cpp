#include "kit/web/page_context.h"

#include <emscripten/html5.h>

#include <cstdio>

#include "kit/headless_gl.h"

namespace {

constexpr char CANVAS[] = "#canvas";

}  // namespace

// One WebGL 2 context for the page's life: a later run takes it again. It
// has a depth buffer and no alpha, stencil or multisampling, as the desktop
// hosts' plain frames.
bool CreatePageContext(int width, int height)
{
    static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    SetCanvasSize(width, height);
    if (context == 0) {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.alpha = EM_FALSE;
        attributes.depth = EM_TRUE;
        attributes.stencil = EM_FALSE;
        attributes.antialias = EM_FALSE;
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        context = emscripten_webgl_create_context(CANVAS, &attributes);
    }
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        context = 0;
        std::fprintf(stderr, "knucklebrawl: this browser offers no WebGL 2\n");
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
