#include "host/simulate.h"

#include <cstdio>

int RunSimulation(const SimulateOptions&)
{
    std::fprintf(stderr, "knucklebrawl: --simulate is not available yet\n");
    return 2;
}
