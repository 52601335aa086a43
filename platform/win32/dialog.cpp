// The settings dialog is the system's own: its dialog manager builds the
// template from the module's resources and runs the procedure.
#include "platform/dialog.h"

#include <algorithm>
#include <climits>

INT_PTR RunDialog(const void* instance, uint16_t templateId, HWND parent, DLGPROC procedure, LPARAM initParam)
{
    // Null means this module: the image that holds this code.
    HMODULE image = static_cast<HMODULE>(const_cast<void*>(instance));
    if (!image)
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<const char*>(&RunDialog), &image);
    return DialogBoxParamA(image, MAKEINTRESOURCEA(templateId), parent, procedure, initParam);
}

namespace {

RECT RectInDialog(HWND dialog, HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

void FitDialogToPicture(HWND dialog, int pictureId)
{
    HWND picture = GetDlgItem(dialog, pictureId);
    const auto bitmap = reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP size{};
    if (!picture || !bitmap || !GetObjectA(bitmap, sizeof size, &size))
        return;
    // The control's client area takes the bitmap; its border (the window
    // less the client area, whatever its styles make of it) goes around it.
    // The system sizes the window, not the client, to the bitmap, which cuts
    // the picture by the border's width.
    const RECT before = RectInDialog(dialog, picture);
    RECT client{};
    GetClientRect(picture, &client);
    const int width = size.bmWidth + (before.right - before.left) - client.right;
    const int height = size.bmHeight + (before.bottom - before.top) - client.bottom;
    SetWindowPos(picture, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // The controls to the picture's right keep at least four dialog units
    // from it, all moved together so that they stay lined up.
    RECT gap = {0, 0, 4, 0};
    MapDialogRect(dialog, &gap);
    int besideLeft = INT_MAX;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (child != picture && RectInDialog(dialog, child).left > before.left)
            besideLeft = std::min<int>(besideLeft, RectInDialog(dialog, child).left);
    const int shift = besideLeft == INT_MAX ? 0 : std::max<int>(0, before.left + width + gap.right - besideLeft);
    if (shift > 0)
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const RECT rect = RectInDialog(dialog, child);
            if (child != picture && rect.left > before.left)
                SetWindowPos(child, nullptr, rect.left + shift, rect.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }

    // The dialog grows to keep the right column whole beside the picture,
    // and the same four units below the picture.
    RECT dialogClient{};
    GetClientRect(dialog, &dialogClient);
    const int grow = std::max<int>(0, before.top + height + gap.right - dialogClient.bottom);
    if (shift > 0 || grow > 0) {
        RECT frame{};
        GetWindowRect(dialog, &frame);
        SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left + shift, frame.bottom - frame.top + grow,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
