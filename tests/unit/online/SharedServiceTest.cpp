// Several match service instances sharing the players: the shard leases on their own (a virtual
// clock, the in-memory store), then whole services on the in-memory broker that carry on each
// other's matches from the records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "OnlineWorld.h"
#include "host/online/Protocol.h"
#include "host/online/WireBytes.h"
#include "services/matchd/KeyValue.h"
#include "services/matchd/Referee.h"
#include "services/matchd/ShardLeases.h"

namespace {

using matchd::MemoryKeyValue;
using matchd::ShardLeases;
using onlinetest::Player;
using Words = std::vector<std::string>;

ShardLeases::Settings leaseSettings() {
    ShardLeases::Settings s;
    s.shards = 8;
    s.renewEvery = 0.5;
    s.lifetime = 2;
    s.validFor = 1.5;
    return s;
}

// Instances ticking on one store; after every step no shard is served by two at once.
struct Leases {
    MemoryKeyValue store;
    std::vector<std::unique_ptr<ShardLeases>> instances;
    std::vector<bool> alive;
    std::function<bool(uint32_t)> idle = [](uint32_t) { return true; };
    double now = 0;

    ShardLeases& add(uint64_t id) {
        instances.push_back(std::make_unique<ShardLeases>(store, id, leaseSettings()));
        alive.push_back(true);
        return *instances.back();
    }
    void run(double seconds) {
        for (const double until = now + seconds; now < until - 1e-9;) {
            now += 0.05;
            for (size_t i = 0; i < instances.size(); ++i)
                if (alive[i]) instances[i]->tick(now, idle);
            for (uint32_t shard = 0; shard < 8; ++shard) {
                int owners = 0;
                for (const auto& l : instances) owners += l->owns(shard, now) ? 1 : 0;
                ASSERT_LE(owners, 1) << "shard " << shard << " at " << now;
            }
        }
    }
    size_t owned(size_t i) const {
        size_t n = 0;
        for (uint32_t shard = 0; shard < 8; ++shard) n += instances[i]->owns(shard, now) ? 1u : 0u;
        return n;
    }
};

TEST(ShardLeases, ASecondInstanceGetsHalfTheIdleShardsAndADeadOnesShardsMoveWholeAfterTheirLifetime) {
    Leases l;
    l.add(1);
    l.run(0.1);
    EXPECT_EQ(l.owned(0), 8u) << "alone, it serves every shard";
    l.add(2);
    l.run(2);
    EXPECT_EQ(l.owned(0), 4u);
    EXPECT_EQ(l.owned(1), 4u);

    l.add(3);
    l.run(2);
    EXPECT_EQ(l.owned(0) + l.owned(1) + l.owned(2), 8u);
    EXPECT_GE(l.owned(2), 2u);
    const size_t before = l.owned(0) + l.owned(1);
    std::vector<uint32_t> third;
    for (uint32_t shard = 0; shard < 8; ++shard)
        if (l.instances[2]->owns(shard, l.now)) third.push_back(shard);

    l.idle = [](uint32_t) { return false; };  // each shard has a live match
    l.alive[2] = false;                       // killed: no more renewals
    l.run(1.4);
    EXPECT_EQ(l.owned(0) + l.owned(1), before) << "its leases are still within their lifetime";
    l.run(2);
    EXPECT_EQ(l.owned(0) + l.owned(1), 8u) << "every shard has an owner again";
    for (uint32_t shard : third)
        EXPECT_TRUE(l.instances[0]->owns(shard, l.now))
            << "all of the dead one's shards to one taker: " << shard;
}

TEST(ShardLeases, BusyShardsStayAndAStoreAwayLapsesTheLeasesWhichComeBackWithIt) {
    Leases l;
    l.add(1);
    l.run(0.1);
    l.idle = [](uint32_t shard) { return shard < 2; };  // shards 2..7 have live matches
    l.add(2);
    l.run(2);
    EXPECT_EQ(l.owned(0), 6u) << "only idle shards are given back";
    EXPECT_EQ(l.owned(1), 2u);

    l.store.down = true;
    l.run(1.4);
    EXPECT_EQ(l.owned(0), 6u) << "still within what the last renewal allows";
    l.run(0.3);
    EXPECT_EQ(l.owned(0) + l.owned(1), 0u) << "nobody serves what it cannot renew";
    l.store.down = false;
    l.run(1);
    EXPECT_EQ(l.owned(0) + l.owned(1), 8u) << "the owners renew their own leases";
}

// The record store, whose ranking keys can be made not to answer (an instance that stops before
// it adds a match's points to the totals).
class RecordStore : public MemoryKeyValue {
public:
    Status get(const std::string& key, Entry& out) override {
        return refused(key) ? Status::FAILED : MemoryKeyValue::get(key, out);
    }
    Status create(const std::string& key, const std::vector<uint8_t>& value, uint64_t& revision) override {
        return refused(key) ? Status::FAILED : MemoryKeyValue::create(key, value, revision);
    }
    Status update(const std::string& key, const std::vector<uint8_t>& value, uint64_t& revision) override {
        if (refused(key)) return Status::FAILED;
        if (unansweredOffers > 0 && key.rfind("meet.", 0) == 0) {
            // The store's answer is lost: the update went through, or not, and nobody is told.
            --unansweredOffers;
            if (unansweredApplies) MemoryKeyValue::update(key, value, revision);
            return Status::FAILED;
        }
        return MemoryKeyValue::update(key, value, revision);
    }
    /// The total the store holds for `player`.
    uint32_t points(uint64_t player) {
        Entry e;
        if (MemoryKeyValue::get("rank." + online::playerIdText(player), e) != Status::OK) return 0;
        return uint32_t(e.value.at(0)) << 24 | uint32_t(e.value.at(1)) << 16 | uint32_t(e.value.at(2)) << 8 |
               uint32_t(e.value.at(3));
    }
    /// The awards on record, not added to the totals or not erased yet.
    std::vector<Entry> awards() {
        std::vector<Entry> all, out;
        list("", all);
        for (Entry& e : all)
            if (e.key.find(".a.") != std::string::npos) out.push_back(std::move(e));
        return out;
    }
    bool refuseRanking = false;
    int unansweredOffers = 0;  // updates of offers whose answer is lost
    bool unansweredApplies = true;

private:
    bool refused(const std::string& key) const { return refuseRanking && key.rfind("rank.", 0) == 0; }
};

// Match services on one broker and one store.
class SharedServices : public ::testing::Test {
protected:
    struct Instance {
        Instance(online::FakeBroker& broker, MemoryKeyValue& leaseStore, MemoryKeyValue& records, uint64_t id)
            : transport(broker, "matchd"),
              leases(leaseStore, id, leaseSettings()),
              service(transport, nullptr, settings(id)) {
            service.share(leases, records);
            transport.connect();
            service.start();
        }
        static matchd::ServiceSettings settings(uint64_t id) {
            matchd::ServiceSettings s = onlinetest::shortSettings();
            s.shards = 8;
            s.seed = static_cast<uint32_t>(id);
            return s;
        }
        online::FakeTransport transport;
        ShardLeases leases;
        matchd::MatchService service;
    };

    Instance& add(uint64_t id) {
        instances.push_back(std::make_unique<Instance>(broker, leaseStore, records, id));
        return *instances.back();
    }
    Player& addPlayer(uint64_t id, const std::string& name, uint32_t nonce = 0) {
        players.push_back(
            std::make_unique<Player>(broker, id, name, "kr", onlinetest::World::hostDefaults(), nonce));
        return *players.back();
    }
    void run(double seconds) {
        for (const double until = now + seconds; now < until - 1e-9;) {
            now += 0.05;
            for (auto& i : instances)
                if (i) i->service.poll(now);
            for (auto& p : players)
                if (!p->frozen) p->host.poll(now);
            for (auto& i : instances)
                if (i) i->service.poll(now);
        }
    }
    /// The instance that has the match.
    size_t owner() const {
        for (size_t i = 0; i < instances.size(); ++i)
            if (instances[i] && instances[i]->service.matches() == 1) return i;
        return instances.size();
    }
    /// Ann and Ben signed in, paired and started; the opener first.
    std::pair<Player*, Player*> start() {
        Player& ann = addPlayer(0xa1, "Ann");
        Player& ben = addPlayer(0xb2, "Ben");
        for (Player* p : {&ann, &ben}) p->code(HostMessage::SignIn);
        run(0.3);
        for (Player* p : {&ann, &ben}) p->code(HostMessage::QuickMatch);
        run(0.3);
        for (Player* p : {&ann, &ben}) {
            p->code(HostMessage::OwnPoints, 30);
            p->code(HostMessage::BoardBuilt);
        }
        run(0.3);
        const Words toldAnn = ann.takeMessages();
        ben.take();
        EXPECT_FALSE(toldAnn.empty());
        const bool annOpens = !toldAnn.empty() && toldAnn.back() == "c0";
        referee.start(0);  // the opener is side 0 here
        return annOpens ? std::make_pair(&ann, &ben) : std::make_pair(&ben, &ann);
    }
    /// One turn of `mover` with `value`, checked against a referee of the test's own; the
    /// verdict.
    matchd::Referee::Verdict turn(Player& mover, Player& peer, int index, int value) {
        mover.code(HostMessage::OwnThrow, value);
        const matchd::Referee::Verdict v = referee.onThrow(index, value);
        if (v == matchd::Referee::Verdict::MOVED) {
            mover.code(HostMessage::OwnTurnOver);
            referee.onTurnOver(index);
        }
        run(0.3);
        Words expected{"m" + std::to_string(value)};
        if (v == matchd::Referee::Verdict::MOVED) expected.push_back("t");
        EXPECT_EQ(peer.takeMessages(), expected);
        EXPECT_TRUE(mover.takeMessages().empty());
        return v;
    }
    /// Plays to the goal with seeded throws, `between` called after each turn.
    void playOut(Player& opener, Player& other, const std::function<void(int)>& between) {
        std::mt19937 dice(5);
        Player* side[2] = {&opener, &other};
        for (int turns = 0; turns < 400; ++turns) {
            const int index = referee.toMove();
            const int value = int(dice() % 6) + 1;
            if (turn(*side[index], *side[1 - index], index, value) == matchd::Referee::Verdict::GOAL) return;
            if (HasFailure()) return;
            between(turns);
        }
        ADD_FAILURE() << "no goal";
    }

    online::FakeBroker broker;
    MemoryKeyValue leaseStore;
    RecordStore records;
    std::vector<std::unique_ptr<Instance>> instances;
    std::vector<std::unique_ptr<Player>> players;
    matchd::Referee referee;
    double now = 0;
};

TEST_F(SharedServices, TwoInstancesAnswerEachHelloOnce) {
    add(1);
    run(0.2);
    add(2);
    run(2);  // the second one takes half the shards
    EXPECT_EQ(instances[0]->leases.held(), 4u);
    EXPECT_EQ(instances[1]->leases.held(), 4u);
    broker.clearLog();
    start();
    size_t welcomes = 0;
    for (const auto& m : broker.log())
        if (m.subject.rfind("tv.p.", 0) == 0) {
            const auto f = online::Frame::decode(m.data);
            const auto n = f && f->type == online::FrameType::CONTROL
                               ? online::PlayerNotice::decode(f->payload)
                               : std::nullopt;
            if (n && n->kind == online::ToPlayer::WELCOME) ++welcomes;
            EXPECT_FALSE(n && n->kind == online::ToPlayer::RESET) << "no instance resets another's player";
        }
    EXPECT_EQ(welcomes, 2u) << "one welcome for each of the two hellos";
    EXPECT_EQ(instances[0]->service.counters().dropped + instances[1]->service.counters().dropped, 0u);
    EXPECT_GT(instances[0]->service.counters().elsewhere + instances[1]->service.counters().elsewhere, 0u);
}

TEST_F(SharedServices, AKilledInstancesMatchIsCarriedOnByTheOtherWithoutANotice) {
    add(1);
    run(0.2);
    add(2);
    run(2);
    auto [opener, other] = start();
    const size_t first = owner();
    ASSERT_LT(first, 2u);
    bool killed = false;
    playOut(*opener, *other, [&](int turns) {
        if (turns != 5) return;
        instances[first].reset();  // gone without a word: its leases lapse
        killed = true;
        run(3);  // the pause: a lifetime, then the survivor's next look
    });
    EXPECT_TRUE(killed);
    EXPECT_EQ(owner(), 1 - first) << "the survivor has the match";
    EXPECT_TRUE(opener->takeMessages().empty());
    EXPECT_TRUE(other->takeMessages().empty()) << "neither game was told anything but the moves";
}

TEST_F(SharedServices, EveryInstanceRestartedFromTheRecordsCarriesTheMatchOn) {
    add(1);
    run(0.2);
    auto [opener, other] = start();
    playOut(*opener, *other, [&](int turns) {
        if (turns != 4) return;
        instances.clear();  // all of them, at once
        add(3);
        add(4);
        run(3);
    });
    EXPECT_EQ(owner() < instances.size(), true);
    EXPECT_TRUE(opener->takeMessages().empty());
    EXPECT_TRUE(other->takeMessages().empty());
}

TEST_F(SharedServices, ACleanStopHandsTheShardsOverAtOnce) {
    add(1);
    run(0.2);
    add(2);
    run(2);
    auto [opener, other] = start();
    const size_t first = owner();
    ASSERT_LT(first, 2u);
    instances[first]->service.stop();
    instances[first].reset();
    run(0.7);  // the survivor's next look, no lifetime waited
    EXPECT_EQ(owner(), 1 - first);
    EXPECT_EQ(turn(*opener, *other, 0, 3), matchd::Referee::Verdict::MOVED);
}

// A match's points are on record with its end; they reach the totals once, whether its instance
// stops before it adds them (the next owner adds them) or after, before it erased their record
// (the next owner finds them added).
TEST_F(SharedServices, AMatchsPointsCountOnceWhicheverStepItsInstanceStopsAt) {
    add(1);
    run(0.2);
    add(2);
    run(2);
    auto [opener, other] = start();
    const size_t first = owner();
    ASSERT_LT(first, 2u);
    records.refuseRanking = true;
    playOut(*opener, *other, [](int) {});
    run(0.3);
    const int winner = referee.cell(0) == matchd::Referee::kGoal ? 0 : 1;
    const uint64_t ids[2] = {opener->host.identity().player, other->host.identity().player};
    const auto loserCell = static_cast<uint32_t>(referee.cell(1 - winner));
    const std::vector<matchd::KeyValue::Entry> onRecord = records.awards();
    ASSERT_EQ(onRecord.size(), 2u) << "the winner's and the loser's, with the match's end";
    EXPECT_EQ(records.points(ids[winner]), 0u);

    instances[first].reset();  // it stops before adding them
    records.refuseRanking = false;
    run(3);
    EXPECT_EQ(records.points(ids[winner]), matchd::MatchService::kWinPoints) << "the next owner adds them";
    EXPECT_EQ(records.points(ids[1 - winner]), loserCell);
    EXPECT_TRUE(records.awards().empty());

    for (const auto& e : onRecord) records.put(e.key, e.value);  // added, but stopped before erasing
    instances[1 - first].reset();
    add(3);
    run(3);
    EXPECT_EQ(instances[2]->leases.held(), 8u);
    EXPECT_EQ(records.points(ids[winner]), matchd::MatchService::kWinPoints) << "counted once";
    EXPECT_EQ(records.points(ids[1 - winner]), loserCell);
    EXPECT_TRUE(records.awards().empty());
}

TEST_F(SharedServices, AMoveGoesOutOnlyOnceTheStoreTookItsRecordAndARefusedRecordIsWrittenAgain) {
    add(1);
    run(0.2);
    auto [opener, other] = start();
    Player* side[2] = {opener, other};
    // One turn of side `index`, by hand: what its peer must be told.
    auto move = [&](int index, int value) {
        side[index]->code(HostMessage::OwnThrow, value);
        Words expected{"m" + std::to_string(value)};
        if (referee.onThrow(index, value) == matchd::Referee::Verdict::MOVED) {
            side[index]->code(HostMessage::OwnTurnOver);
            referee.onTurnOver(index);
            expected.push_back("t");
        }
        return expected;
    };

    // The store slow to answer: the service goes on, the relayed move waits for its record,
    // longer than a resend takes, and then goes out once.
    records.slow = true;
    Words expected = move(0, 3);
    run(1.2);
    EXPECT_TRUE(other->takeMessages().empty()) << "nothing goes out before the store answered";
    records.slow = false;
    run(0.3);
    EXPECT_EQ(other->takeMessages(), expected);

    // The store refuses the batch: nothing of it goes out; once the store is back the record
    // is written again and the move goes (the channels resend it).
    records.down = true;
    expected = move(1, 2);
    run(1.2);
    EXPECT_TRUE(opener->takeMessages().empty());
    EXPECT_GT(instances[0]->service.counters().storeFailures, 0u);
    records.down = false;
    run(1.5);
    EXPECT_EQ(opener->takeMessages(), expected);

    // What the store holds now is the match as the players know it: an instance started from
    // the records carries it on.
    instances.clear();
    add(2);
    run(3);
    ASSERT_EQ(owner(), 0u);
    EXPECT_EQ(turn(*opener, *other, 0, 4), matchd::Referee::Verdict::MOVED);
}

}  // namespace

namespace {

// Records written before players' records named their offers (version 1) still carry a match on.
TEST_F(SharedServices, RecordsOfTheFormerVersionCarryTheMatchOn) {
    add(1);
    run(0.2);
    auto [opener, other] = start();
    std::vector<matchd::KeyValue::Entry> stored;
    ASSERT_EQ(records.list("", stored), matchd::KeyValue::Status::OK);
    for (auto e : stored) {
        e.value[0] = 1;
        if (e.key.find(".p.") != std::string::npos) {
            // Version, id, shard, nonce, session, epoch, the names ("Ann" or "Ben", "kr"), match
            // and flags: then the offer's kind and serial, which version 1 does not have.
            const size_t offer = 1 + 8 + 4 * 4 + (1 + 3) + (1 + 2) + 4 + 1;
            e.value.erase(e.value.begin() + offer, e.value.begin() + offer + 9);
        }
        records.put(e.key, e.value);
    }
    instances.clear();
    add(2);
    run(3);
    ASSERT_EQ(owner(), 0u);
    EXPECT_EQ(turn(*opener, *other, 0, 4), matchd::Referee::Verdict::MOVED);
}

TEST_F(SharedServices, DamagedRecordsAreSkippedAndCountedAndTheRestCarryOn) {
    add(1);
    run(0.2);
    auto [opener, other] = start();
    std::vector<matchd::KeyValue::Entry> stored;
    ASSERT_EQ(records.list("", stored), matchd::KeyValue::Status::OK);
    ASSERT_EQ(stored.size(), 3u) << "two players and their match";
    // Beside each good record, damaged copies of it under keys of the same shard.
    size_t damaged = 0;
    for (const auto& e : stored) {
        const std::string prefix = e.key.substr(0, e.key.rfind('.') + 1);
        std::vector<std::vector<uint8_t>> bad = {
            {},                                      // empty
            {e.value.begin(), e.value.end() - 1},    // cut short
            {e.value.begin(), e.value.begin() + 9},  // cut in the middle
            e.value,                                 // a byte too many
            e.value,                                 // another version
        };
        bad[3].push_back(0);
        bad[4][0] = 99;
        for (const auto& v : bad) records.put(prefix + "ffff" + std::to_string(damaged++), v);
    }
    records.put(stored.front().key.substr(0, stored.front().key.find('.') + 1) + "x.1", {1, 2, 3});
    std::vector<std::string> lines;
    instances.clear();
    Instance& next = add(2);
    next.service.setLog([&](const std::string& line) { lines.push_back(line); });
    run(3);
    ASSERT_EQ(owner(), 0u) << "the new instance has the match";
    size_t unreadable = 0;
    for (const std::string& line : lines)
        if (const size_t at = line.find(" unreadable records"); at != std::string::npos)
            unreadable += std::stoul(line.substr(line.rfind(", ", at) + 2));
    EXPECT_EQ(unreadable, damaged + 1);
    EXPECT_EQ(turn(*opener, *other, 0, 2), matchd::Referee::Verdict::MOVED) << "the good records carry on";
}

}  // namespace

// Players that different instances serve meet through offers in the shared store.
namespace {

class Meetings : public SharedServices {
protected:
    void SetUp() override {
        add(1);
        run(0.2);
        add(2);
        run(2);  // half the shards each
        ASSERT_EQ(instances[0]->leases.held(), 4u);
    }
    /// A player of a shard that instance `i` holds now.
    /// Ann on the first instance and Ben on the second, met by quick match.
    std::pair<Player*, Player*> meet() {
        Player& ann = playerOn(0, 0xa100, "Ann");
        Player& ben = playerOn(1, 0xb200, "Ben");
        for (Player* p : {&ann, &ben}) p->code(HostMessage::QuickMatch);
        run(0.5);
        EXPECT_EQ(ann.take(), (Words{"name Ben", "nation kr", "w"}));
        EXPECT_EQ(ben.take(), (Words{"name Ann", "nation kr", "w"}));
        return {&ann, &ben};
    }
    Player& playerOn(size_t i, uint64_t from, const std::string& name) {
        uint64_t id = from;
        while (!instances[i]->leases.owns(matchd::MatchService::shardOf(id, 8), now)) ++id;
        Player& p = addPlayer(id, name);
        p.code(HostMessage::SignIn);
        run(0.3);
        EXPECT_EQ(p.take(), (Words{"g1"}));
        return p;
    }
    static uint64_t idOf(const Player& p) { return p.host.identity().player; }
    /// Both ready; the opener first, the referee started.
    std::pair<Player*, Player*> ready(Player& a, Player& b) {
        for (Player* p : {&a, &b}) {
            p->code(HostMessage::OwnPoints, 10);
            p->code(HostMessage::BoardBuilt);
        }
        run(0.3);
        const Words toldA = a.takeMessages(), toldB = b.takeMessages();
        EXPECT_EQ(toldA.size(), 1u);
        EXPECT_EQ(toldB.size(), 1u);
        referee.start(0);
        return !toldA.empty() && toldA.back() == "c0" ? std::make_pair(&a, &b) : std::make_pair(&b, &a);
    }
    size_t offersLeft() {
        std::vector<matchd::KeyValue::Entry> left;
        records.list("meet.", left);
        return left.size();
    }
    /// How many welcomes and resets the broker carried since its log was cleared.
    std::pair<size_t, size_t> welcomesAndResets() const {
        std::pair<size_t, size_t> n;
        for (const auto& m : broker.log()) {
            if (m.subject.rfind("tv.p.", 0) != 0) continue;
            const auto f = online::Frame::decode(m.data);
            const auto notice = f && f->type == online::FrameType::CONTROL
                                    ? online::PlayerNotice::decode(f->payload)
                                    : std::nullopt;
            if (notice && notice->kind == online::ToPlayer::WELCOME) ++n.first;
            if (notice && notice->kind == online::ToPlayer::RESET) ++n.second;
        }
        return n;
    }
};

TEST_F(Meetings, LoneSearchersOfTwoInstancesMeetAndTheirMatchOutlivesTheInstanceThatServesIt) {
    broker.clearLog();
    Player& ann = playerOn(0, 0xa100, "Ann");
    Player& ben = playerOn(1, 0xb200, "Ben");
    ann.code(HostMessage::QuickMatch);
    run(1.5);
    EXPECT_TRUE(ann.take().empty()) << "alone, Ann waits";
    EXPECT_EQ(offersLeft(), 1u) << "her search is on offer";
    ben.code(HostMessage::QuickMatch);
    run(0.5);
    EXPECT_EQ(ann.take(), (Words{"name Ben", "nation kr", "w"}));
    EXPECT_EQ(ben.take(), (Words{"name Ann", "nation kr", "w"}));
    EXPECT_EQ(offersLeft(), 0u);
    // Ben went over to Ann's shard: one instance serves the match and both players.
    EXPECT_TRUE(instances[0]->service.serves(idOf(ann)) && instances[0]->service.serves(idOf(ben)));
    EXPECT_FALSE(instances[1]->service.serves(idOf(ben)));
    EXPECT_EQ(instances[0]->service.matches(), 1u);
    EXPECT_EQ(instances[1]->service.matches(), 0u);
    EXPECT_EQ(instances[0]->service.counters().movedIn, 1u);
    EXPECT_EQ(instances[1]->service.counters().movedOut, 1u);

    auto [opener, other] = ready(ann, ben);
    bool killed = false;
    playOut(*opener, *other, [&](int turns) {
        if (turns != 3) return;
        instances[0].reset();  // the instance of the match dies: Ben's stay there moves with it
        killed = true;
        run(3);
    });
    EXPECT_TRUE(killed);
    EXPECT_EQ(owner(), 1u);
    EXPECT_TRUE(ann.takeMessages().empty());
    EXPECT_TRUE(ben.takeMessages().empty()) << "neither game was told anything but the moves";
    const auto [welcomes, resets] = welcomesAndResets();
    EXPECT_EQ(welcomes, 2u) << "one welcome each, whoever served them";
    EXPECT_EQ(resets, 0u);
}

TEST_F(Meetings, AnInvitationReachesAPlayerOfAnotherInstance) {
    Player& ann = playerOn(0, 0xa100, "Ann");
    Player& ben = playerOn(1, 0xb200, "Ben");
    broker.clearLog();

    // Nobody of that name anywhere: the wait ends once every instance had its look.
    ann.host.invite("Zed");
    run(3.5);
    EXPECT_EQ(ann.take(), (Words{"b"}));

    // Taken back before it is accepted: the acceptance comes to nothing.
    ann.host.invite("Ben");
    run(0.5);
    EXPECT_EQ(ben.take(), (Words{"i"}));
    ann.code(HostMessage::SearchGivenUp);
    run(0.3);
    ben.code(HostMessage::AcceptInvitation);
    run(0.5);
    EXPECT_EQ(ben.take(), (Words{"b"}));
    EXPECT_TRUE(ann.take().empty());
    EXPECT_TRUE(instances[1]->service.serves(idOf(ben))) << "Ben stays where he was";

    ann.host.invite("Ben");
    run(0.5);
    EXPECT_EQ(ben.take(), (Words{"i"}));
    ben.code(HostMessage::AcceptInvitation);
    run(0.5);
    EXPECT_EQ(ann.take(), (Words{"l", "name Ben", "nation kr", "w"}));
    EXPECT_EQ(ben.take(), (Words{"name Ann", "nation kr", "w"}));
    EXPECT_TRUE(instances[0]->service.serves(idOf(ben)));
    auto [opener, other] = ready(ann, ben);
    EXPECT_EQ(turn(*opener, *other, 0, 3), matchd::Referee::Verdict::MOVED);
    EXPECT_EQ(offersLeft(), 0u);
    EXPECT_EQ(welcomesAndResets().second, 0u);
}

TEST_F(Meetings, AnOfferTakenWhileItsInstanceDiesIsPairedByTheInstanceThatTakesItsShard) {
    Player& ann = playerOn(0, 0xa100, "Ann");
    Player& ben = playerOn(1, 0xb200, "Ben");
    ann.code(HostMessage::QuickMatch);
    run(1.5);
    instances[0].reset();  // Ann's offer is out, its instance gone
    ben.code(HostMessage::QuickMatch);
    run(0.3);
    EXPECT_TRUE(ben.take().empty()) << "Ben took the offer; nobody has paired him yet";
    EXPECT_FALSE(instances[1]->service.serves(idOf(ben))) << "he is in Ann's shard now";
    run(3);  // the dead instance's lifetime, then the survivor's look
    EXPECT_EQ(ann.take(), (Words{"name Ben", "nation kr", "w"}));
    EXPECT_EQ(ben.take(), (Words{"name Ann", "nation kr", "w"}));
    EXPECT_EQ(instances[1]->service.matches(), 1u);
    auto [opener, other] = ready(ann, ben);
    EXPECT_EQ(turn(*opener, *other, 0, 4), matchd::Referee::Verdict::MOVED);
    EXPECT_EQ(offersLeft(), 0u);
}

TEST_F(Meetings, AMovedPlayersNewRunStartsAtHomeWithOneWelcome) {
    auto [ann, ben] = meet();
    const uint64_t id = idOf(*ben);
    ben->frozen = true;  // the program stopped; it starts again
    broker.clearLog();
    Player& again = addPlayer(id, "Ben", 99);
    again.code(HostMessage::SignIn);
    run(0.5);
    EXPECT_EQ(again.take(), (Words{"g1"}));
    EXPECT_EQ(welcomesAndResets(), std::make_pair(size_t(1), size_t(0)));
    EXPECT_TRUE(instances[1]->service.serves(id)) << "home again";
    EXPECT_FALSE(instances[0]->service.serves(id));
    EXPECT_EQ(ann->take(), (Words{"x"})) << "Ann's opponent left before the start";
    for (Player* p : {ann, &again}) p->code(HostMessage::QuickMatch);
    run(0.5);
    EXPECT_EQ(ann->take(), (Words{"name Ben", "nation kr", "w"})) << "and they meet again";
    EXPECT_EQ(again.take(), (Words{"name Ann", "nation kr", "w"}));
}

// An instance that stops between its steps of a move leaves a player on record at home beside the
// pointer to where it went; whoever takes the home shard decides what happened. Ben's move went
// through, but his home record is still there; Cat's pointer was written for a take that never
// happened.
TEST_F(Meetings, AHomeShardTakenOverAsksTheStoreWhetherAMoveHappened) {
    Player& cat = playerOn(1, 0xc300, "Cat");
    const uint64_t benId = [&] {
        uint64_t id = 0xb200;
        while (!instances[1]->leases.owns(matchd::MatchService::shardOf(id, 8), now)) ++id;
        return id;
    }();
    const std::string benHome =
        "s" + std::to_string(matchd::MatchService::shardOf(benId, 8)) + ".p." + online::playerIdText(benId);
    matchd::KeyValue::Entry before;
    auto [ann, ben] = [&] {
        Player& a = playerOn(0, 0xa100, "Ann");
        Player& b = playerOn(1, 0xb200, "Ben");
        EXPECT_EQ(records.get(benHome, before), matchd::KeyValue::Status::OK);
        for (Player* p : {&a, &b}) p->code(HostMessage::QuickMatch);
        run(0.5);
        a.take();
        b.take();
        return std::make_pair(&a, &b);
    }();
    ASSERT_TRUE(instances[0]->service.serves(benId));
    records.put(benHome, before.value);  // as if its instance had stopped before erasing it
    const uint64_t catId = idOf(cat);
    const uint32_t catHome = matchd::MatchService::shardOf(catId, 8);
    std::vector<uint8_t> pointer;
    online::WireBytes::putU8(pointer, 1);
    online::WireBytes::putU32(pointer, matchd::MatchService::shardOf(idOf(*ann), 8));
    online::WireBytes::putU32(pointer, 1);
    online::WireBytes::putU32(pointer, 1);
    online::WireBytes::putU64(pointer, idOf(*ann));
    const std::string catPointer = "s" + std::to_string(catHome) + ".r." + online::playerIdText(catId);
    records.put(catPointer, pointer);

    instances[1].reset();
    run(3);  // the survivor takes the dead one's shards: Ben's and Cat's homes
    matchd::MatchService& taker = instances[0]->service;
    ASSERT_EQ(instances[0]->leases.held(), 8u);
    EXPECT_TRUE(taker.serves(benId)) << "in the shard he went to";
    matchd::KeyValue::Entry left;
    EXPECT_EQ(records.get(benHome, left), matchd::KeyValue::Status::ABSENT) << "his old record is gone";
    EXPECT_TRUE(taker.serves(catId)) << "Cat never went: she is served at home";
    EXPECT_EQ(records.get(catPointer, left), matchd::KeyValue::Status::ABSENT);
    auto [opener, other] = ready(*ann, *ben);
    EXPECT_EQ(turn(*opener, *other, 0, 2), matchd::Referee::Verdict::MOVED);
    EXPECT_TRUE(cat.take().empty());
    EXPECT_EQ(welcomesAndResets().second, 0u);
}

// Ben takes Ann's offer and the store's answer to the take is lost: until the store says whether
// it went, nobody serves Ben; then he is paired at Ann's instance, or (it did not go) back at his
// own, told that the search ended. Never both.
class UnansweredTake : public Meetings {
protected:
    void takeWithoutAnswer(bool wentThrough) {
        Player& ann = playerOn(0, 0xa100, "Ann");
        Player& ben = playerOn(1, 0xb200, "Ben");
        broker.clearLog();
        ann.code(HostMessage::QuickMatch);
        run(1.5);
        records.unansweredOffers = 1;
        records.unansweredApplies = wentThrough;
        bool doubted = false;
        instances[1]->service.setLog([&](const std::string& line) {
            doubted = doubted || line.find("the store did not confirm") != std::string::npos;
        });
        ben.code(HostMessage::QuickMatch);
        run(1.5);
        EXPECT_TRUE(doubted) << "Ben's take was in doubt";
        EXPECT_EQ(welcomesAndResets().second, 0u);
        if (wentThrough) {
            EXPECT_EQ(ann.take(), (Words{"name Ben", "nation kr", "w"}));
            EXPECT_EQ(ben.take(), (Words{"name Ann", "nation kr", "w"}));
            EXPECT_TRUE(instances[0]->service.serves(idOf(ben)));
            EXPECT_FALSE(instances[1]->service.serves(idOf(ben)));
            auto [opener, other] = ready(ann, ben);
            EXPECT_EQ(turn(*opener, *other, 0, 5), matchd::Referee::Verdict::MOVED);
        } else {
            EXPECT_TRUE(ann.take().empty()) << "Ann still waits";
            EXPECT_EQ(ben.take(), (Words{"b"}));
            EXPECT_TRUE(instances[1]->service.serves(idOf(ben)));
            EXPECT_FALSE(instances[0]->service.serves(idOf(ben)));
            ben.code(HostMessage::QuickMatch);  // he tries again, and they meet
            run(0.5);
            EXPECT_EQ(ann.take(), (Words{"name Ben", "nation kr", "w"}));
            EXPECT_EQ(ben.take(), (Words{"name Ann", "nation kr", "w"}));
        }
    }
};

TEST_F(UnansweredTake, ThatWentThroughPairsBenWithAnnOnce) {
    takeWithoutAnswer(true);
}

TEST_F(UnansweredTake, ThatDidNotGoLeavesBenAtHomeToSearchAgain) {
    takeWithoutAnswer(false);
}

}  // namespace
