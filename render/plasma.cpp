#include "render/plasma.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "math/matrix4.h"
#include "math/trigonometry.h"
#include "platform/image_size.h"
#include "state/random.h"

namespace {

constexpr float BOX = 20.0f;

struct WallVertex {
    float s, t, x, y, z;
};

struct Wall {
    float normal[3];
    WallVertex corners[4];
};

// Six inward-facing walls, counter-clockwise seen from inside the box.
constexpr Wall WALLS[6] = {
    {{0, 0, 1}, {{1, 0, BOX, BOX, -BOX}, {0, 0, -BOX, BOX, -BOX}, {0, 1, -BOX, -BOX, -BOX}, {1, 1, BOX, -BOX, -BOX}}},
    {{0, 0, -1}, {{1, 0, -BOX, BOX, BOX}, {0, 0, BOX, BOX, BOX}, {0, 1, BOX, -BOX, BOX}, {1, 1, -BOX, -BOX, BOX}}},
    {{0, -1, 0}, {{0, 0, BOX, BOX, BOX}, {1, 0, -BOX, BOX, BOX}, {1, 1, -BOX, BOX, -BOX}, {0, 1, BOX, BOX, -BOX}}},
    {{0, 1, 0}, {{0, 0, -BOX, -BOX, BOX}, {1, 0, BOX, -BOX, BOX}, {1, 1, BOX, -BOX, -BOX}, {0, 1, -BOX, -BOX, -BOX}}},
    {{1, 0, 0}, {{1, 0, -BOX, BOX, -BOX}, {0, 0, -BOX, BOX, BOX}, {0, 1, -BOX, -BOX, BOX}, {1, 1, -BOX, -BOX, -BOX}}},
    {{-1, 0, 0}, {{1, 0, BOX, BOX, BOX}, {0, 0, BOX, BOX, -BOX}, {0, 1, BOX, -BOX, -BOX}, {1, 1, BOX, -BOX, BOX}}},
};

}  // namespace

void PlasmaTexture::Create(int32_t texelsPerSide)
{
    phase[0] = phase[1] = phase[2] = phase[3] = 0;
    size = texelsPerSide;
    size_t bytes;
    if (!ImageBytes(size, size, 4, &bytes))
        return;
    pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!pixels)
        return;

    // Four 64-step ramps: magenta → yellow → cyan → blue → magenta, a closed cycle.
    for (int k = 0; k < 64; ++k) {
        const uint8_t up = uint8_t(k * 4), down = uint8_t((63 - k) * 4), full = 252;
        palette[k] = {full, up, down};
        palette[64 + k] = {down, full, up};
        palette[128 + k] = {0, down, full};
        palette[192 + k] = {up, 0, full};
    }
    // A little more than one period of a cosine, from 63 down to 2 and back.
    for (int i = 0; i < 256; ++i) {
        const float degrees = float(i * 1.4166666666666667);
        const int t = int(-31.0 * Cosine(DegreesToRadians(degrees)));
        waveTable[i] = 32 - t;
    }

    glGenTextures(1, &textureName);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void PlasmaTexture::Step()
{
    RotatePalette();
    DriftPhases();
    FillTexels();
}

void PlasmaTexture::RotatePalette()
{
    const RgbColour first = palette[0];
    std::memmove(palette, palette + 1, sizeof palette - sizeof palette[0]);
    palette[255] = first;
}

void PlasmaTexture::DriftPhases()
{
    phase[0] = uint8_t(phase[0] - 4);
    phase[2] = uint8_t(phase[2] + 4);
    phase[0] = uint8_t(phase[0] + RandomDraw() % 2);
    phase[1] = uint8_t(phase[1] - RandomDraw() % 3);
    phase[2] = uint8_t(phase[2] + RandomDraw() % 2);
    phase[3] = uint8_t(phase[3] - RandomDraw() % 3);
}

// Every index wraps at 256 and the sum is taken in 8 bits.
void PlasmaTexture::FillTexels()
{
    const int32_t* w = waveTable;
    for (int i = 0; i < size; ++i) {
        const uint8_t column = uint8_t(w[i] + w[uint8_t(phase[2] + 4 * i)] + w[uint8_t(phase[3] + 5 * i)]);
        for (int j = 0; j < size; ++j) {
            const uint8_t s = uint8_t(column + w[j] + w[uint8_t(phase[0] + 4 * j)] + w[uint8_t(phase[1] + 3 * j)]);
            uint8_t* texel = pixels + 4 * (size_t(j) * size + i);
            texel[0] = palette[s].red;
            texel[1] = palette[s].green;
            texel[2] = palette[s].blue;
            texel[3] = 255;
        }
    }
}

void PlasmaTexture::Update()
{
    Step();
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void PlasmaTexture::DrawBackground()
{
    Update();
    glEnable(GL_CULL_FACE);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glBegin(GL_QUADS);
    for (const Wall& wall : WALLS) {
        glNormal3fv(wall.normal);
        for (const WallVertex& corner : wall.corners) {
            glTexCoord2f(corner.s, corner.t);
            glVertex3f(corner.x, corner.y, corner.z);
        }
    }
    glEnd();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_CULL_FACE);
}

void PlasmaTexture::Release()
{
    if (textureName != 0)
        glDeleteTextures(1, &textureName);
    textureName = 0;
    std::free(pixels);
    pixels = nullptr;
}
