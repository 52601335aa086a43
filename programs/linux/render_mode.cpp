/*
 * Runs the module without a window at a fixed time step and turns its frames into numbered PNGs, a
 * contact sheet and, on request, an animation. RunRender prepares the context and the folder, then
 * gives the module a FrameSurface whose present step is TakeFrame, where the pixels go to the
 * sheet, the animation and last the writer. The sheet and the animation are completed only after a
 * run that ended with status 0 and at least one frame. All of this shares one RenderTarget, which
 * AbandonRender reads too when a stop cuts the render short.
 */
#include "programs/linux/render_mode.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kit/game_events.h"
#include "kit/headless_gl.h"
#include "kit/module_run.h"
#include "kit/png_file.h"
#include "kit/stop_signal.h"
#include "programs/linux/contact_sheet.h"
#include "programs/linux/frame_writer.h"
#include "programs/linux/run_animation.h"
#include "programs/linux/stop_guard.h"

namespace {

constexpr double DEFAULT_FPS = 30.0;

bool MakeFolder(const std::string& folder)
{
    // EEXIST is also what mkdir gives when a plain file has the name, so stat has the last word.
    // Missing parent folders are not made.
    if (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) {
        struct stat status {};
        if (stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            return true;
        // errno may still hold EEXIST here, which would make a misleading message.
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
    // "frame-0029.png" is 6 + 4 + 4 = 14 characters; checking the length first keeps the reads at
    // name + 10 inside the string.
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
            // The first failure ends the scan. Files already removed stay removed, and are still
            // counted in the message below.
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
    // Room for any frame number: 7 characters before it, at most 10 digits, 4 after it and the
    // terminator.
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%04d.png", frame);
    return folder + name;
}

// The headless drawable: each frame is read back, added to the sheet and
// the animation and handed to the writer.
struct RenderTarget {
    // Borrowed from RunRender's caller. AbandonRender reads it, so it is set before the cleanup is
    // registered.
    const HostOptions* options = nullptr;
    int width = 0, height = 0;
    int frame = 0;  // the next frame's index
    std::unique_ptr<SheetBuilder> sheet;
    std::unique_ptr<RunAnimation> animation;  // when asked for
    FrameWriter writer;
    // The frames written before the sheet was handed over; -1 until it is.
    std::atomic<int> framesBeforeSheet{-1};
    // Shared by the animation's Write and AbandonRender, which learns from it whether the
    // animation counts as kept.
    PartialFileGate animationGate;
};

// The render whose sheet hears the game's events.
RenderTarget* Listening = nullptr;

// The callback is handed only the event, so it finds its render through Listening.
void HearGameEvent(const GameEvent& event)
{
    if (Listening && Listening->sheet)
        Listening->sheet->See(event);
}

// The files a render wrote, named for a message: "out/frame-0000.png to
// frame-0029.png and sheet.png", and the animation after them. Allocates
// nothing.
void NameWrittenFiles(char* text, size_t size, const std::string& folder, int frames, bool sheet,
                      const char* animation = nullptr)
{
    // The last name takes the "and": 30 frames with a sheet and run.webp give "out/frame-0000.png
    // to frame-0029.png, sheet.png and run.webp".
    const char* andSheet = sheet ? (animation ? ", sheet.png" : " and sheet.png") : "";
    const char* andAnimation = animation ? " and " : "";
    if (!animation)
        animation = "";
    if (frames == 0)
        std::snprintf(text, size, "no frame");
    else if (frames == 1)
        std::snprintf(text, size, "%s/frame-0000.png%s%s%s", folder.c_str(), andSheet, andAnimation, animation);
    else
        std::snprintf(text, size, "%s/frame-0000.png to frame-%04d.png%s%s%s", folder.c_str(), frames - 1, andSheet,
                      andAnimation, animation);
}

// The stop guard's cleanup, while the render may be anywhere: the file in
// hand goes, the files written stay, and the message names them.
void AbandonRender(void* context)
{
    auto* target = static_cast<RenderTarget*>(context);
    const int written = target->writer.Abandon();
    const bool animation = AbandonWrites(&target->animationGate) > 0;
    const int framesBeforeSheet = target->framesBeforeSheet.load();
    // The writer counts the sheet like a frame. With 30 frames before the sheet, a count of 31
    // means the sheet is done and 30 frames are named; a count of 30 means it is not.
    const bool sheet = framesBeforeSheet >= 0 && written > framesBeforeSheet;
    char files[768];
    NameWrittenFiles(files, sizeof files, target->options->renderFolder, sheet ? written - 1 : written, sheet,
                     animation ? target->options->animationPath.c_str() : nullptr);
    char message[896];
    const int length =
        std::snprintf(message, sizeof message,
                      "knucklebrawl: stopped by a signal before the frame in hand was done; kept %s\n", files);
    if (length > 0) {
        // Goes straight to the descriptor, past stdio's buffer and lock, which the interrupted
        // render may hold. snprintf returns the length before truncation, hence the clamp to what
        // the buffer holds.
        [[maybe_unused]] const ssize_t done =
            write(STDERR_FILENO, message, std::min(size_t(length), sizeof message - 1));
    }
}

// True lets the run go on: there is no window whose events could end it.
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

// Stands where a window would swap its buffers. The sheet and the animation only read the pixels,
// so they come before the move that gives the buffer to the writer.
bool TakeFrame(void* system)
{
    auto* target = static_cast<RenderTarget*>(system);
    std::vector<uint8_t> pixels;
    try {
        pixels = ReadFramePixels(target->width, target->height);
        target->sheet->AddFrame(pixels.data());
    } catch (const std::bad_alloc&) {
        return NoMemoryFor(*target);
    }
    if (target->animation && !target->animation->AddFrame(pixels.data()))
        return false;
    // The index advances once per frame handed over, so the file names run from 0000 without gaps.
    const std::string path = FramePath(target->options->renderFolder, target->frame++);
    return target->writer.Write(path, target->width, target->height, std::move(pixels));
}

}  // namespace

int RunRender(const HostOptions& options, const std::string& startLine)
{
    const LoadedModule module(options.run.modulePath);
    if (!module.loaded)
        return 1;
    RenderTarget target;
    target.options = &options;
    // Registered before the sheet and the animation exist, so AbandonRender must not rely on
    // either. Declared after the target, it is destroyed before it.
    const StopCleanup cleanup(AbandonRender, &target);
    target.width = options.sizeGiven ? options.width : RENDER_DEFAULT_WIDTH;
    target.height = options.sizeGiven ? options.height : RENDER_DEFAULT_HEIGHT;
    HeadlessGl* headless = CreateHeadlessGl(target.width, target.height);
    if (!headless)
        return 1;
    // The module and the context come first, so that a failure of either leaves an earlier run's
    // output in place.
    if (!MakeFolder(options.renderFolder) || !RemoveEarlierOutput(options.renderFolder)) {
        DestroyHeadlessGl(headless);
        return 1;
    }
    std::fputs(startLine.c_str(), stderr);
    // The sheet, the animation and the pacing share this one rate, so they agree on when a frame
    // happens: at 30, frame 60 is two seconds in.
    const double fps = options.run.fps.value_or(DEFAULT_FPS);
    try {
        target.sheet = std::make_unique<SheetBuilder>(options.frames, target.width, target.height, fps);
        if (!options.animationPath.empty())
            target.animation = std::make_unique<RunAnimation>(target.width, target.height, fps);
    } catch (const std::bad_alloc&) {
        NoMemoryFor(target);
        DestroyHeadlessGl(headless);
        return 1;
    }
    // Started before the run, so that a size the encoder refuses fails before any frame is drawn.
    if (target.animation && !target.animation->Start()) {
        DestroyHeadlessGl(headless);
        return 1;
    }
    FramePacing pacing;
    pacing.fixedSeconds = 1.0 / fps;
    pacing.frameLimit = options.frames;
    pacing.delayMicroseconds = options.run.delayMicroseconds;
    Listening = &target;
    ListenToGameEvents(HearGameEvent);
    int status = module.Run(options.run, FrameSurface{&target, NoEvents, GetRenderSize, TakeFrame}, pacing);
    // Listening points at a local, so both the listener and the pointer are cleared before this
    // function can return.
    ListenToGameEvents(nullptr);
    Listening = nullptr;
    // A failure reported here sets the status that skips the sheet and the animation below; the
    // count is read only afterwards.
    if (!target.writer.Finish())
        status = 1;
    DestroyHeadlessGl(headless);
    // A run stopped before its first frame has nothing to show on a sheet.
    const int frames = target.writer.Written();
    bool sheet = false, animation = false;
    if (status == 0 && frames > 0) {
        ContactSheet made;
        try {
            made = target.sheet->Finish();
        } catch (const std::bad_alloc&) {
            NoMemoryFor(target);
            return 1;
        }
        // Stored before the sheet is handed over, so that AbandonRender can tell a count that
        // includes the sheet from one of frames alone.
        target.framesBeforeSheet = frames;
        sheet = target.writer.Write(options.renderFolder + "/sheet.png", made.Width(), made.Height(),
                                    std::move(made.rgba), PngCompression::Small) &&
            target.writer.Finish();
        status = sheet ? 0 : 1;
    }
    // A sheet that failed has set the status to 1, so no animation follows it.
    if (status == 0 && frames > 0 && target.animation) {
        animation = target.animation->Write(options.animationPath, &target.animationGate);
        status = animation ? 0 : 1;
    }
    // Reached when the run wound down by itself after a signal. The message names what was kept,
    // and the status stays as it is.
    if (StopSignalled()) {
        char files[768];
        NameWrittenFiles(files, sizeof files, options.renderFolder, frames, sheet,
                         animation ? options.animationPath.c_str() : nullptr);
        std::fprintf(stderr, "knucklebrawl: stopped by a signal; wrote %s\n", files);
    }
    return status;
}
