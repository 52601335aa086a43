// End to end: the host's --simulate runs the loaded module's setup, frames
// and teardown headless. A seeded run of a few minutes plays whole games, refills
// the slots its losers free, and prints the same text when run again.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "tests/programs/linux/host_run.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(Simulate, SeededRunPlaysGamesRefillsSlotsAndReplaysExactly)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::vector<std::string> arguments = {"--simulate", "150", "--fps", "30", "--seed", "11"};
    const ProgramRun firstRun = RunHost(folder.path, arguments);
    ASSERT_EQ(firstRun.status, 0) << firstRun.err;
    const std::string& first = firstRun.out;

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

    const ProgramRun second = RunHost(folder.path, arguments);
    EXPECT_EQ(second.status, 0);
    EXPECT_TRUE(first == second.out) << "the same seed must print the same text";
}

// Each event line is out as soon as it happens, and SIGINT or SIGTERM end
// the run within a frame: it has printed whole lines only, the same ones an
// unstopped run prints, then says where it stopped and sums up what it played.
TEST(Simulate, LinesPrintedBeforeASignalAreAllThere)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const ProgramRun reference = RunHost(folder.path, {"--simulate", "30", "--fps", "30", "--seed", "5"});
    ASSERT_EQ(reference.status, 0);
    const std::string referenceEvents = reference.out.substr(reference.out.find('\n') + 1);

    for (const int signal : {SIGINT, SIGTERM}) {
        RunningProgram host;
        ASSERT_TRUE(StartProgram(&host, HostArguments({"--simulate", "100000", "--fps", "30", "--seed", "5"}),
                                 HostEnvironment(folder.path)));
        // Lines arrive one by one while the run goes on; a few dozen are
        // enough, long before a buffer of output would have filled.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::ranges::count(OutputSoFar(host), '\n') < 30 && std::chrono::steady_clock::now() < end &&
               WaitForExit(&host, std::chrono::milliseconds(50)) == -1) {}
        SignalProgram(&host, signal);
        EXPECT_EQ(WaitForExit(&host, std::chrono::seconds(10)), 0) << ErrorsSoFar(host);
        const std::string output = OutputSoFar(host);

        const size_t stop = output.find("stopped by a signal after ");
        ASSERT_NE(stop, std::string::npos) << output;
        const std::string events = output.substr(output.find('\n') + 1, stop - output.find('\n') - 1);
        ASSERT_GE(std::ranges::count(events, '\n'), 29) << output;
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
    const ProgramRun run = RunHost(folder.path, {"--simulate", "10", "--module", KB_TEST_QUITTING_MODULE_PATH});
    EXPECT_EQ(run.status, 1);
    const std::string& output = run.out;
    EXPECT_NE(output.find("summary: 0 frames"), std::string::npos) << output;
    EXPECT_NE(output.find("no frame was played\nfailed: no frame was played, so nothing was checked\nchecks FAILED\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("checks passed"), std::string::npos) << output;
}

// A module that cannot be loaded ends the run before anything is made or
// printed: the file is named, standard output stays empty.
TEST(Simulate, ModuleThatCannotBeLoadedPrintsNothing)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const ProgramRun run = RunHost(folder.path, {"--simulate", "10", "--module", folder.path + "/none.so"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(folder.path + "/none.so"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

// The checks hold at every frame rate --fps takes: at a few frames a second
// and below, one step covers so much of a walk or a shake that a meeting
// takes many frames, which is no hand stuck.
TEST(Simulate, ChecksHoldAtLowFrameRates)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const struct {
        const char* fps;
        const char* seconds;
    } cases[] = {{"0.01", "300000"}, {"0.5", "6000"}, {"1", "3600"}, {"2", "1500"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("--fps ") + c.fps);
        const ProgramRun run = RunHost(folder.path, {"--simulate", c.seconds, "--seed", "1", "--fps", c.fps});
        EXPECT_EQ(run.status, 0) << run.out.substr(run.out.rfind("summary:"));
        EXPECT_NE(run.out.find("\nchecks passed\n"), std::string::npos);
    }
}

// --stats means the same in every headless mode: every frame counted, the
// update (the module's game step) and the draw reported apart.
TEST(Stats, EveryModeCountsEveryFrameAndReportsTheUpdateAndTheDraw)
{
    TempFolder folder;
    const std::vector<std::string> modes[] = {
        {"--simulate", "2", "--fps", "30", "--seed", "5", "--stats"},
        {"--render", "frames", "--frames", "60", "--size", "64x48", "--seed", "5", "--stats"},
    };
    for (const std::vector<std::string>& arguments : modes) {
        const ProgramRun run = RunHost(folder.path, arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        const size_t at = run.err.find("stats: 60 frames; frame time mean ");
        ASSERT_NE(at, std::string::npos) << arguments[0] << ": " << run.err;
        double mean = 0.0, percentile = 0.0, update = 0.0, draw = 0.0;
        int updateShare = -1, drawShare = -1;
        ASSERT_EQ(
            std::sscanf(run.err.c_str() + at,
                        "stats: 60 frames; frame time mean %lf ms, 99th percentile %lf ms; update %lf ms (%d %%), "
                        "draw %lf ms (%d %%)",
                        &mean, &percentile, &update, &updateShare, &draw, &drawShare),
            6)
            << run.err;
        EXPECT_GT(update, 0.0) << arguments[0];
        EXPECT_GT(draw, 0.0) << arguments[0];
        EXPECT_LE(update + draw, mean * 1.001) << arguments[0];
    }
}

}  // namespace
