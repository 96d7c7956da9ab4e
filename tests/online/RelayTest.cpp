// Online play end to end: two players' hosts, the real broker and the real match service
// (RelayCluster: away after 0.8 s of silence, a grace of 1.2 s, a search gives up after 1.5 s).
// Every wait is bounded; a failure prints what the broker and the service said.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "host/online/Frame.h"
#include "host/online/Protocol.h"
#include "online/RelayClient.h"
#include "online/RelayCluster.h"
#include "support/TestDir.h"

namespace {

using relay::kSignalBound;
using relay::pumpUntil;
using relay::RelayClient;
using relay::RelayCluster;
using relay::ScriptedGame;
using relay::wallClock;
using relay::Words;

constexpr uint64_t kAnn = 0xa1, kBen = 0xb2;

class Relay : public ::testing::Test {
protected:
    void SetUp() override {
        cluster = std::make_unique<RelayCluster>(support::freshTestDir("relay-"),
                                                 std::vector<uint64_t>{kAnn, kBen});
        ASSERT_TRUE(cluster->start()) << cluster->error();
        online::OnlineHost::Settings s;
        s.heartbeat = 0.2;
        s.resendAfter = 0.3;
        s.linkLost = 4;
        ann = std::make_unique<RelayClient>(cluster->login(kAnn), kAnn, "Ann", "kr", s);
        ben = std::make_unique<RelayClient>(cluster->login(kBen), kBen, "Ben", "fr", s);
    }
    void TearDown() override {
        if (HasFailure()) std::cerr << cluster->logs();
    }

    std::vector<RelayClient*> both() { return {ann.get(), ben.get()}; }

    /// Signed in, paired, boards built with these points, and both told "c".
    void startMatch(int32_t annPoints = 0, int32_t benPoints = 0) {
        ann->code(HostMessage::SignIn);
        ben->code(HostMessage::SignIn);
        ASSERT_TRUE(pumpUntil(
            both(), [&] { return ann->told("g1") && ben->told("g1"); }, kSignalBound));
        ann->take();
        ben->take();
        ann->code(HostMessage::QuickMatch);
        ben->code(HostMessage::QuickMatch);
        ASSERT_TRUE(pumpUntil(
            both(), [&] { return ann->told("w") && ben->told("w"); }, kSignalBound));
        EXPECT_EQ(ann->take(), (Words{"name Ben", "nation fr", "w"}));
        EXPECT_EQ(ben->take(), (Words{"name Ann", "nation kr", "w"}));
        ann->code(HostMessage::OwnPoints, annPoints);
        ann->code(HostMessage::BoardBuilt);
        ben->code(HostMessage::OwnPoints, benPoints);
        ben->code(HostMessage::BoardBuilt);
    }

    /// Plays both games until both are over (or `seconds` pass).
    bool play(ScriptedGame& a, ScriptedGame& b, double seconds) {
        // The games move only in the step callback, between rounds of pumping both clients. False
        // means the time ran out with a game still going.
        return pumpUntil(
            both(), [&] { return a.over() && b.over(); }, seconds,
            [&] {
                a.step();
                b.step();
            });
    }

    // Declared before the clients, so it is destroyed after them: members go in reverse order, and
    // both clients are gone before their broker stops.
    std::unique_ptr<RelayCluster> cluster;
    std::unique_ptr<RelayClient> ann, ben;
};

TEST_F(Relay, AWholeMatchEndsInOneWinAndOneLossWithMirroredMovesThenARematch) {
    startMatch(120, 45);
    ScriptedGame a(*ann, {3, 5, 2, 6, 4, 1, 6}), b(*ben, {2, 6, 1, 5, 3, 4, 5});
    ASSERT_TRUE(play(a, b, 30));
    EXPECT_EQ(a.peerPoints(), 45) << "the opponent's points, before the start";
    EXPECT_EQ(b.peerPoints(), 120);
    EXPECT_TRUE((a.result() == "won" && b.result() == "lost") ||
                (a.result() == "lost" && b.result() == "won"))
        << a.result() << " / " << b.result();
    EXPECT_EQ(a.peerMoves(), b.ownMoves()) << "Ben's moves, as Ann's game got them";
    EXPECT_EQ(b.peerMoves(), a.ownMoves());
    const ScriptedGame& winner = a.result() == "won" ? a : b;
    EXPECT_EQ(winner.cell(0), 100);
    const bool annOpenedFirst = a.opened();
    EXPECT_NE(a.opened(), b.opened()) << "one opener";

    // The rematch: a fresh "c" to both when both asked, the other one opening.
    ann->code(HostMessage::Rematch);
    ASSERT_FALSE(pumpUntil(
        both(), [&] { return a.starts() == 2 || b.starts() == 2; }, 0.5,
        [&] {
            a.step();
            b.step();
        }))
        << "the barrier waits for both";
    ben->code(HostMessage::Rematch);
    ASSERT_TRUE(pumpUntil(
        both(), [&] { return a.starts() == 2 && b.starts() == 2; }, kSignalBound,
        [&] {
            a.step();
            b.step();
        }));
    EXPECT_NE(a.opened(), annOpenedFirst) << "the other one opens the rematch";
    EXPECT_NE(a.opened(), b.opened());
    ASSERT_TRUE(play(a, b, 30));
    EXPECT_EQ(a.peerMoves(), b.ownMoves());
    EXPECT_EQ(b.peerMoves(), a.ownMoves());
    for (RelayClient* c : both())
        for (const std::string& w : c->history()) EXPECT_TRUE(w != "z" && w[0] != 'd') << w;
}

TEST_F(Relay, WhenOneSideIsKilledAfterTheStartTheOtherWinsWithinTheGrace) {
    startMatch();
    ScriptedGame a(*ann, {2}), b(*ben, {3});
    ASSERT_TRUE(pumpUntil(
        both(), [&] { return a.starts() == 1 && b.starts() == 1; }, kSignalBound,
        [&] {
            a.step();
            b.step();
        }));
    ann->kill();
    ann->frozen = true;
    const double killed = wallClock();
    ASSERT_TRUE(pumpUntil(
        {ben.get()}, [&] { return b.over(); }, 6, [&] { b.step(); }));
    const double took = wallClock() - killed;
    EXPECT_EQ(b.result(), "opponent left");
    EXPECT_GE(took, 1.0) << "the grace is waited out";
    EXPECT_LE(took, 3.0) << "the broker's notice made Ann away at once";
}

TEST_F(Relay, WhenOneSideFreezesTheOtherWinsAndTheFrozenOneHearsOfAFailure) {
    startMatch();
    ScriptedGame a(*ann, {2}), b(*ben, {3});
    ASSERT_TRUE(pumpUntil(
        both(), [&] { return a.starts() == 1 && b.starts() == 1; }, kSignalBound,
        [&] {
            a.step();
            b.step();
        }));
    ann->frozen = true;  // the socket stays up; nothing is heard
    ASSERT_TRUE(pumpUntil(
        {ben.get()}, [&] { return b.over(); }, 8, [&] { b.step(); }));
    EXPECT_EQ(b.result(), "opponent left");
    ann->frozen = false;
    ASSERT_TRUE(pumpUntil(
        {ann.get()}, [&] { return a.over(); }, 5, [&] { a.step(); }));
    EXPECT_EQ(a.result(), "failure");
}

TEST_F(Relay, TheBrokerRestartedMidMatchLosesAndRepeatsNothing) {
    startMatch();
    ScriptedGame a(*ann, {1, 2, 3, 5, 6, 2, 3}), b(*ben, {2, 3, 1, 6, 5, 1, 2});
    bool restarted = false;
    // Written out instead of calling play(), because the restart has to happen between two steps
    // of a running match. The port stays the same, so the addresses the clients were built with
    // remain good.
    ASSERT_TRUE(pumpUntil(
        both(), [&] { return a.over() && b.over(); }, 40,
        [&] {
            a.step();
            b.step();
            // Once a few moves went each way, the broker goes down and comes back.
            if (!restarted && a.peerMoves().size() + b.peerMoves().size() >= 6) {
                // Set before the attempt, so a restart that fails is not tried again on each later
                // step.
                restarted = true;
                ASSERT_TRUE(cluster->restartBroker()) << cluster->error();
            }
        }));
    // Without this a match that ended before six moves had arrived would pass with the broker
    // never touched.
    EXPECT_TRUE(restarted);
    EXPECT_TRUE((a.result() == "won" && b.result() == "lost") ||
                (a.result() == "lost" && b.result() == "won"))
        << a.result() << " / " << b.result();
    EXPECT_EQ(a.peerMoves(), b.ownMoves()) << "every move once, in order";
    EXPECT_EQ(b.peerMoves(), a.ownMoves());
}

TEST_F(Relay, AForgedDiceValueFailsItsSenderAndGarbageChangesNothing) {
    startMatch();
    // Nobody plays: both games wait at the start.
    auto started = [&](RelayClient& c) {
        for (const std::string& w : c.history())
            if (w[0] == 'c') return true;
        return false;
    };
    ASSERT_TRUE(pumpUntil(
        both(), [&] { return started(*ann) && started(*ben); }, kSignalBound));
    ann->take();
    ben->take();
    const uint32_t match = ann->host().matchId();
    const std::string mine = online::matchSubject(match % 1, match, kAnn);
    auto& t = ann->transport();
    // Garbage: not frames, another version, another match's id, a frame on Ben's own subject and
    // one straight into Ben's inbox (the broker refuses both: they are not Ann's to publish).
    t.publish(mine, {'m', 0x80});
    t.publish(mine, {'T', 'V', 7, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    t.publish(mine, online::Frame{online::FrameType::GAME, match + 1, 1, 0, {1, 3}}.encode());
    t.publish(online::matchSubject(match % 1, match, kBen),
              online::Frame{online::FrameType::GAME, match, 1, 0, {1, 6}}.encode());
    t.publish(online::playerInbox(kBen),
              online::Frame{online::FrameType::GAME, match, 1, 0, {1, 6}}.encode());
    pumpUntil(
        both(), [] { return false; }, 0.6);
    EXPECT_TRUE(ann->takeMessages().empty());
    EXPECT_TRUE(ben->takeMessages().empty()) << "nothing of it reached Ben's game";
    // Then a throw of 9 as Ann's first game frame.
    t.publish(mine, online::Frame{online::FrameType::GAME, match, 1, 0, {1, 9}}.encode());
    ASSERT_TRUE(pumpUntil(
        both(), [&] { return ann->told("e") && ben->told("o"); }, kSignalBound));
    EXPECT_EQ(ann->takeMessages(), (Words{"e"}));
    EXPECT_EQ(ben->takeMessages(), (Words{"o"}));
}

// A socket on a free loopback port that listens and never accepts: a client's connection is
// made by the kernel, and nothing is ever said on it. Closing it resets what waits.
int silentListener(int& port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 4) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    port = ntohs(a.sin_port);
    return s;
}

TEST(SignInOverTheNetwork, ABrokerThatNeverAnswersHoldsUpNoFrameAndItsEndSaysG0) {
    int port = 0;
    const int listener = silentListener(port);
    ASSERT_GE(listener, 0);
    online::NatsTransport::Options o;
    o.url = "nats://127.0.0.1:" + std::to_string(port);
    o.connectTimeoutMs = 120000;  // far longer than the frames below, however loaded the machine
    online::NatsTransport transport(o);
    Words told;
    online::OnlineHost::GameCallbacks c;
    c.message = [&](const std::vector<uint8_t>& bytes) {
        told.push_back(std::string(1, char(bytes.at(0))) +
                       (bytes.size() > 1 ? std::to_string(bytes[1]) : ""));
    };
    online::OnlineHost host(transport, {kAnn, "Ann", "kr", 1}, c);
    const double tapped = wallClock();
    host.hostMessage(static_cast<int32_t>(HostMessage::SignIn), 0);
    // Sixty frames at 60 a second while the connection waits for a broker that says nothing.
    for (int frame = 0; frame < 60; ++frame) {
        host.poll(wallClock());
        transport.waitForEvent(1.0 / 60);
    }
    EXPECT_TRUE(told.empty()) << "no answer yet: the sign-in is still under way";
    EXPECT_FALSE(transport.connected());
    EXPECT_LT(wallClock() - tapped, 60.0) << "the frames did not wait for the connection";
    // A second player signs out while its connection still waits: that is at once, too.
    online::NatsTransport other(o);
    Words otherTold;
    online::OnlineHost::GameCallbacks oc;
    oc.message = [&](const std::vector<uint8_t>& bytes) {
        otherTold.push_back(std::string(1, char(bytes.at(0))) +
                            (bytes.size() > 1 ? std::to_string(bytes[1]) : ""));
    };
    online::OnlineHost leaving(other, {kBen, "Ben", "fr", 2}, oc);
    leaving.hostMessage(static_cast<int32_t>(HostMessage::SignIn), 0);
    leaving.poll(wallClock());
    const double signingOut = wallClock();
    leaving.hostMessage(static_cast<int32_t>(HostMessage::SignOut), 0);
    leaving.poll(wallClock());
    EXPECT_LT(wallClock() - signingOut, 60.0) << "the sign-out did not wait for the connection";
    EXPECT_EQ(otherTold, (Words{"g0"}));
    // The listener goes: the waiting connection is reset, and the game hears the sign-in failed.
    ::close(listener);
    const double until = wallClock() + 30;
    while (told.empty() && wallClock() < until) {
        host.poll(wallClock());
        transport.waitForEvent(0.1);
    }
    EXPECT_EQ(told, (Words{"g0"}));
}

TEST_F(Relay, AServerListSignsInThroughTheNodeThatAnswers) {
    // The first has nobody listening; the host and the service (whose settings name a list of
    // the same kind) meet on the second.
    relay::Login listed = cluster->login(kAnn);
    listed.url = "nats://127.0.0.1:" + std::to_string(RelayCluster::freePort()) + ", " + listed.url;
    online::OnlineHost::Settings s;
    RelayClient listing(listed, kAnn, "Ann", "kr", s);
    listing.code(HostMessage::SignIn);
    ASSERT_TRUE(pumpUntil(
        {&listing}, [&] { return listing.told("g1") || listing.told("g0"); }, 20));
    EXPECT_EQ(listing.take(), (Words{"g1"}));
}

TEST_F(Relay, ASearchWithNobodyToMeetGivesUpWithB) {
    ann->code(HostMessage::SignIn);
    ASSERT_TRUE(pumpUntil(
        {ann.get()}, [&] { return ann->told("g1"); }, kSignalBound));
    ann->take();
    ann->code(HostMessage::QuickMatch);
    const double asked = wallClock();
    ASSERT_TRUE(pumpUntil(
        {ann.get()}, [&] { return ann->told("b"); }, kSignalBound));
    EXPECT_GE(wallClock() - asked, 1.3);
    EXPECT_EQ(ann->take(), (Words{"b"}));
}

}  // namespace
