#include "kit/module_api.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "kit/display_watch.h"
#include "kit/frame_step.h"
#include "kit/offered_channel.h"
#include "platform/library.h"

namespace {

constexpr size_t NAME_BUFFER_BYTES = 1024;  // the module copies without asking the size

template <typename Value>
SettingOverride Override(const std::optional<Value>& value)
{
    return value ? SettingOverride{1, int32_t(*value)} : SettingOverride{};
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

std::string DescribeModule(const ModuleApi& module)
{
    std::vector<char> name(NAME_BUFFER_BYTES, '\0');
    module.GetModuleName(name.data());
    name.back() = '\0';
    char version[32];
    std::snprintf(version, sizeof version, "%.1f", double(module.GetModuleVersion()));
    return std::string(name.data()) + " " + version;
}

void PrepareModule(const ModuleApi& module, const RunDescription& run)
{
    // A host engine asks the identity queries first, on load.
    std::vector<char> buffer(NAME_BUFFER_BYTES, '\0');
    module.GetModuleVersion();
    module.GetModuleName(buffer.data());
    module.GetModuleType();
    module.GetModuleFlags();
    module.GetRegistryPath(buffer.data());

    HostChannel& channel = KnucklebrawlHostChannel;
    channel.quitRequested = 0;
    channel.seedFixed = run.seed ? 1 : 0;
    channel.seed = run.seed.value_or(0);
    channel.maxHands = Override(run.settings.maxHands);
    channel.handSize = Override(run.settings.handSize);
    channel.drawBackground = Override(run.settings.drawBackground);
    channel.skinTones = Override(run.settings.skinTones);
    channel.gameEventListener = ForwardGameEvent;

    module.SetEngineInfo(0, 0, 0, 0, 0, module.library, 0, 0, 0);
    const uint8_t font[MODULE_FONT_BLOCK_BYTES] = {};
    module.SetModuleFont(font);
}

bool SetupModule(const ModuleApi& module)
{
    while (!module.SetupStuff()) {
        ReportProgress();
        if (ModuleRequestedQuit())
            return false;
    }
    return !ModuleRequestedQuit();
}

bool ModuleRequestedQuit()
{
    return KnucklebrawlHostChannel.quitRequested != 0;
}
