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

// The thirteen by name, for code that handles each of them alike:
// MODULE_EXPORTS(X) expands X(Name) once for every export, in this order.
#define MODULE_EXPORTS(X)                                                                                              \
    X(GetModuleVersion)                                                                                                \
    X(GetModuleName)                                                                                                   \
    X(GetModuleType)                                                                                                   \
    X(GetModuleFlags)                                                                                                  \
    X(GetRegistryPath)                                                                                                 \
    X(SetEngineInfo)                                                                                                   \
    X(SetModuleFont)                                                                                                   \
    X(SetupStuff)                                                                                                      \
    X(UpdateStuff)                                                                                                     \
    X(DrawStuff)                                                                                                       \
    X(EndStuff)                                                                                                        \
    X(HandleInteractiveStuff)                                                                                          \
    X(DisplayDialog)

#define MODULE_EXPORT_NAME(name) #name,
inline constexpr const char* MODULE_EXPORT_NAMES[] = {MODULE_EXPORTS(MODULE_EXPORT_NAME)};
#undef MODULE_EXPORT_NAME
inline constexpr int MODULE_EXPORT_COUNT = 13;
static_assert(sizeof MODULE_EXPORT_NAMES / sizeof MODULE_EXPORT_NAMES[0] == MODULE_EXPORT_COUNT);

// What GetModuleFlags returns. The flags' meaning is the host's; the module
// only reports them.
inline constexpr int32_t MODULE_FLAGS = 5;

// The font block a host hands SetModuleFont, in bytes.
inline constexpr int MODULE_FONT_BLOCK_BYTES = 384;
