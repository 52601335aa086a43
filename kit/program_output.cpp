#include "kit/program_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int FinishStandardOutput(int status)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    std::fprintf(stderr, "knucklebrawl: cannot write to standard output: %s\n", std::strerror(errno ? errno : EIO));
    return 1;
}
