#include "kit/scene_view.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

constexpr double FIELD_OF_VIEW = 60.0;  // degrees, vertical
constexpr double NEAR_PLANE = 0.5;
// The camera may stand anywhere in the box; its far corner is then up to
// 40·√3 ≈ 69 units away, so this keeps every wall in view.
constexpr double FAR_PLANE = 200.0;

}  // namespace

void SetHostView(int width, int height)
{
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW, double(width) / double(height), NEAR_PLANE, FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Lets the module's current colour tint lit surfaces.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glClearColor(BACKDROP_COLOUR[0], BACKDROP_COLOUR[1], BACKDROP_COLOUR[2], 1.0f);
    glClearDepth(1.0);
}

void BeginHostFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
