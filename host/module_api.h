// The module as its hosts see it: the library loaded at run time, its
// thirteen exports, and the calling order that drives a run (identity,
// engine info, font, staged setup, frames, teardown). Every program and test
// that loads the module goes through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ModuleApi {
    void* library = nullptr;  // the system's handle, also the module's instance handle
    std::string path;         // the file that was loaded

    float (*GetModuleVersion)() = nullptr;
    int32_t (*GetModuleName)(char* buffer) = nullptr;
    int32_t (*GetModuleType)() = nullptr;
    int32_t (*GetModuleFlags)() = nullptr;
    int32_t (*GetRegistryPath)(char* buffer) = nullptr;
    void (*SetEngineInfo)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void* instance, uint32_t, uint32_t,
                          uint32_t) = nullptr;
    void (*SetModuleFont)(const void* font) = nullptr;
    bool (*SetupStuff)() = nullptr;
    bool (*UpdateStuff)(double seconds) = nullptr;
    void (*DrawStuff)() = nullptr;
    void (*EndStuff)() = nullptr;
    bool (*HandleInteractiveStuff)() = nullptr;
    int32_t (*DisplayDialog)(void* parent, const void* instance, int32_t value) = nullptr;
};

// The number of exports a module has, and their names in table order.
inline constexpr int MODULE_EXPORT_COUNT = 13;
extern const char* const MODULE_EXPORT_NAMES[MODULE_EXPORT_COUNT];

// Where a program looks for the module when none is named: beside itself,
// then where it was installed, and nowhere else. A build that is not
// installed lays the module beside its programs too.
struct ModuleSearch {
    std::vector<std::string> places;  // the files looked for, in order
    std::string unrecorded;           // why an install's place is unknown, when it is; else empty
    std::string found;                // the first of the places that exists; empty when none does
};
// The places of this system, not yet looked in (module_places.cpp, or
// win32/module_places.cpp on Windows).
ModuleSearch ModulePlaces();
ModuleSearch FindModule();
// What a program says when the search found nothing: the file it wanted and
// every place it looked.
std::string MissingModuleMessage(const ModuleSearch& search);

// Loads the library and resolves every export. On failure prints which file
// or which exports are missing, leaves nothing loaded and returns false.
bool LoadModule(const std::string& path, ModuleApi* module);
void UnloadModule(ModuleApi* module);

// "Name version", from the identity queries.
std::string DescribeModule(const ModuleApi& module);

// Settings a host fixes for one run over the stored ones. The module applies
// them after reading its settings file and never writes them back.
struct RunSettings {
    std::optional<int32_t> maxHands, handSize;
    std::optional<bool> drawBackground, skinTones;
};

// Everything before setup: identity queries, a fixed seed when given (else
// the module's clock seed), the run's settings, engine info and the font
// block. Clears the quit request of the program's host channel.
void PrepareModule(const ModuleApi& module, bool seedGiven, uint32_t seed, const RunSettings& settings = {});
// Calls SetupStuff until it reports done, with the rendering context current.
// False when the module asked to quit instead (it has reported why).
bool SetupModule(const ModuleApi& module);
// Whether the module has asked the host to end the run.
bool ModuleRequestedQuit();
