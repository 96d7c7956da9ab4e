// The scenario driver as an online player: torvanel-sim with --online runs the real game, whose
// host codes reach the match service through the real broker. Two of them, each with a script
// and a writable directory of its own, are how two real games play each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "host/online/Protocol.h"
#include "online/GameTrace.h"
#include "online/RelayClient.h"
#include "online/RelayCluster.h"
#include "online/TwoGames.h"
#include "support/TestDir.h"

namespace {

using relay::ChildProcess;
using relay::RelayCluster;

constexpr uint64_t kAnn = 0xa1, kBen = 0xb2;

// The menu, the side bar, its sign-in button (the game sends host code 50), then the answer,
// however long it takes (60 s of the game's time at most), and a moment more.
constexpr const char* kSignIn =
    "launch\n"
    "advance 1.5\n"
    "tap 432 33\n"
    "advance 0.3\n"
    "tap 312 160\n"
    "awaitmessage g 60\n"
    "advance 1\n";

TEST(Simulator, SignsInToTheMatchServiceWithTheIdKeptInItsWritableDirectory) {
    const std::string dir = support::freshTestDir("relay-");
    RelayCluster cluster(dir, {kAnn});
    ASSERT_TRUE(cluster.start()) << cluster.error();
    const std::string writable = dir + "ann/";
    ASSERT_TRUE(std::filesystem::create_directories(writable));
    ASSERT_TRUE(cluster.writeIdentity(writable, kAnn));
    std::ofstream(dir + "signin.script") << kSignIn;

    ChildProcess sim;
    ASSERT_TRUE(sim.start({RelayCluster::simulator(), "--writable", writable, "--online", cluster.url(),
                           "--name", "Ann", "--realtime", "5", dir + "signin.script"},
                          dir + "sim.log"));
    ASSERT_TRUE(sim.waitForExit(20)) << sim.output();
    EXPECT_EQ(sim.exitCode(), 0) << sim.output();
    EXPECT_NE(sim.output().find("host com/brelvox/Torvanel/NetworkJNI doJniMessage (III)V 50 0 0"),
              std::string::npos)
        << sim.output();
    EXPECT_NE(sim.output().find("online as player 00000000000000a1 \"Ann\""), std::string::npos)
        << sim.output();
    EXPECT_EQ(sim.output().find("error "), std::string::npos) << sim.output();
    ASSERT_TRUE(cluster.service().waitForOutput("hello 00000000000000a1 \"Ann\"", 5)) << cluster.logs();
    // Its session ended with the process: the broker's notice tells the service at once.
    EXPECT_TRUE(cluster.service().waitForOutput("player 00000000000000a1 away", 5)) << cluster.logs();
}

// Two real games, each a torvanel-sim with a script and a writable directory of its own.
class SimulatorGames : public relay::TwoGames {};

// A whole online match between two real games, then the rematch both ask for from the result
// screen: the auto button plays each to its result, whose points are the last host messages (75:
// the total).
TEST_F(SimulatorGames, TwoGamesPlayAMatchAndARematchThroughTheBrokerEachToOneWinAndOneLoss) {
    ASSERT_NO_FATAL_FAILURE(startCluster(gameLimits()));
    ASSERT_NO_FATAL_FAILURE(startSimulators(resultScript() + rematchScript() + resultScript()));
    std::vector<int> points;
    for (Player& p : players) {
        ASSERT_NO_FATAL_FAILURE(expectEndsWell(p, 300));
        const std::string& out = p.program.output();
        const size_t at = out.find("record SaveKind_MultiGamePoint ");
        ASSERT_NE(at, std::string::npos) << p.name;
        points.push_back(std::stoi(out.substr(at + 31)));
    }
    // After the first match: the winner's points grew by 200; the loser's by its piece's cell,
    // below 100.
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points[1], 200);
    EXPECT_GE(points[0], 0);
    EXPECT_LT(points[0], 100);
    // Both matches, each side's throws as the other was told them, and the points of each.
    expectMirroredMatches(players[0].program.output(), players[1].program.output(), 2);
    const std::vector<relay::PlayedMatch> anns = relay::readMatches(players[0].program.output());
    ASSERT_EQ(anns.size(), 2u);
    EXPECT_NE(anns[1].opened, anns[0].opened) << "the other one opens the rematch";
    EXPECT_TRUE(cluster->service().waitForOutput(" won by ", 5));
    EXPECT_EQ(cluster->service().output().find("violation"), std::string::npos);
}

// A game killed once its match is under way: the other one sees the opponent leave when the
// service's reconnect grace has passed (the broker tells the service of the lost connection at
// once), and wins by it: the result with the menu button alone (3), its piece's cell as its points.
TEST_F(SimulatorGames, WhenOneGameIsKilledAfterTheStartTheOtherWinsByItsLeavingWithinTheGrace) {
    RelayCluster::Limits limits = gameLimits();
    limits.awayAfter = 8;  // silence alone would take this long: the notice must do it
    limits.reconnectGrace = 3;
    ASSERT_NO_FATAL_FAILURE(startCluster(limits));
    ASSERT_NO_FATAL_FAILURE(startSimulators(resultScript() + "dump\n"));
    Player &ann = players[0], &ben = players[1];
    // Ann's game was told Ben's first throw: the match is under way on both.
    ASSERT_TRUE(ann.program.waitForOutput(" online message m ", 120));
    ben.program.kill();
    const double killed = relay::wallClock();
    ASSERT_TRUE(ann.program.waitForOutput(" online message o", limits.reconnectGrace + 20));
    const double took = relay::wallClock() - killed;
    // The broker may hear of the end a moment before the kill's wait returns.
    EXPECT_GE(took, limits.reconnectGrace - 0.2) << "the grace is waited out";
    EXPECT_LE(took, limits.reconnectGrace + 5) << "the broker's notice made Ben away at once";

    ASSERT_NO_FATAL_FAILURE(expectEndsWell(ann, 60));
    const std::string& out = ann.program.output();
    EXPECT_NE(out.find("pic=game/result/game_btn_menu.png id=3 "), std::string::npos)
        << "the result of a left match";
    EXPECT_EQ(out.find("pic=game/result/game_btn_retry.png"), std::string::npos) << "no rematch with nobody";
    const std::vector<relay::PlayedMatch> matches = relay::readMatches(out);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_TRUE(matches[0].opponentLeft);
    const relay::Replay played = relay::replay(matches[0]);
    EXPECT_EQ(played.error, "");
    EXPECT_FALSE(played.goal);
    ASSERT_TRUE(matches[0].gained.has_value());
    EXPECT_EQ(*matches[0].gained, played.cells[0]);
    EXPECT_EQ(matches[0].points, played.cells[0]);
    EXPECT_TRUE(cluster->service().waitForOutput("ends: away by 00000000000000b2", 5));
}

TEST(Simulator, InvitesAPlayerByNameOnceSignedIn) {
    const std::string dir = support::freshTestDir("relay-");
    RelayCluster cluster(dir, {kAnn, kBen});
    ASSERT_TRUE(cluster.start()) << cluster.error();
    // Heartbeats well inside the cluster's away limit (0.8 s), so Ben is never away meanwhile.
    online::OnlineHost::Settings beats;
    beats.heartbeat = 0.2;
    relay::RelayClient ben(cluster.login(kBen), kBen, "Ben", "fr", beats);
    ben.code(HostMessage::SignIn);
    ASSERT_TRUE(relay::pumpUntil(
        {&ben}, [&] { return ben.told("g1"); }, relay::kSignalBound));

    const std::string writable = dir + "ann/";
    ASSERT_TRUE(std::filesystem::create_directories(writable));
    ASSERT_TRUE(cluster.writeIdentity(writable, kAnn));
    std::ofstream(dir + "signin.script") << kSignIn;
    ChildProcess sim;
    ASSERT_TRUE(sim.start({RelayCluster::simulator(), "--writable", writable, "--online", cluster.url(),
                           "--name", "Ann", "--invite", "Ben", "--realtime", "5", dir + "signin.script"},
                          dir + "sim.log"));
    EXPECT_TRUE(relay::pumpUntil(
        {&ben}, [&] { return ben.told("i"); }, 20))
        << cluster.logs() << sim.output();
    ASSERT_TRUE(sim.waitForExit(20)) << sim.output();
    EXPECT_EQ(sim.exitCode(), 0) << sim.output();
}

}  // namespace
