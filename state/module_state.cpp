#include "state/module_state.h"

FrameClockRecord FrameClock;
const void* ResourceInstance = nullptr;
uint32_t SharedTextures[SHARED_TEXTURE_COUNT] = {};

double GameStepDelta()
{
    const double dt = FrameClock.FrameDelta;
    if (!(dt > 0.0))
        return 0.0;
    return dt < MAX_STEP_SECONDS ? dt : MAX_STEP_SECONDS;
}
