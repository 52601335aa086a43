// The dialog box calls of the system's user interface, under their system
// names, types and values, so that a dialog procedure is written once for
// every platform. Where the system has no such calls, a small runtime in
// platform/posix/ carries them out with a toolkit.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else

using BOOL = int;
using UINT = unsigned int;
using WORD = uint16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using INT_PTR = intptr_t;
// A dialog or one of its controls; what it points to is the runtime's business.
using HWND = struct DialogWindowHandle*;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

#define CALLBACK
#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_HSCROLL = 0x0114;

constexpr int SB_CTL = 2;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_LEFT = 6;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr WORD BN_CLICKED = 0;
constexpr WORD STN_CLICKED = 0;
constexpr int SW_HIDE = 0;
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;

constexpr WORD LOWORD(uintptr_t value)
{
    return WORD(value & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t value)
{
    return WORD((value >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high)
{
    return WPARAM(low) | WPARAM(high) << 16;
}

// The control with the given id in a dialog; null when there is none.
HWND GetDlgItem(HWND dialog, int id);
// The id of a dialog's control; 0 for a handle that is not a control.
int GetDlgCtrlID(HWND control);
// A scroll bar control (bar SB_CTL): its range, and its thumb, which is kept
// within the range. SetScrollPos returns the previous position.
BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
// Marks (BST_CHECKED) or clears (BST_UNCHECKED) a check box without
// notifying the dialog.
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
// Asks the dialog to close once its procedure returns; RunDialog then
// returns result.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Opens file (a document or an address) with the user's preferred program.
// Only the file is carried out here; failure is silent, so nothing is returned.
void ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters, const char* directory,
                   int show);
// Shows text under caption in a modal message box over owner (null: no
// owner) with an OK button, and returns IDOK once it is closed. Of type,
// MB_ICONERROR alone is looked at.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

#endif

// Lays the dialog out around the picture control pictureId: the picture
// shows its bitmap whole at the bitmap's own size in pixels, whatever the
// template's dialog units come to with the system's font, and the controls
// to its right, and the dialog, move and grow to make room for it. Where a
// toolkit already lays a picture out at its own size, nothing is to be done.
void FitDialogToPicture(HWND dialog, int pictureId);

// Shows the dialog template templateId of the module instance (null: this
// module) modally over parent and runs procedure for it, first with
// WM_INITDIALOG and initParam. Returns the EndDialog result, or -1 when the
// dialog cannot be shown.
INT_PTR RunDialog(const void* instance, uint16_t templateId, HWND parent, DLGPROC procedure, LPARAM initParam);
