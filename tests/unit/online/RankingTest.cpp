// The ranking of online points: what a match's end adds to each total (from the referee's cells,
// never from the points a game reports), kept in the record store or in memory, and the answer
// to a player's request (the top, shared ranks, the player's own rank) as its host hears it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OnlineWorld.h"
#include "host/online/Frame.h"
#include "host/online/PlayerNotice.h"
#include "host/online/Protocol.h"
#include "host/online/WireBytes.h"
#include "services/matchd/KeyValue.h"
#include "services/matchd/Referee.h"
#include "services/matchd/ShardLeases.h"

namespace {

using matchd::MemoryKeyValue;
using matchd::Referee;
using onlinetest::Player;
using Ranking = online::OnlineHost::Ranking;

// A store that counts how often the ranking keys are read whole.
class CountingStore : public MemoryKeyValue {
public:
    Status list(const std::string& prefix, std::vector<Entry>& out) override {
        if (prefix == "rank.") ++rankingReads;
        return MemoryKeyValue::list(prefix, out);
    }
    int rankingReads = 0;
};

std::vector<uint8_t> standing(uint32_t points, const std::string& name) {
    std::vector<uint8_t> out;
    online::WireBytes::putU32(out, points);
    online::WireBytes::putText(out, name, 17);
    return out;
}

uint32_t storedPoints(MemoryKeyValue& store, uint64_t player) {
    matchd::KeyValue::Entry e;
    if (store.get("rank." + online::playerIdText(player), e) != matchd::KeyValue::Status::OK) return 0;
    return uint32_t(e.value.at(0)) << 24 | uint32_t(e.value.at(1)) << 16 | uint32_t(e.value.at(2)) << 8 |
           uint32_t(e.value.at(3));
}

// One service, with the record store or without, and players on the in-memory broker.
struct Ranked {
    explicit Ranked(bool withStore)
        : transport(broker, "matchd"),
          leases(leaseStore, 1, leaseSettings()),
          service(transport, nullptr, serviceSettings()) {
        if (withStore) service.share(leases, records);
        transport.connect();
        service.start();
    }
    static matchd::ShardLeases::Settings leaseSettings() {
        matchd::ShardLeases::Settings s;
        s.shards = 8;
        s.renewEvery = 0.5;
        s.lifetime = 2;
        s.validFor = 1.5;
        return s;
    }
    static matchd::ServiceSettings serviceSettings() {
        matchd::ServiceSettings s = onlinetest::shortSettings();
        s.shards = 8;
        return s;
    }
    Player& add(uint64_t id, const std::string& name) {
        players.push_back(
            std::make_unique<Player>(broker, id, name, "kr", onlinetest::World::hostDefaults()));
        Player& p = *players.back();
        p.host.setRankingCallback([this, &p](const Ranking& r) { answers.emplace_back(&p, r); });
        return p;
    }
    void run(double seconds) {
        for (const double until = now + seconds; now < until - 1e-9;) {
            now += 0.05;
            service.poll(now);
            for (auto& p : players) p->host.poll(now);
            service.poll(now);
        }
    }
    /// Both signed in, paired and started, each reporting `reported` points of its own; the
    /// opener first.
    std::pair<Player*, Player*> start(Player& a, Player& b, int32_t reported) {
        for (Player* p : {&a, &b}) p->code(HostMessage::SignIn);
        run(0.3);
        for (Player* p : {&a, &b}) p->code(HostMessage::QuickMatch);
        run(0.3);
        for (Player* p : {&a, &b}) {
            p->code(HostMessage::OwnPoints, reported);
            p->code(HostMessage::BoardBuilt);
        }
        run(0.3);
        const bool aOpens = a.told("c0");
        a.take();
        b.take();
        mirror.start(0);
        return aOpens ? std::pair{&a, &b} : std::pair{&b, &a};
    }
    /// Plays moves by the rules, the side to move by the mirror referee; `moves` throws, or until
    /// the goal when 0.
    void play(Player* opener, Player* other, int moves) {
        static constexpr int kThrows[] = {3, 5, 6, 2, 4, 1, 6, 6, 5};
        for (int i = 0; moves == 0 ? i < 400 : i < moves; ++i) {
            const int side = mirror.toMove();
            Player* mover = side == 0 ? opener : other;
            const int value = kThrows[i % 9];
            const Referee::Verdict v = mirror.onThrow(side, value);
            mover->code(HostMessage::OwnThrow, value);
            if (v == Referee::Verdict::MOVED) {
                mover->code(HostMessage::OwnTurnOver);
                mirror.onTurnOver(side);
            }
            run(0.1);
            if (v == Referee::Verdict::GOAL) return;
        }
    }
    /// What `p` hears when it asks.
    std::optional<Ranking> ask(Player& p) {
        answers.clear();
        p.host.askRanking();
        run(0.3);
        for (auto& [who, r] : answers)
            if (who == &p) return r;
        return std::nullopt;
    }

    online::FakeBroker broker;
    online::FakeTransport transport;
    MemoryKeyValue leaseStore;
    CountingStore records;
    matchd::ShardLeases leases;
    matchd::MatchService service;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::pair<Player*, Ranking>> answers;
    Referee mirror;  // the rules as both games play them, opener as side 0
    double now = 0;
};

TEST(RankingPoints, AGoalGivesTheWinner200AndTheLoserItsCellNeverThePointsTheGamesReport) {
    for (const bool withStore : {false, true}) {
        Ranked r(withStore);
        Player& ann = r.add(0xa1, "Ann");
        Player& ben = r.add(0xb2, "Ben");
        if (withStore) {
            // An earlier match, added by another instance: an addition builds on it.
            r.records.put("rank." + online::playerIdText(0xa1), standing(1000, "Ann"));
            r.records.put("rank." + online::playerIdText(0xb2), standing(1000, "Ben"));
        }
        auto [opener, other] = r.start(ann, ben, 90000);
        r.play(opener, other, 0);
        ASSERT_TRUE(r.mirror.over()) << withStore;
        const int winner = r.mirror.cell(0) == Referee::kGoal ? 0 : 1;
        Player* won = winner == 0 ? opener : other;
        Player* lost = winner == 0 ? other : opener;
        const auto loserCell = static_cast<uint32_t>(r.mirror.cell(1 - winner));
        ASSERT_LT(loserCell, 200u);
        const uint32_t before = withStore ? 1000 : 0;

        const auto answer = r.ask(*lost);
        ASSERT_TRUE(answer) << withStore;
        ASSERT_EQ(answer->top.size(), 2u);
        EXPECT_EQ(answer->top[0].name, won->host.identity().name);
        EXPECT_EQ(answer->top[0].points, int32_t(before + 200)) << withStore;
        EXPECT_EQ(answer->top[0].rank, 1u);
        EXPECT_EQ(answer->top[1].points, int32_t(before + loserCell)) << withStore;
        EXPECT_EQ(answer->top[1].rank, 2u);
        EXPECT_EQ(answer->ownRank, 2u);
        EXPECT_EQ(answer->ownPoints, int32_t(before + loserCell));
        if (withStore) {
            EXPECT_EQ(storedPoints(r.records, won->host.identity().player), 1200u);
            EXPECT_EQ(storedPoints(r.records, lost->host.identity().player), 1000 + loserCell);
        }
    }
}

TEST(RankingPoints, ACheatOrAForfeitGivesTheCulpritNothingAndThePeerItsCellEvenWhenTheStoreWasAway) {
    struct Case {
        const char* what;
        bool withStore;
        bool storeAway;  // the store does not answer when the match ends
        bool forfeit;    // else a throw out of turn
    };
    const Case cases[] = {
        {"a throw out of turn, in memory", false, false, false},
        {"a forfeit, in the store", true, false, true},
        {"a throw out of turn while the store is away", true, true, false},
    };
    for (const Case& c : cases) {
        Ranked r(c.withStore);
        Player& ann = r.add(0xa1, "Ann");
        Player& ben = r.add(0xb2, "Ben");
        auto [opener, other] = r.start(ann, ben, 5000);
        r.play(opener, other, 4);
        const int culprit = c.forfeit ? r.mirror.toMove() : 1 - r.mirror.toMove();
        Player* bad = culprit == 0 ? opener : other;
        Player* peer = culprit == 0 ? other : opener;
        const auto peerCell = static_cast<uint32_t>(r.mirror.cell(1 - culprit));
        ASSERT_GT(peerCell, 0u) << c.what;
        r.records.down = c.storeAway;
        if (c.forfeit) {
            bad->code(HostMessage::GiveUp);
        } else {
            bad->code(HostMessage::OwnThrow, 3);
        }
        r.run(0.5);
        r.records.down = false;
        r.run(0.5);
        const auto& known = r.service.standings();
        ASSERT_TRUE(known.count(peer->host.identity().player)) << c.what;
        EXPECT_EQ(known.at(peer->host.identity().player).points, peerCell) << c.what;
        EXPECT_FALSE(known.count(bad->host.identity().player) && known.at(bad->host.identity().player).points)
            << c.what;
        if (c.withStore) {
            EXPECT_EQ(storedPoints(r.records, peer->host.identity().player), peerCell) << c.what;
            EXPECT_EQ(storedPoints(r.records, bad->host.identity().player), 0u) << c.what;
        }
    }
}

TEST(RankingAnswer, TheTopTwentySharesRanksOnEqualPointsAndTheOwnRankComesFromEveryoneAhead) {
    Ranked r(true);
    // 26 players in the store: 0x101 has 3000 points down to 0x11a with 500, every second total
    // shared by two.
    for (uint32_t i = 0; i < 26; ++i)
        r.records.put("rank." + online::playerIdText(0x101 + i),
                      standing(3000 - (i / 2) * 200, "Player" + std::to_string(i)));
    Player& last = r.add(0x11a, "Player25");
    Player& fresh = r.add(0xf0, "Fresh");
    for (Player* p : {&last, &fresh}) p->code(HostMessage::SignIn);
    r.run(0.3);

    const auto answer = r.ask(last);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->top.size(), 20u);
    const uint32_t ranks[] = {1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15, 17, 17, 19, 19};
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(answer->top[i].rank, ranks[i]) << i;
        EXPECT_EQ(answer->top[i].points, int32_t(3000 - (i / 2) * 200)) << i;
        EXPECT_EQ(answer->top[i].name, "Player" + std::to_string(i)) << "equal points: by name";
    }
    EXPECT_EQ(answer->ownRank, 25u) << "24 ahead, one level with it";
    EXPECT_EQ(answer->ownPoints, 600);

    const auto none = r.ask(fresh);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->ownRank, 0u) << "no points yet, no rank";
    EXPECT_EQ(none->ownPoints, 0);
    EXPECT_EQ(none->top.size(), 20u);

    // However many ask, the store's ranking keys are read at most once in kRankingReread.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(r.ask(last));
    EXPECT_EQ(r.records.rankingReads, 1);
    r.records.put("rank." + online::playerIdText(0x999), standing(9000, "Newcomer"));
    r.run(matchd::MatchService::kRankingReread);
    const auto later = r.ask(last);
    ASSERT_TRUE(later);
    EXPECT_EQ(r.records.rankingReads, 2);
    EXPECT_EQ(later->top[0].name, "Newcomer");
    EXPECT_EQ(later->ownRank, 26u);
}

TEST(RankingNotices, EncodeAndDecodeBackAndAShortPayloadIsNothing) {
    online::PlayerNotice entry{online::ToPlayer::RANKED};
    entry.rank = 7;
    entry.points = 123456;
    entry.name = "Ælfrida Ødegård-Ünal";  // longer than a frame has room for: cut at a character
    const auto bytes = entry.encode();
    ASSERT_LE(bytes.size(), online::Frame::kMaxPayload);
    const auto back = online::PlayerNotice::decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rank, 7u);
    EXPECT_EQ(back->points, 123456);
    EXPECT_EQ(entry.name.rfind(back->name, 0), 0u) << "a prefix of the name";
    EXPECT_GE(back->name.size(), 20u);

    online::PlayerNotice own{online::ToPlayer::OWN_RANK};
    own.rank = 4000000;
    own.points = 9;
    own.count = 20;
    const auto ownBack = online::PlayerNotice::decode(own.encode());
    ASSERT_TRUE(ownBack);
    EXPECT_EQ(ownBack->rank, 4000000u);
    EXPECT_EQ(ownBack->points, 9);
    EXPECT_EQ(ownBack->count, 20);

    for (auto shorter : {bytes, own.encode()}) {
        shorter.resize(shorter.front() == uint8_t(online::ToPlayer::RANKED) ? 8 : 9);
        EXPECT_FALSE(online::PlayerNotice::decode(shorter).has_value()) << int(shorter.front());
    }
}

// The host's side: asked before the sign-in is done and over a link that loses or repeats frames,
// the answer comes whole and once, from a poll and never from inside the call.
TEST(RankingHost, TheAnswerComesWholeAndOnceFromAPollWhateverTheLinkDoes) {
    struct Case {
        const char* what;
        int everyNth;  // the filter's period
        int copies;    // what it does to every n-th frame
    };
    const Case cases[] = {
        {"a clean link", 1, 1}, {"every third frame lost", 3, 0}, {"every frame twice", 1, 2}};
    for (const Case& c : cases) {
        Ranked r(true);
        for (uint32_t i = 0; i < 22; ++i)
            r.records.put("rank." + online::playerIdText(0x101 + i),
                          standing(5000 - i * 10, "P" + std::to_string(i)));
        Player& ann = r.add(0x101 + 21, "P21");
        int n = 0;
        r.broker.setFilter([&](const std::string&, const std::vector<uint8_t>&) {
            return ++n % c.everyNth == 0 ? c.copies : 1;
        });
        ann.code(HostMessage::SignIn);
        ann.host.askRanking();
        ann.host.poll(r.now);
        EXPECT_TRUE(r.answers.empty()) << c.what << ": nothing before the service answered";
        r.run(3);
        ASSERT_EQ(r.answers.size(), 1u) << c.what;
        const Ranking& got = r.answers[0].second;
        ASSERT_EQ(got.top.size(), 20u) << c.what;
        for (size_t i = 0; i < 20; ++i) EXPECT_EQ(got.top[i].name, "P" + std::to_string(i)) << c.what;
        EXPECT_EQ(got.ownRank, 22u) << c.what;
        EXPECT_EQ(got.ownPoints, 4790) << c.what;
    }
}

}  // namespace
