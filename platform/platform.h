// The module's window on its platform. Everything here stands in for an
// operating-system service; nothing above this layer knows which system it
// runs on. Implementations: platform/posix/ and platform/win32/.
#pragma once

#include <cstddef>
#include <cstdint>

// An embedded resource: bytes that live as long as the module.
struct ByteSpan {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Looks a resource up by type name and integer id in the module whose instance
// handle is given (null means this module). Returns an empty span when absent.
ByteSpan FindModuleResource(const void* instance, const char* typeName, uint16_t id);

// A bitmap resource decoded for drawing: `pixels` holds height rows of
// `stride` bytes, bottom row first, three bytes per pixel in blue-green-red
// order. Owned by the caller until DeleteBitmapImage.
struct BitmapImage {
    int width = 0;
    int height = 0;
    int stride = 0;
    uint8_t* pixels = nullptr;
};
// False (and an empty image) when the id names no 24-bit bitmap.
bool LoadBitmapImage(const void* instance, uint16_t id, BitmapImage* image);
void DeleteBitmapImage(BitmapImage* image);

// Shows a failure to the user under its caption. Returns when shown.
void ShowErrorMessage(const char* message, const char* caption);
// Tells whoever runs the module something worth knowing that is not a
// failure, where a program's diagnostics go (never a dialog).
void ShowNotice(const char* message);
// Asks the host to end its run: through the system's own message loop where
// there is one, and through the host channel.
void PostQuitRequest();

// Milliseconds from a fixed, arbitrary point; wraps after 49.7 days.
uint32_t MillisecondClock();

// The channel the hosting program provides (contract/host_channel.h), or null
// when it provides none.
struct HostChannel;
HostChannel* FindHostChannel();

// Opens a document or an address with the user's preferred program, without
// a shell. Failure is silent.
void OpenWithShell(const char* target);

// The per-user settings key (a registry key on one system, a small typed
// file on another). A key opened for reading sees a consistent snapshot. A
// value is replaced whole or not at all; a store kept in a file commits all
// of a key's values at once when the key is closed, so a failed or
// interrupted save leaves the previous values intact.
//
// A setting is a dword: a value of type SETTINGS_DWORD that is exactly 4
// bytes long. Whatever else is stored under a setting's name (text, binary,
// a wider or narrower number) counts as missing, so the setting takes its
// default. The store reports types and sizes as they are; LoadSettings
// applies this rule.
struct SettingsKey;
// The registry's number for a 4-byte little-endian integer (REG_DWORD).
inline constexpr uint32_t SETTINGS_DWORD = 4;

// Why the store could not be written, for the user: the file or key
// concerned and the system's own reason ("No space left on device").
struct SettingsFailure {
    char place[4096] = {};
    char reason[256] = {};
};

// Null when the key does not exist or cannot be read.
SettingsKey* OpenSettingsKey(const char* subkey);
// Null, with why in *failure, when the key cannot be created or opened for
// writing.
SettingsKey* CreateSettingsKey(const char* subkey, SettingsFailure* failure);
// Copies the value's bytes into buffer and tells its type. Fails when the
// value is missing or longer than *size; on success *size is the number of
// bytes copied.
bool QuerySettingsValue(SettingsKey* key, const char* name, uint32_t* type, uint8_t* buffer, uint32_t* size);
// Stores a 4-byte integer value under name, as SETTINGS_DWORD. False, with
// why in *failure, when it cannot be stored.
bool SetSettingsDword(SettingsKey* key, const char* name, uint32_t value, SettingsFailure* failure);
// Closes the key. A key created for writing commits its values first,
// unless one of them could not be set: false, with why in *failure, when
// they were not all stored (a failure already told by SetSettingsDword is
// left as it is). The key is closed either way; failure may be null for a
// key opened for reading.
bool CloseSettingsKey(SettingsKey* key, SettingsFailure* failure);
