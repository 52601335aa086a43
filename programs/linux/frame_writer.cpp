/*
 * Passes pictures one at a time to an encoding thread. Write fills the single slot and sets
 * pending; WriteFrames encodes the picture, then clears pending and wakes whoever waits. Written
 * and Abandon go through the gate, not the slot's lock.
 */
#include "programs/linux/frame_writer.h"

FrameWriter::FrameWriter() : writer(&FrameWriter::WriteFrames, this) {}

FrameWriter::~FrameWriter()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // Set under the lock, or the thread could miss it between testing its condition and
        // sleeping, and join would hang.
        closing = true;
    }
    changed.notify_all();
    writer.join();
}

bool FrameWriter::Write(std::string framePath, int frameWidth, int frameHeight, std::vector<uint8_t> rgbaTopDown,
                        PngCompression pictureCompression)
{
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return !pending; });
    if (failed)
        return false;
    path = std::move(framePath);
    width = frameWidth;
    height = frameHeight;
    pixels = std::move(rgbaTopDown);
    compression = pictureCompression;
    pending = true;
    changed.notify_all();
    return true;
}

bool FrameWriter::Finish()
{
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return !pending; });
    return !failed;
}

int FrameWriter::Written()
{
    const std::lock_guard<std::mutex> guard(gate.lock);
    return gate.written;
}

int FrameWriter::Abandon()
{
    return AbandonWrites(&gate);
}

void FrameWriter::WriteFrames()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return pending || closing; });
        // Pending outranks closing, so a picture handed over just before destruction is still
        // written.
        if (!pending)
            return;
        // The frame is this thread's until it clears pending.
        guard.unlock();
        const bool written = WritePng(path, width, height, pixels.data(), compression, &gate);
        guard.lock();
        // Once set it stays set, so later Writes are refused.
        failed = failed || !written;
        pending = false;
        changed.notify_all();
    }
}
