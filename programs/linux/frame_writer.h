// Writes a run's frames, and its sheet, as PNG files on a thread of its
// own, so that one frame is encoded while the next is drawn.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/png_file.h"

class FrameWriter {
public:
    FrameWriter();
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Hands over one picture (RGBA, top row first), waiting while the one
    // before is still being written. False once any write has failed (its
    // reason is on standard error) or the writing was abandoned; the
    // picture is then not written.
    bool Write(std::string path, int width, int height, std::vector<uint8_t> rgbaTopDown,
               PngCompression compression = PngCompression::Fast);
    // Waits until every picture handed over is written; false if any failed.
    bool Finish();
    // The files written so far, whole and under their names.
    int Written();
    // For another thread, at any moment, even while this one's owner is
    // stuck: removes the file being written and refuses all that follow.
    // Returns the files written. Allocates nothing.
    int Abandon();

private:
    void WriteFrames();

    std::mutex lock;
    std::condition_variable changed;
    std::string path;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    PngCompression compression = PngCompression::Fast;
    PartialFileGate gate;
    bool pending = false;  // a frame is waiting or being written
    bool failed = false;
    bool closing = false;
    std::thread writer;
};
