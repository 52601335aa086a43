// An optional observer of the game, for diagnostic runs that print what
// happens. The record and its kinds are the host channel's, so the module
// hands its events to a host unchanged. The screensaver leaves the listener
// null and pays one test of a pointer per event.
#pragma once

#include "contract/host_channel.h"

struct Crowd;

// Called synchronously for every event while set; null by default. Setup
// takes the host channel's listener.
extern GameEventListenerFunction GameEventListener;

// Tells the listener, if there is one.
void ReportGameEvent(const GameEvent& event);
// The end of a frame's stepping: a HandView for every slot the crowd may
// touch, then FrameDone with the camera.
void ReportFrameDone(const Crowd& crowd);
