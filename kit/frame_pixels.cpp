// Reading a drawn frame back, the same on every kind of context.
#include <GL/gl.h>

#include <cstring>
#include <new>

#include "kit/headless_gl.h"
#include "platform/image_size.h"

std::vector<uint8_t> ReadFramePixels(int width, int height)
{
    size_t bytes;
    if (!ImageBytes(width, height, 4, &bytes))
        throw std::bad_alloc();
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> bottomUp(bytes);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int row = 0; row < height; ++row)
        std::memcpy(&topDown[size_t(row) * rowBytes], &bottomUp[size_t(height - 1 - row) * rowBytes], rowBytes);
    return topDown;
}
