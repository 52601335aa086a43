#include "tests/support/private_registry.h"

#include <cstdio>

PrivateRegistry::PrivateRegistry()
{
    char name[96];
    std::snprintf(name, sizeof name, "Software\\Knucklebrawl tests\\%lu-%llu", GetCurrentProcessId(),
                  static_cast<unsigned long long>(GetTickCount64()));
    path = name;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr) !=
            ERROR_SUCCESS ||
        RegOverridePredefKey(HKEY_CURRENT_USER, root) != ERROR_SUCCESS)
        path.clear();
}

PrivateRegistry::~PrivateRegistry()
{
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    if (root)
        RegCloseKey(root);
    if (!path.empty())
        RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
}

void StoreSettingsValue(const char* name, DWORD type, const std::vector<uint8_t>& bytes)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SETTINGS_SUBKEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, type, bytes.data(), DWORD(bytes.size()));
    RegCloseKey(key);
}

void StoreSettingsDword(const char* name, uint32_t value)
{
    StoreSettingsValue(name, REG_DWORD,
                       {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

bool ReadSettingsValue(const char* name, DWORD* type, std::vector<uint8_t>* bytes)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SETTINGS_SUBKEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    bool found = RegQueryValueExA(key, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS;
    bytes->assign(size, 0);
    found = found && RegQueryValueExA(key, name, nullptr, type, bytes->data(), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

bool SettingsKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SETTINGS_SUBKEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool MakeSettingsKeyUncreatable()
{
    HKEY volatileParent = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Grommetworks", 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE,
                        nullptr, &volatileParent, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(volatileParent);
    return true;
}
