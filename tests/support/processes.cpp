// What every system's way of running programs shares.
#include "tests/support/processes.h"

Environment::Environment(std::initializer_list<std::pair<const char*, const char*>> changed)
{
    for (const auto& [name, value] : changed)
        changes.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

void Environment::Then(const Environment& later)
{
    for (const auto& change : later.changes) {
        std::erase_if(changes, [&](const auto& earlier) { return earlier.first == change.first; });
        changes.push_back(change);
    }
}

RunningProgram::~RunningProgram()
{
    StopProgram(this);
}

std::string OutputSoFar(const RunningProgram& program)
{
    return program.standardOutput.empty() ? ReadWholeFile(program.outputs.path + "/stdout.txt") : std::string();
}

std::string ErrorsSoFar(const RunningProgram& program)
{
    return ReadWholeFile(program.outputs.path + "/stderr.txt");
}

namespace {

ProgramRun Run(RunningProgram& program, const std::vector<std::string>& arguments, const Environment& environment,
               const std::string& folder, std::chrono::milliseconds limit)
{
    ProgramRun run;
    if (!StartProgram(&program, arguments, environment, folder))
        return run;
    run.status = WaitForExit(&program, limit);
    StopProgram(&program);
    run.out = OutputSoFar(program);
    run.err = ErrorsSoFar(program);
    return run;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& arguments, const Environment& environment,
                      const std::string& folder, std::chrono::milliseconds limit)
{
    RunningProgram program;
    return Run(program, arguments, environment, folder, limit);
}

ProgramRun RunProgramInto(const std::string& standardOutput, const std::vector<std::string>& arguments,
                          const Environment& environment)
{
    RunningProgram program;
    program.standardOutput = standardOutput;
    return Run(program, arguments, environment, {}, std::chrono::minutes(2));
}
