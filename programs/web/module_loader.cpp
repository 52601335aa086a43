// The browser has no shared libraries: the module is linked into the page's
// program, so loading it takes its exports as they are.
#include <cstdint>

#include "host/module_api.h"

extern "C" {
float GetModuleVersion();
int32_t GetModuleName(char* buffer);
int32_t GetModuleType();
int32_t GetModuleFlags();
int32_t GetRegistryPath(char* buffer);
void SetEngineInfo(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void* instance, uint32_t, uint32_t,
                   uint32_t);
void SetModuleFont(const void* font);
bool SetupStuff();
bool UpdateStuff(double seconds);
void DrawStuff();
void EndStuff();
bool HandleInteractiveStuff();
int32_t DisplayDialog(void* parent, const void* instance, int32_t value);
}

// The path names nothing here; the module is the one linked in, and its
// instance handle is null ("this module").
bool LoadModule(const std::string& /*path*/, ModuleApi* module)
{
    *module = ModuleApi{};
    module->path = "linked in";
    module->GetModuleVersion = GetModuleVersion;
    module->GetModuleName = GetModuleName;
    module->GetModuleType = GetModuleType;
    module->GetModuleFlags = GetModuleFlags;
    module->GetRegistryPath = GetRegistryPath;
    module->SetEngineInfo = SetEngineInfo;
    module->SetModuleFont = SetModuleFont;
    module->SetupStuff = SetupStuff;
    module->UpdateStuff = UpdateStuff;
    module->DrawStuff = DrawStuff;
    module->EndStuff = EndStuff;
    module->HandleInteractiveStuff = HandleInteractiveStuff;
    module->DisplayDialog = DisplayDialog;
    return true;
}

void UnloadModule(ModuleApi* module)
{
    *module = ModuleApi{};
}
