// The resources the page's build compiles in (resources/embed_web.cmake).
#include <cstring>

#include "platform/platform.h"
#include "resources/resource_ids.h"

#define KB_RESOURCE(symbol)                                                                                            \
    extern "C" const uint8_t symbol[];                                                                                 \
    extern "C" const size_t symbol##_size;
KB_RESOURCE(kb_model_104)
KB_RESOURCE(kb_bitmap_105)
KB_RESOURCE(kb_bitmap_106)
KB_RESOURCE(kb_bitmap_107)
KB_RESOURCE(kb_bitmap_108)
KB_RESOURCE(kb_bitmap_109)
#undef KB_RESOURCE

namespace {

struct ResourceEntry {
    const char* typeName;
    uint16_t id;
    const uint8_t* data;
    const size_t* size;
};

constexpr const char* BITMAP_TYPE = "BITMAP";

const ResourceEntry RESOURCE_TABLE[] = {
    {MODEL_RESOURCE_TYPE, HAND_MODEL, kb_model_104, &kb_model_104_size},
    {BITMAP_TYPE, 105, kb_bitmap_105, &kb_bitmap_105_size},
    {BITMAP_TYPE, 106, kb_bitmap_106, &kb_bitmap_106_size},
    {BITMAP_TYPE, 107, kb_bitmap_107, &kb_bitmap_107_size},
    {BITMAP_TYPE, 108, kb_bitmap_108, &kb_bitmap_108_size},
    {BITMAP_TYPE, 109, kb_bitmap_109, &kb_bitmap_109_size},
};

}  // namespace

ByteSpan FindModuleResource(const void* /*instance: every resource lives in this program*/, const char* typeName,
                            uint16_t id)
{
    for (const ResourceEntry& entry : RESOURCE_TABLE)
        if (entry.id == id && std::strcmp(entry.typeName, typeName) == 0)
            return ByteSpan{entry.data, *entry.size};
    return ByteSpan{};
}
