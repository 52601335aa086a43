// The per-user settings key as the page's local storage: each value under its
// own name ("MaxHands", "HandSize", "DrawBG", "Skintone"), a 4-byte integer
// written as its decimal text, which the page's settings form reads and
// writes too. The storage belongs to the page's origin, so it holds one key.
// A value whose text is not a whole number that fits 32 bits is not one of
// the store's and counts as missing. Storage the browser refuses (a private
// window, a page opened from a file) reads as no key, and saving to it fails
// with that reason.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

EM_JS(int, StorageAvailable, (), {
    try {
        return window.localStorage ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// The stored number of the value as 32 bits, in *value; 0 when the value is
// missing or not a number of 32 bits.
EM_JS(int, ReadStoredNumber, (const char* name, int32_t* value), {
    let text = null;
    try {
        text = window.localStorage.getItem(UTF8ToString(name));
    } catch (e) {
        return 0;
    }
    if (text === null || !/^-?[0-9]+$/.test(text))
        return 0;
    const number = Number(text);
    if (number < -2147483648 || number > 4294967295)
        return 0;
    HEAP32[value >> 2] = number | 0;
    return 1;
});

EM_JS(int, WriteStoredNumber, (const char* name, int32_t value), {
    try {
        window.localStorage.setItem(UTF8ToString(name), String(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

// The page's storage has one key, so every handle is the same.
SettingsKey* const PAGE_KEY = reinterpret_cast<SettingsKey*>(1);

bool Refused(SettingsFailure* failure)
{
    std::snprintf(failure->place, sizeof failure->place, "the page's local storage");
    std::snprintf(failure->reason, sizeof failure->reason, "the browser refuses to store anything for this page");
    return false;
}

}  // namespace

SettingsKey* OpenSettingsKey(const char* /*subkey*/)
{
    return StorageAvailable() ? PAGE_KEY : nullptr;
}

SettingsKey* CreateSettingsKey(const char* subkey, SettingsFailure* failure)
{
    SettingsKey* key = OpenSettingsKey(subkey);
    if (!key)
        Refused(failure);
    return key;
}

bool QuerySettingsValue(SettingsKey* /*key*/, const char* name, uint32_t* type, uint8_t* buffer, uint32_t* size)
{
    int32_t value = 0;
    if (*size < sizeof value || !ReadStoredNumber(name, &value))
        return false;
    std::memcpy(buffer, &value, sizeof value);
    *size = sizeof value;
    *type = SETTINGS_DWORD;
    return true;
}

bool SetSettingsDword(SettingsKey* /*key*/, const char* name, uint32_t value, SettingsFailure* failure)
{
    return WriteStoredNumber(name, int32_t(value)) || Refused(failure);
}

bool CloseSettingsKey(SettingsKey* /*key*/, SettingsFailure* /*failure*/)
{
    return true;
}
