// The per-user settings key is a key of the registry under
// HKEY_CURRENT_USER. A SettingsKey holds the open key's handle and its
// path, which a failure names.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/platform.h"

static_assert(REG_DWORD == SETTINGS_DWORD);

struct SettingsKey {
    HKEY handle = nullptr;
    char subkey[260] = {};
};

namespace {

// The key's full name and the system's words for the error, without the
// line break they come with.
void Fail(SettingsFailure* failure, const char* subkey, DWORD error)
{
    if (!failure)
        return;
    std::snprintf(failure->place, sizeof failure->place, "HKEY_CURRENT_USER\\%s", subkey);
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  failure->reason, sizeof failure->reason, nullptr);
    while (length > 0 &&
           (failure->reason[length - 1] == '\r' || failure->reason[length - 1] == '\n' ||
            failure->reason[length - 1] == ' '))
        failure->reason[--length] = '\0';
    if (length == 0)
        std::snprintf(failure->reason, sizeof failure->reason, "Error %lu", static_cast<unsigned long>(error));
}

SettingsKey* NewKey(HKEY handle, const char* subkey)
{
    auto* key = new (std::nothrow) SettingsKey;
    if (!key) {
        RegCloseKey(handle);
        return nullptr;
    }
    key->handle = handle;
    std::snprintf(key->subkey, sizeof key->subkey, "%s", subkey);
    return key;
}

}  // namespace

SettingsKey* OpenSettingsKey(const char* subkey)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return nullptr;
    return NewKey(handle, subkey);
}

SettingsKey* CreateSettingsKey(const char* subkey, SettingsFailure* failure)
{
    HKEY handle = nullptr;
    char noClass[] = "";
    const LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, subkey, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                         nullptr, &handle, nullptr);
    if (created != ERROR_SUCCESS) {
        Fail(failure, subkey, DWORD(created));
        return nullptr;
    }
    SettingsKey* key = NewKey(handle, subkey);
    if (!key)
        Fail(failure, subkey, ERROR_NOT_ENOUGH_MEMORY);
    return key;
}

bool QuerySettingsValue(SettingsKey* key, const char* name, uint32_t* type, uint8_t* buffer, uint32_t* size)
{
    DWORD bytes = *size;
    DWORD valueType = REG_NONE;
    // A value longer than the buffer fails with ERROR_MORE_DATA.
    if (RegQueryValueExA(key->handle, name, nullptr, &valueType, buffer, &bytes) != ERROR_SUCCESS)
        return false;
    *type = uint32_t(valueType);
    *size = uint32_t(bytes);
    return true;
}

bool SetSettingsDword(SettingsKey* key, const char* name, uint32_t value, SettingsFailure* failure)
{
    const DWORD data = value;
    const LONG set = RegSetValueExA(key->handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    if (set != ERROR_SUCCESS)
        Fail(failure, key->subkey, DWORD(set));
    return set == ERROR_SUCCESS;
}

// Each value was stored as it was set: closing commits nothing more.
bool CloseSettingsKey(SettingsKey* key, SettingsFailure*)
{
    if (key) {
        RegCloseKey(key->handle);
        delete key;
    }
    return true;
}
