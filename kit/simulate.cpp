// --simulate: drives the loaded module's setup, frames and teardown headless
// at a fixed frame delta and prints every game event the module reports
// through the host channel, with its simulated time, then a summary. The
// same seed prints the same text, byte for byte.
#include "kit/simulate.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/game_events.h"
#include "kit/headless_gl.h"
#include "kit/module_run.h"
#include "kit/offered_channel.h"
#include "kit/stop_signal.h"
#include "platform/memory.h"

namespace {

// Drawing is only exercised, never looked at: every draw call still runs,
// into the smallest surface there is, so that the game's own work, not the
// filling of pixels, sets the pace.
constexpr int FRAME_WIDTH = 1, FRAME_HEIGHT = 1;
constexpr double MAX_FRAMES = 1e10;
constexpr double DEFAULT_FPS = 60.0;
constexpr int32_t FREE = int32_t(ReportedHandState::Free);

const char* ThrowName(int32_t value)
{
    return value >= 0 && value < REPORTED_THROW_COUNT ? REPORTED_THROW_NAMES[value] : "none";
}

struct SlotWatch {
    int32_t state = -1;
    int64_t since = 0;  // frame in which the slot entered it
};

// Everything the listener sees, kept for the summary.
struct Record {
    double frameSeconds = 0.0;
    int64_t frame = 0;  // frames completed, the current one included while it runs
    int64_t games = 0, ties = 0, spawns = 0, timeouts = 0, cameraChanges = 0;
    int64_t winsByThrow[REPORTED_THROW_COUNT] = {};
    float largestSize = 0.0f;
    int32_t largestSlot = -1;
    double largestAt = 0.0;
    int64_t longestStay[REPORTED_HAND_STATE_COUNT] = {};
    int32_t longestSlot[REPORTED_HAND_STATE_COUNT] = {};
    int64_t nonFiniteFrames = 0;
    double firstNonFiniteAt = 0.0;
    bool frameFinite = true;  // so far in the current frame
    std::vector<SlotWatch> slots;
};

Record Run;
// The first failure to write the output, as errno gave it; 0 while none.
int OutputError = 0;

// Standard output, line by line: a line that could not be written (a full
// disk, a closed pipe) ends the run, which then says why.
[[gnu::format(printf, 1, 2)]] void Print(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    errno = 0;
    if (std::vprintf(format, arguments) < 0 && OutputError == 0)
        OutputError = errno ? errno : EIO;
    va_end(arguments);
}

double Now()
{
    return double(Run.frame) * Run.frameSeconds;
}

bool Finite(const float (&v)[3])
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// At the end of each frame's update, once per slot: how long it has kept its
// state, the largest hand, and whether anything left the finite numbers.
void WatchHand(const GameEvent& view)
{
    const int32_t i = view.hand;
    if (size_t(i) >= Run.slots.size())
        Run.slots.resize(size_t(i) + 1);
    SlotWatch& watch = Run.slots[size_t(i)];
    const int32_t state = view.handValue;
    if (state != watch.state) {
        watch.state = state;
        watch.since = Run.frame;
    }
    if (state >= 0 && state < REPORTED_HAND_STATE_COUNT) {
        const int64_t stay = Run.frame - watch.since + 1;
        if (stay > Run.longestStay[state]) {
            Run.longestStay[state] = stay;
            Run.longestSlot[state] = i;
        }
    }
    Run.frameFinite = Run.frameFinite && Finite(view.vectors[0]) && Finite(view.vectors[1]) &&
        std::isfinite(view.size) && std::isfinite(view.targetSize);
    if (state != FREE && view.size > Run.largestSize) {
        Run.largestSize = view.size;
        Run.largestSlot = i;
        Run.largestAt = Now();
    }
}

// After the last slot: the camera, and the frame's verdict.
void WatchFrameEnd(const GameEvent& done)
{
    const bool finite = Finite(done.vectors[0]) && Finite(done.vectors[1]) && Finite(done.vectors[2]);
    if (!(finite && Run.frameFinite) && Run.nonFiniteFrames++ == 0)
        Run.firstNonFiniteAt = Now();
    Run.frameFinite = true;
}

void PrintEvent(const GameEvent& event)
{
    const double t = Now();
    switch (event.kind) {
    case GameEventKind::Spawn:
        ++Run.spawns;
        Print("%10.3f  spawn %d\n", t, event.hand);
        break;
    case GameEventKind::Pair: Print("%10.3f  pair %d with %d\n", t, event.hand, event.other); break;
    case GameEventKind::Timeout:
        ++Run.timeouts;
        Print("%10.3f  timeout %d and %d\n", t, event.hand, event.other);
        break;
    case GameEventKind::Shake: Print("%10.3f  shake %d and %d\n", t, event.hand, event.other); break;
    case GameEventKind::Reveal:
        if (event.handValue == event.otherValue)
            ++Run.ties;
        Print("%10.3f  reveal %d %s, %d %s%s\n", t, event.hand, ThrowName(event.handValue), event.other,
              ThrowName(event.otherValue), event.handValue == event.otherValue ? ": tie" : "");
        break;
    case GameEventKind::Win:
        ++Run.games;
        if (event.handValue >= 0 && event.handValue < REPORTED_THROW_COUNT)
            ++Run.winsByThrow[event.handValue];
        Print("%10.3f  win %d with %s over %d, grows to %.4f\n", t, event.hand, ThrowName(event.handValue), event.other,
              event.size);
        break;
    case GameEventKind::Loss:
        Print("%10.3f  loss %d with %s to %d\n", t, event.hand, ThrowName(event.handValue), event.other);
        break;
    case GameEventKind::CameraMode:
        ++Run.cameraChanges;
        if (event.handValue)
            Print("%10.3f  camera follows %d\n", t, event.hand);
        else
            Print("%10.3f  camera overview\n", t);
        break;
    case GameEventKind::HandView: WatchHand(event); break;
    case GameEventKind::FrameDone: WatchFrameEnd(event); break;
    }
}

// Deterministic, so it goes with the events on standard output.
bool PrintSummary(double seconds)
{
    Print("summary: %" PRId64 " frames, %.3f seconds\n", Run.frame, seconds);
    Print("games %" PRId64 ", ties %" PRId64 ", approach timeouts %" PRId64 ", spawns %" PRId64
          ", camera changes %" PRId64 "\n",
          Run.games, Run.ties, Run.timeouts, Run.spawns, Run.cameraChanges);
    Print("wins by rock %" PRId64 ", paper %" PRId64 ", scissors %" PRId64 "\n", Run.winsByThrow[0], Run.winsByThrow[1],
          Run.winsByThrow[2]);
    if (Run.largestSlot >= 0)
        Print("largest hand %.4f (slot %d at %.3f)\n", Run.largestSize, Run.largestSlot, Run.largestAt);
    else
        Print("largest hand none\n");
    // A signal before the first frame asked the run to show nothing.
    const bool stoppedFirst = Run.frame == 0 && StopSignalled();
    const double stuckSeconds = HandStayLimitSeconds(Run.frameSeconds);
    int stuckState = -1;
    Print("longest stay:");
    for (int s = 0; s < REPORTED_HAND_STATE_COUNT; ++s) {
        if (!HasStayLimit(ReportedHandState(s)))
            continue;
        const double stay = double(Run.longestStay[s]) * Run.frameSeconds;
        Print(" %s %.3f", REPORTED_HAND_STATE_NAMES[s], stay);
        if (stay > stuckSeconds && stuckState < 0)
            stuckState = s;
    }
    Print("\nframes with values that are not finite: %" PRId64 "\n", Run.nonFiniteFrames);
    if (Run.frame == 0)
        Print("no frame was played\n");
    if (stoppedFirst) {
        Print("no checks made\n");
        return true;
    }
    // A run that played nothing has shown nothing to be sound.
    const bool sound = Run.nonFiniteFrames == 0 && Run.frame > 0 && stuckState < 0;
    if (stuckState >= 0) {
        const double stay = double(Run.longestStay[stuckState]) * Run.frameSeconds;
        Print("failed: hand %d stayed %.3f seconds in %s, %.3f over the limit of %.3f\n", Run.longestSlot[stuckState],
              stay, REPORTED_HAND_STATE_NAMES[stuckState], stay - stuckSeconds, stuckSeconds);
    }
    if (Run.nonFiniteFrames > 0)
        Print("failed: %" PRId64 " frames with values that are not finite, the first at %.3f\n", Run.nonFiniteFrames,
              Run.firstNonFiniteAt);
    if (Run.frame == 0)
        Print("failed: no frame was played, so nothing was checked\n");
    Print("%s\n", sound ? "checks passed" : "checks FAILED");
    return sound;
}

// The headless drawable: each frame advances the simulated time before the
// module runs, and waits for the driver after it.
struct SimulatedRun {
    int64_t frameCount = 0, warmFrame = 0;
    size_t heapAfterFirstFrame = 0, heapWarm = 0, heapAtEnd = 0;
};

bool StartSimulatedFrame(void*)
{
    if (OutputError != 0)
        return false;
    ++Run.frame;
    return true;
}

void GetSimulatedSize(void*, int* width, int* height)
{
    *width = FRAME_WIDTH;
    *height = FRAME_HEIGHT;
}

bool FinishSimulatedFrame(void* system)
{
    auto* simulated = static_cast<SimulatedRun*>(system);
    // Stands in for the swap that ends a frame: without waiting for it the
    // software driver queues frame after frame and its memory grows without
    // bound (a flush alone is not enough).
    glFinish();
    if (Run.frame == 1)
        simulated->heapAfterFirstFrame = HeapBytesInUse();
    if (Run.frame == simulated->warmFrame)
        simulated->heapWarm = HeapBytesInUse();
    if (Run.frame == simulated->frameCount)
        simulated->heapAtEnd = HeapBytesInUse();
    return true;
}

}  // namespace

int RunSimulation(const RunDescription& description, double seconds)
{
    const double fps = description.fps.value_or(DEFAULT_FPS);
    const double frames = std::floor(seconds * fps + 0.5);
    if (!(frames >= 1.0) || frames > MAX_FRAMES) {
        std::fprintf(stderr, "knucklebrawl: --simulate needs between 1 and %.0f frames\n", MAX_FRAMES);
        return 2;
    }
    // Each line goes out as it is printed, so a run stopped by a signal has
    // shown every event up to then.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    const LoadedModule module(description.modulePath);
    if (!module.loaded)
        return 1;
    HeadlessGl* gl = CreateHeadlessGl(FRAME_WIDTH, FRAME_HEIGHT);
    if (!gl)
        return 1;
    RunDescription run = description;
    // Nothing is looked at: the smallest surface, drawn plainly.
    run.antialias = false;
    if (!run.seed)
        run.seed = uint32_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    Run = Record();
    OutputError = 0;
    Run.frameSeconds = 1.0 / fps;
    Print("simulate: seed %u, %.3f frames per second, %.0f frames\n", *run.seed, fps, frames);

    // The driver's caches fill while the first scenes are drawn; growth is
    // measured from the end of the first simulated minute.
    SimulatedRun simulated;
    simulated.frameCount = int64_t(frames);
    simulated.warmFrame = std::clamp<int64_t>(int64_t(std::ceil(60.0 * fps)), 1, simulated.frameCount);
    FramePacing pacing;
    pacing.fixedSeconds = Run.frameSeconds;
    pacing.frameLimit = simulated.frameCount;
    KnucklebrawlHostChannel.errorsToStandardError = 1;
    ListenToGameEvents(PrintEvent);
    CatchStopSignals();
    const int status =
        module.Run(run, FrameSurface{&simulated, StartSimulatedFrame, GetSimulatedSize, FinishSimulatedFrame}, pacing);
    ListenToGameEvents(nullptr);
    DestroyHeadlessGl(gl);
    Run.slots.clear();

    if (ModuleRequestedQuit())
        Print("the module asked to quit after %" PRId64 " frames\n", Run.frame);
    else if (StopSignalled())
        Print("stopped by a signal after %" PRId64 " frames\n", Run.frame);
    const bool sound = PrintSummary(double(Run.frame) * Run.frameSeconds);
    if (std::fflush(stdout) != 0 && OutputError == 0)
        OutputError = errno ? errno : EIO;
    if (OutputError != 0) {
        std::fprintf(stderr, "knucklebrawl: cannot write the simulation's output: %s\n", std::strerror(OutputError));
        return 1;
    }
    // The heap varies from run to run, so it goes to standard error.
    if (Run.frame == simulated.frameCount)
        std::fprintf(stderr,
                     "heap in use: %zu bytes after the first frame, %zu bytes after frame %" PRId64
                     ", %zu bytes after the last\n",
                     simulated.heapAfterFirstFrame, simulated.heapWarm, simulated.warmFrame, simulated.heapAtEnd);
    return sound && status == 0 ? 0 : 1;
}
