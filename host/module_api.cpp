// Loading the module's library and resolving its thirteen exports.
#include "host/module_api.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/library.h"

const char* const MODULE_EXPORT_NAMES[MODULE_EXPORT_COUNT] = {
    "GetModuleVersion", "GetModuleName",          "GetModuleType", "GetModuleFlags", "GetRegistryPath",
    "SetEngineInfo",    "SetModuleFont",          "SetupStuff",    "UpdateStuff",    "DrawStuff",
    "EndStuff",         "HandleInteractiveStuff", "DisplayDialog",
};

namespace {

std::string Folder(const std::string& file)
{
    const size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

template <typename Function>
void Resolve(void* library, int index, Function* function, std::string* missing)
{
    const char* name = MODULE_EXPORT_NAMES[index];
    *function = reinterpret_cast<Function>(FindLibrarySymbol(library, name));
    if (!*function)
        *missing += std::string(missing->empty() ? "" : ", ") + name;
}

}  // namespace

std::string DefaultModulePath()
{
    // The program's own file, links resolved: an installed host started
    // through its link in a screensaver daemon's folder finds the same module.
    const std::string folder = Folder(ProgramFile());
    if (!folder.empty()) {
        const std::string candidates[] = {
            folder + "/" + MODULE_LIBRARY_FILE,
            folder + "/" KB_MODULE_FROM_PROGRAM "/" + MODULE_LIBRARY_FILE,
        };
        for (const std::string& candidate : candidates)
            if (access(candidate.c_str(), F_OK) == 0)
                return std::filesystem::path(candidate).lexically_normal().string();
    }
#ifdef KB_BUILT_MODULE_PATH
    if (access(KB_BUILT_MODULE_PATH, F_OK) == 0)
        return KB_BUILT_MODULE_PATH;
#endif
    return MODULE_LIBRARY_FILE;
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
    int i = 0;
    Resolve(library, i++, &module->GetModuleVersion, &missing);
    Resolve(library, i++, &module->GetModuleName, &missing);
    Resolve(library, i++, &module->GetModuleType, &missing);
    Resolve(library, i++, &module->GetModuleFlags, &missing);
    Resolve(library, i++, &module->GetRegistryPath, &missing);
    Resolve(library, i++, &module->SetEngineInfo, &missing);
    Resolve(library, i++, &module->SetModuleFont, &missing);
    Resolve(library, i++, &module->SetupStuff, &missing);
    Resolve(library, i++, &module->UpdateStuff, &missing);
    Resolve(library, i++, &module->DrawStuff, &missing);
    Resolve(library, i++, &module->EndStuff, &missing);
    Resolve(library, i++, &module->HandleInteractiveStuff, &missing);
    Resolve(library, i++, &module->DisplayDialog, &missing);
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
