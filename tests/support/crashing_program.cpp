// A program that crashes at once, for the test that a crash under Wine ends
// its program with the crash's message instead of waiting in a debugger.
#include <cstdio>

int main()
{
    std::puts("crashing on purpose");
    std::fflush(stdout);
    // A condition the compiler cannot see through, so the line after the
    // crash is kept and shows whether the program went on.
    volatile bool crash = true;
    if (crash)
        __builtin_trap();
    std::puts("went on past the crash");
    return 0;
}
