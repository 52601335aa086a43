// Writes a run's frames as PNG files on a thread of its own, so that one
// frame is encoded while the next is drawn.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FrameWriter {
public:
    FrameWriter();
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Hands over one frame (RGBA, top row first), waiting while the one
    // before is still being written. False once any write has failed (its
    // reason is on standard error); the frame is then not written.
    bool Write(std::string path, int width, int height, std::vector<uint8_t> rgbaTopDown);
    // Waits until every frame handed over is written; false if any failed.
    bool Finish();

private:
    void WriteFrames();

    std::mutex lock;
    std::condition_variable changed;
    std::string path;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool pending = false;  // a frame is waiting or being written
    bool failed = false;
    bool closing = false;
    std::thread writer;
};
