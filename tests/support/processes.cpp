// What every system's way of running programs shares.
#include "tests/support/processes.h"

Environment::Environment(std::initializer_list<std::pair<const char*, const char*>> changed)
{
    for (const auto& [name, value] : changed)
        changes.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

RunningProgram::~RunningProgram()
{
    StopProgram(this);
}

std::string OutputSoFar(const RunningProgram& program)
{
    return ReadWholeFile(program.outputs.path + "/stdout.txt");
}

std::string ErrorsSoFar(const RunningProgram& program)
{
    return ReadWholeFile(program.outputs.path + "/stderr.txt");
}

ProgramRun RunProgram(const std::vector<std::string>& arguments, const Environment& environment,
                      const std::string& folder, std::chrono::milliseconds limit)
{
    RunningProgram program;
    ProgramRun run;
    if (!StartProgram(&program, arguments, environment, folder))
        return run;
    run.status = WaitForExit(&program, limit);
    StopProgram(&program);
    run.out = OutputSoFar(program);
    run.err = ErrorsSoFar(program);
    return run;
}
