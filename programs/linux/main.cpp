// knucklebrawl: loads the screensaver module and drives it, in a window or
// without a display.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/module_api.h"
#include "kit/program_output.h"
#include "kit/simulate.h"
#include "kit/stop_signal.h"
#include "platform/memory.h"
#include "programs/linux/options.h"
#include "programs/linux/render_mode.h"
#include "programs/linux/stop_guard.h"
#include "programs/linux/window_mode.h"

namespace {

constexpr char HOST_VERSION[] = "knucklebrawl 1.0";
constexpr char FALLBACK_FOLDER[] = "knucklebrawl-frames";
constexpr char FALLBACK_ANIMATION[] = "run.webp";
// Twelve seconds at --render's 30 frames a second: at the default settings
// the first throws come at six to nine seconds, and a win with them.
constexpr int FALLBACK_FRAMES = 360;

int ShowVersion(const std::string& modulePath)
{
    std::printf("%s\n", HOST_VERSION);
    ModuleApi module;
    if (!LoadModule(modulePath, &module))
        return 1;
    std::printf("module: %s (%s)\n", DescribeModule(module).c_str(), module.path.c_str());
    UnloadModule(&module);
    return 0;
}

int ShowSettings(const std::string& modulePath)
{
    // The module's dialog reports nothing back, so whether it can be shown
    // at all is found out first.
    std::string reason;
    if (!FindDisplay(&reason)) {
        std::fprintf(stderr, "knucklebrawl: the settings dialog needs a display, and there is none (%s)\n",
                     reason.c_str());
        return 1;
    }
    ModuleApi module;
    if (!LoadModule(modulePath, &module))
        return 1;
    // Stopped already: the dialog would only flash up.
    if (StopSignalled()) {
        UnloadModule(&module);
        return 0;
    }
    module.DisplayDialog(nullptr, nullptr, 0);
    // A dialog that could not be shown is an error the module reports,
    // which asks the host to quit.
    const bool failed = ModuleRequestedQuit();
    UnloadModule(&module);
    return failed ? 1 : 0;
}

int RunWindowOrFallBack(const HostOptions& options)
{
    if (options.target != WindowTarget::OwnWindow)
        return RunGivenWindow(options);
    const WindowResult result = RunOwnWindow(options);
    if (!result.noDisplay)
        return result.status;
    HostOptions render = options;
    render.renderFolder = FALLBACK_FOLDER;
    render.frames = FALLBACK_FRAMES;
    render.run.delayMicroseconds = 0;  // paces a screen that is not there
    render.animationPath = std::string(FALLBACK_FOLDER) + "/" + FALLBACK_ANIMATION;
    const std::string start = "knucklebrawl: no display (" + result.reason + "); rendering " +
        std::to_string(FALLBACK_FRAMES) + " frames into ./" + FALLBACK_FOLDER + " instead\n";
    const int status = RunRender(render, start);
    // A stopped render has named what it wrote.
    if (status == 0 && !StopSignalled())
        std::fprintf(stderr, "knucklebrawl: wrote ./%s/frame-0000.png to frame-%04d.png, sheet.png and %s\n",
                     FALLBACK_FOLDER, FALLBACK_FRAMES - 1, FALLBACK_ANIMATION);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    GuardStopSignals();
    KeepFreedMemoryForReuse();
    // A file that outgrows the system's size limit is a write that fails
    // with its reason, like a full disk, not a process killed mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), &options, &error)) {
        std::fprintf(stderr, "knucklebrawl: %s\nTry 'knucklebrawl --help'.\n", error.c_str());
        return 2;
    }
    if (options.mode == HostMode::Help) {
        std::fputs(HostUsage().c_str(), stdout);
        return FinishStandardOutput(0);
    }
    if (options.run.modulePath.empty()) {
        const ModuleSearch search = FindModule();
        if (search.found.empty()) {
            std::fprintf(stderr, "knucklebrawl: %s\n", MissingModuleMessage(search).c_str());
            return 1;
        }
        options.run.modulePath = search.found;
    }
    if (!options.display.empty())
        setenv("DISPLAY", options.display.c_str(), 1);
    switch (options.mode) {
    case HostMode::Help: break;
    case HostMode::Version: return FinishStandardOutput(ShowVersion(options.run.modulePath));
    case HostMode::Settings: return ShowSettings(options.run.modulePath);
    case HostMode::Render: return RunRender(options);
    case HostMode::Simulate: return RunSimulation(options.run, options.seconds);
    case HostMode::Window: break;
    }
    return RunWindowOrFallBack(options);
}
