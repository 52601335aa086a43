// The thirteen functions a module exports, with C linkage and these names,
// and their signatures: what a host may call, and what the module defines.
#pragma once

#include <cstdint>

using GetModuleVersionExport = float();
using GetModuleNameExport = int32_t(char* buffer);
using GetModuleTypeExport = int32_t();
using GetModuleFlagsExport = int32_t();
using GetRegistryPathExport = int32_t(char* buffer);
// Only the sixth argument, the module's instance handle, means anything to
// the module.
using SetEngineInfoExport = void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void* instance, uint32_t,
                                 uint32_t, uint32_t);
using SetModuleFontExport = void(const void* font);
using SetupStuffExport = bool();
using UpdateStuffExport = bool(double seconds);
using DrawStuffExport = void();
using EndStuffExport = void();
using HandleInteractiveStuffExport = bool();
using DisplayDialogExport = int32_t(void* parent, const void* instance, int32_t value);

inline constexpr int MODULE_EXPORT_COUNT = 13;
inline constexpr const char* MODULE_EXPORT_NAMES[MODULE_EXPORT_COUNT] = {
    "GetModuleVersion", "GetModuleName",          "GetModuleType", "GetModuleFlags", "GetRegistryPath",
    "SetEngineInfo",    "SetModuleFont",          "SetupStuff",    "UpdateStuff",    "DrawStuff",
    "EndStuff",         "HandleInteractiveStuff", "DisplayDialog",
};

// The font block a host hands SetModuleFont, in bytes.
inline constexpr int MODULE_FONT_BLOCK_BYTES = 384;
