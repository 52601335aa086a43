#include "kit/game_events.h"

namespace {

GameEventListenerFunction ProgramListener = nullptr;
// When the module last reported the crowd and the camera stepped.
std::chrono::steady_clock::time_point GameStepped;
bool GameSteppedSinceForgotten = false;

}  // namespace

void ListenToGameEvents(GameEventListenerFunction listener)
{
    ProgramListener = listener;
}

void ForwardGameEvent(const GameEvent& event)
{
    if (event.kind == GameEventKind::FrameDone) {
        GameStepped = std::chrono::steady_clock::now();
        GameSteppedSinceForgotten = true;
    }
    if (ProgramListener)
        ProgramListener(event);
}

void ForgetGameStep()
{
    GameSteppedSinceForgotten = false;
}

std::chrono::steady_clock::time_point GameStepEnd(std::chrono::steady_clock::time_point unreported)
{
    return GameSteppedSinceForgotten ? GameStepped : unreported;
}
