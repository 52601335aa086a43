// The dialog calls under their system names, passed on to the active
// runtime, and the shell's stand-in.
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/library.h"
#include "platform/platform.h"
#include "platform/posix/dialog_runtime.h"

const DialogRuntime* ActiveDialogRuntime = nullptr;

namespace {

void OpenTarget(const char* target)
{
    OpenWithShell(ResolveShellTarget(target));
}

const DialogServices MODULE_SERVICES = {FindModuleResource, LoadBitmapImage, DeleteBitmapImage, OpenTarget};

// The folder of the file that holds this code, links resolved: the module's
// (also when a host loaded it through a link, as a build lays it beside its
// host), or a test program's when the layers are linked into it.
std::string ModuleFolder()
{
    std::string file = LibraryFileOf(reinterpret_cast<const void*>(&RunDialog));
    if (char* resolved = realpath(file.c_str(), nullptr)) {
        file = resolved;
        std::free(resolved);
    }
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

}  // namespace

const DialogRuntime* LoadDialogRuntime(const std::string& path, std::string* error)
{
    void* library = OpenLibrary(path, error);
    if (!library)
        return nullptr;
    const auto entry = reinterpret_cast<DialogRuntimeEntry>(FindLibrarySymbol(library, KB_DIALOG_RUNTIME_SYMBOL));
    if (!entry) {
        *error = path + " is not the dialog library";
        CloseLibrary(library);
        return nullptr;
    }
    return entry(&MODULE_SERVICES);
}

namespace {

// The dialog library beside the module, or null after saying why. Its
// paths are the one allocation on the way to a dialog: one that fails
// fails the dialog, and no exception leaves the module.
const DialogRuntime* LoadModuleDialogRuntime()
{
    try {
        std::string error;
        const DialogRuntime* runtime = LoadDialogRuntime(ModuleFolder() + "/" KB_DIALOG_LIBRARY_FILE, &error);
        if (!runtime)
            std::fprintf(stderr, "Cannot show the settings dialog: %s\n", error.c_str());
        return runtime;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Cannot show the settings dialog: %s\n", std::strerror(ENOMEM));
        return nullptr;
    }
}

}  // namespace

INT_PTR RunDialog(const void* instance, uint16_t templateId, HWND parent, DLGPROC procedure, LPARAM initParam)
{
    if (!ActiveDialogRuntime)
        ActiveDialogRuntime = LoadModuleDialogRuntime();
    if (!ActiveDialogRuntime)
        return -1;
    return ActiveDialogRuntime->runDialog(instance, templateId, parent, procedure, initParam);
}

HWND GetDlgItem(HWND dialog, int id)
{
    return ActiveDialogRuntime->getDlgItem(dialog, id);
}

int GetDlgCtrlID(HWND control)
{
    return ActiveDialogRuntime->getDlgCtrlID(control);
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    return ActiveDialogRuntime->setScrollRange(window, bar, minimum, maximum, redraw);
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    return ActiveDialogRuntime->setScrollPos(window, bar, position, redraw);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    return ActiveDialogRuntime->checkDlgButton(dialog, id, check);
}

// The toolkit shows a picture at its own size and lays the dialog out around it.
void FitDialogToPicture(HWND, int) {}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    return ActiveDialogRuntime->endDialog(dialog, result);
}

void ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters, const char* directory,
                   int show)
{
    ActiveDialogRuntime->shellExecute(owner, verb, file, parameters, directory, show);
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    return ActiveDialogRuntime->messageBox(owner, text, caption, type);
}

namespace {

// Where the product installs its documents on the system it was made for.
constexpr char WINDOWS_PRODUCT_FOLDER[] = "c:\\program files\\grommetworks\\kbrwl\\";

bool IsReadable(const std::string& path)
{
    return access(path.c_str(), R_OK) == 0;
}

}  // namespace

const char* ResolveShellTarget(const char* target)
{
    constexpr size_t PREFIX = sizeof WINDOWS_PRODUCT_FOLDER - 1;
    if (strncasecmp(target, WINDOWS_PRODUCT_FOLDER, PREFIX) != 0)
        return target;
    // Reached from a dialog procedure: an allocation that fails leaves the
    // target as it is, which opens nothing, rather than throw through the toolkit.
    try {
        const std::string name = target + PREFIX;
        // One resolved path at a time is enough: the dialog opens one document per click.
        static std::string resolved;
        // KB_HELP_FROM_MODULE: where the install puts the help document,
        // relative to the module's folder (packaging/CMakeLists.txt); a build
        // that is not installed has a copy beside the module instead.
        resolved = ModuleFolder() + "/" KB_HELP_FROM_MODULE "/" + name;
        if (!IsReadable(resolved))
            resolved = ModuleFolder() + "/" + name;
        return resolved.c_str();
    } catch (const std::bad_alloc&) {
        return target;
    }
}
