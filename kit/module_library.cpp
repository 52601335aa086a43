// Loading the module where a system has shared libraries: found by the
// program's search, opened at run time, its exports resolved by name.
#include <unistd.h>

#include <cstdio>

#include "kit/module_api.h"
#include "platform/library.h"

namespace {

template <typename Function>
void Resolve(void* library, const char* name, Function* function, std::string* missing)
{
    *function = reinterpret_cast<Function>(FindLibrarySymbol(library, name));
    if (!*function)
        *missing += std::string(missing->empty() ? "" : ", ") + name;
}

}  // namespace

ModuleSearch FindModule()
{
    ModuleSearch search = ModulePlaces();
    for (const std::string& place : search.places)
        if (access(place.c_str(), F_OK) == 0) {
            search.found = place;
            break;
        }
    return search;
}

std::string MissingModuleMessage(const ModuleSearch& search)
{
    std::string message = std::string("The module ") + MODULE_LIBRARY_FILE + " was not found. Looked for:";
    for (const std::string& place : search.places)
        message += "\n  " + place;
    if (!search.unrecorded.empty())
        message += "\n" + search.unrecorded;
    return message;
}

bool LoadModule(const std::string& path, ModuleApi* module)
{
    *module = ModuleApi{};
    std::string error;
    void* library = OpenLibrary(path, &error);
    if (!library) {
        std::fprintf(stderr, "knucklebrawl: cannot load the module %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::string missing;
#define MODULE_EXPORT_RESOLVE(name) Resolve(library, #name, &module->name, &missing);
    MODULE_EXPORTS(MODULE_EXPORT_RESOLVE)
#undef MODULE_EXPORT_RESOLVE
    if (!missing.empty()) {
        std::fprintf(stderr, "knucklebrawl: %s is not a usable module; missing exports: %s\n", path.c_str(),
                     missing.c_str());
        CloseLibrary(library);
        *module = ModuleApi{};
        return false;
    }
    module->library = library;
    module->path = path;
    return true;
}

void UnloadModule(ModuleApi* module)
{
    if (module->library)
        CloseLibrary(module->library);
    *module = ModuleApi{};
}
