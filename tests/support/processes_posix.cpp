#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/support/processes.h"

extern char** environ;

using namespace std::chrono_literals;

namespace {

std::vector<std::string> ChangedEnvironment(const Environment& environment)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        bool replaced = false;
        for (const auto& [name, value] : environment.changes)
            replaced =
                replaced || (std::strncmp(*entry, name.c_str(), name.size()) == 0 && (*entry)[name.size()] == '=');
        if (!replaced)
            entries.push_back(*entry);
    }
    for (const auto& [name, value] : environment.changes)
        if (value)
            entries.push_back(name + "=" + *value);
    return entries;
}

}  // namespace

bool StartProgram(RunningProgram* program, const std::vector<std::string>& arguments, const Environment& environment,
                  const std::string& folder)
{
    if (arguments.empty() || program->outputs.path.empty())
        return false;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> entries = ChangedEnvironment(environment);
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string out =
        program->standardOutput.empty() ? program->outputs.path + "/stdout.txt" : program->standardOutput;
    const std::string err = program->outputs.path + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = -1;
    const bool started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    program->process = started ? child : -1;
    program->exit.reset();
    return started;
}

int WaitForExit(RunningProgram* program, std::chrono::milliseconds limit)
{
    if (program->exit)
        return *program->exit;
    if (program->process < 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        int status = 0;
        if (waitpid(pid_t(program->process), &status, WNOHANG) == pid_t(program->process)) {
            program->exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return *program->exit;
        }
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

void SignalProgram(RunningProgram* program, int signal)
{
    if (program->process >= 0 && WaitForExit(program, 0ms) == -1)
        kill(pid_t(program->process), signal);
}

void StopProgram(RunningProgram* program)
{
    if (program->process < 0 || WaitForExit(program, 0ms) != -1)
        return;
    kill(pid_t(program->process), SIGTERM);
    if (WaitForExit(program, 10s) == -1) {
        kill(pid_t(program->process), SIGKILL);
        WaitForExit(program, 10s);
    }
}

std::string FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}
