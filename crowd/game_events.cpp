// The optional game observer.
#include "crowd/game_events.h"

#include "crowd/crowd.h"

// The hands' states and throws reach the host by the contract's numbers.
static_assert(int32_t(ReportedHandState::Free) == Free && int32_t(ReportedHandState::Idle) == Idle &&
              int32_t(ReportedHandState::Approach) == Approach && int32_t(ReportedHandState::Shake) == Shake &&
              int32_t(ReportedHandState::Reveal) == Reveal && int32_t(ReportedHandState::Won) == Won &&
              int32_t(ReportedHandState::Lost) == Lost && REPORTED_HAND_STATE_COUNT == Lost + 1);
static_assert(int32_t(ReportedThrow::Rock) == Rock && int32_t(ReportedThrow::Paper) == Paper &&
              int32_t(ReportedThrow::Scissors) == Scissors && REPORTED_THROW_COUNT == Scissors + 1);

GameEventListenerFunction GameEventListener = nullptr;

namespace {

void Store(float (&to)[3], const Vector3& from)
{
    to[0] = from.x;
    to[1] = from.y;
    to[2] = from.z;
}

}  // namespace

void ReportGameEvent(const GameEvent& event)
{
    if (GameEventListener)
        GameEventListener(event);
}

void ReportFrameDone(const Crowd& crowd)
{
    if (!GameEventListener)
        return;
    const int32_t count = crowd.UsableSlotCount();
    for (int32_t i = 0; i < count; ++i) {
        const Hand& hand = crowd.hands[i];
        GameEvent view;
        view.kind = GameEventKind::HandView;
        view.hand = i;
        view.handValue = hand.state;
        view.size = hand.size;
        view.targetSize = hand.targetSize;
        Store(view.vectors[0], hand.position);
        Store(view.vectors[1], hand.orientationAngles);
        GameEventListener(view);
    }
    GameEvent done;
    done.kind = GameEventKind::FrameDone;
    Store(done.vectors[0], crowd.camera.eye);
    Store(done.vectors[1], crowd.camera.lookAt);
    Store(done.vectors[2], crowd.camera.up);
    GameEventListener(done);
}
