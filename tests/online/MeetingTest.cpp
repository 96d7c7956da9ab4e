// Two match services share the players of a three-broker cluster through the store; two real
// games (torvanel-sim) whose players belong to shards of different services search for a quick
// match, each alone on its own service. They meet through an offer in the store: one service
// hands its player over to the other's shard, and the match plays to its end there.
//
// Bounds: the services split the shards within 60 s of their start (a loaded machine's JetStream
// can take a while), the pairing comes within the search's 25 s, and the games have 300 s (ten
// times the wall clock) to end.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/online/Protocol.h"
#include "online/RelayClient.h"
#include "online/RelayCluster.h"
#include "online/TwoGames.h"
#include "services/matchd/MatchService.h"

namespace {

using relay::RelayCluster;

constexpr uint32_t kShards = 8;  // as RelayCluster configures the services

class Meeting : public relay::TwoGames {
protected:
    /// The shards service `index` says it holds now.
    std::set<uint32_t> held(int index) {
        relay::ChildProcess& service = cluster->service(index);
        service.drain();
        std::set<uint32_t> shards;
        const std::string& out = service.output();
        for (size_t at = out.find("matchd: shard "); at != std::string::npos;
             at = out.find("matchd: shard ", at + 1)) {
            const size_t number = at + 14;
            const size_t end = out.find_first_not_of("0123456789", number);
            if (end == number || end == std::string::npos) continue;
            const auto shard = static_cast<uint32_t>(std::stoul(out.substr(number, end - number)));
            if (out.compare(end, 8, " taken: ") == 0) shards.insert(shard);
            if (out.compare(end, 6, " gone ") == 0) shards.erase(shard);
        }
        return shards;
    }
};

TEST_F(Meeting, TwoLoneSearchersOfDifferentServicesMeetByQuickMatch) {
    ASSERT_NO_FATAL_FAILURE(startCluster(gameLimits(), RelayCluster::Shape{3, 2, true}));
    // Wait for the split: the first service took every shard, the second takes half of them.
    std::set<uint32_t> shards[2];
    const double until = relay::wallClock() + 60;
    while (relay::wallClock() < until) {
        shards[0] = held(0);
        shards[1] = held(1);
        if (shards[0].size() == kShards / 2 && shards[1].size() == kShards / 2) break;
        // Until the second one says it took a shard it lacks (or a short while): then the logs
        // are read again.
        uint32_t lacking = 0;
        while (shards[1].count(lacking)) ++lacking;
        cluster->service(1).waitForOutput("matchd: shard " + std::to_string(lacking) + " taken: ", 0.3);
    }
    ASSERT_EQ(shards[1].size(), kShards / 2) << "the services did not share the shards";
    // Each player of a shard of its own service.
    for (int i = 0; i < 2; ++i) {
        uint64_t id = players[i].id;
        while (!shards[i].count(matchd::MatchService::shardOf(id, kShards))) ++id;
        players[i].id = id;
        ASSERT_FALSE(cluster->mintPlayer(id).empty());
        ASSERT_TRUE(cluster->writeIdentity(players[i].writable, id));
    }
    startSimulators(resultScript() + "advance 30\n");
    // One service handed its player over to the other's shard, and that one paired them.
    bool handedOver = false;
    const double pairedBy = relay::wallClock() + 60;
    while (!handedOver && relay::wallClock() < pairedBy)
        for (int i = 0; i < 2 && !handedOver; ++i)
            handedOver = cluster->service(i).waitForOutput(" came to shard ", 0.3);
    ASSERT_TRUE(handedOver) << "nobody took the other's offer";
    for (Player& p : players) ASSERT_NO_FATAL_FAILURE(expectEndsWell(p, 300));
    expectMirroredMatches(players[0].program.output(), players[1].program.output(), 1);
    for (Player& p : players) {
        const std::string& out = p.program.output();
        const std::string played = out.substr(0, out.find("(III)V 75 "));
        for (const char* notice :
             {"online message o", "online message x", "online message e", "online message b"})
            EXPECT_EQ(played.find(notice), std::string::npos) << p.name << ": " << notice;
    }
}

}  // namespace
