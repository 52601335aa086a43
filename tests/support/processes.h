// Programs run by the tests, one way on every system: an argument vector
// (never a command line for a shell to read), an environment, a folder.
// What a program prints on standard output and standard error goes to
// files of its own, read back while it runs and when it has ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

// This process's environment with some variables replaced; a null value
// removes the variable.
struct Environment {
    std::vector<std::pair<std::string, std::optional<std::string>>> changes;

    Environment(std::initializer_list<std::pair<const char*, const char*>> changed = {});
    // Adds the later changes: each replaces an earlier change of its name,
    // so that a program sees the last value given.
    void Then(const Environment& later);
};

// A program running beside the test. Stopped, if it still runs, when the
// record goes.
struct RunningProgram {
    TempFolder outputs;          // stdout.txt and stderr.txt
    std::string standardOutput;  // set before starting: a file to send standard output to instead
    int64_t process = -1;        // the system's id or handle; -1 when it did not start
    std::optional<int> exit;     // once it has ended and been waited for

    RunningProgram() = default;
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
};

// Starts arguments[0] (a file) with the others as its arguments, in folder
// (empty: this one). False when it could not be started.
bool StartProgram(RunningProgram* program, const std::vector<std::string>& arguments,
                  const Environment& environment = {}, const std::string& folder = {});
// The exit status (128 + the signal where a signal ended it), or -1 when it
// is still running after the wait.
int WaitForExit(RunningProgram* program, std::chrono::milliseconds limit);
// Sends it a signal (SIGINT, SIGTERM) unless it has ended. Where the system
// has no signals, any signal terminates it.
void SignalProgram(RunningProgram* program, int signal);
// Ends it unless it has ended (SIGTERM, or the system's termination), and waits.
void StopProgram(RunningProgram* program);
// What it has printed so far.
std::string OutputSoFar(const RunningProgram& program);
std::string ErrorsSoFar(const RunningProgram& program);

struct ProgramRun {
    int status = -1;  // as WaitForExit; -1 when it did not start or outran the limit (it is then stopped)
    std::string out, err;
};
// Runs a program to its end.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const Environment& environment = {},
                      const std::string& folder = {}, std::chrono::milliseconds limit = std::chrono::minutes(2));
// The same with its standard output sent to a file (such as /dev/full).
ProgramRun RunProgramInto(const std::string& standardOutput, const std::vector<std::string>& arguments,
                          const Environment& environment = {});

// The file of a program found on PATH, or empty.
std::string FindProgram(const char* name);
