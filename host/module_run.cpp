// The calling order that drives a run of a loaded module, whatever loaded it.
#include "host/module_api.h"

#include <cstdio>
#include <vector>

#include "host/host_channel.h"

namespace {

constexpr size_t FONT_BLOCK_BYTES = 384;
constexpr size_t NAME_BUFFER_BYTES = 1024;  // the module copies without asking the size

template <typename Value>
SettingOverride Override(const std::optional<Value>& value)
{
    return value ? SettingOverride{1, int32_t(*value)} : SettingOverride{};
}

}  // namespace

std::string DescribeModule(const ModuleApi& module)
{
    std::vector<char> name(NAME_BUFFER_BYTES, '\0');
    module.GetModuleName(name.data());
    name.back() = '\0';
    char version[32];
    std::snprintf(version, sizeof version, "%.1f", double(module.GetModuleVersion()));
    return std::string(name.data()) + " " + version;
}

void PrepareModule(const ModuleApi& module, bool seedGiven, uint32_t seed, const RunSettings& settings)
{
    // A host engine asks the identity queries first, on load.
    std::vector<char> buffer(NAME_BUFFER_BYTES, '\0');
    module.GetModuleVersion();
    module.GetModuleName(buffer.data());
    module.GetModuleType();
    module.GetModuleFlags();
    module.GetRegistryPath(buffer.data());

    KnucklebrawlHostChannel.quitRequested = 0;
    KnucklebrawlHostChannel.seedFixed = seedGiven ? 1 : 0;
    KnucklebrawlHostChannel.seed = seed;
    KnucklebrawlHostChannel.maxHands = Override(settings.maxHands);
    KnucklebrawlHostChannel.handSize = Override(settings.handSize);
    KnucklebrawlHostChannel.drawBackground = Override(settings.drawBackground);
    KnucklebrawlHostChannel.skinTones = Override(settings.skinTones);

    module.SetEngineInfo(0, 0, 0, 0, 0, module.library, 0, 0, 0);
    const uint8_t font[FONT_BLOCK_BYTES] = {};
    module.SetModuleFont(font);
}

bool SetupModule(const ModuleApi& module)
{
    while (!module.SetupStuff())
        if (ModuleRequestedQuit())
            return false;
    return !ModuleRequestedQuit();
}

bool ModuleRequestedQuit()
{
    return KnucklebrawlHostChannel.quitRequested != 0;
}
