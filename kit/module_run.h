// How a program runs the module: the library loaded when the record is
// made, run on the program's drawable, unloaded when the record goes. A
// program whose drawable needs the module loaded first (so that a module
// that cannot be loaded leaves nothing made) keeps the record while it
// makes the drawable; one whose drawable is ready runs a temporary one.
#pragma once

#include <string>

#include "kit/frame_step.h"
#include "kit/module_api.h"

struct LoadedModule {
    ModuleApi module;
    bool loaded = false;  // false: loading failed, and the loader has said why

    explicit LoadedModule(const std::string& path);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // A whole run on a drawable whose context is current (RunModule): its
    // exit status, or 1 when the module could not be loaded.
    int Run(const RunDescription& run, const FrameSurface& surface, const FramePacing& pacing) const;
};
