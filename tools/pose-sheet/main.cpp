// pose-sheet: one hand from the embedded model, posed at each listed
// animation frame and drawn from above and from the side into one PNG, so
// the model and its animation can be judged by eye without a display. It
// links the module's layers itself: it looks inside the module rather than
// driving it as a host does.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "kit/headless_gl.h"
#include "kit/png_file.h"
#include "model/model.h"
#include "model/model_instance.h"
#include "model/skeleton.h"
#include "render/bitmap_texture.h"
#include "render/lighting.h"
#include "resources/resource_ids.h"

namespace {

const char USAGE[] = "Usage: pose-sheet FILE [--frames LIST] [--size WxH]\n"
                     "Writes a PNG of the embedded hand at the listed animation frames (comma-separated,\n"
                     "default 2,6,15,19,30,41,52), each from the back of the hand and from its side.\n"
                     "The image is 240 x 480 pixels per frame unless --size says otherwise.\n";

constexpr int DEFAULT_CELL = 240;
const int DEFAULT_FRAMES[] = {2, 6, 15, 19, 30, 41, 52};
// The same bound as the host's image sizes: every side of the sheet, asked
// for or made from the number of frames, stays within it.
constexpr int MAX_SIDE = 16384;

// The hand spans about z −1.0..0.6 (the wrist sits behind the model's
// origin) and a little in x and y; aim at its middle.
constexpr double CENTRE_Z = -0.2;
constexpr double VIEW_DISTANCE = 3.3;

// Poses the instance exactly at `frame`: a one-frame range that ends there,
// reached and clamped in a single update.
void PoseAtFrame(ModelInstance& hand, int frame)
{
    SetAnimationRange(hand, frame - 1, frame, 1000.0, false, false);
    UpdateAnimation(hand, 1000.0);
}

// The module's light under an identity view, and the state a host gives it.
void SetupSheetState()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SetupLighting();
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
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
    for (int32_t g = 0; g < hand.groups.Size(); ++g)
        hand.DrawGroup(g);
    glDisable(GL_TEXTURE_2D);
}

bool ParseNumber(const std::string& text, long low, long high, long* value)
{
    if (text.empty() || text[0] == '+' || text[0] == '-' || text[0] == ' ')
        return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && *value >= low && *value <= high;
}

bool ParseFrames(const std::string& text, std::vector<int>* frames)
{
    frames->clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        long frame = 0;
        if (!ParseNumber(text.substr(start, comma - start), 0, 1000000, &frame))
            return false;
        frames->push_back(int(frame));
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

bool ParseSize(const std::string& text, int* width, int* height)
{
    const size_t x = text.find('x');
    long w = 0, h = 0;
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), 1, MAX_SIDE, &w) ||
        !ParseNumber(text.substr(x + 1), 1, MAX_SIDE, &h))
        return false;
    *width = int(w);
    *height = int(h);
    return true;
}

int Usage(const char* problem)
{
    std::fprintf(stderr, "pose-sheet: %s\n%s", problem, USAGE);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string file;
    std::vector<int> frames(std::begin(DEFAULT_FRAMES), std::end(DEFAULT_FRAMES));
    int width = 0, height = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--frames" || argument == "--size") && i + 1 >= argc)
            return Usage((argument + " needs a value").c_str());
        if (argument == "--frames") {
            if (!ParseFrames(argv[++i], &frames))
                return Usage("--frames expects frame numbers separated by commas");
        } else if (argument == "--size") {
            if (!ParseSize(argv[++i], &width, &height))
                return Usage("--size expects WxH, each side 1 to 16384");
        } else if (argument.starts_with("-") || !file.empty()) {
            return Usage(("unknown argument '" + argument + "'").c_str());
        } else {
            file = argument;
        }
    }
    if (file.empty())
        return Usage("no output file given");
    const int columns = int(frames.size());
    if (width == 0 && int64_t(columns) * DEFAULT_CELL > MAX_SIDE) {
        std::fprintf(stderr, "pose-sheet: %d frames are too many for one sheet (at most %d at the default size)\n",
                     columns, MAX_SIDE / DEFAULT_CELL);
        return 2;
    }
    if (width == 0)
        width = DEFAULT_CELL * columns;
    if (height == 0)
        height = DEFAULT_CELL * 2;
    const int cellWidth = width / columns;
    const int cellHeight = height / 2;
    if (cellWidth < 1 || cellHeight < 1) {
        std::fprintf(stderr, "pose-sheet: %dx%d is too small for %d frames in two rows\n", width, height, columns);
        return 2;
    }

    HeadlessGl* gl = CreateHeadlessGl(width, height);
    if (!gl) {
        std::fprintf(stderr, "pose-sheet: no headless OpenGL context\n");
        return 1;
    }

    Model model;
    if (!model.ReadFromResource(nullptr, HAND_MODEL)) {
        std::fprintf(stderr, "pose-sheet: the embedded hand model cannot be read\n");
        DestroyHeadlessGl(gl);
        return 1;
    }
    for (int frame : frames)
        if (frame > model.totalFrames) {
            std::fprintf(stderr, "pose-sheet: frame %d is past the animation's end (frame %d)\n", frame,
                         model.totalFrames);
            model.Release();
            DestroyHeadlessGl(gl);
            return 2;
        }
    Skeleton skeleton;
    BuildSkeleton(skeleton, model, MODEL_SCALE);
    const uint32_t skin = LoadBitmapTexture(nullptr, FIRST_SKIN_BITMAP);
    std::vector<uint32_t> textureIds(model.materials.Size() > 0 ? model.materials.Size() : 1, skin);
    ModelInstance hand;
    hand.BuildInstance(skeleton, model, textureIds.data());
    model.Release();

    SetupSheetState();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    for (int column = 0; column < columns; ++column) {
        PoseAtFrame(hand, frames[column]);
        for (int row = 0; row < 2; ++row)
            DrawCell(hand, column, row, cellWidth, cellHeight, height);
    }
    glFinish();
    const std::vector<uint8_t> pixels = ReadFramePixels(width, height);

    hand.Release();
    skeleton.Release();
    DestroyHeadlessGl(gl);

    if (!WritePng(file, width, height, pixels.data())) {
        std::fprintf(stderr, "pose-sheet: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}
