// The screensaver's drawn runs: full screen across every monitor, or a
// preview inside a window that Windows' settings give it.
#pragma once

#include <windows.h>

#include <string>

#include "kit/module_api.h"
#include "kit/run_description.h"

// Loads the module; where that fails, says so in a message box over owner
// (null: none), for a user who may have no console.
bool LoadModuleOrSaySo(const std::string& path, HWND owner, ModuleApi* module);

// Loads the module (run.modulePath), draws full screen, or inside
// previewParent when it is given, until the run ends (input in full screen,
// the parent's closing for a preview, the module's quit request) and returns
// the exit status.
int RunScreensaver(const RunDescription& run, HWND previewParent);
