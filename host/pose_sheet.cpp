// The pose sheet: one hand from the embedded model, posed at each listed
// animation frame and drawn from above and from the side into one PNG, so
// the model and its animation can be judged by eye without a display.
#include "host/pose_sheet.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <vector>

#include "host/headless_gl.h"
#include "host/png_file.h"
#include "model/model.h"
#include "model/model_instance.h"
#include "model/skeleton.h"
#include "module/module_state.h"
#include "render/bitmap_texture.h"

namespace {

constexpr uint16_t HAND_MODEL = 104;
constexpr uint16_t HAND_SKIN = 105;
constexpr int DEFAULT_CELL = 240;
const int DEFAULT_FRAMES[] = {2, 6, 15, 19, 30, 41, 52};

// The hand spans about z −0.5..1.0 and a little in x and y; aim at its middle.
constexpr double CENTRE_Z = 0.25;
constexpr double VIEW_DISTANCE = 3.3;

// Poses the instance exactly at `frame`: a one-frame range that ends there,
// reached and clamped in a single update.
void PoseAtFrame(ModelInstance& hand, int frame)
{
    hand.SetAnimationRange(frame - 1, frame, 1000.0, false, false);
    const double savedDelta = FrameClock.FrameDelta;
    FrameClock.FrameDelta = 1000.0;
    hand.UpdateAnimation();
    FrameClock.FrameDelta = savedDelta;
}

void SetupLight()
{
    const float ambient[] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float specular[] = {0.3f, 0.3f, 0.3f, 1.0f};
    const float position[] = {0.0f, 5.0f, 5.0f, 1.0f};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_SCISSOR_TEST);
}

// Row 0 looks down on the back of the hand (the palm faces −y), row 1 looks
// at its side from +x.
void DrawCell(const ModelInstance& hand, int column, int row, int cellWidth, int cellHeight, int sheetHeight)
{
    const int x = column * cellWidth;
    const int y = sheetHeight - (row + 1) * cellHeight;
    glViewport(x, y, cellWidth, cellHeight);
    glScissor(x, y, cellWidth, cellHeight);
    // Alternate shades so neighbouring cells stay apart.
    const float shade = (column + row) % 2 == 0 ? 0.30f : 0.36f;
    glClearColor(shade, shade, shade + 0.04f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, double(cellWidth) / cellHeight, 0.1, 50.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (row == 0)
        gluLookAt(0.0, VIEW_DISTANCE, CENTRE_Z, 0.0, 0.0, CENTRE_Z, 0.0, 0.0, 1.0);
    else
        gluLookAt(VIEW_DISTANCE, 0.0, CENTRE_Z, 0.0, 0.0, CENTRE_Z, 0.0, 1.0, 0.0);

    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int32_t g = 0; g < hand.groupCount; ++g) hand.DrawGroup(g);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

int RunPoseSheet(const PoseSheetOptions& options)
{
    std::vector<int> frames = options.frames;
    if (frames.empty()) frames.assign(std::begin(DEFAULT_FRAMES), std::end(DEFAULT_FRAMES));
    const int columns = int(frames.size());
    const int width = options.width > 0 ? options.width : DEFAULT_CELL * columns;
    const int height = options.height > 0 ? options.height : DEFAULT_CELL * 2;
    const int cellWidth = width / columns;
    const int cellHeight = height / 2;
    if (cellWidth < 1 || cellHeight < 1) {
        std::fprintf(stderr, "pose sheet: %dx%d is too small for %d frames in two rows\n", width, height, columns);
        return 2;
    }

    HeadlessGl* gl = CreateHeadlessGl(width, height);
    if (!gl) {
        std::fprintf(stderr, "pose sheet: no headless OpenGL context\n");
        return 1;
    }

    Model model;
    if (!model.ReadFromResource(HAND_MODEL)) {
        std::fprintf(stderr, "pose sheet: the embedded hand model cannot be read\n");
        DestroyHeadlessGl(gl);
        return 1;
    }
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, MODEL_SCALE);
    const uint32_t skin = LoadBitmapTexture(nullptr, HAND_SKIN);
    std::vector<uint32_t> textureIds(model.materialCount > 0 ? model.materialCount : 1, skin);
    ModelInstance hand;
    hand.BuildInstance(skeleton, model, textureIds.data());
    model.Release();

    SetupLight();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    for (int column = 0; column < columns; ++column) {
        PoseAtFrame(hand, frames[column]);
        for (int row = 0; row < 2; ++row) DrawCell(hand, column, row, cellWidth, cellHeight, height);
    }
    glFinish();
    const std::vector<uint8_t> pixels = ReadFramePixels(width, height);

    hand.Release();
    skeleton.Release();
    DestroyHeadlessGl(gl);

    if (!WritePng(options.file, width, height, pixels.data())) {
        std::fprintf(stderr, "pose sheet: cannot write %s\n", options.file.c_str());
        return 1;
    }
    return 0;
}
