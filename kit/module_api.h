// The module as its hosts see it: the library loaded at run time, its
// thirteen exports, and the calling order that drives a run (identity,
// engine info, font, staged setup, frames, teardown). Every program, tool,
// test and benchmark that loads the module goes through here.
#pragma once

#include <string>
#include <vector>

#include "contract/module_exports.h"
#include "kit/run_description.h"

struct ModuleApi {
    void* library = nullptr;  // the system's handle, also the module's instance handle
    std::string path;         // the file that was loaded

    // Each of the thirteen, by its own name; null until resolved.
#define MODULE_EXPORT_POINTER(name) name##Export* name = nullptr;
    MODULE_EXPORTS(MODULE_EXPORT_POINTER)
#undef MODULE_EXPORT_POINTER
};

// Where a program looks for the module when none is named: beside itself,
// then where it was installed, and nowhere else. A build that is not
// installed lays the module beside its programs too.
struct ModuleSearch {
    std::vector<std::string> places;  // the files looked for, in order
    std::string unrecorded;           // why an install's place is unknown, when it is; else empty
    std::string found;                // the first of the places that exists; empty when none does
};
// The places of this system, not yet looked in (linux/module_places.cpp,
// windows/module_places.cpp).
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

// Everything before setup: identity queries, the run's seed (else the
// module's clock seed) and settings, engine info and the font block. Clears
// the quit request of the program's host channel.
void PrepareModule(const ModuleApi& module, const RunDescription& run);
// Calls SetupStuff until it reports done, with the rendering context current.
// False when the module asked to quit instead (it has reported why).
bool SetupModule(const ModuleApi& module);
// Whether the module has asked the host to end the run.
bool ModuleRequestedQuit();
