// An animated WebP of a run, which every current browser plays: lossy, at
// most ANIMATION_MAX_FPS frames a second (every second frame of a run at
// 30), each frame encoded as it is drawn and the file assembled at the end.
#pragma once

#include <cstdint>
#include <string>

struct PartialFileGate;
struct WebPAnimEncoder;

// Enough for motion that reads, at half the bytes of 30.
inline constexpr double ANIMATION_MAX_FPS = 15.0;
// Lossy quality (0 to 100): the hands' edges and colours hold, and twelve
// seconds at 640 × 480 stay near a megabyte or two.
inline constexpr float ANIMATION_QUALITY = 50.0f;

class RunAnimation {
public:
    // For a run of frames of width × height made at fps frames a second.
    // Start says on standard error why it cannot, and is false then.
    RunAnimation(int width, int height, double fps);
    ~RunAnimation();
    RunAnimation(const RunAnimation&) = delete;
    RunAnimation& operator=(const RunAnimation&) = delete;
    bool Start();
    // The run's next frame, RGBA top row first (its alpha is not used).
    // False, having said why, when it cannot be encoded.
    bool AddFrame(const uint8_t* rgbaTopDown);
    // Writes the frames added so far as `path` (through the gate, as the
    // frames are). False, having said why, when it cannot.
    bool Write(const std::string& path, PartialFileGate* gate);
    // Every step-th frame of the run is in the animation.
    int Step() const { return step; }

private:
    int TimestampOf(int frame) const;
    int width, height;
    double fps;
    int step;
    int frames = 0;  // of the run, added so far
    WebPAnimEncoder* encoder = nullptr;
};
