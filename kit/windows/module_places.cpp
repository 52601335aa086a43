// Windows: the module beside the screensaver (as a user who installs by hand
// lays them, and as the build does), then in the folder the installer
// recorded in the registry, in this program's own view of it.
#include <windows.h>

#include "kit/module_api.h"
#include "platform/library.h"

namespace {

constexpr char INSTALL_KEY[] = "Software\\Grommetworks\\KBRWL";
constexpr char INSTALL_VALUE[] = "InstallDir";

std::string Folder(const std::string& file)
{
    const size_t slash = file.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// The installer's folder, or empty when none is recorded.
std::string InstalledFolder()
{
    char buffer[MAX_PATH * 4];
    DWORD bytes = sizeof buffer;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, INSTALL_KEY, INSTALL_VALUE, RRF_RT_REG_SZ, nullptr, buffer, &bytes) !=
        ERROR_SUCCESS)
        return {};
    std::string folder(buffer);
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

}  // namespace

ModuleSearch ModulePlaces()
{
    ModuleSearch search;
    const std::string folder = Folder(ProgramFile());
    if (!folder.empty())
        search.places.push_back(folder + "\\" + MODULE_LIBRARY_FILE);
    const std::string installed = InstalledFolder();
    if (installed.empty())
        search.unrecorded = std::string("(no install folder is recorded in HKEY_LOCAL_MACHINE\\") + INSTALL_KEY +
            ", value " + INSTALL_VALUE + ")";
    else
        search.places.push_back(installed + "\\" + MODULE_LIBRARY_FILE);
    return search;
}
