#include "programs/linux/render_mode.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "kit/frame_step.h"
#include "kit/headless_gl.h"
#include "kit/module_api.h"
#include "kit/png_file.h"
#include "programs/linux/contact_sheet.h"
#include "programs/linux/frame_writer.h"

namespace {

constexpr double DEFAULT_FPS = 30.0;

bool MakeFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) {
        struct stat status {};
        if (stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            return true;
        errno = ENOTDIR;
    }
    std::fprintf(stderr, "knucklebrawl: cannot create the folder %s: %s\n", folder.c_str(), std::strerror(errno));
    return false;
}

// A name this mode writes: frame-NNNN.png or sheet.png.
bool IsRenderOutput(const char* name)
{
    if (std::strcmp(name, "sheet.png") == 0)
        return true;
    return std::strlen(name) == 14 && std::strncmp(name, "frame-", 6) == 0 && std::strcmp(name + 10, ".png") == 0 &&
        std::all_of(name + 6, name + 10, [](char c) { return c >= '0' && c <= '9'; });
}

// Removes the frames and sheet of an earlier run, so that the folder holds
// this run's alone; nothing else in it is touched. False, having said why,
// when one cannot be removed.
bool RemoveEarlierOutput(const std::string& folder)
{
    DIR* listing = opendir(folder.c_str());
    if (!listing) {
        std::fprintf(stderr, "knucklebrawl: cannot read the folder %s: %s\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    int removed = 0;
    bool removedAll = true;
    while (const dirent* entry = readdir(listing)) {
        if (!IsRenderOutput(entry->d_name))
            continue;
        const std::string path = folder + "/" + entry->d_name;
        if (unlink(path.c_str()) == 0) {
            ++removed;
        } else {
            std::fprintf(stderr, "knucklebrawl: cannot remove %s of an earlier run: %s\n", path.c_str(),
                         std::strerror(errno));
            removedAll = false;
            break;
        }
    }
    closedir(listing);
    if (removed > 0)
        std::fprintf(stderr, "knucklebrawl: removed %d frames and sheets of an earlier run from %s\n", removed,
                     folder.c_str());
    return removedAll;
}

std::string FramePath(const std::string& folder, int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%04d.png", frame);
    return folder + name;
}

// The headless drawable: each frame is read back, added to the sheet and
// handed to the writer.
struct RenderTarget {
    const HostOptions* options = nullptr;
    int width = 0, height = 0;
    int frame = 0;  // the next frame's index
    ContactSheet sheet;
    FrameWriter writer;
};

bool NoEvents(void*)
{
    return true;
}

void GetRenderSize(void* system, int* width, int* height)
{
    const auto* target = static_cast<RenderTarget*>(system);
    *width = target->width;
    *height = target->height;
}

bool NoMemoryFor(const RenderTarget& target)
{
    std::fprintf(stderr, "knucklebrawl: not enough memory for frames of %dx%d\n", target.width, target.height);
    return false;
}

bool TakeFrame(void* system)
{
    auto* target = static_cast<RenderTarget*>(system);
    std::vector<uint8_t> pixels;
    try {
        pixels = ReadFramePixels(target->width, target->height);
    } catch (const std::bad_alloc&) {
        return NoMemoryFor(*target);
    }
    AddToContactSheet(&target->sheet, target->frame, pixels.data());
    const std::string path = FramePath(target->options->renderFolder, target->frame++);
    return target->writer.Write(path, target->width, target->height, std::move(pixels));
}

}  // namespace

int RunRender(const HostOptions& options, const std::string& startLine)
{
    ModuleApi module;
    if (!LoadModule(options.run.modulePath, &module))
        return 1;
    RenderTarget target;
    target.options = &options;
    target.width = options.sizeGiven ? options.width : RENDER_DEFAULT_WIDTH;
    target.height = options.sizeGiven ? options.height : RENDER_DEFAULT_HEIGHT;
    HeadlessGl* headless = CreateHeadlessGl(target.width, target.height);
    if (!headless) {
        UnloadModule(&module);
        return 1;
    }
    if (!MakeFolder(options.renderFolder) || !RemoveEarlierOutput(options.renderFolder)) {
        DestroyHeadlessGl(headless);
        UnloadModule(&module);
        return 1;
    }
    std::fputs(startLine.c_str(), stderr);
    const double fps = options.run.fps.value_or(DEFAULT_FPS);
    try {
        target.sheet = PlanContactSheet(options.frames, target.width, target.height, fps);
    } catch (const std::bad_alloc&) {
        NoMemoryFor(target);
        DestroyHeadlessGl(headless);
        UnloadModule(&module);
        return 1;
    }
    FramePacing pacing;
    pacing.fixedSeconds = 1.0 / fps;
    pacing.frameLimit = options.frames;
    pacing.delayMicroseconds = options.run.delayMicroseconds;
    CatchStopSignals();
    int status = RunModule(module, options.run, FrameSurface{&target, NoEvents, GetRenderSize, TakeFrame}, pacing);
    if (!target.writer.Finish())
        status = 1;
    UnloadModule(&module);
    DestroyHeadlessGl(headless);
    if (status == 0 &&
        !WritePng(options.renderFolder + "/sheet.png", target.sheet.Width(), target.sheet.Height(),
                  target.sheet.rgba.data()))
        status = 1;
    return status;
}
