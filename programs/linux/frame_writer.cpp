#include "programs/linux/frame_writer.h"

#include "kit/png_file.h"

FrameWriter::FrameWriter() : writer(&FrameWriter::WriteFrames, this) {}

FrameWriter::~FrameWriter()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        closing = true;
    }
    changed.notify_all();
    writer.join();
}

bool FrameWriter::Write(std::string framePath, int frameWidth, int frameHeight, std::vector<uint8_t> rgbaTopDown)
{
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return !pending; });
    if (failed)
        return false;
    path = std::move(framePath);
    width = frameWidth;
    height = frameHeight;
    pixels = std::move(rgbaTopDown);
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

void FrameWriter::WriteFrames()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return pending || closing; });
        if (!pending)
            return;
        // The frame is this thread's until it clears pending.
        guard.unlock();
        const bool written = WritePng(path, width, height, pixels.data(), PngCompression::Fast);
        guard.lock();
        failed = failed || !written;
        pending = false;
        changed.notify_all();
    }
}
