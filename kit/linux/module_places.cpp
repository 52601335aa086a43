// Linux: the module beside the program (as a build lays it out, and as a
// package unpacked by hand may), then in the installed layout's private
// library folder, found from the program's own file.
#include <filesystem>

#include "kit/module_api.h"
#include "platform/library.h"

ModuleSearch ModulePlaces()
{
    // The program's own file, links resolved: an installed host started
    // through its link in a screensaver daemon's folder finds the same module.
    const std::filesystem::path folder = std::filesystem::path(ProgramFile()).parent_path();
    ModuleSearch search;
    if (folder.empty()) {
        search.unrecorded = "(the program's own file could not be told)";
        return search;
    }
    // KB_MODULE_FROM_PROGRAM: the installed module's folder relative to the program's.
    search.places = {
        (folder / MODULE_LIBRARY_FILE).string(),
        (folder / KB_MODULE_FROM_PROGRAM / MODULE_LIBRARY_FILE).lexically_normal().string(),
    };
    return search;
}
