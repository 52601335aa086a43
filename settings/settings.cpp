#include "settings/settings.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

SettingsRecord Settings;

namespace {

void FormatSubkey(char (&subkey)[260])
{
    std::snprintf(subkey, sizeof subkey, "Software\\Grommetworks\\%s", PRODUCT_CODE);
}

// Only a dword is a setting: a value of type SETTINGS_DWORD and exactly 4
// bytes. Anything else under the name (a text "100" would read as 3,158,065)
// counts as missing and yields the default.
int32_t ReadValue(SettingsKey* key, const char* name, int32_t fallback)
{
    uint8_t buffer[4] = {};
    uint32_t size = sizeof buffer;
    uint32_t type = 0;
    if (!QuerySettingsValue(key, name, &type, buffer, &size) || type != SETTINGS_DWORD || size != sizeof buffer)
        return fallback;
    int32_t value;
    std::memcpy(&value, buffer, sizeof value);
    return value;
}

}  // namespace

void LoadSettings()
{
    char subkey[260];
    FormatSubkey(subkey);
    SettingsKey* key = OpenSettingsKey(subkey);
    if (!key) {
        Settings = SettingsRecord{DEFAULT_MAX_HANDS, DEFAULT_HAND_SIZE, false, false};
        return;
    }
    Settings.MaxHands = ReadValue(key, "MaxHands", DEFAULT_MAX_HANDS);
    Settings.HandSize = ReadValue(key, "HandSize", DEFAULT_HAND_SIZE);
    Settings.DrawBG = ReadValue(key, "DrawBG", 0) != 0;
    Settings.Skintone = ReadValue(key, "Skintone", 0) != 0;
    CloseSettingsKey(key, nullptr);
}

bool SaveSettings(SettingsFailure* failure)
{
    char subkey[260];
    FormatSubkey(subkey);
    SettingsKey* key = CreateSettingsKey(subkey, failure);
    if (!key)
        return false;
    // The first failure is the one worth telling; the rest are not tried.
    const bool stored = SetSettingsDword(key, "MaxHands", uint32_t(Settings.MaxHands), failure) &&
        SetSettingsDword(key, "HandSize", uint32_t(Settings.HandSize), failure) &&
        SetSettingsDword(key, "DrawBG", Settings.DrawBG ? 1u : 0u, failure) &&
        SetSettingsDword(key, "Skintone", Settings.Skintone ? 1u : 0u, failure);
    const bool committed = CloseSettingsKey(key, failure);
    return stored && committed;
}
