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
// Lossy quality (0 to 100): the hands' edges and colours hold, and the
// first twelve seconds at 640 × 480 take about 0.4 MB.
inline constexpr float ANIMATION_QUALITY = 50.0f;

class RunAnimation {
public:
    // For a run of frames of width × height made at fps frames a second.
    RunAnimation(int width, int height, double fps);
    ~RunAnimation();
    RunAnimation(const RunAnimation&) = delete;
    RunAnimation& operator=(const RunAnimation&) = delete;
    // Readies the encoder; false, having said so on standard error, when it
    // cannot take frames of this size.
    bool Start();
    // The run's next frame, RGBA top row first (its alpha is not used).
    // False, having said why, when it cannot be encoded.
    bool AddFrame(const uint8_t* rgbaTopDown);
    // Writes the frames added so far as `path` (through the gate, as the
    // frames are). False, having said why, when it cannot.
    bool Write(const std::string& path, PartialFileGate* gate);

private:
    int TimestampOf(int frame) const;
    int width, height;
    double fps;
    int step;        // every step-th frame of the run is in the animation
    int frames = 0;  // of the run, added so far
    WebPAnimEncoder* encoder = nullptr;
};
