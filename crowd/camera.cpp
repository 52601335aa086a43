// The automatic view: a mode timer switches between the overview and
// following one hand, an orbit timer turns a slow swing around the subject
// on and off, and every change is eased.
#include "crowd/camera.h"

#include <GL/glu.h>

#include <cmath>

#include "crowd/crowd.h"
#include "crowd/game_events.h"
#include "math/matrix4.h"
#include "state/module_state.h"
#include "state/random.h"

namespace {

constexpr float OVERVIEW_DISTANCE = 20.0f;
constexpr float FOLLOW_SECONDS = 30.0f;
constexpr double FOLLOW_DISTANCE_PER_SIZE = 2.5;
constexpr float MIN_FOLLOW_DISTANCE = 1.75f;
constexpr double MAX_MOVE_RATE = 5.0;
constexpr double MAX_ORBIT_RATE = 1.0;
constexpr double RATE_EASING = 0.25;
// An overview lasts MIN_OVERVIEW_SECONDS plus a draw below
// OVERVIEW_SECONDS_RANGE.
constexpr int32_t MIN_OVERVIEW_SECONDS = 10;
constexpr int32_t OVERVIEW_SECONDS_RANGE = 60;
// The orbit timer's draws lie below ORBIT_SECONDS_RANGE; a new spin is a short
// one when its first draw falls below SHORT_SPIN_DRAWS.
constexpr int32_t ORBIT_SECONDS_RANGE = 90;
constexpr int32_t SHORT_SPIN_DRAWS = 10;
constexpr float SHORT_SPIN_SECONDS = 10.0f;
// Each axis spins at a whole number of degrees per second, −MAX_SPIN to
// MAX_SPIN − 1.
constexpr int32_t MAX_SPIN = 20;
// A stopping orbit eases back to rest at this rate, then at the eased one.
constexpr float STOPPING_ORBIT_RATE = 0.5f;
// Beyond this many degrees the add-or-subtract loops would take thousands of
// steps (and never finish once 360 vanishes in the float's rounding).
constexpr float LOOP_LIMIT_DEGREES = 36000.0f;

float& Component(Vector3& v, int i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

void ReportCameraMode(int32_t hand, bool following)
{
    if (!GameEventListener)
        return;
    GameEvent event;
    event.kind = GameEventKind::CameraMode;
    event.hand = hand;
    event.handValue = following ? 1 : 0;
    ReportGameEvent(event);
}

}  // namespace

float NormaliseOrbitAngle(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    if (std::fabs(angle) > LOOP_LIMIT_DEGREES)
        angle = std::fmod(angle, 360.0f);
    while (angle < 0.0f)
        angle += 360.0f;
    while (angle > 360.0f)
        angle -= 360.0f;
    if (angle > 180.0f)
        angle -= 360.0f;
    return angle;
}

void Camera::SwitchMode(Hand* hands, int32_t count, double dt)
{
    modeTimer = float(modeTimer - dt);
    if (modeTimer < 0.0f) {
        // An empty crowd has no slot to follow; the camera keeps to the overview.
        following = hands && !following;
        followed = hands ? &hands[RandomDraw() % count] : nullptr;
        // Drawn in either mode, so the draws that follow do not depend on it.
        const int32_t overviewSeconds = MIN_OVERVIEW_SECONDS + RandomDraw() % OVERVIEW_SECONDS_RANGE;
        moveRate = 0.0f;
        orbitRate = 0.0f;
        modeTimer = following ? FOLLOW_SECONDS : float(overviewSeconds);
        ReportCameraMode(followed ? int32_t(followed - hands) : -1, following);
    }

    // A followed hand that vanished hands the view to its partner.
    if (followed && followed->state <= Free) {
        moveRate = 0.0f;
        followed = followed->partner;
    }
    if (!followed && hands)
        followed = &hands[0];
}

bool Camera::Frame()
{
    const bool framing = following && followed;
    if (framing) {
        focus = followed->position;
        float distance = float(followed->size * FOLLOW_DISTANCE_PER_SIZE);
        if (distance < MIN_FOLLOW_DISTANCE)
            distance = MIN_FOLLOW_DISTANCE;
        eyeOffset = Vector3(0.0f, 0.0f, distance);
        if (followed->partner && (followed->state == Shake || followed->state == Reveal)) {
            const Vector3& a = followed->partner->position;
            const Vector3& b = followed->position;
            focus = Vector3(float((double(a.x) + b.x) * 0.5), float((double(a.y) + b.y) * 0.5),
                            float((double(a.z) + b.z) * 0.5));
        }
    } else {
        eyeOffset = Vector3(0.0f, 0.0f, OVERVIEW_DISTANCE);
        focus = Vector3();
    }
    up = Vector3(0.0f, 1.0f, 0.0f);
    return framing;
}

void Camera::ChangeOrbit(double dt)
{
    orbitTimer = float(orbitTimer - dt);
    if (orbitTimer >= 0.0f)
        return;
    // A still orbit always starts spinning, a spinning one stops or takes a
    // new spin with even odds.
    spinning = !spinning;
    if (RandomDraw() % 2 != 0)
        spinning = true;
    orbitTimer = float(RandomDraw() % ORBIT_SECONDS_RANGE);
    orbitSpin.z = float(RandomDraw() % (2 * MAX_SPIN) - MAX_SPIN);
    orbitSpin.y = float(RandomDraw() % (2 * MAX_SPIN) - MAX_SPIN);
    orbitSpin.x = float(RandomDraw() % (2 * MAX_SPIN) - MAX_SPIN);
    if (spinning) {
        const int32_t draw = RandomDraw() % ORBIT_SECONDS_RANGE;
        orbitTimer = draw < SHORT_SPIN_DRAWS ? SHORT_SPIN_SECONDS : float(RandomDraw() % ORBIT_SECONDS_RANGE);
    } else {
        orbitRate = STOPPING_ORBIT_RATE;
    }
}

void Camera::Orbit(double dt, bool framing)
{
    const float dtf = float(dt);
    // The goal drifts while spinning, otherwise goes back to 0 the short way.
    for (int i = 0; i < 3; ++i) {
        float& goal = Component(orbitGoal, i);
        float& angle = Component(orbitAngles, i);
        if (!spinning) {
            goal = 0.0f;
            angle = NormaliseOrbitAngle(angle);
            continue;
        }
        goal = float(goal + Component(orbitSpin, i) * dt);
        // Goal and angle move together, so the view does not jump.
        if (goal > 360.0f) {
            goal -= 360.0f;
            angle -= 360.0f;
        }
        if (goal < -360.0f) {
            goal += 360.0f;
            angle += 360.0f;
        }
    }
    for (int i = 0; i < 3; ++i) {
        float& angle = Component(orbitAngles, i);
        angle += (Component(orbitGoal, i) - angle) * dtf * orbitRate;
    }

    const Matrix4 rotation = MatrixFromEulerDegrees(orbitAngles.x, orbitAngles.y, orbitAngles.z);
    eyeOffset = RotateVector(rotation, eyeOffset);
    up = RotateVector(rotation, up);
    if (framing)
        eyeOffset = Vector3(float(double(eyeOffset.x) + followed->position.x),
                            float(double(eyeOffset.y) + followed->position.y),
                            float(double(eyeOffset.z) + followed->position.z));
}

void Camera::Ease(double dt)
{
    const float dtf = float(dt);
    orbitRate = float(orbitRate + (MAX_ORBIT_RATE - orbitRate) * dt * RATE_EASING);
    moveRate = float(moveRate + (MAX_MOVE_RATE - moveRate) * dt * RATE_EASING);
    for (int i = 0; i < 3; ++i) {
        Component(eye, i) += (Component(eyeOffset, i) - Component(eye, i)) * dtf * moveRate;
        Component(lookAt, i) += (Component(focus, i) - Component(lookAt, i)) * dtf * moveRate;
    }
}

void Camera::UpdateCamera(Crowd& crowd)
{
    const double dt = GameStepDelta();
    const int32_t count = crowd.UsableSlotCount();
    SwitchMode(count > 0 ? crowd.hands : nullptr, count, dt);
    const bool framing = Frame();
    ChangeOrbit(dt);
    Orbit(dt, framing);
    Ease(dt);
    gluLookAt(eye.x, eye.y, eye.z, lookAt.x, lookAt.y, lookAt.z, up.x, up.y, up.z);
    ReportFrameDone(crowd);
}
