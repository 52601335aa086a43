// The settings dialog: edits the four settings in place and saves them on OK.
#pragma once

#include <cstdint>

#include "platform/dialog.h"
#include "resources/resource_ids.h"

// The template's controls that the procedure talks to.
inline constexpr int HELP_BUTTON = 1001;
inline constexpr int ABOUT_PICTURE = 1002;
inline constexpr int BACKGROUND_CHECK = 1003;
inline constexpr int SKINTONE_CHECK = 1004;
inline constexpr int HANDS_BAR = 1005;
inline constexpr int ADDRESS_BUTTON = 1006;
inline constexpr int SIZE_BAR = 1007;

// The ranges the dialog's scroll bars offer; a stored setting may lie
// outside them, and the module plays with it (within the contract's limits).
inline constexpr int32_t DIALOG_MIN_HANDS = 10;
inline constexpr int32_t DIALOG_MAX_HANDS = 100;
inline constexpr int32_t DIALOG_MIN_HAND_SIZE = 50;
inline constexpr int32_t DIALOG_MAX_HAND_SIZE = 400;

// The shell's two targets: the help document at its fixed path, and the
// product web page, an address the build supplies.
inline constexpr char HELP_DOCUMENT[] = "c:\\program files\\grommetworks\\kbrwl\\readme.htm";
inline constexpr char PRODUCT_ADDRESS[] = KB_PRODUCT_URL;

// The caption of the message box that tells of a save that failed.
inline constexpr char SAVE_FAILURE_CAPTION[] = "Settings Not Saved";

// Applies a WM_HSCROLL notification (wParam) to setting and to the thumb of
// bar: line steps of 1, page steps of 10, thumb released, either end; the
// result is clamped to minimum..maximum. Thumb tracking, end of scrolling
// and unknown codes change nothing. Returns whether the code was ignored.
bool ApplyScrollCode(int32_t& setting, int32_t minimum, int32_t maximum, WPARAM wParam, HWND bar);

// The dialog procedure of template SETTINGS_DIALOG.
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the settings dialog of the given module modally over parent. A
// dialog that cannot be shown is reported as an error (ReportError), which
// asks the host to quit.
void RunSettingsDialog(void* parent, const void* instance);
