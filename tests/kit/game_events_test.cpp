// The game events on their way to the program: every one reaches the
// program's listener, and a frame's update is timed by the module's report
// that the crowd and the camera stepped, never by an earlier frame's.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "kit/game_events.h"
#include "tests/support/channel_guard.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<GameEventKind> Heard;

void Hear(const GameEvent& event)
{
    Heard.push_back(event.kind);
}

GameEvent Event(GameEventKind kind)
{
    GameEvent event;
    event.kind = kind;
    return event;
}

TEST(GameEvents, EveryEventReachesTheProgramsListenerUntilItStopsListening)
{
    const HostChannelGuard guard;
    Heard.clear();
    ListenToGameEvents(Hear);
    for (GameEventKind kind : {GameEventKind::Spawn, GameEventKind::Win, GameEventKind::FrameDone})
        ForwardGameEvent(Event(kind));
    ListenToGameEvents(nullptr);
    ForwardGameEvent(Event(GameEventKind::Loss));
    EXPECT_EQ(Heard, (std::vector<GameEventKind>{GameEventKind::Spawn, GameEventKind::Win, GameEventKind::FrameDone}));
}

TEST(GameEvents, StepEndIsTheFrameDoneReportedSinceTheFrameStarted)
{
    const HostChannelGuard guard;
    const Clock::time_point unreported = Clock::time_point::min();
    ForwardGameEvent(Event(GameEventKind::FrameDone));
    // A report of the frame before does not count for this one.
    ForgetGameStep();
    EXPECT_EQ(GameStepEnd(unreported), unreported);
    ForwardGameEvent(Event(GameEventKind::HandView));
    EXPECT_EQ(GameStepEnd(unreported), unreported);

    const Clock::time_point before = Clock::now();
    ForwardGameEvent(Event(GameEventKind::FrameDone));
    const Clock::time_point after = Clock::now();
    const Clock::time_point end = GameStepEnd(unreported);
    EXPECT_GE(end, before);
    EXPECT_LE(end, after);
    // Events after the step (the drawing reports none, but a listener may
    // hear more) leave it where it was.
    ForwardGameEvent(Event(GameEventKind::CameraMode));
    EXPECT_EQ(GameStepEnd(unreported), end);
}

// A hand in a state it must leave in time is stuck after a minute, or after
// as many frames as a slow run needs for a walk; a waiting hand never is.
TEST(HandStayLimit, AMinuteOrEnoughFramesForASlowRunAndOnlyForStatesOnTheWay)
{
    const struct {
        double framesPerSecond;
        double limitSeconds;
    } limits[] = {{60.0, 60.0}, {2.0, 60.0}, {1.0, 120.0}, {0.01, 12000.0}};
    for (const auto& c : limits)
        EXPECT_DOUBLE_EQ(HandStayLimitSeconds(1.0 / c.framesPerSecond), c.limitSeconds) << c.framesPerSecond;

    const bool limited[REPORTED_HAND_STATE_COUNT] = {false, false, true, true, true, false, true};
    for (int s = 0; s < REPORTED_HAND_STATE_COUNT; ++s)
        EXPECT_EQ(HasStayLimit(ReportedHandState(s)), limited[s]) << REPORTED_HAND_STATE_NAMES[s];
}

}  // namespace
