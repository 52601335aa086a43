// The resources of the systems that bind them in themselves, each as a byte
// array and its length (resources/resources.S, resources/embed_web.cmake),
// listed by the build from resources/resources.txt.
#include <cstring>

#include "platform/platform.h"
#include "resources/resource_ids.h"

#define KB_EMBEDDED_RESOURCE(kind, id, symbol, file)                                                                   \
    extern "C" const uint8_t symbol[];                                                                                 \
    extern "C" const size_t symbol##_size;
#include "resources/embedded_resources.h"
#undef KB_EMBEDDED_RESOURCE

namespace {

struct ResourceEntry {
    const char* typeName;
    uint16_t id;
    const uint8_t* data;
    const size_t* size;
};

const ResourceEntry RESOURCE_TABLE[] = {
#define KB_EMBEDDED_RESOURCE(kind, id, symbol, file) {kind##_RESOURCE_TYPE, id, symbol, &symbol##_size},
#include "resources/embedded_resources.h"
#undef KB_EMBEDDED_RESOURCE
};

}  // namespace

ByteSpan FindModuleResource(const void* /*instance: every resource lives in this module*/, const char* typeName,
                            uint16_t id)
{
    for (const ResourceEntry& entry : RESOURCE_TABLE)
        if (entry.id == id && std::strcmp(entry.typeName, typeName) == 0)
            return ByteSpan{entry.data, *entry.size};
    return ByteSpan{};
}
