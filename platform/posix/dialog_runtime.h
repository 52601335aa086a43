// Who carries out the dialog calls of platform/dialog.h on this platform: a
// table of functions. The toolkit's table lives in a library of its own
// (libknucklebrawl-dialog.so, GTK 3), opened beside the module the first time
// a dialog is shown, so that a screensaver run never loads the toolkit. A
// program never changes the table; a test may point it at a recorder.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/platform.h"

struct DialogRuntime {
    INT_PTR (*runDialog)(const void* instance, uint16_t templateId, HWND parent, DLGPROC procedure, LPARAM initParam);
    HWND (*getDlgItem)(HWND dialog, int id);
    int (*getDlgCtrlID)(HWND control);
    BOOL (*setScrollRange)(HWND window, int bar, int minimum, int maximum, BOOL redraw);
    int (*setScrollPos)(HWND window, int bar, int position, BOOL redraw);
    BOOL (*checkDlgButton)(HWND dialog, int id, UINT check);
    BOOL (*endDialog)(HWND dialog, INT_PTR result);
    void (*shellExecute)(HWND owner, const char* verb, const char* file, const char* parameters, const char* directory,
                         int show);
    int (*messageBox)(HWND owner, const char* text, const char* caption, UINT type);
};

// What the dialog library needs of the module: its resources and its shell.
struct DialogServices {
    ByteSpan (*findResource)(const void* instance, const char* typeName, uint16_t id);
    bool (*loadBitmapImage)(const void* instance, uint16_t id, BitmapImage* image);
    void (*deleteBitmapImage)(BitmapImage* image);
    void (*openTarget)(const char* target);
};

// The dialog library's one export: takes the module's services, which must
// outlive it, and returns its runtime.
#define KB_DIALOG_RUNTIME_SYMBOL "KnucklebrawlDialogRuntime"
#define KB_DIALOG_LIBRARY_FILE "libknucklebrawl-dialog.so"
using DialogRuntimeEntry = const DialogRuntime* (*)(const DialogServices* services);

// Opens the dialog library at path. Null, with the reason in *error, when it
// cannot be opened or is not a dialog library. The library stays loaded: a
// toolkit is never safely unloaded.
const DialogRuntime* LoadDialogRuntime(const std::string& path, std::string* error);

// The runtime the calls go to; null until the first dialog loads the one
// beside the module.
extern const DialogRuntime* ActiveDialogRuntime;

// The shell's view of a target. The help document's fixed path is a path on
// the system the product was first made for ("c:\program files\…"); here it
// names the copy installed with the module (or, in a build that is not
// installed, the copy in the source tree). Every other target is passed on unchanged.
const char* ResolveShellTarget(const char* target);
