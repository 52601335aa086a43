// Bitmap resources where they are bound in as the BMP files they are (every
// system but the one whose resource loader decodes them itself).
#include "platform/bitmap_image.h"

#include <cstdlib>
#include <cstring>

#include "platform/image_size.h"
#include "resources/resource_ids.h"

namespace {

uint32_t ReadLittle32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadLittle16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

bool LoadBitmapImage(const void* instance, uint16_t id, BitmapImage* image)
{
    return ReadBitmapImage(FindModuleResource(instance, BITMAP_RESOURCE_TYPE, id), image);
}

bool ReadBitmapImage(ByteSpan file, BitmapImage* image)
{
    *image = BitmapImage{};
    constexpr size_t FILE_HEADER = 14, INFO_HEADER = 40;
    if (file.size < FILE_HEADER + INFO_HEADER || file.data[0] != 'B' || file.data[1] != 'M')
        return false;
    const uint8_t* info = file.data + FILE_HEADER;
    const uint32_t pixelOffset = ReadLittle32(file.data + 10);
    const int32_t width = int32_t(ReadLittle32(info + 4));
    const int32_t height = int32_t(ReadLittle32(info + 8));
    if (ReadLittle32(info) < INFO_HEADER || ReadLittle16(info + 12) != 1 || ReadLittle16(info + 14) != 24 ||
        ReadLittle32(info + 16) != 0 || width <= 0 || height <= 0 || width > 65536 || height > 65536)
        return false;
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    size_t bytes;
    if (!ImageBytes(int64_t(stride), height, 1, &bytes) || pixelOffset > file.size || file.size - pixelOffset < bytes)
        return false;
    // A private copy: the caller swaps channels in place, and resources are read-only.
    auto* pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (!pixels)
        return false;
    std::memcpy(pixels, file.data + pixelOffset, bytes);
    *image = BitmapImage{width, height, int(stride), pixels};
    return true;
}

void DeleteBitmapImage(BitmapImage* image)
{
    std::free(image->pixels);
    *image = BitmapImage{};
}
