#include "host/module_api.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr char MODULE_FILE[] = "libknucklebrawl.so";
constexpr size_t FONT_BLOCK_BYTES = 384;
constexpr size_t NAME_BUFFER_BYTES = 1024;  // the module copies without asking the size

std::string ProgramFolder()
{
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return {};
    const std::string program(buffer.data(), size_t(length));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

template <typename Function>
void Resolve(void* library, const char* name, Function* function, std::string* missing)
{
    *function = reinterpret_cast<Function>(dlsym(library, name));
    if (!*function)
        *missing += std::string(missing->empty() ? "" : ", ") + name;
}

}  // namespace

std::string DefaultModulePath()
{
    const std::string folder = ProgramFolder();
    if (!folder.empty()) {
        const std::string beside = folder + "/" + MODULE_FILE;
        if (access(beside.c_str(), F_OK) == 0)
            return beside;
    }
#ifdef KB_BUILT_MODULE_PATH
    if (access(KB_BUILT_MODULE_PATH, F_OK) == 0)
        return KB_BUILT_MODULE_PATH;
#endif
    return MODULE_FILE;
}

bool LoadModule(const std::string& path, ModuleApi* module)
{
    *module = ModuleApi{};
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "knucklebrawl: cannot load the module %s: %s\n", path.c_str(), dlerror());
        return false;
    }
    std::string missing;
    Resolve(library, "GetModuleVersion", &module->GetModuleVersion, &missing);
    Resolve(library, "GetModuleName", &module->GetModuleName, &missing);
    Resolve(library, "GetModuleType", &module->GetModuleType, &missing);
    Resolve(library, "GetModuleFlags", &module->GetModuleFlags, &missing);
    Resolve(library, "GetRegistryPath", &module->GetRegistryPath, &missing);
    Resolve(library, "SetEngineInfo", &module->SetEngineInfo, &missing);
    Resolve(library, "SetModuleFont", &module->SetModuleFont, &missing);
    Resolve(library, "SetupStuff", &module->SetupStuff, &missing);
    Resolve(library, "UpdateStuff", &module->UpdateStuff, &missing);
    Resolve(library, "DrawStuff", &module->DrawStuff, &missing);
    Resolve(library, "EndStuff", &module->EndStuff, &missing);
    Resolve(library, "HandleInteractiveStuff", &module->HandleInteractiveStuff, &missing);
    Resolve(library, "DisplayDialog", &module->DisplayDialog, &missing);
    Resolve(library, KB_HOST_CHANNEL_SYMBOL, &module->GetHostChannel, &missing);
    if (!missing.empty()) {
        std::fprintf(stderr, "knucklebrawl: %s is not a usable module; missing exports: %s\n", path.c_str(),
                     missing.c_str());
        dlclose(library);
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
        dlclose(module->library);
    *module = ModuleApi{};
}

std::string DescribeModule(const ModuleApi& module)
{
    std::vector<char> name(NAME_BUFFER_BYTES, '\0');
    module.GetModuleName(name.data());
    name.back() = '\0';
    char version[32];
    std::snprintf(version, sizeof version, "%.1f", double(module.GetModuleVersion()));
    return std::string(name.data()) + " " + version;
}

void PrepareModule(const ModuleApi& module, bool seedGiven, uint32_t seed)
{
    // A host engine asks the identity queries first, on load.
    std::vector<char> buffer(NAME_BUFFER_BYTES, '\0');
    module.GetModuleVersion();
    module.GetModuleName(buffer.data());
    module.GetModuleType();
    module.GetModuleFlags();
    module.GetRegistryPath(buffer.data());

    KnucklebrawlHostChannel* channel = module.GetHostChannel();
    channel->quitRequested = 0;
    channel->seedFixed = seedGiven ? 1 : 0;
    channel->seed = seed;

    module.SetEngineInfo(0, 0, 0, 0, 0, module.library, 0, 0, 0);
    const uint8_t font[FONT_BLOCK_BYTES] = {};
    module.SetModuleFont(font);
}

bool SetupModule(const ModuleApi& module)
{
    while (!module.SetupStuff())
        if (ModuleRequestedQuit(module))
            return false;
    return !ModuleRequestedQuit(module);
}

bool ModuleRequestedQuit(const ModuleApi& module)
{
    return module.GetHostChannel()->quitRequested != 0;
}
