// The automatic view: overview or following one hand, with an eased orbit.
#pragma once

#include <cstdint>

#include "math/vector3.h"

struct Crowd;
struct Hand;

// Brings an orbit angle into −180 … 180 (the way back to 0 is then the
// shorter one). Any value ends: far-off values are reduced with fmod, and a
// value that is not finite becomes 0.
float NormaliseOrbitAngle(float angle);

struct Camera {
    Vector3 eye{0.0f, 0.0f, 25.0f};
    Vector3 lookAt;
    Vector3 up;
    Vector3 eyeOffset;
    Vector3 focus;
    Vector3 orbitAngles;  // degrees
    Vector3 orbitSpin;    // degrees per second
    Vector3 orbitGoal;
    float orbitTimer = 5.0f;
    bool spinning = false;
    bool following = false;
    float modeTimer = 15.0f;
    float moveRate = 3.0f;
    float orbitRate = 1.0f;
    Hand* followed = nullptr;  // not owned

    // One frame: chooses the subject, eases the view and applies it to the
    // current modelview matrix with gluLookAt.
    void UpdateCamera(Crowd& crowd);

    // The frame's steps, in this order.
    // Mode switch: when the mode timer runs out, toggles between overview and
    // following and picks a hand; then keeps the followed hand one that plays.
    void SwitchMode(Hand* hands, int32_t count, double dt);
    // Framing: the focus and the unturned eye offset the mode wants; true when
    // following a hand.
    bool Frame();
    // Orbit change: when the orbit timer runs out, starts, stops or renews the
    // spin.
    void ChangeOrbit(double dt);
    // Orbit: moves the orbit goal and angles and turns the eye offset and up
    // vector by them (placing the offset at the followed hand when framing).
    void Orbit(double dt, bool framing);
    // Easing: the rates ease towards their limits, the eye and look-at point
    // towards their targets.
    void Ease(double dt);
};
