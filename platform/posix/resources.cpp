#include <cstring>

#include "platform/platform.h"
#include "resources/resource_ids.h"

// Symbols from resources/resources.S.
#define KB_RESOURCE(symbol) extern "C" const uint8_t symbol[], symbol##_end[];
KB_RESOURCE(kb_model_104)
KB_RESOURCE(kb_bitmap_102)
KB_RESOURCE(kb_bitmap_103)
KB_RESOURCE(kb_bitmap_105)
KB_RESOURCE(kb_bitmap_106)
KB_RESOURCE(kb_bitmap_107)
KB_RESOURCE(kb_bitmap_108)
KB_RESOURCE(kb_bitmap_109)
KB_RESOURCE(kb_bitmap_110)
KB_RESOURCE(kb_dialog_2003)
#undef KB_RESOURCE

namespace {

struct ResourceEntry {
    const char* typeName;
    uint16_t id;
    const uint8_t* begin;
    const uint8_t* end;
};

constexpr const char* BITMAP_TYPE = "BITMAP";

const ResourceEntry RESOURCE_TABLE[] = {
    {MODEL_RESOURCE_TYPE, HAND_MODEL, kb_model_104, kb_model_104_end},
    {BITMAP_TYPE, 102, kb_bitmap_102, kb_bitmap_102_end},
    {BITMAP_TYPE, 103, kb_bitmap_103, kb_bitmap_103_end},
    {BITMAP_TYPE, 105, kb_bitmap_105, kb_bitmap_105_end},
    {BITMAP_TYPE, 106, kb_bitmap_106, kb_bitmap_106_end},
    {BITMAP_TYPE, 107, kb_bitmap_107, kb_bitmap_107_end},
    {BITMAP_TYPE, 108, kb_bitmap_108, kb_bitmap_108_end},
    {BITMAP_TYPE, 109, kb_bitmap_109, kb_bitmap_109_end},
    {BITMAP_TYPE, 110, kb_bitmap_110, kb_bitmap_110_end},
    {"DIALOG", SETTINGS_DIALOG, kb_dialog_2003, kb_dialog_2003_end},
};

}  // namespace

ByteSpan FindModuleResource(const void* /*instance: every resource lives in this module*/, const char* typeName,
                            uint16_t id)
{
    for (const ResourceEntry& entry : RESOURCE_TABLE)
        if (entry.id == id && std::strcmp(entry.typeName, typeName) == 0)
            return ByteSpan{entry.begin, size_t(entry.end - entry.begin)};
    return ByteSpan{};
}
