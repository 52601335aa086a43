// Who carries out the dialog calls of platform/dialog.h on this platform:
// one table of functions, the toolkit's by default. A program never changes
// it; a test may point it at a recorder of its own.
#pragma once

#include "platform/dialog.h"

struct DialogRuntime {
    INT_PTR (*runDialog)(const void* instance, uint16_t templateId, HWND parent, DLGPROC procedure, LPARAM initParam);
    HWND (*getDlgItem)(HWND dialog, int id);
    int (*getDlgCtrlID)(HWND control);
    BOOL (*setScrollRange)(HWND window, int bar, int minimum, int maximum, BOOL redraw);
    int (*setScrollPos)(HWND window, int bar, int position, BOOL redraw);
    BOOL (*checkDlgButton)(HWND dialog, int id, UINT check);
    BOOL (*endDialog)(HWND dialog, INT_PTR result);
    void (*shellExecute)(HWND owner, const char* verb, const char* file, const char* parameters,
                         const char* directory, int show);
};

// The runtime that shows dialogs with GTK 3.
extern const DialogRuntime GTK_DIALOG_RUNTIME;
// The runtime the calls go to.
extern const DialogRuntime* ActiveDialogRuntime;

// The shell's view of a target: the help document's fixed path names the
// installed copy here (or, in a build that is not installed, the copy in
// the source tree); every other target is passed on unchanged.
const char* ResolveShellTarget(const char* target);
