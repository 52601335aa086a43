#include "kit/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "platform/image_size.h"

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgbaTopDown, PngCompression compression)
{
    // Written beside the file and renamed into place, so the file's name
    // never holds half a picture, whatever stops the writing.
    const std::string partial = path + ".part";
    const auto fail = [&](const char* reason) {
        std::fprintf(stderr, "knucklebrawl: cannot write %s: %s\n", path.c_str(), reason);
        std::remove(partial.c_str());
        return false;
    };
    std::vector<uint8_t> rgb;
    size_t bytes;
    if (!ImageBytes(width, height, 3, &bytes))
        return fail(std::strerror(ENOMEM));
    try {
        rgb.resize(bytes);
    } catch (const std::bad_alloc&) {
        return fail(std::strerror(ENOMEM));
    }
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return fail(std::strerror(errno));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    if (compression == PngCompression::Fast)
        image.flags |= PNG_IMAGE_FLAG_FAST;
    // Keep the colour bytes only, so the file is opaque.
    for (size_t pixel = 0, count = bytes / 3; pixel < count; ++pixel)
        std::memcpy(&rgb[pixel * 3], &rgbaTopDown[pixel * 4], 3);
    errno = 0;
    const bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0 &&
        std::fflush(file) == 0 && !std::ferror(file);
    // The system's reason (a full disk) says more than the encoder's.
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written)
        return fail(writeError ? std::strerror(writeError) : image.message);
    if (!closed)
        return fail(std::strerror(errno));
    if (std::rename(partial.c_str(), path.c_str()) != 0)
        return fail(std::strerror(errno));
    return true;
}

bool ReadPng(const std::string& path, PngImage* image)
{
    png_image source{};
    source.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&source, path.c_str()))
        return false;
    source.format = PNG_FORMAT_RGBA;
    // The library's own size is 32 bits wide and wraps for large images
    // (which it then refuses to read): it is not allocated.
    size_t bytes;
    if (!ImageBytes(source.width, source.height, 4, &bytes) || bytes > UINT32_MAX) {
        png_image_free(&source);
        return false;
    }
    std::vector<uint8_t> pixels(bytes);
    if (!png_image_finish_read(&source, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&source);
        return false;
    }
    image->width = int(source.width);
    image->height = int(source.height);
    image->rgba = std::move(pixels);
    return true;
}
