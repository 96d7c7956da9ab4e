#pragma once
// Two real games playing each other through a broker and a match service of their own: two
// programs (torvanel-sim, or the desktop program headless), one per player, each with its own
// writable directory holding its player's id and a script, its trace in a log. The scripts they
// play, and what their two traces must show of the same matches.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/ChildProcess.h"
#include "online/RelayCluster.h"

namespace relay {

class TwoGames : public ::testing::Test {
protected:
    struct Player {
        uint64_t id;
        std::string name;
        uint32_t seed;  // each game throws dice of its own
        std::string writable;
        ChildProcess program;
    };

    /// The service's limits for real games: a game's frame can take a while in the sanitizer
    /// build, so nobody is away after less than 5 s of silence.
    static RelayCluster::Limits gameLimits();

    void TearDown() override;

    /// The broker and the service, and each player's writable directory with its id in it.
    void startCluster(const RelayCluster::Limits& limits, RelayCluster::Shape shape = RelayCluster::Shape());
    /// Writes `script` into the player's directory; its path.
    std::string writeScript(const Player& player, const std::string& script) const;
    /// Starts each player's program: `command` gives its arguments.
    void startPrograms(const std::function<std::vector<std::string>(const Player&)>& command);
    /// Starts each player's torvanel-sim on the cluster: a quick match (quickMatchScript), then
    /// `script`, game time at ten times the wall clock.
    void startSimulators(const std::string& script);
    /// Waits for the program to end by itself, `seconds` at most; it must end well (exit status 0,
    /// no script error).
    void expectEndsWell(Player& player, double seconds);

    /// Sign-in from the side bar, a quick match and, once the match started, the auto button: the
    /// match plays itself. Seeded with the player's seed.
    static std::string quickMatchScript(const Player& player);
    /// The result (its points total, host message 75, ends the wait), then the records.
    static std::string resultScript();
    /// The result screen's retry (host message 58), the rematch's start and the auto button again.
    static std::string rematchScript();

    /// The traces of two games of the same `count` matches, each against the other: one opener a
    /// match; each game's own throws are what the other was told, in order; played again on the
    /// board's rules they end in one goal, whose side gained 200 while the other gained its piece's
    /// cell; and each side's points total grew by what it gained.
    static void expectMirroredMatches(const std::string& a, const std::string& b, size_t count);

    std::string dir;
    std::unique_ptr<RelayCluster> cluster;
    Player players[2] = {{0xa1, "Ann", 11, {}, {}}, {0xb2, "Ben", 23, {}, {}}};
};

}  // namespace relay
