// An optional observer of the game, for diagnostic runs that print what
// happens. The screensaver leaves the listener null and pays one test of a
// pointer per event.
#pragma once

#include <cstdint>

struct Crowd;

enum class GameEventKind : int32_t {
    Spawn,       // hand: the slot filled; size: its target size
    Pair,        // hand, other: the pair this frame's pairing pass made
    Timeout,     // hand, other: a pair that did not meet in time, both now idle
    Shake,       // hand, other: both now shake (after meeting or after a tie)
    Reveal,      // hand, other: the one that decides and its partner; handValue, otherValue: their throws
    Win,         // hand: the winner, other: the loser; handValue: the winning throw; size: new target size
    Loss,        // hand: the loser, other: the winner; handValue: the losing throw
    CameraMode,  // hand: the slot chosen to follow; handValue: 1 when following, 0 for the overview
    FrameDone,   // the crowd and the camera have been stepped for this frame
};

struct GameEvent {
    GameEventKind kind = GameEventKind::FrameDone;
    const Crowd* crowd = nullptr;  // set by the crowd and the camera; null when a hand reports
    int32_t hand = -1;             // a slot index, or −1
    int32_t other = -1;            // a slot index, or −1
    int32_t handValue = 0;
    int32_t otherValue = 0;
    float size = 0.0f;
};

using GameEventListenerFunction = void (*)(const GameEvent& event);

// Called synchronously for every event while set; null by default.
extern GameEventListenerFunction GameEventListener;

// Tells the listener, if there is one.
void ReportGameEvent(const GameEvent& event);
