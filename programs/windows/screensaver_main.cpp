// knucklebrawl.scr: the screensaver for Windows. Loads knucklebrawl.dll
// from beside it or from the folder it was installed to, and drives it as a
// screensaver host does, as Windows asks with its switches; diagnostic runs
// as the Linux program makes them.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "kit/module_api.h"
#include "kit/offered_channel.h"
#include "kit/program_output.h"
#include "kit/simulate.h"
#include "programs/windows/screensaver_options.h"
#include "programs/windows/screensaver_window.h"

namespace {

// A program of the windows subsystem has no console of its own. When it is
// started from one with nowhere else to print, it prints there.
void PrintToStartingConsole()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output && output != INVALID_HANDLE_VALUE)
        return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}

bool WindowFromNumber(uint64_t number, HWND* window)
{
    if (number > UINTPTR_MAX)
        return false;
    *window = reinterpret_cast<HWND>(uintptr_t(number));
    return IsWindow(*window) != FALSE;
}

// Said where the user sees it: a console's standard error for a run started
// from one, else a message box.
void ReportMissingModule(const ScreensaverOptions& options, const ModuleSearch& search)
{
    const std::string message = MissingModuleMessage(search);
    if (options.mode == ScreensaverMode::Simulate) {
        std::fprintf(stderr, "knucklebrawl: %s\n", message.c_str());
        return;
    }
    MessageBoxA(nullptr, message.c_str(), "Knucklebrawl", MB_OK | MB_ICONERROR);
}

int ShowSettings(const ScreensaverOptions& options, const std::string& modulePath)
{
    HWND owner = nullptr;
    if (options.windowGiven && !WindowFromNumber(options.window, &owner)) {
        std::fprintf(stderr, "knucklebrawl: %llu is not a window\n", static_cast<unsigned long long>(options.window));
        return 2;
    }
    if (options.ownedByForeground)
        owner = GetForegroundWindow();
    ModuleApi module;
    if (!LoadModuleOrSaySo(modulePath, owner, &module))
        return 1;
    module.DisplayDialog(owner, module.library, 0);
    UnloadModule(&module);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    ScreensaverOptions options;
    std::string error;
    if (!ParseScreensaverOptions(argc, argv, &options, &error)) {
        PrintToStartingConsole();
        std::fprintf(stderr, "knucklebrawl: %s\nTry 'knucklebrawl.scr --help'.\n", error.c_str());
        return 2;
    }
    if (options.mode == ScreensaverMode::Help || options.mode == ScreensaverMode::Simulate)
        PrintToStartingConsole();
    if (options.mode == ScreensaverMode::Help) {
        std::fputs(ScreensaverUsage().c_str(), stdout);
        return FinishStandardOutput(0);
    }
    const ModuleSearch search = FindModule();
    if (search.found.empty()) {
        ReportMissingModule(options, search);
        return 1;
    }
    options.run.modulePath = search.found;
    switch (options.mode) {
    case ScreensaverMode::Help: break;
    case ScreensaverMode::Simulate: return RunSimulation(options.run, options.seconds);
    case ScreensaverMode::Settings: return ShowSettings(options, search.found);
    case ScreensaverMode::FullScreen:
    case ScreensaverMode::Preview: break;
    }
    // Drawn at the screen's own pixels, not scaled up by the system.
    SetProcessDPIAware();
    HWND previewParent = nullptr;
    if (options.mode == ScreensaverMode::Preview && !WindowFromNumber(options.window, &previewParent)) {
        std::fprintf(stderr, "knucklebrawl: %llu is not a window\n", static_cast<unsigned long long>(options.window));
        return 2;
    }
    return RunScreensaver(options.run, previewParent);
}
