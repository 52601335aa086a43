// The optional game observer.
#include "crowd/game_events.h"

GameEventListenerFunction GameEventListener = nullptr;

void ReportGameEvent(const GameEvent& event)
{
    if (GameEventListener) GameEventListener(event);
}
