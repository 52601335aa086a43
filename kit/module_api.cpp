#include "kit/module_api.h"

#include <cstdio>
#include <vector>

#include "kit/display_watch.h"
#include "kit/game_events.h"
#include "kit/offered_channel.h"

namespace {

constexpr size_t NAME_BUFFER_BYTES = 1024;  // the module copies without asking the size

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
    for (int slot = 0; slot < SETTING_SLOT_COUNT; ++slot) {
        const std::optional<int32_t>& value = run.settings[slot];
        channel.overrides[slot] = value ? SettingOverride{1, *value} : SettingOverride{};
    }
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
