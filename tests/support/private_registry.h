// A private registry tree that stands in for HKEY_CURRENT_USER in this
// process while it lives, so that tests never touch the user's own
// settings, and every test starts from an empty tree.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

inline constexpr char SETTINGS_SUBKEY[] = "Software\\Grommetworks\\KBRWL";

struct PrivateRegistry {
    std::string path;  // under the real HKEY_CURRENT_USER
    HKEY root = nullptr;

    PrivateRegistry();
    ~PrivateRegistry();
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;
};

// A value of the settings key, stored or read with its type and bytes as
// they are. Storing creates the key.
void StoreSettingsValue(const char* name, DWORD type, const std::vector<uint8_t>& bytes);
void StoreSettingsDword(const char* name, uint32_t value);
// False when the key or the value is missing.
bool ReadSettingsValue(const char* name, DWORD* type, std::vector<uint8_t>* bytes);
bool SettingsKeyExists();
// Makes the settings key's parent a volatile key, under which the registry
// refuses to create a lasting one: every save then fails to create its key.
// False when the parent could not be made.
bool MakeSettingsKeyUncreatable();
