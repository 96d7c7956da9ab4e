// Match services that carry on each other's matches: three brokers in a cluster with JetStream,
// two match services sharing the players through the store replicated on all three, and two real
// games (torvanel-sim) in a match. The service that has the match dies with SIGKILL, or the broker
// it is connected to does, mid-match: the match plays on to its goal with each side's throws as the
// other was told them and the points of the board's rules, and neither game is told anything else.
//
// Bounds: the services renew their leases every second and take a lease unchanged for 6 s, so the
// pause is some 7 s, inside the hosts' 15 s without a word; the games have 300 s (ten times the
// wall clock) to end, for a loaded machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/RelayClient.h"
#include "online/RelayCluster.h"
#include "online/TwoGames.h"

namespace {

using relay::RelayCluster;

// After its result, a game stays 3 s more (game time runs ten times the wall clock): the other one
// may hear of the last throw a moment later than the thrower saw it, and a game that ends makes
// its peer's an opponent left.
constexpr const char* kLinger = "advance 30\n";

class Failover : public relay::TwoGames {
protected:
    void startGames() {
        ASSERT_NO_FATAL_FAILURE(startCluster(gameLimits(), RelayCluster::Shape{3, 2, true}));
        startSimulators(resultScript() + kLinger);
    }

    /// The service that paired them (it says so), `seconds` at most; -1 for none.
    int owner(double seconds) {
        const double until = relay::wallClock() + seconds;
        while (relay::wallClock() < until) {
            for (int i = 0; i < cluster->services(); ++i)
                if (cluster->service(i).waitForOutput(" and 00000000000000", 0.2)) return i;
        }
        return -1;
    }

    /// Both games ended well after one whole match, and neither was told of a leaving or a failure
    /// before its result (after it, the other game's end is a leaving).
    void expectCarriedOn() {
        for (Player& p : players) ASSERT_NO_FATAL_FAILURE(expectEndsWell(p, 300));
        expectMirroredMatches(players[0].program.output(), players[1].program.output(), 1);
        for (Player& p : players) {
            const std::string& out = p.program.output();
            const std::string played = out.substr(0, out.find("(III)V 75 "));
            for (const char* notice : {"online message o", "online message x", "online message e",
                                       "online message d", "online message b"})
                EXPECT_EQ(played.find(notice), std::string::npos) << p.name << ": " << notice;
        }
    }
};

TEST_F(Failover, TheMatchOfAKilledServiceIsCarriedOnByTheOtherWithoutANotice) {
    ASSERT_NO_FATAL_FAILURE(startGames());
    const int first = owner(120);
    ASSERT_GE(first, 0) << "nobody paired them";
    // A throw went across: the match is under way.
    ASSERT_TRUE(players[0].program.waitForOutput(" online message m ", 120));
    cluster->service(first).kill();
    ASSERT_NO_FATAL_FAILURE(expectCarriedOn());
    EXPECT_TRUE(cluster->service(1 - first).waitForOutput(" 1 matches", 5)) << "the survivor took the match";
}

TEST_F(Failover, TheMatchOutlivesTheBrokerItsServiceWasConnectedTo) {
    ASSERT_NO_FATAL_FAILURE(startGames());
    const int first = owner(120);
    ASSERT_GE(first, 0) << "nobody paired them";
    ASSERT_TRUE(players[0].program.waitForOutput(" online message m ", 120));
    cluster->stopBroker(cluster->brokerOf(first));
    ASSERT_NO_FATAL_FAILURE(expectCarriedOn());
}

}  // namespace
