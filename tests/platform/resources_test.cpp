// The resources the build binds in, against the list they are made from.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "resources/resource_ids.h"

namespace {

struct Embedded {
    const char* typeName;
    uint16_t id;
    const char* file;
};

const Embedded EMBEDDED[] = {
#define KB_EMBEDDED_RESOURCE(kind, id, symbol, file) {kind##_RESOURCE_TYPE, id, file},
#include "resources/embedded_resources.h"
#undef KB_EMBEDDED_RESOURCE
};

std::string ReadWholeFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Bytes(ByteSpan span)
{
    return std::string(reinterpret_cast<const char*>(span.data), span.size);
}

}  // namespace

TEST(Resources, EachEmbeddedResourceHoldsItsFile)
{
    ASSERT_GE(std::size(EMBEDDED), 8u);
    for (const Embedded& resource : EMBEDDED) {
        const std::string file = ReadWholeFile(resource.file);
        ASSERT_FALSE(file.empty()) << resource.file;
        EXPECT_EQ(Bytes(FindModuleResource(nullptr, resource.typeName, resource.id)), file) << resource.id;
    }
}

TEST(Resources, NamedIdsFindTheirKindOnly)
{
    const struct {
        const char* typeName;
        uint16_t id;
        bool found;
    } cases[] = {
        {MS3DMODEL_RESOURCE_TYPE, HAND_MODEL, true},
        {BITMAP_RESOURCE_TYPE, FIRST_SKIN_BITMAP, true},
        {BITMAP_RESOURCE_TYPE, FIRST_SKIN_BITMAP + SKIN_BITMAP_COUNT - 1, true},
        {BITMAP_RESOURCE_TYPE, SKULL_BITMAP, true},
        {BITMAP_RESOURCE_TYPE, ABOUT_BITMAP, true},
        {DIALOG_RESOURCE_TYPE, SETTINGS_DIALOG, true},
        // The same ids under another kind name nothing.
        {BITMAP_RESOURCE_TYPE, HAND_MODEL, false},
        {MS3DMODEL_RESOURCE_TYPE, SKULL_BITMAP, false},
        {BITMAP_RESOURCE_TYPE, SETTINGS_DIALOG, false},
        // Carried for the hosts that load the module, though it reads neither.
        {BITMAP_RESOURCE_TYPE, LOGO_BITMAP, true},
        {BITMAP_RESOURCE_TYPE, GLYPH_BITMAP, true},
    };
    EXPECT_EQ(SKIN_BITMAP_COUNT, 4);
    for (const auto& c : cases)
        EXPECT_EQ(FindModuleResource(nullptr, c.typeName, c.id).size != 0, c.found) << c.typeName << " " << c.id;
}
