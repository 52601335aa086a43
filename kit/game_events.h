// The module's game events on their way to the program: the kit hears each
// one first, to time each frame's update, then passes it on to the
// program's own listener.
#pragma once

#include <chrono>

#include "contract/host_channel.h"

// The program's own listener (null: none). PrepareModule connects the
// module to ForwardGameEvent, which calls it.
void ListenToGameEvents(GameEventListenerFunction listener);
void ForwardGameEvent(const GameEvent& event);

// A frame's update ends when the module reports the crowd and the camera
// stepped (FrameDone). The frame step forgets the last report as a frame
// starts, then asks when the update ended: `unreported` when the module
// reported no step since.
void ForgetGameStep();
std::chrono::steady_clock::time_point GameStepEnd(std::chrono::steady_clock::time_point unreported);
