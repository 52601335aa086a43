#include "kit/module_run.h"

LoadedModule::LoadedModule(const std::string& path) : loaded(LoadModule(path, &module)) {}

LoadedModule::~LoadedModule()
{
    if (loaded)
        UnloadModule(&module);
}

int LoadedModule::Run(const RunDescription& run, const FrameSurface& surface, const FramePacing& pacing) const
{
    return loaded ? RunModule(module, run, surface, pacing) : 1;
}
