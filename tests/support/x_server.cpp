#include "tests/support/x_server.h"

using namespace std::chrono_literals;

XServer::XServer(const std::string& screen, const std::vector<std::string>& extra)
{
    const std::string xvfb = FindProgram("Xvfb");
    // The server writes the display number it chose, then a line end, to
    // standard output once it accepts clients. It does not reset when its
    // last client leaves: a client that connects during a reset is dropped,
    // and the tests' short-lived clients come and go all the time.
    std::vector<std::string> arguments = {xvfb, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp",
                                          "-noreset"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    if (xvfb.empty() || !StartProgram(&server, arguments))
        return;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end && WaitForExit(&server, 10ms) == -1) {
        const std::string out = OutputSoFar(server);
        if (!out.empty() && out.back() == '\n') {
            display = ":" + out.substr(0, out.size() - 1);
            return;
        }
    }
}
