// A web page has no modal dialog boxes: its settings are the page's own form,
// which writes the same stored values. So no dialog is ever shown, and no
// handle names a dialog or a control.
#include <cstdio>

#include "platform/dialog.h"

INT_PTR RunDialog(const void* /*instance*/, uint16_t /*templateId*/, HWND /*parent*/, DLGPROC /*procedure*/,
                  LPARAM /*initParam*/)
{
    std::fprintf(stderr, "knucklebrawl: the settings are the page's form; there is no dialog\n");
    return -1;
}

HWND GetDlgItem(HWND, int)
{
    return nullptr;
}

int GetDlgCtrlID(HWND)
{
    return 0;
}

BOOL SetScrollRange(HWND, int, int, int, BOOL)
{
    return FALSE;
}

int SetScrollPos(HWND, int, int, BOOL)
{
    return 0;
}

BOOL CheckDlgButton(HWND, int, UINT)
{
    return FALSE;
}

BOOL EndDialog(HWND, INT_PTR)
{
    return FALSE;
}

void FitDialogToPicture(HWND, int) {}

void ShellExecuteA(HWND, const char*, const char*, const char*, const char*, int) {}

int MessageBoxA(HWND, const char* text, const char* caption, UINT)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return IDOK;
}
