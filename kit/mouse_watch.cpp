#include "kit/mouse_watch.h"

#include <cstdlib>

bool IsRealMouseMove(MouseWatch* mouse, int x, int y)
{
    if (++mouse->motionEvents <= IGNORED_MOTION_EVENTS)
        return false;
    if (!mouse->anchored) {
        mouse->anchored = true;
        mouse->anchorX = x;
        mouse->anchorY = y;
        return false;
    }
    return std::abs(x - mouse->anchorX) > MOTION_THRESHOLD_PIXELS ||
        std::abs(y - mouse->anchorY) > MOTION_THRESHOLD_PIXELS;
}
