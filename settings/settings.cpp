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

// A value that is missing, longer than 4 bytes or shorter than 4 bytes
// yields the default: only a whole 4-byte value is taken.
int32_t ReadValue(SettingsKey* key, const char* name, int32_t fallback)
{
    uint8_t buffer[4] = {};
    uint32_t size = sizeof buffer;
    if (!QuerySettingsValue(key, name, buffer, &size) || size != sizeof buffer)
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
    CloseSettingsKey(key);
}

void SaveSettings()
{
    char subkey[260];
    FormatSubkey(subkey);
    SettingsKey* key = CreateSettingsKey(subkey);
    if (!key)
        return;
    SetSettingsDword(key, "MaxHands", uint32_t(Settings.MaxHands));
    SetSettingsDword(key, "HandSize", uint32_t(Settings.HandSize));
    SetSettingsDword(key, "DrawBG", Settings.DrawBG ? 1u : 0u);
    SetSettingsDword(key, "Skintone", Settings.Skintone ? 1u : 0u);
    CloseSettingsKey(key);
}
