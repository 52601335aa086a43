// A growing byte buffer that writes every field little-endian, whatever the
// machine's own byte order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ByteWriter {
    std::vector<std::uint8_t> bytes;

    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v);
    // Exactly n bytes: the text, then zeros.
    void FixedText(const std::string& text, std::size_t n);
};

bool WriteBytesToFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
