// End to end: the host's --simulate runs the loaded module's setup, frames
// and teardown headless. A seeded run of a few minutes plays whole games, refills
// the slots its losers free, and prints the same text when run again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(Simulate, SeededRunPlaysGamesRefillsSlotsAndReplaysExactly)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string command = "XDG_CONFIG_HOME='" + folder.path +
        "' '" KB_KNUCKLEBRAWL_HOST_PATH "' --simulate 150 --fps 30 --seed 11 2>/dev/null";
    const CommandRun firstRun = RunCommand(command);
    ASSERT_EQ(firstRun.status, 0) << firstRun.output;
    const std::string& first = firstRun.output;

    // Every loser's slot must be spawned into again later.
    std::istringstream lines(first);
    std::string line;
    std::map<int, int> freedAwaitingSpawn;
    int wins = 0, losses = 0, refills = 0, reveals = 0;
    while (std::getline(lines, line)) {
        double time = 0.0;
        int a = -1, b = -1;
        char word[32] = {};
        if (std::sscanf(line.c_str(), "%lf %31s %d", &time, word, &a) < 3)
            continue;
        const std::string kind = word;
        if (kind == "win")
            ++wins;
        if (kind == "reveal")
            ++reveals;
        if (kind == "loss") {
            ++losses;
            ++freedAwaitingSpawn[a];
        }
        if (kind == "spawn" && freedAwaitingSpawn[a] > 0) {
            --freedAwaitingSpawn[a];
            ++refills;
        }
        (void)b;
    }
    EXPECT_GT(wins, 5);
    EXPECT_EQ(wins, losses);
    EXPECT_GE(reveals, wins);
    EXPECT_GT(refills, 0);
    EXPECT_GE(refills, losses - 20) << "slots freed in the last 20 seconds may still wait";
    EXPECT_NE(first.find("games " + std::to_string(wins) + ","), std::string::npos);
    EXPECT_NE(first.find("checks passed"), std::string::npos);

    const CommandRun second = RunCommand(command);
    EXPECT_EQ(second.status, 0);
    EXPECT_TRUE(first == second.output) << "the same seed must print the same text";
}

// Each event line is out as soon as it happens, and SIGINT or SIGTERM end
// the run within a frame: it has printed whole lines only, the same ones an
// unstopped run prints, then says where it stopped and sums up what it played.
TEST(Simulate, LinesPrintedBeforeASignalAreAllThere)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const CommandRun reference =
        RunCommand("XDG_CONFIG_HOME='" + folder.path +
                   "' '" KB_KNUCKLEBRAWL_HOST_PATH "' --simulate 30 --fps 30 --seed 5 2>/dev/null");
    ASSERT_EQ(reference.status, 0);
    const std::string referenceEvents = reference.output.substr(reference.output.find('\n') + 1);

    for (const int signal : {SIGINT, SIGTERM}) {
        Environment environment({{"XDG_CONFIG_HOME", folder.path.c_str()}});
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const int quiet = open("/dev/null", O_WRONLY);
        const pid_t host =
            StartProgram({KB_KNUCKLEBRAWL_HOST_PATH, "--simulate", "100000", "--fps", "30", "--seed", "5"}, environment,
                         fds[1], quiet);
        close(fds[1]);
        close(quiet);
        ASSERT_GT(host, 0);
        // Lines arrive one by one while the run goes on; a few dozen are
        // enough, long before a buffer of output would have filled.
        std::string output;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        char buffer[256];
        while (std::count(output.begin(), output.end(), '\n') < 30 && std::chrono::steady_clock::now() < end) {
            pollfd ready = {fds[0], POLLIN, 0};
            if (poll(&ready, 1, 100) > 0) {
                const ssize_t n = read(fds[0], buffer, sizeof buffer);
                if (n <= 0)
                    break;
                output.append(buffer, size_t(n));
            }
        }
        kill(host, signal);
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, size_t(n));
        close(fds[0]);
        EXPECT_EQ(WaitForExit(host, std::chrono::seconds(10)), 0);
        StopProgram(host);

        const size_t stop = output.find("stopped by a signal after ");
        ASSERT_NE(stop, std::string::npos) << output;
        const std::string events = output.substr(output.find('\n') + 1, stop - output.find('\n') - 1);
        ASSERT_GE(std::count(events.begin(), events.end(), '\n'), 29) << output;
        EXPECT_EQ(referenceEvents.compare(0, events.size(), events), 0) << events;
        EXPECT_NE(output.find("\nsummary: ", stop), std::string::npos) << output;
    }
}

// A module that asks to quit during setup plays no frame; nothing about that
// run is a pass.
TEST(Simulate, RunThatPlayedNoFrameFails)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const CommandRun run = RunCommand("XDG_CONFIG_HOME='" + folder.path +
                                      "' '" KB_KNUCKLEBRAWL_HOST_PATH
                                      "' --simulate 10 --module '" KB_TEST_QUITTING_MODULE_PATH "' 2>/dev/null");
    EXPECT_EQ(run.status, 1);
    const std::string& output = run.output;
    EXPECT_NE(output.find("summary: 0 frames"), std::string::npos) << output;
    EXPECT_NE(output.find("no frame was played\nchecks FAILED\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("checks passed"), std::string::npos) << output;
}

}  // namespace
