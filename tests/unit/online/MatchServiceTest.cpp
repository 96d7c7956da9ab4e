// The match service's presence, referee, search and invitations, on the in-memory broker and a
// virtual clock (OnlineWorld.h: away after 2 s, a grace of 3 s, the background forfeits after
// 6 s, a search gives up after 5 s, an invitation lives 4 s).
#include <gtest/gtest.h>

#include "OnlineWorld.h"
#include "host/online/FakeTransport.h"
#include "host/online/Frame.h"
#include "host/online/Protocol.h"
#include "host/online/ServiceRequest.h"

namespace {

using onlinetest::Player;
using onlinetest::World;
using Words = std::vector<std::string>;

struct Pair {
    Player& opener;
    Player& other;
};

Pair started(World& w) {
    Player& ann = w.add(0xa1, "Ann");
    Player& ben = w.add(0xb2, "Ben");
    Player& opener = w.start(ann, ben);
    return {opener, &opener == &ann ? ben : ann};
}

TEST(MatchServicePresence, AVanishedPlayersPeerWinsWhenTheGraceRunsOutNotBefore) {
    World w;
    auto [opener, other] = started(w);
    w.broker.vanish(opener.transport);  // the broker's notice: away at once
    opener.frozen = true;
    w.run(2.9);
    EXPECT_TRUE(other.take().empty()) << "the grace is still running";
    w.run(0.2);
    EXPECT_EQ(other.takeMessages(), (Words{"o"}));
    EXPECT_EQ(w.service.matches(), 0u);
}

TEST(MatchServicePresence, ANoticeIsMatchedByTheUserTheBrokerProvedNotByTheConnectionsName) {
    World w;
    auto [opener, other] = started(w);
    // Another account's client names its connection after the opener, and goes.
    online::FakeTransport impostor(w.broker, "00000000000000cc");
    impostor.setName(online::playerIdText(opener.host.identity().player));
    impostor.connect();
    w.broker.vanish(impostor);
    // Silence makes the opener away after 2 s, and its grace lasts 3 s more: a notice taken for
    // it would have ended its game 3 s after it.
    opener.frozen = true;
    w.run(3.5);
    opener.frozen = false;
    opener.code(HostMessage::OwnThrow, 4);
    w.run(0.3);
    EXPECT_EQ(other.takeMessages(), (Words{"m4"})) << "the opener was never away";
    EXPECT_TRUE(opener.take().empty());
}

TEST(MatchServicePresence, AFrozenPlayerIsAwayAfterItsSilenceThenForfeitsAfterTheGrace) {
    World w;
    auto [opener, other] = started(w);
    opener.frozen = true;  // the socket stays open; nothing is heard
    w.run(4.9);
    EXPECT_TRUE(other.take().empty()) << "2 s of silence, then 3 s of grace";
    w.run(0.3);
    EXPECT_EQ(other.takeMessages(), (Words{"o"}));
    opener.frozen = false;  // it wakes up to a lost game
    w.run(0.6);
    EXPECT_EQ(opener.takeMessages(), (Words{"e"}));
}

TEST(MatchServicePresence, APlayerBackWithinTheGracePlaysOn) {
    World w;
    auto [opener, other] = started(w);
    opener.frozen = true;
    w.run(4);
    opener.frozen = false;
    opener.code(HostMessage::OwnThrow, 2);
    w.run(3);
    EXPECT_EQ(other.takeMessages(), (Words{"m2"}));
    EXPECT_TRUE(opener.take().empty());
    EXPECT_EQ(w.service.matches(), 1u);
}

// Heartbeats come every half second here; the service answers one every kHeartbeatAnswerEvery,
// which is enough for a host that takes its link for lost after 6 s of silence.
TEST(MatchServicePresence, HeartbeatsAreAnsweredEveryFewSecondsAndAnIdleMatchKeepsItsLink) {
    World w;
    auto [opener, other] = started(w);
    w.broker.clearLog();
    w.run(20);
    for (Player* p : {&opener, &other}) {
        size_t answers = 0;
        for (const auto& m : w.broker.log()) {
            const auto f = online::Frame::decode(m.data);
            if (m.subject == online::playerInbox(p->host.identity().player) && f &&
                f->type == online::FrameType::ACK &&
                f->payload == std::vector<uint8_t>{uint8_t(online::AckOf::CONTROL)})
                ++answers;
        }
        EXPECT_GE(answers, 9u) << "one every 2 s";
        EXPECT_LE(answers, 11u) << "not one for each of the 40 heartbeats";
        EXPECT_TRUE(p->take().empty()) << "no network failure, nothing else";
    }
    EXPECT_EQ(w.service.matches(), 1u);
}

TEST(MatchServicePresence, TooLongInTheBackgroundForfeitsTheGame) {
    World w;
    auto [opener, other] = started(w);
    opener.host.setBackground(true);
    w.run(5.5);
    EXPECT_TRUE(other.take().empty());
    w.run(1.2);
    EXPECT_EQ(other.takeMessages(), (Words{"o"}));
    EXPECT_EQ(opener.takeMessages(), (Words{"e"}));
}

TEST(MatchServicePresence, TheServicesOwnBrokerOutageForfeitsNobody) {
    World w;
    auto [opener, other] = started(w);
    w.broker.down();
    w.run(4);  // longer than the silence that makes a player away, shorter than the link's limit
    w.broker.up();
    w.run(4);
    EXPECT_TRUE(other.take().empty());
    EXPECT_TRUE(opener.take().empty());
    opener.code(HostMessage::OwnThrow, 5);
    w.run(0.3);
    EXPECT_EQ(other.takeMessages(), (Words{"m5"}));
}

// Limits on abuse: one player's flood costs the others nothing.
online::ServiceRequest heartbeat() {
    online::ServiceRequest r;
    r.kind = online::ToService::HEARTBEAT;
    return r;
}

std::vector<uint8_t> controlFrame(const online::ServiceRequest& r, uint32_t session) {
    return online::Frame{online::FrameType::CONTROL, session, 0, 0, r.encode()}.encode();
}

// How many frames of the service went to inboxes with that kind of notice, in the broker's log.
size_t noticesSent(const online::FakeBroker& broker, online::ToPlayer kind) {
    size_t n = 0;
    for (const auto& m : broker.log()) {
        if (m.subject.rfind("tv.p.", 0) != 0) continue;
        const auto f = online::Frame::decode(m.data);
        if (f && f->type == online::FrameType::CONTROL && !f->payload.empty() &&
            f->payload[0] == uint8_t(kind))
            ++n;
    }
    return n;
}

TEST(MatchServiceLimits, AFloodFromOnePlayerIsDroppedAndCountedAndOneThatGoesOnIsCutOff) {
    struct Case {
        int frames;   // sent at once by one player in a match
        bool cutOff;  // over the limit often enough to be cut off
    };
    const Case cases[] = {{30, false}, {500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        matchd::ServiceSettings settings = onlinetest::shortSettings();
        settings.frameRate = 10;
        settings.frameBurst = 20;
        settings.cutOffAfter = 50;
        World w(settings);
        auto [opener, other] = started(w);
        Player& cat = w.add(0xc3, "Cat");
        Player& dan = w.add(0xd4, "Dan");
        Player& catsOpener = w.start(cat, dan);
        Player& catsPeer = &catsOpener == &cat ? dan : cat;
        const uint64_t flooder = catsOpener.host.identity().player;
        w.run(0.5);  // the buckets fill again
        const auto before = w.service.counters();
        for (int i = 0; i < c.frames; ++i)
            catsOpener.transport.publish(online::serviceSubject(flooder), controlFrame(heartbeat(), 1));
        w.run(0.3);
        const auto& after = w.service.counters();
        EXPECT_GE(after.overLimit - before.overLimit, uint64_t(c.frames) - 25) << "all but a burst dropped";
        EXPECT_LE(noticesSent(w.broker, online::ToPlayer::RESET), 60u)
            << "answers to a wrong session are few";
        EXPECT_EQ(after.cutOff, c.cutOff ? 1u : 0u);
        EXPECT_EQ(catsPeer.takeMessages(), c.cutOff ? Words{"o"} : Words{});
        // The other match plays on whatever the flood did.
        opener.code(HostMessage::OwnThrow, 3);
        w.run(0.3);
        EXPECT_EQ(other.takeMessages(), (Words{"m3"}));
        EXPECT_EQ(w.service.matches(), c.cutOff ? 1u : 2u);
    }
}

TEST(MatchServiceLimits, SignInsNeverConfirmedAreWelcomedAFewTimesThenForgotten) {
    World w;
    auto [opener, other] = started(w);
    // A hundred fresh players say hello once each and never answer.
    online::FakeTransport flood(w.broker, "flood");
    flood.connect();
    online::ServiceRequest hello;
    hello.kind = online::ToService::HELLO;
    hello.nonce = 1;
    for (uint64_t id = 0x1000; id < 0x1064; ++id)
        flood.publish(online::serviceSubject(id), controlFrame(hello, 0));
    w.run(0.1);
    EXPECT_EQ(w.service.players(), 102u);
    w.run(onlinetest::shortSettings().resendAfter * matchd::MatchService::kWelcomeSends + 0.3);
    EXPECT_EQ(w.service.players(), 2u) << "only the two who play are left";
    EXPECT_EQ(w.service.counters().unconfirmed, 100u);
    EXPECT_LE(noticesSent(w.broker, online::ToPlayer::WELCOME),
              2u + 100u * matchd::MatchService::kWelcomeSends);
    opener.code(HostMessage::OwnThrow, 4);
    w.run(0.3);
    EXPECT_EQ(other.takeMessages(), (Words{"m4"}));
}

TEST(MatchServiceLimits, FramesForUnknownSessionsGetARateLimitedAnswer) {
    World w;
    online::FakeTransport flood(w.broker, "flood");
    flood.connect();
    // A thousand frames of sessions the service never opened, from a thousand ids, in one go.
    for (uint64_t id = 0x1000; id < 0x1000 + 1000; ++id)
        flood.publish(online::serviceSubject(id), controlFrame(heartbeat(), 7));
    w.run(0.1);
    const size_t answered = noticesSent(w.broker, online::ToPlayer::RESET);
    EXPECT_GE(answered, 1u);
    EXPECT_LE(answered, size_t(onlinetest::shortSettings().resetRate) + 10) << "not one answer a frame";
    EXPECT_EQ(w.service.players(), 0u);
}

// What the service's loop waits for between sweeps: never a time already past (the loop would
// then sweep again and again for nothing), never later than a frame it owes a player.
TEST(MatchServiceTimers, APlayerGoneOutsideAGameIsNextDueWhenItIsForgotten) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    ann.code(HostMessage::SignIn);
    w.run(0.2);
    w.broker.vanish(ann.transport);
    ann.frozen = true;
    const double gone = w.now;
    w.run(5);  // past the reconnect grace, which only a game waits for
    const auto next = w.service.nextDeadline();
    ASSERT_TRUE(next);
    EXPECT_GT(*next, w.now);
    EXPECT_NEAR(*next, gone + onlinetest::shortSettings().forgetAfter, 0.2);
}

TEST(MatchServiceTimers, AFrameRelayedBetweenSweepsIsDueNoLaterThanItsResend) {
    World w;
    auto [opener, other] = started(w);
    other.frozen = true;  // acknowledges nothing
    w.run(0.1);
    opener.code(HostMessage::OwnThrow, 2);
    w.pollAll();  // relayed by the poll after the sweep, to a player who will not answer
    const auto next = w.service.nextDeadline();
    ASSERT_TRUE(next);
    EXPECT_LE(*next, w.now + onlinetest::shortSettings().resendAfter + 1e-9);
}

TEST(MatchServiceSearch, GivesUpWithBAfterItsTimeAndNotBefore) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    ann.code(HostMessage::SignIn);
    w.run(0.2);
    ann.take();
    ann.code(HostMessage::QuickMatch);
    w.run(4.8);
    EXPECT_TRUE(ann.take().empty());
    w.run(0.4);
    EXPECT_EQ(ann.take(), (Words{"b"}));
    Player& ben = w.add(0xb2, "Ben");
    ben.code(HostMessage::SignIn);
    ben.code(HostMessage::QuickMatch);
    w.run(0.3);
    EXPECT_EQ(ben.takeMessages(), (Words{"g1"})) << "the one who gave up is no longer waiting";
}

TEST(MatchServiceReferee, AForgedThrowGivesTheCulpritEAndThePeerO) {
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        bool byOpener;
    };
    const Case cases[] = {
        {"a throw of 9", {1, 9}, true},         {"a throw of 0", {1, 0}, true},
        {"a throw out of turn", {1, 3}, false}, {"a turn over before the throw", {2}, true},
        {"an unknown move", {7, 1}, true},
    };
    for (const Case& c : cases) {
        World w;
        auto [opener, other] = started(w);
        Player& culprit = c.byOpener ? opener : other;
        Player& peer = c.byOpener ? other : opener;
        // Straight onto the culprit's own match subject, past its host's checks.
        const uint32_t match = culprit.host.matchId();
        const auto subject = online::matchSubject(match % 1, match, culprit.host.identity().player);
        culprit.transport.publish(subject,
                                  online::Frame{online::FrameType::GAME, match, 1, 0, c.payload}.encode());
        w.run(0.3);
        EXPECT_EQ(culprit.takeMessages(), (Words{"e"})) << c.what;
        EXPECT_EQ(peer.takeMessages(), (Words{"o"})) << c.what;
        EXPECT_EQ(w.service.counters().violations, 1u) << c.what;
    }
}

TEST(MatchServiceReferee, GarbageAndOtherMatchesFramesAreDroppedAndChangeNothing) {
    World w;
    auto [opener, other] = started(w);
    const uint32_t match = opener.host.matchId();
    const uint64_t id = opener.host.identity().player;
    const std::string mine = online::matchSubject(0, match, id);
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> garbage = {
        {mine, {'m', 9}},
        {mine, {}},
        {mine, {'T', 'V', 9, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {mine, online::Frame{online::FrameType::GAME, match + 1, 1, 0, {1, 3}}.encode()},
        {online::matchSubject(0, match + 1, id),
         online::Frame{online::FrameType::GAME, match + 1, 1, 0, {1, 3}}.encode()},
        {online::serviceSubject(id), {0xff, 0xfe}},
        {online::serviceSubject(id), online::Frame{online::FrameType::CONTROL, 1, 1, 0, {42}}.encode()},
        // A frame of a session that is not its current one (an earlier run's, late): no reset.
        {online::serviceSubject(id), controlFrame(heartbeat(), 12345)},
        {"tv.in." + online::playerIdText(id) + ".x",
         online::Frame{online::FrameType::CONTROL, 1, 1, 0, {4}}.encode()},
        {"tv.in." + online::playerIdText(id) + ".g.0",
         online::Frame{online::FrameType::GAME, match, 1, 0, {1, 3}}.encode()},
    };
    for (const auto& [subject, bytes] : garbage) opener.transport.publish(subject, bytes);
    w.run(0.3);
    EXPECT_TRUE(other.take().empty());
    EXPECT_TRUE(opener.take().empty());
    EXPECT_EQ(w.service.counters().violations, 0u);
    EXPECT_GE(w.service.counters().dropped, garbage.size());
    opener.code(HostMessage::OwnThrow, 6);
    w.run(0.3);
    EXPECT_EQ(other.takeMessages(), (Words{"m6"})) << "the match goes on";
}

TEST(MatchServiceInvitation, TheLatestInvitationIsKeptAndAcceptingItBringsBothToTheWaitingScreen) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    Player& ben = w.add(0xb2, "Ben");
    Player& cat = w.add(0xc3, "Cat");
    for (Player* p : {&ann, &ben, &cat}) p->code(HostMessage::SignIn);
    w.run(0.2);
    for (Player* p : {&ann, &ben, &cat}) p->take();
    // There is no host code for inviting: the desktop host asks for it by name.
    auto invite = [&](Player& from, const std::string& name) { from.host.invite(name); };
    invite(ann, "Ben");
    w.run(0.2);
    invite(cat, "Ben");
    w.run(0.2);
    EXPECT_EQ(ben.take(), (Words{"i", "i"}));
    ben.code(HostMessage::AcceptInvitation);
    w.run(0.2);
    EXPECT_EQ(cat.take(), (Words{"l", "name Ben", "nation kr", "w"})) << "the latest inviter";
    EXPECT_EQ(ben.take(), (Words{"name Cat", "nation kr", "w"}));
    EXPECT_EQ(ann.take(), (Words{"b"})) << "the earlier inviter's wait ended when Cat's came";
}

// Two players share a name: the invitation goes to the one the service heard from last, whichever
// came first or has the larger id.
TEST(MatchServiceInvitation, OfPlayersOfTheSameNameTheOneHeardFromLastIsInvited) {
    for (const bool firstFallsSilent : {true, false}) {
        SCOPED_TRACE(firstFallsSilent ? "the first Ben falls silent" : "the second Ben falls silent");
        World w;
        Player& ann = w.add(0xa1, "Ann");
        Player& first = w.add(0xb1, "Ben");
        Player& second = w.add(0xb2, "Ben");
        for (Player* p : {&ann, &first, &second}) p->code(HostMessage::SignIn);
        w.run(0.2);
        for (Player* p : {&ann, &first, &second}) p->take();
        Player& silent = firstFallsSilent ? first : second;
        Player& heard = firstFallsSilent ? second : first;
        // Silent for less than it takes to count as away: still there, only heard from earlier.
        silent.frozen = true;
        w.run(1.2);
        ann.host.invite("Ben");
        w.run(0.2);
        silent.frozen = false;
        w.run(0.5);
        EXPECT_EQ(heard.take(), (Words{"i"}));
        EXPECT_TRUE(silent.take().empty());
        EXPECT_TRUE(ann.take().empty()) << "the inviter waits for the answer";
    }
}

TEST(MatchServiceInvitation, AnInvitationToNobodyThereEndsTheInvitersWaitWithBAtOnce) {
    struct Case {
        const char* what;
        const char* invited;
        bool benAway;
    };
    const Case cases[] = {
        {"a name nobody has", "Zed", false},
        {"a player who is away", "Ben", true},
        {"the inviter itself", "Ann", false},
        {"a player in the middle of a game", "Dan", false},
    };
    for (const Case& c : cases) {
        World w;
        Player& cat = w.add(0xc3, "Cat");
        Player& dan = w.add(0xd4, "Dan");
        w.start(cat, dan);
        Player& ann = w.add(0xa1, "Ann");
        Player& ben = w.add(0xb2, "Ben");
        for (Player* p : {&ann, &ben}) p->code(HostMessage::SignIn);
        w.run(0.2);
        ann.take();
        ben.take();
        if (c.benAway) {
            w.broker.vanish(ben.transport);
            ben.frozen = true;
            w.run(0.1);
        }
        ann.host.invite(c.invited);
        w.run(0.2);
        EXPECT_EQ(ann.take(), (Words{"b"})) << c.what;
        EXPECT_TRUE(ben.take().empty()) << c.what;
        EXPECT_TRUE(dan.take().empty()) << c.what << ": Dan's game heard nothing of it";
    }
}

TEST(MatchServiceInvitation, AnInvitationOutlivedEndsTheWaitWithB) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    Player& ben = w.add(0xb2, "Ben");
    for (Player* p : {&ann, &ben}) p->code(HostMessage::SignIn);
    w.run(0.2);
    ann.take();
    ann.host.invite("Ben");
    w.run(3.8);
    EXPECT_TRUE(ann.take().empty()) << "the invitation lives 4 s";
    w.run(0.7);
    EXPECT_EQ(ann.take(), (Words{"b"})) << "the inviter's wait ends with it";
    EXPECT_EQ(ben.take(), (Words{"g1", "i"}));
    ben.code(HostMessage::AcceptInvitation);
    w.run(0.2);
    EXPECT_EQ(ben.take(), (Words{"b"}));
    EXPECT_TRUE(ann.take().empty());
}

TEST(MatchServiceInvitation, AnInvitationGivenUpByItsInviterCannotBeAccepted) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    Player& ben = w.add(0xb2, "Ben");
    for (Player* p : {&ann, &ben}) p->code(HostMessage::SignIn);
    w.run(0.2);
    ann.host.invite("Ben");
    w.run(0.2);
    ann.code(HostMessage::SearchGivenUp);
    w.run(0.2);
    ann.take();
    EXPECT_EQ(ben.take(), (Words{"g1", "i"}));
    ben.code(HostMessage::AcceptInvitation);
    w.run(0.2);
    EXPECT_EQ(ben.take(), (Words{"b"}));
    EXPECT_TRUE(ann.take().empty()) << "nobody waits for Ben any more";
    EXPECT_EQ(w.service.matches(), 0u);
}

}  // namespace
