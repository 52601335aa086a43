/*
 * Thins a run's frames to at most ANIMATION_MAX_FPS, encodes them with libwebp's animation encoder
 * and writes the assembled file. Start must succeed before AddFrame or Write, since both use the
 * encoder without checking it. AddFrame counts the frames it drops too, so timestamps follow the
 * run's own time.
 */
#include "programs/linux/run_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/png_file.h"

RunAnimation::RunAnimation(int frameWidth, int frameHeight, double framesPerSecond)
    : width(frameWidth), height(frameHeight), fps(framesPerSecond),
      step(std::max(1, int(std::ceil(framesPerSecond / ANIMATION_MAX_FPS - 1e-9))))
{
}

RunAnimation::~RunAnimation()
{
    if (encoder)
        WebPAnimEncoderDelete(encoder);
}

bool RunAnimation::Start()
{
    WebPAnimEncoderOptions options;
    if (WebPAnimEncoderOptionsInit(&options))
        encoder = WebPAnimEncoderNew(width, height, &options);
    if (!encoder)
        std::fprintf(stderr, "knucklebrawl: cannot make an animation of %dx%d\n", width, height);
    return encoder != nullptr;
}

int RunAnimation::TimestampOf(int frame) const
{
    // Worked out from the frame number, not by adding durations, so rounding never builds up: at
    // 30, frames 2, 4 and 6 fall at 67, 133 and 200 ms.
    return int(std::lround(double(frame) * 1000.0 / fps));
}

bool RunAnimation::AddFrame(const uint8_t* rgbaTopDown)
{
    const int frame = frames++;
    if (frame % step != 0)
        return true;
    WebPConfig config;
    WebPPicture picture;
    bool added = false;
    if (WebPConfigInit(&config) && WebPPictureInit(&picture)) {
        config.quality = ANIMATION_QUALITY;
        config.method = 4;
        picture.width = width;
        picture.height = height;
        // Set before the import, which picks the sample format by it.
        picture.use_argb = 1;
        // The frame buffer's alpha is what blending left, not transparency.
        added = WebPPictureImportRGBX(&picture, rgbaTopDown, width * 4) &&
            WebPAnimEncoderAdd(encoder, &picture, TimestampOf(frame), &config);
        WebPPictureFree(&picture);
    }
    if (!added)
        std::fprintf(stderr, "knucklebrawl: cannot add frame %d to the animation: %s\n", frame,
                     WebPAnimEncoderGetError(encoder));
    return added;
}

bool RunAnimation::Write(const std::string& path, PartialFileGate* gate)
{
    // The last frame shows for as long as the frames it stands for.
    const int last = (frames - 1) / step * step;
    WebPData data;
    WebPDataInit(&data);
    // The null picture marks the end of the last frame: 29 or 30 frames at 30 a second both have
    // 28 as the last one kept, and end at frame 30's time, 1000 ms.
    const bool assembled = frames > 0 && WebPAnimEncoderAdd(encoder, nullptr, TimestampOf(last + step), nullptr) &&
        WebPAnimEncoderAssemble(encoder, &data);
    if (!assembled) {
        std::fprintf(stderr, "knucklebrawl: cannot make the animation %s: %s\n", path.c_str(),
                     WebPAnimEncoderGetError(encoder));
        return false;
    }
    const bool written = WriteFileBytes(path, data.bytes, data.size, gate);
    WebPDataClear(&data);
    return written;
}
