// The scenario driver as an online player: torvanel-sim with --online runs the real game, whose
// host codes reach the match service through the real broker. Two of them, each with a script
// and a writable directory of its own, are how two real games play each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "host/online/Protocol.h"
#include "online/RelayClient.h"
#include "online/RelayCluster.h"
#include "support/TestDir.h"

namespace {

using relay::ChildProcess;
using relay::RelayCluster;

constexpr uint64_t kAnn = 0xa1, kBen = 0xb2;

// The menu, the side bar, its sign-in button (the game sends host code 50), then a second of the
// game's time for the answer, at five times the wall clock.
constexpr const char* kSignIn =
    "launch\n"
    "advance 1.5\n"
    "tap 432 33\n"
    "advance 0.3\n"
    "tap 312 160\n"
    "advance 1\n";

TEST(Simulator, SignsInToTheMatchServiceWithTheIdKeptInItsWritableDirectory) {
    const std::string dir = support::freshTestDir("relay-");
    RelayCluster cluster(dir, {kAnn});
    ASSERT_TRUE(cluster.start()) << cluster.error();
    const std::string writable = dir + "ann/";
    ASSERT_TRUE(std::filesystem::create_directories(writable));
    ASSERT_TRUE(RelayCluster::writeIdentity(writable, kAnn));
    std::ofstream(dir + "signin.script") << kSignIn;

    ChildProcess sim;
    ASSERT_TRUE(
        sim.start({RelayCluster::simulator(), "--writable", writable, "--online", cluster.playerUrl(kAnn),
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

// A whole online match between two real games: signed in, a quick match from the side bar, and,
// once the board is built and the match started, the auto button plays it to the result, whose
// points are the last host messages (75: the total).
constexpr const char* kDuel =
    "launch\n"
    "advance 1.2\n"
    "tap 432 33\n"
    "advance 0.3\n"
    "tap 312 160\n"
    "advance 1\n"
    "tap 460 300\n"
    "await 53 60\n"
    "advance 2\n"
    "tap 48 64\n"
    "await 75 900\n"
    "advance 1\n"
    "records\n";

TEST(Simulator, TwoGamesPlayAWholeMatchThroughTheBrokerToOneWinAndOneLoss) {
    const std::string dir = support::freshTestDir("relay-");
    // A game's frame can take a while in the sanitizer build: the usual limits, not the short ones.
    RelayCluster::Limits limits;
    limits.awayAfter = 5;
    limits.reconnectGrace = 10;
    limits.searchTimeout = 25;
    RelayCluster cluster(dir, {kAnn, kBen}, limits);
    ASSERT_TRUE(cluster.start()) << cluster.error();
    std::ofstream(dir + "duel.script") << kDuel;
    struct Side {
        uint64_t id;
        const char* name;
        ChildProcess sim;
    };
    Side sides[2] = {{kAnn, "Ann", {}}, {kBen, "Ben", {}}};
    for (Side& side : sides) {
        const std::string writable = dir + side.name + "/";
        ASSERT_TRUE(std::filesystem::create_directories(writable));
        ASSERT_TRUE(RelayCluster::writeIdentity(writable, side.id));
        ASSERT_TRUE(side.sim.start(
            {RelayCluster::simulator(), "--writable", writable, "--online", cluster.playerUrl(side.id),
             "--name", side.name, "--realtime", "10", dir + "duel.script"},
            writable + "sim.log"));
    }
    std::vector<int> points;
    for (Side& side : sides) {
        ASSERT_TRUE(side.sim.waitForExit(150)) << side.name << "\n" << side.sim.output() << cluster.logs();
        const std::string& out = side.sim.output();
        EXPECT_EQ(side.sim.exitCode(), 0) << out;
        EXPECT_EQ(out.find(" error "), std::string::npos) << side.name << "\n" << out;
        const size_t at = out.find("record SaveKind_MultiGamePoint ");
        ASSERT_NE(at, std::string::npos) << side.name << "\n" << out;
        points.push_back(std::stoi(out.substr(at + 31)));
    }
    // The winner's points grew by 200; the loser's by its piece's cell, below 100.
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points[1], 200) << cluster.logs();
    EXPECT_GE(points[0], 0);
    EXPECT_LT(points[0], 100);
    EXPECT_TRUE(cluster.service().waitForOutput(" won by ", 5)) << cluster.logs();
    EXPECT_EQ(cluster.service().output().find("violation"), std::string::npos) << cluster.logs();
}

TEST(Simulator, InvitesAPlayerByNameOnceSignedIn) {
    const std::string dir = support::freshTestDir("relay-");
    RelayCluster cluster(dir, {kAnn, kBen});
    ASSERT_TRUE(cluster.start()) << cluster.error();
    relay::RelayClient ben(cluster.playerUrl(kBen), kBen, "Ben", "fr", online::OnlineHost::Settings());
    ben.code(HostMessage::SignIn);
    ASSERT_TRUE(relay::pumpUntil(
        {&ben}, [&] { return ben.told("g1"); }, 5));

    const std::string writable = dir + "ann/";
    ASSERT_TRUE(std::filesystem::create_directories(writable));
    ASSERT_TRUE(RelayCluster::writeIdentity(writable, kAnn));
    std::ofstream(dir + "signin.script") << kSignIn;
    ChildProcess sim;
    ASSERT_TRUE(
        sim.start({RelayCluster::simulator(), "--writable", writable, "--online", cluster.playerUrl(kAnn),
                   "--name", "Ann", "--invite", "Ben", "--realtime", "5", dir + "signin.script"},
                  dir + "sim.log"));
    EXPECT_TRUE(relay::pumpUntil(
        {&ben}, [&] { return ben.told("i"); }, 20))
        << cluster.logs() << sim.output();
    ASSERT_TRUE(sim.waitForExit(20)) << sim.output();
    EXPECT_EQ(sim.exitCode(), 0) << sim.output();
}

}  // namespace
