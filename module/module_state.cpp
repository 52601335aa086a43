/*
 * Defines the module-wide values and reports errors by message, then a quit request.
 */
#include "module/module_state.h"

#include "platform/platform.h"

FrameClockRecord FrameClock;
const void* ResourceInstance = nullptr;
uint32_t SharedTextures[2] = {0, 0};

void ReportError(const char* message)
{
    ShowErrorMessage(message, "Error!");
    PostQuitRequest();
}
