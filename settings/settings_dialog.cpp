#include "settings/settings_dialog.h"

#include <algorithm>
#include <cstdio>

#include "settings/settings.h"
#include "state/error_report.h"

bool ApplyScrollCode(int32_t& setting, int32_t minimum, int32_t maximum, WPARAM wParam, HWND bar)
{
    // Wide enough that a stored value at either end of the 32-bit range cannot overflow.
    int64_t value = setting;
    switch (LOWORD(wParam)) {
    case SB_LINELEFT: value -= 1; break;
    case SB_LINERIGHT: value += 1; break;
    case SB_PAGELEFT: value -= 10; break;
    case SB_PAGERIGHT: value += 10; break;
    case SB_THUMBPOSITION: value = HIWORD(wParam); break;
    case SB_LEFT: value = minimum; break;
    case SB_RIGHT: value = maximum; break;
    default:
        // SB_THUMBTRACK: the value follows only when the thumb is released.
        return true;
    }
    setting = int32_t(std::clamp<int64_t>(value, minimum, maximum));
    SetScrollPos(bar, SB_CTL, setting, TRUE);
    return false;
}

namespace {

void ShowScrollSetting(HWND dialog, int barId, int32_t minimum, int32_t maximum, int32_t value)
{
    HWND bar = GetDlgItem(dialog, barId);
    SetScrollRange(bar, SB_CTL, minimum, maximum, FALSE);
    SetScrollPos(bar, SB_CTL, value, TRUE);
}

void OpenTarget(const char* target)
{
    ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_HIDE);
}

// A save that failed says where and why, over the dialog, which stays open
// with everything the user set: the cause may be put right and OK pressed
// again.
void ShowSaveFailure(HWND dialog, const SettingsFailure& failure)
{
    char text[sizeof failure.place + sizeof failure.reason + 256];
    std::snprintf(text, sizeof text,
                  "The settings could not be saved to\n%s\n\n%s\n\n"
                  "The settings dialog stays open with your changes: press OK to try again, or Cancel to "
                  "leave the stored settings as they are.",
                  failure.place, failure.reason);
    MessageBoxA(dialog, text, SAVE_FAILURE_CAPTION, MB_OK | MB_ICONERROR);
}

INT_PTR OnCommand(HWND dialog, int id)
{
    switch (id) {
    case IDOK: {
        SettingsFailure failure;
        if (!SaveSettings(&failure)) {
            ShowSaveFailure(dialog, failure);
            break;
        }
        EndDialog(dialog, 1);
        break;
    }
    case IDCANCEL:
        // The edits stay in memory until the next load; only the store is spared.
        EndDialog(dialog, 1);
        break;
    case HELP_BUTTON: OpenTarget(HELP_DOCUMENT); break;
    case ABOUT_PICTURE:
    case ADDRESS_BUTTON: OpenTarget(PRODUCT_ADDRESS); break;
    case BACKGROUND_CHECK:
        // An automatic check box moves its own mark.
        Settings.DrawBG = !Settings.DrawBG;
        break;
    case SKINTONE_CHECK: Settings.Skintone = !Settings.Skintone; break;
    default: break;
    }
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // Always the stored values, whatever an earlier cancelled dialog left in memory.
        LoadSettings();
        FitDialogToPicture(dialog, ABOUT_PICTURE);
        ShowScrollSetting(dialog, HANDS_BAR, DIALOG_MIN_HANDS, DIALOG_MAX_HANDS, Settings.MaxHands);
        ShowScrollSetting(dialog, SIZE_BAR, DIALOG_MIN_HAND_SIZE, DIALOG_MAX_HAND_SIZE, Settings.HandSize);
        CheckDlgButton(dialog, BACKGROUND_CHECK, Settings.DrawBG ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, SKINTONE_CHECK, Settings.Skintone ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    case WM_HSCROLL: {
        HWND bar = reinterpret_cast<HWND>(lParam);
        switch (GetDlgCtrlID(bar)) {
        case HANDS_BAR: return ApplyScrollCode(Settings.MaxHands, DIALOG_MIN_HANDS, DIALOG_MAX_HANDS, wParam, bar) ? TRUE : FALSE;
        case SIZE_BAR:
            return ApplyScrollCode(Settings.HandSize, DIALOG_MIN_HAND_SIZE, DIALOG_MAX_HAND_SIZE, wParam, bar) ? TRUE : FALSE;
        default: return FALSE;
        }
    }
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam));
    default: return FALSE;
    }
}

void RunSettingsDialog(void* parent, const void* instance)
{
    // A dialog that cannot be shown is a failure the user must hear of, and
    // a program that asked for it must not carry on as if it had been shown.
    if (RunDialog(instance, SETTINGS_DIALOG, static_cast<HWND>(parent), SettingsDialogProc, 0) == -1)
        ReportError("The settings dialog cannot be shown.");
}
