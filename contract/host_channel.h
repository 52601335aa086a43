// The one channel between the module and the program that hosts it beyond
// the thirteen exports. The host owns the record and exports it from its own
// program under the name KB_HOST_CHANNEL_SYMBOL; the module finds it in its
// process (FindHostChannel). A host that provides none, such as a host engine
// that knows nothing of it, gets the module's plain behaviour: a clock seed,
// the stored settings, no game events, and a quit request through the system
// alone. So the module's export table holds the thirteen functions and
// nothing else.
#pragma once

#include <cstdint>

// The hands' game states, by the numbers a HandView reports them with.
enum class ReportedHandState : int32_t { Free, Idle, Approach, Shake, Reveal, Won, Lost };
inline constexpr int REPORTED_HAND_STATE_COUNT = 7;
inline constexpr const char* REPORTED_HAND_STATE_NAMES[REPORTED_HAND_STATE_COUNT] = {
    "free", "idle", "approach", "shake", "reveal", "won", "lost"};
// The throws, by the numbers a Reveal, Win or Loss reports them with.
enum class ReportedThrow : int32_t { Rock, Paper, Scissors };
inline constexpr int REPORTED_THROW_COUNT = 3;
inline constexpr const char* REPORTED_THROW_NAMES[REPORTED_THROW_COUNT] = {"rock", "paper", "scissors"};

// A hand on its way through a game (walking to its partner, shaking,
// revealing, shrinking away after a loss) leaves that state in time; one
// that stays longer is stuck. A free hand waits for room and an idle one
// for a partner, as long as it takes; a winner is one only for a step.
constexpr bool HasStayLimit(ReportedHandState state)
{
    return state == ReportedHandState::Approach || state == ReportedHandState::Shake ||
        state == ReportedHandState::Reveal || state == ReportedHandState::Lost;
}
// How long that is, in game time, at a given frame length: a minute, and at
// least HAND_STAY_LIMIT_FRAMES frames. Below two frames a second one step
// spans so much of a walk or a shake that a pair's meeting took up to 80
// frames, whatever the rate, in seeded runs from 0.01 to 4 frames a second.
inline constexpr double HAND_STAY_LIMIT_SECONDS = 60.0;
inline constexpr int64_t HAND_STAY_LIMIT_FRAMES = 120;
constexpr double HandStayLimitSeconds(double frameSeconds)
{
    const double frames = double(HAND_STAY_LIMIT_FRAMES) * frameSeconds;
    return frames > HAND_STAY_LIMIT_SECONDS ? frames : HAND_STAY_LIMIT_SECONDS;
}

// The largest crowd the module plays with, whatever MaxHands says: beyond
// it the frame rate of a software renderer falls below what reads as motion.
inline constexpr int32_t CROWD_MAX_HANDS = 1000;
// The hand sizes, in percent, the module plays with: 0 or less draws no
// hand at all, 1000 already lets a few hands fill the view, and far larger
// sizes grow past what the game's arithmetic holds until the picture goes
// dark. HandSize outside is used as the nearest of the two, with a notice.
inline constexpr int32_t HAND_SIZE_MIN = 1;
inline constexpr int32_t HAND_SIZE_MAX = 1000;

// What the game reports to a diagnostic host, in the order it happens.
enum class GameEventKind : int32_t {
    Spawn,       // hand: the slot filled; size: its target size
    Pair,        // hand, other: the pair this frame's pairing pass made
    Timeout,     // hand, other: a pair that did not meet in time, both now idle
    Shake,       // hand, other: both now shake (after meeting or after a tie)
    Reveal,      // hand, other: the one that decides and its partner; handValue, otherValue: their ReportedThrows
    Win,         // hand: the winner, other: the loser; handValue: the winning throw; size: new target size
    Loss,        // hand: the loser, other: the winner; handValue: the losing throw
    CameraMode,  // hand: the slot chosen to follow; handValue: 1 when following, 0 for the overview
    HandView,    // once per slot at the end of each frame: hand: the slot; handValue: its ReportedHandState;
                 // size, targetSize; vectors: position and orientation angles
    FrameDone,   // the crowd and the camera have been stepped; vectors: the eye, the point looked at, up
};

struct GameEvent {
    GameEventKind kind = GameEventKind::FrameDone;
    int32_t hand = -1;   // a slot index, or −1
    int32_t other = -1;  // a slot index, or −1
    int32_t handValue = 0;
    int32_t otherValue = 0;
    float size = 0.0f;
    float targetSize = 0.0f;
    float vectors[3][3] = {};
};

using GameEventListenerFunction = void (*)(const GameEvent& event);

// A setting that the host fixes for one run over the stored value.
struct SettingOverride {
    int32_t given = 0;  // nonzero: value replaces the stored setting
    int32_t value = 0;
};

// The stored settings a host can fix for one run, each an entry of the
// channel's overrides (a switch is 0 or 1).
enum SettingSlot : int32_t {
    MAX_HANDS_SETTING,
    HAND_SIZE_SETTING,
    DRAW_BACKGROUND_SETTING,
    SKIN_TONES_SETTING,
    SETTING_SLOT_COUNT,
};
// Their names in the settings store.
inline constexpr const char* SETTING_NAMES[SETTING_SLOT_COUNT] = {"MaxHands", "HandSize", "DrawBG", "Skintone"};

struct HostChannel {
    int32_t quitRequested = 0;  // set by the module after it has reported an error; the host ends its run
    int32_t seedFixed = 0;      // set by the host: seed the random source with `seed`, not the clock
    uint32_t seed = 0;
    // Set by the host before setup; applied once the stored settings are read.
    SettingOverride overrides[SETTING_SLOT_COUNT];
    // Set by the host; called synchronously for every game event while set.
    GameEventListenerFunction gameEventListener = nullptr;
    // Set by a diagnostic host (a test, a headless run) where nobody would
    // answer a message box: failures are shown on standard error instead.
    // Where failures always go there, this changes nothing.
    int32_t errorsToStandardError = 0;
};

#define KB_HOST_CHANNEL_SYMBOL "KnucklebrawlHostChannel"
