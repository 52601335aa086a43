#include <cstring>

#include "platform/platform.h"
#include "resources/resource_ids.h"

// Symbols from resources/resources.S, one pair for each embedded resource.
#define KB_EMBEDDED_RESOURCE(kind, id, symbol, file) extern "C" const uint8_t symbol[], symbol##_end[];
#include "resources/embedded_resources.h"
#undef KB_EMBEDDED_RESOURCE

namespace {

struct ResourceEntry {
    const char* typeName;
    uint16_t id;
    const uint8_t* begin;
    const uint8_t* end;
};

const ResourceEntry RESOURCE_TABLE[] = {
#define KB_EMBEDDED_RESOURCE(kind, id, symbol, file) {kind##_RESOURCE_TYPE, id, symbol, symbol##_end},
#include "resources/embedded_resources.h"
#undef KB_EMBEDDED_RESOURCE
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
