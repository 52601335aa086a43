#include "byte_writer.h"

#include <cstdio>
#include <cstring>

void ByteWriter::U16(std::uint16_t v)
{
    U8(static_cast<std::uint8_t>(v & 0xFF));
    U8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::U32(std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        U8(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

void ByteWriter::F32(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
}

void ByteWriter::FixedText(const std::string& text, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        U8(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

bool WriteBytesToFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
