// The module as its hosts see it: the library loaded at run time, its
// thirteen exports, and the calling order that drives a run (identity,
// engine info, font, staged setup, frames, teardown). Every program, tool,
// test and benchmark that loads the module goes through here.
#pragma once

#include <string>

#include "contract/module_exports.h"
#include "kit/run_description.h"

struct ModuleApi {
    void* library = nullptr;  // the system's handle, also the module's instance handle
    std::string path;         // the file that was loaded

    GetModuleVersionExport* GetModuleVersion = nullptr;
    GetModuleNameExport* GetModuleName = nullptr;
    GetModuleTypeExport* GetModuleType = nullptr;
    GetModuleFlagsExport* GetModuleFlags = nullptr;
    GetRegistryPathExport* GetRegistryPath = nullptr;
    SetEngineInfoExport* SetEngineInfo = nullptr;
    SetModuleFontExport* SetModuleFont = nullptr;
    SetupStuffExport* SetupStuff = nullptr;
    UpdateStuffExport* UpdateStuff = nullptr;
    DrawStuffExport* DrawStuff = nullptr;
    EndStuffExport* EndStuff = nullptr;
    HandleInteractiveStuffExport* HandleInteractiveStuff = nullptr;
    DisplayDialogExport* DisplayDialog = nullptr;
};

// The library to load when none is named: the one beside this program, else
// the installed one in the program's private library folder, else the one
// this build made, else whatever the system finds by its name.
std::string DefaultModulePath();

// Loads the library and resolves every export. On failure prints which file
// or which exports are missing, leaves nothing loaded and returns false.
bool LoadModule(const std::string& path, ModuleApi* module);
void UnloadModule(ModuleApi* module);

// "Name version", from the identity queries.
std::string DescribeModule(const ModuleApi& module);

// Everything before setup: identity queries, the run's seed (else the
// module's clock seed) and settings, engine info and the font block. Clears
// the quit request of the program's host channel.
void PrepareModule(const ModuleApi& module, const RunDescription& run);
// Calls SetupStuff until it reports done, with the rendering context current.
// False when the module asked to quit instead (it has reported why).
bool SetupModule(const ModuleApi& module);
// Whether the module has asked the host to end the run.
bool ModuleRequestedQuit();
