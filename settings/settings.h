// The four user settings and the per-user store that keeps them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct SettingsRecord {
    int32_t MaxHands;  // hands in the crowd
    int32_t HandSize;  // percent: spawned hands grow to HandSize × 0.01
    bool DrawBG;       // plasma background box
    bool Skintone;     // skin textures instead of coloured hands
};

inline constexpr int32_t DEFAULT_MAX_HANDS = 20;
inline constexpr int32_t DEFAULT_HAND_SIZE = 200;

// The product code: names the settings key and is what GetRegistryPath reports.
inline constexpr char PRODUCT_CODE[] = "KBRWL";

extern SettingsRecord Settings;

// Fills Settings from the store; whatever is missing or unusable takes its
// default. Only a dword is a setting (platform/platform.h).
void LoadSettings();
// Writes Settings to the store. False, with the file or key and the reason
// in *failure, when they could not be stored; a settings file then stays as
// it was. Settings keeps the values either way.
bool SaveSettings(SettingsFailure* failure);
