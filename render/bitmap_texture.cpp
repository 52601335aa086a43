#include "render/bitmap_texture.h"

#include <GL/gl.h>

#include <utility>

#include "platform/platform.h"

uint32_t LoadBitmapTexture(const void* instance, uint16_t id)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    BitmapImage image;
    if (!LoadBitmapImage(instance, id, &image))
        return name;
    // Stored blue-green-red; OpenGL takes red-green-blue.
    for (int row = 0; row < image.height; ++row) {
        uint8_t* pixel = image.pixels + size_t(row) * image.stride;
        for (int column = 0; column < image.width; ++column, pixel += 3)
            std::swap(pixel[0], pixel[2]);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Rows go up in the bitmap's own bottom-up order, so t grows upward.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE, image.pixels);
    DeleteBitmapImage(&image);
    return name;
}
