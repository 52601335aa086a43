// The browser has no shared libraries: the module is linked into the page's
// program, so loading it takes its exports as they are. Its instance handle
// is null, "this module".
#include "kit/module_api.h"

extern "C" {
GetModuleVersionExport GetModuleVersion;
GetModuleNameExport GetModuleName;
GetModuleTypeExport GetModuleType;
GetModuleFlagsExport GetModuleFlags;
GetRegistryPathExport GetRegistryPath;
SetEngineInfoExport SetEngineInfo;
SetModuleFontExport SetModuleFont;
SetupStuffExport SetupStuff;
UpdateStuffExport UpdateStuff;
DrawStuffExport DrawStuff;
EndStuffExport EndStuff;
HandleInteractiveStuffExport HandleInteractiveStuff;
DisplayDialogExport DisplayDialog;
}

bool LoadModule(const std::string&, ModuleApi* module)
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
