#include "kit/png_file.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "platform/image_size.h"

namespace {

// The gate's lock, when there is a gate; null when its writes were abandoned.
std::unique_lock<std::mutex> EnterGate(PartialFileGate* gate, bool* abandoned)
{
    std::unique_lock<std::mutex> guard;
    if (gate) {
        guard = std::unique_lock<std::mutex>(gate->lock);
        *abandoned = gate->abandoned;
    }
    return guard;
}

std::FILE* OpenPartial(const std::string& partial, PartialFileGate* gate)
{
    bool abandoned = false;
    const std::unique_lock<std::mutex> guard = EnterGate(gate, &abandoned);
    if (abandoned) {
        errno = ECANCELED;
        return nullptr;
    }
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file && gate)
        gate->partial = partial;
    return file;
}

// Renames the partial file into place, or (rename false, or the renaming
// failed) removes it. False when it is not in place.
bool ClosePartial(const std::string& partial, const std::string& path, bool rename, PartialFileGate* gate)
{
    bool abandoned = false;
    const std::unique_lock<std::mutex> guard = EnterGate(gate, &abandoned);
    if (abandoned) {
        errno = ECANCELED;
        return false;
    }
    if (gate)
        gate->partial.clear();
    if (rename && std::rename(partial.c_str(), path.c_str()) == 0) {
        if (gate)
            ++gate->written;
        return true;
    }
    const int error = errno;
    std::remove(partial.c_str());
    errno = error;
    return false;
}

bool Abandoned(PartialFileGate* gate)
{
    bool abandoned = false;
    const std::unique_lock<std::mutex> guard = EnterGate(gate, &abandoned);
    return abandoned;
}

}  // namespace

int AbandonWrites(PartialFileGate* gate)
{
    const std::lock_guard<std::mutex> guard(gate->lock);
    gate->abandoned = true;
    if (!gate->partial.empty())
        unlink(gate->partial.c_str());
    return gate->written;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgbaTopDown, PngCompression compression,
              PartialFileGate* gate)
{
    // Written beside the file and renamed into place, so the file's name
    // never holds half a picture, whatever stops the writing.
    const std::string partial = path + ".part";
    bool opened = false;
    const auto fail = [&](const char* reason) {
        if (Abandoned(gate))
            return false;
        std::fprintf(stderr, "knucklebrawl: cannot write %s: %s\n", path.c_str(), reason);
        if (opened)
            ClosePartial(partial, path, false, gate);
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
    std::FILE* file = OpenPartial(partial, gate);
    if (!file)
        return fail(std::strerror(errno));
    opened = true;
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
    if (!ClosePartial(partial, path, true, gate)) {
        opened = false;
        return fail(std::strerror(errno));
    }
    return true;
}

bool WriteFileBytes(const std::string& path, const uint8_t* bytes, size_t size, PartialFileGate* gate)
{
    const std::string partial = path + ".part";
    std::FILE* file = OpenPartial(partial, gate);
    if (!file) {
        if (!Abandoned(gate))
            std::fprintf(stderr, "knucklebrawl: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(bytes, 1, size, file) == size && std::fflush(file) == 0 && !std::ferror(file);
    int error = errno ? errno : EIO;
    const bool closed = std::fclose(file) == 0;
    if (written && !closed)
        error = errno;
    if (written && closed) {
        if (ClosePartial(partial, path, true, gate))
            return true;
        error = errno;
    } else {
        ClosePartial(partial, path, false, gate);
    }
    if (!Abandoned(gate))
        std::fprintf(stderr, "knucklebrawl: cannot write %s: %s\n", path.c_str(), std::strerror(error));
    return false;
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
