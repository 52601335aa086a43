#include "kit/fps_overlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/glyphs.h"

namespace {

constexpr double READING_SECONDS = 0.5;
// The box holds the longest reading ("10000.0 fps") with a cell of margin
// all round.
constexpr int LONGEST_TEXT = 11;
constexpr int BOX_CELLS_ACROSS = LONGEST_TEXT * GLYPH_ADVANCE + 1;
constexpr int BOX_CELLS_DOWN = GLYPH_HEIGHT + 2;

// Cells grow with the frame so the readout stays legible on a large screen.
int CellPixels(int height)
{
    return std::clamp(height / 160, 1, 8);
}

// A rectangle in pixels from the top-left corner, under the projection set
// up in DrawFpsOverlay.
void FillRectangle(int left, int top, int width, int height)
{
    glVertex2i(left, top);
    glVertex2i(left, top + height);
    glVertex2i(left + width, top + height);
    glVertex2i(left + width, top);
}

}  // namespace

void CountFrame(FpsMeter* meter, double seconds)
{
    meter->seconds += seconds;
    ++meter->frames;
    if (meter->seconds >= READING_SECONDS) {
        meter->shown = double(meter->frames) / meter->seconds;
        meter->seconds = 0.0;
        meter->frames = 0;
    }
}

OverlayBox FpsOverlayBox(int width, int height)
{
    const int cell = CellPixels(height);
    OverlayBox box;
    box.left = box.top = cell;
    box.width = std::min(BOX_CELLS_ACROSS * cell, std::max(width - cell, 0));
    box.height = std::min(BOX_CELLS_DOWN * cell, std::max(height - cell, 0));
    return box;
}

void DrawFpsOverlay(const FpsMeter& meter, int width, int height)
{
    if (meter.shown <= 0.0 || width < 1 || height < 1)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f fps", std::min(meter.shown, 10000.0));
    const int cell = CellPixels(height);
    const OverlayBox box = FpsOverlayBox(width, height);

    // Everything the readout changes is saved here and restored below, so
    // the module's next frame starts from the state it left.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, double(width), double(height), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glDisable(GL_COLOR_MATERIAL);  // before any colour, so no material follows it
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.left, height - box.top - box.height, box.width, box.height);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    glBegin(GL_QUADS);
    glColor3f(0.0f, 0.0f, 0.0f);
    FillRectangle(box.left, box.top, box.width, box.height);
    glColor3f(1.0f, 0.9f, 0.2f);
    const size_t length = std::min(std::strlen(text), size_t(LONGEST_TEXT));
    for (size_t i = 0; i < length; ++i) {
        const uint8_t* glyph = FindGlyphRows(text[i]);
        if (!glyph)
            continue;
        const int glyphLeft = box.left + (1 + int(i) * GLYPH_ADVANCE) * cell;
        for (int row = 0; row < GLYPH_HEIGHT; ++row)
            for (int column = 0; column < GLYPH_WIDTH; ++column)
                if (glyph[row] & (4 >> column))
                    FillRectangle(glyphLeft + column * cell, box.top + (1 + row) * cell, cell, cell);
    }
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}
