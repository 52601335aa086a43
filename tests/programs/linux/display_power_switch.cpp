// The display's power-saving state as a test sets it, for a host started
// with this library preloaded: no X server the tests can start offers the
// power-saving extension, so its calls are answered here. The display is
// off while the file that KB_TEST_DISPLAY_OFF names exists.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <unistd.h>

#include <cstdlib>

Bool DPMSQueryExtension(Display*, int* event, int* error)
{
    *event = *error = 0;
    return True;
}

Bool DPMSCapable(Display*)
{
    return True;
}

Status DPMSInfo(Display*, CARD16* level, BOOL* enabled)
{
    const char* off = std::getenv("KB_TEST_DISPLAY_OFF");
    *enabled = True;
    *level = off && access(off, F_OK) == 0 ? DPMSModeOff : DPMSModeOn;
    return 1;
}
