// Programs run by the tests: started with a chosen environment, waited for
// with a limit, stopped; and a private X server to run them on.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// The file of a program found on PATH, or empty.
std::string FindProgram(const char* name);

// This process's environment with some variables replaced (a null value
// removes the variable).
struct Environment {
    std::vector<std::string> entries;
    std::vector<char*> pointers;

    Environment(std::initializer_list<std::pair<const char*, const char*>> changes);
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
};

// Starts a program (arguments[0] is its file) with its standard output and
// error sent to the given descriptors (−1: inherited), in the given folder
// (empty: this one). The process id, or −1.
pid_t StartProgram(const std::vector<std::string>& arguments, Environment& environment, int outputFd = -1,
                   int errorFd = -1, const std::string& folder = {});
// Runs a program to its end and returns what it printed on standard output.
std::string RunToEnd(const std::vector<std::string>& arguments, Environment& environment);

// What a shell command printed on standard output, and its exit status (−1
// when it could not start or a signal ended it).
struct CommandRun {
    std::string output;
    int status = -1;
};
// Runs a shell command line to its end; redirections in it decide which
// stream is captured.
CommandRun RunCommand(const std::string& command);
// The exit status (128 + the signal when a signal ended it), or −1 when the
// process is still running after the wait.
int WaitForExit(pid_t child, std::chrono::milliseconds limit);
// Ends the process with SIGTERM unless it has already ended, and reaps it.
void StopProgram(pid_t child);

// A private X server (Xvfb) on a display number it picks itself; stopped
// when the record goes. `display` is empty when it did not start.
struct XServer {
    pid_t pid = -1;
    std::string display;

    XServer(const std::string& program, const std::string& screen = "1024x768x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
};
