// The scenario driver as an online player: torvanel-sim with --online runs the real game, whose
// host codes reach the match service through the real broker. Two of them, each with a script
// and a writable directory of its own, are how two real games play each other.
#include <gtest/gtest.h>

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
