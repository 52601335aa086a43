// The program under test, run as a user runs it: its settings in a folder
// of the test's, and, under the leak checker, the sanitizer runtime's own
// allocations for a display's libraries set aside (sanitizer_runtime.supp).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/processes.h"

inline std::string HostLeakOptions()
{
    const char* options = std::getenv("LSAN_OPTIONS");
    return (options && *options ? std::string(options) + ":" : std::string()) +
        "suppressions=" KB_SOURCE_DIR "/tests/programs/linux/sanitizer_runtime.supp";
}

// The sanitizers' options as the test was given them, without the leak
// checker: for hosts whose display libraries keep what the checker reports.
inline std::string SanitizerOptionsWithoutLeakCheck()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string(options ? options : "") + ":detect_leaks=0";
}

// The environment of a host whose settings are in folder/config, with the
// test's own changes after.
inline Environment HostEnvironment(const std::string& folder, const Environment& changes = {})
{
    Environment environment(
        {{"XDG_CONFIG_HOME", (folder + "/config").c_str()}, {"LSAN_OPTIONS", HostLeakOptions().c_str()}});
    environment.Then(changes);
    return environment;
}

inline std::vector<std::string> HostArguments(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {KB_KNUCKLEBRAWL_HOST_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

// Runs the host in folder, its settings in folder/config.
inline ProgramRun RunHost(const std::string& folder, const std::vector<std::string>& arguments,
                          const Environment& changes = {})
{
    return RunProgram(HostArguments(arguments), HostEnvironment(folder, changes), folder);
}
