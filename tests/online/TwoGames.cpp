/*
 * Runs two game programs against one relay cluster and checks that their traces tell the same
 * story. A test first brings up the cluster, which also makes each player's directory, then starts
 * both programs on scripts put together from the text pieces here, waits for each to end, and
 * hands both traces to the match comparison. The fixture's cluster and players carry the state
 * between these steps, so the order matters: the start needs the directories and the cluster's
 * address. A failed test prints both traces and the cluster's logs.
 */
#include "online/TwoGames.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "online/GameTrace.h"
#include "services/matchd/Referee.h"
#include "support/TestDir.h"

namespace relay {

namespace {

constexpr int kWinnerGains = 200;

}  // namespace

RelayCluster::Limits TwoGames::gameLimits() {
    RelayCluster::Limits limits;
    limits.awayAfter = 5;
    limits.reconnectGrace = 10;
    limits.searchTimeout = 25;
    return limits;
}

void TwoGames::TearDown() {
    // The cluster is still null when a test fails before startCluster, and then there is nothing
    // to print.
    if (!HasFailure() || !cluster) return;
    // All of each trace, not only what the test had read of it.
    for (Player& p : players) {
        p.program.drain();
        std::cerr << "--- " << p.name << "\n" << p.program.output();
    }
    std::cerr << cluster->logs();
}

void TwoGames::startCluster(const RelayCluster::Limits& limits, RelayCluster::Shape shape) {
    dir = support::freshTestDir("relay-");
    // The cluster is given the same two ids that the loop below writes into the players'
    // directories.
    cluster = std::make_unique<RelayCluster>(dir, std::vector<uint64_t>{players[0].id, players[1].id}, limits,
                                             shape);
    ASSERT_TRUE(cluster->start()) << cluster->error();
    for (Player& p : players) {
        p.writable = dir + p.name + "/";
        // create_directories returns true only when it made a directory, so the two player names
        // must differ.
        ASSERT_TRUE(std::filesystem::create_directories(p.writable));
        ASSERT_TRUE(cluster->writeIdentity(p.writable, p.id));
    }
}

std::string TwoGames::writeScript(const Player& player, const std::string& script) const {
    std::string path = player.writable + "play.script";
    // The temporary stream closes at the end of this statement, so the script is completely on
    // disk before a program is started with its path.
    std::ofstream(path) << script;
    return path;
}

void TwoGames::startPrograms(const std::function<std::vector<std::string>(const Player&)>& command) {
    for (Player& p : players) ASSERT_TRUE(p.program.start(command(p), p.writable + "game.log")) << p.name;
}

void TwoGames::startSimulators(const std::string& script) {
    startPrograms([&](const Player& p) {
        return std::vector<std::string>{RelayCluster::simulator(),
                                        "--writable",
                                        p.writable,
                                        "--online",
                                        cluster->url(),
                                        "--name",
                                        p.name,
                                        "--realtime",
                                        "10",
                                        writeScript(p, quickMatchScript(p) + script)};
    });
}

void TwoGames::expectEndsWell(Player& player, double seconds) {
    ASSERT_TRUE(player.program.waitForExit(seconds))
        << player.name << " did not end within " << seconds << " s";
    EXPECT_EQ(player.program.exitCode(), 0) << player.name;
    EXPECT_EQ(player.program.output().find(" error "), std::string::npos) << player.name;
}

std::string TwoGames::quickMatchScript(const Player& player) {
    // Every piece ends in a newline so that another can follow it. The waits are bounded in game
    // time: at the speed of 10 set by startSimulators, 60 is about 6 s of wall clock.
    return "seed " + std::to_string(player.seed) +
           "\n"
           "launch\n"
           "advance 1.2\n"
           // The side bar, its sign-in button (host code 50), and the answer, however long it
           // takes: a quick-match tap before it would count as a second sign-in.
           "tap 432 33\n"
           "advance 0.3\n"
           "tap 312 160\n"
           "awaitmessage g 60\n"
           // The quick match; the board built (53), then the start from the service.
           "tap 460 300\n"
           "await 53 60\n"
           "awaitmessage c 60\n"
           "advance 2\n"
           // The auto button, left of the player's panel.
           "tap 48 64\n";
}

std::string TwoGames::resultScript() {
    // The records line prints the points total that expectMirroredMatches requires for each match,
    // so each match needs this piece after it.
    return "await 75 900\n"
           "advance 1\n"
           "records\n";
}

std::string TwoGames::rematchScript() {
    return "tap 325 308\n"
           "awaitmessage c 120\n"
           "advance 2\n"
           "tap 48 64\n";
}

void TwoGames::expectMirroredMatches(const std::string& a, const std::string& b, size_t count) {
    const std::vector<PlayedMatch> mine = readMatches(a), theirs = readMatches(b);
    ASSERT_EQ(mine.size(), count) << "matches started in the first trace";
    ASSERT_EQ(theirs.size(), count) << "matches started in the second trace";
    // Both sides start from 0, which holds for directories made fresh by startCluster.
    int before[2] = {0, 0};  // each side's points total before the match
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("match " + std::to_string(i + 1));
        const PlayedMatch* sides[2] = {&mine[i], &theirs[i]};
        EXPECT_NE(mine[i].opened, theirs[i].opened) << "one opener";
        EXPECT_EQ(mine[i].own(), theirs[i].peer()) << "the first game's throws, as the second was told them";
        EXPECT_EQ(theirs[i].own(), mine[i].peer()) << "the second game's throws, as the first was told them";
        // One trace is replayed for both sides, as the checks above compare the throws in both
        // directions. Cell 0 belongs to the first trace, the same index as in sides.
        const Replay played = replay(mine[i]);
        EXPECT_EQ(played.error, "");
        ASSERT_TRUE(played.goal) << "the throws end in a goal";
        const int winner = played.cells[0] == matchd::Referee::kGoal ? 0 : 1;
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE(s == winner ? "the winner" : "the loser");
            ASSERT_TRUE(sides[s]->gained.has_value()) << "no points gained (78)";
            ASSERT_TRUE(sides[s]->points.has_value()) << "no records after the result";
            // A loser whose piece stopped on cell 17 gains 17; after winning the match before, its
            // total goes from 200 to 217.
            EXPECT_EQ(*sides[s]->gained, s == winner ? kWinnerGains : played.cells[s]);
            EXPECT_EQ(*sides[s]->points, before[s] + *sides[s]->gained)
                << "the points total grew by the gain";
            before[s] = *sides[s]->points;
        }
    }
}

}  // namespace relay
