#include "kit/frame_step.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "kit/display_watch.h"
#include "kit/game_events.h"
#include "kit/scene_view.h"
#include "kit/stop_signal.h"

namespace {

// A pause is slept in slices this long, so that a signal ends it quickly.
constexpr auto PAUSE_SLICE = std::chrono::milliseconds(10);
// How long a run that nobody sees waits for events before it asks again:
// what has no event (a display going back on, a signal that did not cut the
// wait short) is noticed this often, well within the time a stop signal
// gives the run before the display counts as not answering.
constexpr int UNSEEN_WAIT_MS = 100;

double Seconds(FrameClock::duration length)
{
    return std::chrono::duration<double>(length).count();
}

void Pause(FrameClock::duration length)
{
    const FrameClock::time_point end = FrameClock::now() + length;
    for (FrameClock::time_point now = FrameClock::now(); now < end && !StopSignalled(); now = FrameClock::now())
        std::this_thread::sleep_for(std::min<FrameClock::duration>(end - now, PAUSE_SLICE));
}

// Records the last frame's time; no frame follows.
void FinishFrames(FrameRun* run)
{
    if (run->frameOpen)
        RecordFrame(&run->stats, Seconds(FrameClock::now() - run->frameStart), run->updateSeconds, run->drawSeconds);
    run->frameOpen = false;
}

// Waits while nobody sees the drawable, handling its events. The frame
// before ends where the wait starts, and the wait counts as paused time.
// False when the events or a signal ended the run.
bool WaitWhileUnseen(FrameRun* run, const FrameSurface& surface, FrameClock::duration* waited)
{
    *waited = FrameClock::duration::zero();
    if (!surface.Seen || surface.Seen(surface.system))
        return true;
    const FrameClock::time_point start = FrameClock::now();
    BeginPause(run);
    bool going = true;
    while (going && !StopSignalled() && !surface.Seen(surface.system)) {
        if (surface.AwaitEvents)
            surface.AwaitEvents(surface.system, UNSEEN_WAIT_MS);
        else
            Pause(std::chrono::milliseconds(UNSEEN_WAIT_MS));
        going = surface.HandleEvents(surface.system);
        // The display answers: waiting for it to be seen is no stall.
        ReportProgress();
    }
    *waited = FrameClock::now() - start;
    EndPause(run, *waited);
    return going && !StopSignalled();
}

}  // namespace

void BeginPause(FrameRun* run)
{
    FinishFrames(run);
}

void EndPause(FrameRun* run, FrameClock::duration paused)
{
    run->stats.pausedSeconds += Seconds(paused);
}

FrameOutcome StepFrame(FrameRun* run, const FrameSurface& surface, double seconds)
{
    const FrameClock::time_point start = FrameClock::now();
    ReportProgress();
    if (run->frameOpen)
        RecordFrame(&run->stats, Seconds(start - run->frameStart), run->updateSeconds, run->drawSeconds);
    run->frameOpen = false;
    if (!surface.HandleEvents(surface.system) || StopSignalled())
        return FrameOutcome::Ended;
    int width = 0, height = 0;
    surface.GetSize(surface.system, &width, &height);
    if (width != run->width || height != run->height) {
        run->width = width;
        run->height = height;
        SetHostView(width, height);
        if (run->multisample.samples)
            ResizeMultisample(&run->multisample, width, height);
    }
    run->frameOpen = true;
    run->frameStart = start;
    if (run->multisample.samples)
        BeginMultisampledFrame(run->multisample);
    BeginHostFrame();
    ForgetGameStep();
    const FrameClock::time_point moduleStart = FrameClock::now();
    run->module->UpdateStuff(seconds);
    run->module->DrawStuff();
    const FrameClock::time_point moduleEnd = FrameClock::now();
    // A module that reports no game events has its whole frame counted as drawing.
    const FrameClock::time_point stepped = GameStepEnd(moduleStart);
    run->updateSeconds = Seconds(stepped - moduleStart);
    run->drawSeconds = Seconds(moduleEnd - stepped);
    if (run->showFps) {
        CountFrame(&run->meter, seconds);
        DrawFpsOverlay(run->meter, width, height);
    }
    if (run->multisample.samples)
        ResolveMultisampledFrame(run->multisample);
    return surface.Present(surface.system) ? FrameOutcome::Drawn : FrameOutcome::Failed;
}

FramePacing LivePacing(const RunDescription& run)
{
    FramePacing pacing;
    pacing.maxFps = run.maxFps;
    pacing.delayMicroseconds = run.delayMicroseconds;
    return pacing;
}

bool StartModuleRun(FrameRun* run, const ModuleApi& module, const RunDescription& description,
                    const FrameSurface& surface, bool live)
{
    *run = FrameRun{};
    PrepareModule(module, description);
    int width = 0, height = 0;
    surface.GetSize(surface.system, &width, &height);
    SetHostView(width, height);
    if (WantsAntialias(description, live))
        CreateMultisample(&run->multisample, width, height, ANTIALIAS_SAMPLES);
    run->module = &module;
    run->showFps = description.showFps;
    run->width = width;
    run->height = height;
    if (SetupModule(module))
        return true;
    std::fprintf(stderr, "knucklebrawl: the module ended the run during setup\n");
    if (surface.Hide)
        surface.Hide(surface.system);
    module.EndStuff();
    DestroyMultisample(&run->multisample);
    return false;
}

void EndModuleRun(FrameRun* run, const RunDescription& description, const FrameSurface& surface)
{
    FinishFrames(run);
    if (surface.Hide)
        surface.Hide(surface.system);
    run->stats.samples = run->multisample.samples;
    if (description.printStats)
        PrintFrameStats(run->stats, stderr);
    ReportProgress();
    run->module->EndStuff();
    DestroyMultisample(&run->multisample);
}

int RunModule(const ModuleApi& module, const RunDescription& description, const FrameSurface& surface,
              const FramePacing& pacing)
{
    const bool live = pacing.fixedSeconds == 0.0;
    FrameRun run;
    if (!StartModuleRun(&run, module, description, surface, live))
        return 1;
    const FrameClock::duration period = live && pacing.maxFps > 0
        ? std::chrono::duration_cast<FrameClock::duration>(std::chrono::duration<double>(1.0 / pacing.maxFps))
        : FrameClock::duration::zero();
    const FrameClock::duration delay = std::chrono::microseconds(pacing.delayMicroseconds);
    int status = 0;
    FrameClock::time_point previous = FrameClock::now();
    for (int64_t frame = 0; live || frame < pacing.frameLimit; ++frame) {
        FrameClock::duration paused{};
        if (live && !WaitWhileUnseen(&run, surface, &paused))
            break;
        previous += paused;
        const FrameClock::time_point start = FrameClock::now();
        const double seconds = live ? Seconds(start - previous) : pacing.fixedSeconds;
        previous = start;
        const FrameOutcome outcome = StepFrame(&run, surface, seconds);
        if (outcome != FrameOutcome::Drawn) {
            status = outcome == FrameOutcome::Failed ? 1 : 0;
            break;
        }
        if (ModuleRequestedQuit()) {
            std::fprintf(stderr, "knucklebrawl: the module ended the run after %lld frames\n",
                         static_cast<long long>(frame + 1));
            status = 1;
            break;
        }
        // The rest of the frame's share of time, and at least the pause asked
        // for, is slept off: it spares the processor.
        Pause(std::max(period - (FrameClock::now() - start), delay));
    }
    EndModuleRun(&run, description, surface);
    return status;
}
