// The browser has no shared libraries: the module is linked into the page's
// program, so loading it takes its exports as they are. Its instance handle
// is null, "this module".
#include "kit/module_api.h"

extern "C" {
#define MODULE_EXPORT_DECLARATION(name) name##Export name;
MODULE_EXPORTS(MODULE_EXPORT_DECLARATION)
#undef MODULE_EXPORT_DECLARATION
}

bool LoadModule(const std::string&, ModuleApi* module)
{
    *module = ModuleApi{};
    module->path = "linked in";
#define MODULE_EXPORT_TAKE(name) module->name = ::name;
    MODULE_EXPORTS(MODULE_EXPORT_TAKE)
#undef MODULE_EXPORT_TAKE
    return true;
}

void UnloadModule(ModuleApi* module)
{
    *module = ModuleApi{};
}
