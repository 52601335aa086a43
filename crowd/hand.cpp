// The hand agent: spawning, the game's state machine and drawing.
#include "crowd/hand.h"

#include <GL/gl.h>

#include <cmath>

#include "animation/animation.h"
#include "crowd/game_events.h"
#include "state/module_state.h"
#include "state/random.h"

namespace {

constexpr float APPROACH_SECONDS = 20.0f;
constexpr float APPROACH_TURN_RATE = 70.0f;
constexpr float SHAKE_TURN_RATE = 80.0f;
// Meeting distance: 0.625 of the two sizes, compared squared.
constexpr double MEET_FACTOR = 0.390625;
constexpr double WIN_GROWTH = 1.25;
constexpr double LOSS_SHRINK_RATE = 3.0;

bool RangeFinished(const Hand& hand)
{
    return hand.animTime >= hand.animEnd;
}

// rows: this hand's throw, columns: the partner's; 1 win, −1 loss, 0 tie.
constexpr int32_t OUTCOME[3][3] = {
    {0, -1, 1},
    {1, 0, -1},
    {-1, 1, 0},
};

float RandomHundredth()
{
    return float((RandomDraw() % 100) * 0.01);
}

// Blue first, then green, then red.
Colour RandomColour()
{
    Colour c;
    c.b = RandomHundredth();
    c.g = RandomHundredth();
    c.r = RandomHundredth();
    return c;
}

// A hand whose mesh failed to build (already reported) plays the game
// without moving its fingers: its ranges finish at once.
void PlayRange(Hand& hand, double startFrame, double endFrame, double rate, bool loop, bool blend)
{
    if (hand.IsUsable())
        SetAnimationRange(hand, startFrame, endFrame, rate, loop, blend);
}

void StartReveal(Hand& hand)
{
    switch (hand.choice) {
    case Rock: PlayRange(hand, 42, 52, 400, false, false); break;
    case Paper: PlayRange(hand, 31, 41, 400, false, false); break;
    default: PlayRange(hand, 20, 30, 400, false, false); break;
    }
}

int32_t SlotOf(const Hand* hand, const Hand* hands)
{
    return hand ? int32_t(hand - hands) : -1;
}

void Report(GameEventKind kind, const Hand* hand, const Hand* other, const Hand* hands, int32_t handValue = 0,
            int32_t otherValue = 0, float size = 0.0f)
{
    if (!GameEventListener)
        return;
    GameEvent event;
    event.kind = kind;
    event.hand = SlotOf(hand, hands);
    event.other = SlotOf(other, hands);
    event.handValue = handValue;
    event.otherValue = otherValue;
    event.size = size;
    ReportGameEvent(event);
}

// The hand whose reveal finished first settles the game for both.
void Decide(Hand& hand, const Hand* hands)
{
    Hand* partner = hand.partner;
    Report(GameEventKind::Reveal, &hand, partner, hands, hand.choice, partner->choice);
    const int32_t outcome = OUTCOME[hand.choice][partner->choice];
    if (outcome == 0) {
        hand.EnterState(Shake);
        partner->EnterState(Shake);
        Report(GameEventKind::Shake, &hand, partner, hands);
        return;
    }
    Hand& winner = outcome > 0 ? hand : *partner;
    Hand& loser = outcome > 0 ? *partner : hand;
    if (outcome > 0) {
        hand.EnterState(Won);
        partner->EnterState(Lost);
    } else {
        hand.EnterState(Lost);
        partner->EnterState(Won);
    }
    winner.targetSize = float(winner.targetSize * WIN_GROWTH);
    winner.targetColour = RandomColour();
    Report(GameEventKind::Win, &winner, &loser, hands, winner.choice, 0, winner.targetSize);
    Report(GameEventKind::Loss, &loser, &winner, hands, loser.choice);
}

}  // namespace

// ---- Spawning and states ----

void Hand::SpawnHand(float spawnSize)
{
    position.z = float((RandomDraw() % 300) * 0.1 - 15.0);
    position.y = float((RandomDraw() % 300) * 0.1 - 15.0);
    position.x = float((RandomDraw() % 300) * 0.1 - 15.0);
    state = Idle;
    partner = nullptr;
    targetSize = spawnSize;
    size = 0.0f;
    mirrored = RandomDraw() % 2 != 0;
    speed = 2.0f;
    colour = RandomColour();
    targetColour = colour;
    opacity = 1.0f;
    approachTimer = APPROACH_SECONDS;
}

void Hand::EnterState(int32_t newState)
{
    state = newState;
    if (newState == Approach) {
        approachTimer = APPROACH_SECONDS;
        PlayRange(*this, 2, 10, 300, true, true);
    } else if (newState == Shake) {
        PlayRange(*this, 11, 19, 500, false, true);
        choice = RandomDraw() % 3;
    }
}

// ---- The per-frame step ----

void Hand::UpdateHand(Hand* hands, int32_t count)
{
    const double dt = GameStepDelta();
    size = float(size + (targetSize - size) * dt);
    const float dtf = float(dt);
    colour.r += (targetColour.r - colour.r) * dtf;
    colour.g += (targetColour.g - colour.g) * dtf;
    colour.b += (targetColour.b - colour.b) * dtf;

    switch (state) {
    case Approach:
        if (!partner || partner->state <= Free || partner->partner != this || partner == this) {
            partner = nullptr;
            EnterState(Idle);
        }
        approachTimer = float(approachTimer - dt);
        if (approachTimer < 0.0f) {
            if (partner) {
                Report(GameEventKind::Timeout, this, partner, hands);
                partner->partner = nullptr;
                partner->EnterState(Idle);
            }
            partner = nullptr;
            EnterState(Idle);
        }
        if (!partner)
            break;
        target = partner->position;
        if (!AvoidCollisions(hands, count)) {
            position.x += float(heading.x * speed * dt);
            position.y += float(heading.y * speed * dt);
            position.z += float(heading.z * speed * dt);
        }
        TurnToward(APPROACH_TURN_RATE);
        {
            const double reach = double(partner->size) + size;
            if (DistanceSquared(position, target) < reach * reach * MEET_FACTOR) {
                EnterState(Shake);
                partner->EnterState(Shake);
                Report(GameEventKind::Shake, this, partner, hands);
            }
        }
        break;
    case Shake:
        TurnToward(SHAKE_TURN_RATE);
        if (RangeFinished(*this)) {
            StartReveal(*this);
            EnterState(Reveal);
        }
        break;
    case Reveal:
        if (RangeFinished(*this))
            Decide(*this, hands);
        break;
    case Won: EnterState(Idle); break;
    case Lost:
        targetSize = float(targetSize - LOSS_SHRINK_RATE * dt);
        if (size < 0.0f)
            EnterState(Free);
        break;
    default: break;
    }

    // The animation clock runs on the reported delta, not the game step.
    if (IsUsable())
        UpdateAnimation(*this, FrameClock.FrameDelta);
}

// ---- Drawing ----

void Hand::DrawHand(bool skinTones) const
{
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glMultMatrixd(orientation.m);
    if (mirrored)
        glScalef(-size, size, size);
    else
        glScalef(size, size, size);
    if (!skinTones)
        glColor4f(colour.r, colour.g, colour.b, opacity);
    for (uint16_t g = 0; g < groups.Size(); ++g)
        DrawGroup(g);
    glDisable(GL_BLEND);
    glPopMatrix();
}
