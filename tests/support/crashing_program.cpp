// A program that crashes at once, for the test that a crash under Wine ends
// its program with the crash's message instead of waiting in a debugger.
#include <cstdio>

int main()
{
    std::puts("crashing on purpose");
    std::fflush(stdout);
    __builtin_trap();
}
