#include <windows.h>

#include <cstring>

#include "tests/support/processes.h"

namespace {

// One argument as the C runtime's command-line reader takes it back: quoted,
// with its quotes and the backslashes before them escaped.
std::string Quoted(const std::string& argument)
{
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

// The environment block: NAME=value entries, each ended by a null, then a null.
std::string EnvironmentBlock(const Environment& environment)
{
    std::string block;
    char* strings = GetEnvironmentStringsA();
    for (const char* entry = strings; *entry; entry += std::strlen(entry) + 1) {
        bool replaced = false;
        for (const auto& [name, value] : environment.changes)
            replaced = replaced || (_strnicmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=');
        if (!replaced)
            block.append(entry).push_back('\0');
    }
    FreeEnvironmentStringsA(strings);
    for (const auto& [name, value] : environment.changes)
        if (value)
            block.append(name + "=" + *value).push_back('\0');
    block.push_back('\0');
    return block;
}

HANDLE OpenOutput(const std::string& path)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE Handle(const RunningProgram& program)
{
    return reinterpret_cast<HANDLE>(program.process);
}

}  // namespace

bool StartProgram(RunningProgram* program, const std::vector<std::string>& arguments, const Environment& environment,
                  const std::string& folder)
{
    if (arguments.empty() || program->outputs.path.empty())
        return false;
    std::string commandLine;
    for (const std::string& argument : arguments)
        commandLine += (commandLine.empty() ? "" : " ") + Quoted(argument);
    std::string block = EnvironmentBlock(environment);
    const HANDLE out =
        OpenOutput(program->standardOutput.empty() ? program->outputs.path + "\\stdout.txt" : program->standardOutput);
    const HANDLE err = OpenOutput(program->outputs.path + "\\stderr.txt");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const bool started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, block.data(),
                       folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE)
        CloseHandle(err);
    program->exit.reset();
    program->process = -1;
    if (!started)
        return false;
    CloseHandle(process.hThread);
    program->process = reinterpret_cast<int64_t>(process.hProcess);
    return true;
}

int WaitForExit(RunningProgram* program, std::chrono::milliseconds limit)
{
    if (program->exit)
        return *program->exit;
    if (program->process < 0 || WaitForSingleObject(Handle(*program), DWORD(limit.count())) != WAIT_OBJECT_0)
        return -1;
    DWORD status = 0;
    GetExitCodeProcess(Handle(*program), &status);
    CloseHandle(Handle(*program));
    program->exit = int(status);
    return *program->exit;
}

void SignalProgram(RunningProgram* program, int)
{
    StopProgram(program);
}

void StopProgram(RunningProgram* program)
{
    if (program->process < 0 || WaitForExit(program, std::chrono::milliseconds(0)) != -1)
        return;
    TerminateProcess(Handle(*program), 143);
    WaitForExit(program, std::chrono::seconds(10));
}

std::string FindProgram(const char* name)
{
    char found[MAX_PATH];
    return SearchPathA(nullptr, name, ".exe", MAX_PATH, found, nullptr) ? std::string(found) : std::string();
}
