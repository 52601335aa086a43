// Writes run_options.js, the page's copy of the options it takes and their
// limits, from the programs' table; the build runs it under Node.js.
#include <cstdio>

#include "kit/run_options.h"

int main()
{
    return std::fputs(PageOptionsScript().c_str(), stdout) < 0 ? 1 : 0;
}
