// A player is who the broker proves: users minted as the service mints them, on nats-server in
// operator mode (RelayCluster). A player with credentials of its own tries what a dishonest
// client would against another player's match, and changes nothing of it; a new player registers
// through the set-up tools/online-local.sh writes; a revoked player is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "host/online/Frame.h"
#include "host/online/Nkeys.h"
#include "host/online/PlayerIdentity.h"
#include "host/online/Protocol.h"
#include "host/online/ServiceRequest.h"
#include "online/RelayClient.h"
#include "online/RelayCluster.h"
#include "support/TestDir.h"

namespace {

using relay::pumpUntil;
using relay::RelayClient;
using relay::RelayCluster;
using relay::ScriptedGame;
using relay::Words;

// Ids are 64-bit numbers that the logs and subjects show as sixteen hex digits, so 0xa1 is the
// 00000000000000a1 the tests search for. The cluster gets the same ids at its construction, and
// login() is asked for them afterwards.
constexpr uint64_t kAnn = 0xa1, kBen = 0xb2, kEve = 0xe5;

// Host timings short enough for a test. With a heartbeat of 0.2, about fifteen fall within an
// awayAfter of 3, so a player who is merely idle is not taken for one who has gone.
online::OnlineHost::Settings quickHosts() {
    online::OnlineHost::Settings s;
    s.heartbeat = 0.2;
    s.resendAfter = 0.3;
    s.linkLost = 8;
    return s;
}

// Wraps a request as a CONTROL frame. The session and sequence are the caller's, not a live
// host's, which lets a test send a session the service never gave out, such as 12345 or 777.
std::vector<uint8_t> bytesOf(const online::ServiceRequest& r, uint32_t session, uint32_t sequence) {
    return online::Frame{online::FrameType::CONTROL, session, sequence, 0, r.encode()}.encode();
}

// Ann and Ben play while Eve's attempts run one by one. After each, the broker must have logged a
// refusal where one is expected, and the match must still carry a new move. The words told to both
// players and the service's log are checked once at the end.
TEST(Identity, APlayerWithItsOwnCredentialsChangesNothingInAnotherPlayersMatch) {
    RelayCluster::Limits limits;
    limits.awayAfter = 3;  // a notice taken for Ann would make her away at once; silence never does
    limits.reconnectGrace = 3;
    RelayCluster cluster(support::freshTestDir("identity-"), {kAnn, kBen, kEve}, limits);
    ASSERT_TRUE(cluster.start()) << cluster.error();
    RelayClient ann(cluster.login(kAnn), kAnn, "Ann", "kr", quickHosts());
    RelayClient ben(cluster.login(kBen), kBen, "Ben", "fr", quickHosts());
    const std::vector<RelayClient*> both = {&ann, &ben};
    for (RelayClient* c : both) c->code(HostMessage::SignIn);
    ASSERT_TRUE(pumpUntil(
        both, [&] { return ann.told("g1") && ben.told("g1"); }, 10))
        << cluster.logs();
    // Each stage waits for both players before the next begins: signed in (g1), then paired (w),
    // then the board built. The match id below is read only after both were told w, when there is
    // a match to name.
    for (RelayClient* c : both) c->code(HostMessage::QuickMatch);
    ASSERT_TRUE(pumpUntil(
        both, [&] { return ann.told("w") && ben.told("w"); }, 10))
        << cluster.logs();
    for (RelayClient* c : both) c->code(HostMessage::BoardBuilt);
    // Ann throws only ones and Ben only twos, so a six that got into the match would show up in
    // the moves compared at the end.
    ScriptedGame a(ann, std::vector<int>(40, 1)), b(ben, std::vector<int>(40, 2));
    const uint32_t match = ann.host().matchId();

    // Eve: a user of her own, minted by the service's key, connects as any player does.
    online::NatsTransport::Options o;
    o.url = cluster.url();
    o.credentialsFile = cluster.login(kEve).credentials;
    online::NatsTransport eve(o);
    ASSERT_TRUE(eve.connect() && eve.waitUntilConnected(10)) << eve.lastError();

    // The hello says "Ann" whoever sends it. What differs between the attempts is the subject it
    // is published on: Ann's is refused by the broker, while Eve's own is let through.
    online::ServiceRequest hello;
    hello.kind = online::ToService::HELLO;
    hello.nonce = 99;
    hello.name = "Ann";
    online::ServiceRequest quick;
    quick.kind = online::ToService::QUICK;
    struct Attack {
        const char* what;
        std::function<void()> run;
        const char* brokerSays;  // the broker's log line when it refuses it ("" for none)
    };
    // The lambdas capture by reference and run only in the loop below, so eve, o, match and both
    // requests must outlive this table.
    const Attack attacks[] = {
        {"a hello in Ann's name", [&] { eve.publish(online::serviceSubject(kAnn), bytesOf(hello, 0, 0)); },
         "Publish Violation"},
        {"a request in Ann's name with a wrong session",
         [&] { eve.publish(online::serviceSubject(kAnn), bytesOf(quick, 12345, 1)); }, "Publish Violation"},
        {"a six on Ann's match subject",
         [&] {
             eve.publish(online::matchSubject(0, match, kAnn),
                         online::Frame{online::FrameType::GAME, match, 1, 0, {1, 6}}.encode());
         },
         "Publish Violation"},
        {"a throw straight into Ben's inbox",
         [&] {
             eve.publish(online::playerInbox(kBen),
                         online::Frame{online::FrameType::GAME, match, 1, 0, {1, 6}}.encode());
         },
         "Publish Violation"},
        {"reading Ann's inbox", [&] { eve.subscribe(online::playerReads(kAnn)); }, "Subscription Violation"},
        {"a connection named after Ann, opened and closed",
         [&] {
             // Only the connection's name is Ann's; the credentials copied from o are still Eve's,
             // so the broker lets it connect. A failed ASSERT in here leaves just this lambda,
             // which is why the loop runs it under ASSERT_NO_FATAL_FAILURE.
             online::NatsTransport::Options named = o;
             named.name = online::playerIdText(kAnn);
             online::NatsTransport impostor(named);
             ASSERT_TRUE(impostor.connect() && impostor.waitUntilConnected(10));
             impostor.close();
         },
         ""},
        {"its own hello, then a session of its own",
         [&] { eve.publish(online::serviceSubject(kEve), bytesOf(hello, 0, 0)); }, ""},
    };
    // How often the broker said it refused something, so far.
    auto refusals = [&](const std::string& what) {
        // output() holds only what has been read so far, so the log is drained before counting;
        // otherwise a refusal already written could be missed.
        cluster.broker().drain();
        const std::string& log = cluster.broker().output();
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    for (const Attack& attack : attacks) {
        SCOPED_TRACE(attack.what);
        const size_t movesBefore = a.peerMoves().size() + b.peerMoves().size();
        // Several attempts produce the same "Publish Violation" text, so finding it proves nothing
        // by itself. The count is taken before the attempt and has to rise: if one refusal is
        // already logged, the next attempt needs a second.
        const size_t refusedBefore = *attack.brokerSays ? refusals(attack.brokerSays) : 0;
        ASSERT_NO_FATAL_FAILURE(attack.run());
        if (*attack.brokerSays) {
            // Both players are still pumped while the broker's log is watched, so their link does
            // not fall silent during the wait.
            EXPECT_TRUE(pumpUntil(
                both, [&] { return refusals(attack.brokerSays) > refusedBefore; }, 10))
                << "the broker refused it";
        }
        // The match goes on: the next move reaches the other side.
        ASSERT_TRUE(pumpUntil(
            both, [&] { return a.peerMoves().size() + b.peerMoves().size() > movesBefore; }, 10,
            [&] {
                a.step();
                b.step();
            }))
            << cluster.logs();
        EXPECT_FALSE(a.over() || b.over()) << a.result() << " / " << b.result();
    }
    // Ben may have thrown a move that has not reached Ann yet, so only the beginning of his list
    // is compared. If he threw five and she was told four, the first four must be equal, in order.
    EXPECT_EQ(a.peerMoves(), std::vector<std::string>(b.ownMoves().begin(),
                                                      b.ownMoves().begin() + long(a.peerMoves().size())));
    // These are whole words for a failure or an opponent who left. Neither player may have been
    // told one at any point, even if the match then went on.
    for (RelayClient* c : both)
        for (const std::string& w : c->history()) EXPECT_TRUE(w != "e" && w != "o" && w != "x") << w;
    cluster.service().drain();
    const std::string& said = cluster.service().output();
    EXPECT_EQ(said.find("player 00000000000000a1 away"), std::string::npos) << said;
    EXPECT_EQ(said.find(" ends: "), std::string::npos) << said;
    // rfind with position 0 is a prefix test. This is the first time the test drains Eve's
    // transport, so the events queued there during the attempts are looked at here.
    for (const online::TransportEvent& e : eve.drain())
        EXPECT_NE(e.subject.rfind("tv.p.00000000000000a1", 0), 0u) << "Eve read Ann's inbox";
}

// One account floods the service with everything it may send (its own subjects only), and a
// guest floods registrations, while Ann and Ben play a whole match: it ends as it would have.
TEST(Identity, AFloodFromOneAccountAndOfRegistrationsWhileAMatchPlaysCostsTheMatchNothing) {
    RelayCluster::Limits limits;
    // The flood below puts 3000 requests on Eve's service subject in one go. At 30 a second after
    // a burst of 60, letting them all through would take (3000 - 60) / 30 = 98 s.
    limits.frameRate = 30;  // the service's own
    limits.frameBurst = 60;
    limits.awayAfter = 5;
    limits.reconnectGrace = 5;
    RelayCluster cluster(support::freshTestDir("identity-"), {kAnn, kBen, kEve}, limits);
    ASSERT_TRUE(cluster.start()) << cluster.error();
    RelayClient ann(cluster.login(kAnn), kAnn, "Ann", "kr", quickHosts());
    RelayClient ben(cluster.login(kBen), kBen, "Ben", "fr", quickHosts());
    RelayClient eve(cluster.login(kEve), kEve, "Eve", "de", quickHosts());
    // Eve signs in as a full client, so the service knows her as a player, but she never asks for
    // a match. The later waits pump only Ann and Ben.
    const std::vector<RelayClient*> all = {&ann, &ben, &eve}, both = {&ann, &ben};
    for (RelayClient* c : all) c->code(HostMessage::SignIn);
    ASSERT_TRUE(pumpUntil(
        all, [&] { return ann.told("g1") && ben.told("g1") && eve.told("g1"); }, 10))
        << cluster.logs();
    for (RelayClient* c : both) c->code(HostMessage::QuickMatch);
    ASSERT_TRUE(pumpUntil(
        both, [&] { return ann.told("w") && ben.told("w"); }, 10))
        << cluster.logs();
    for (RelayClient* c : both) c->code(HostMessage::BoardBuilt);
    // Played at a person's pace (a move every 0.2 s at most), within the service's own limits.
    std::vector<int> dice;
    // Three hundred throws for each side, both with the same 6, 5, 4 cycle.
    for (int i = 0; i < 100; ++i) dice.insert(dice.end(), {6, 5, 4});
    ScriptedGame a(ann, dice), b(ben, dice);
    double nextMove = 0;

    online::NatsTransport::Options g;
    g.url = cluster.url();
    g.credentialsFile = cluster.guestCredentials();
    online::NatsTransport guest(g);
    // Subscribed before any request goes out: the broker does not keep a reply for a subject
    // nobody listens to, and the count below needs all 300.
    guest.subscribe("_INBOX.flood");
    ASSERT_TRUE(guest.connect() && guest.waitUntilConnected(10)) << guest.lastError();
    const std::string key = online::Nkey::generate(online::Nkey::Kind::USER)->publicKey();
    // Publishing on Eve's transport directly goes round her host's own pacing and session.
    online::NatsTransport& own = eve.transport();
    bool flooded = false;
    ASSERT_TRUE(pumpUntil(
        both, [&] { return a.over() && b.over(); }, 120,
        [&] {
            if (relay::wallClock() >= nextMove) {
                // Counted from now and not from the previous due time, so a late pass is not
                // followed by a run of catch-up moves that would break the pace.
                nextMove = relay::wallClock() + 0.2;
                a.step();
                b.step();
            }
            // The flood runs once, and only after Ann has been told four of Ben's moves, so that
            // it strikes a match already under way.
            if (flooded || a.peerMoves().size() < 4) return;
            flooded = true;
            for (int i = 0; i < 3000; ++i) {
                own.publish(online::serviceSubject(kEve), bytesOf(online::ServiceRequest{}, 777, 0));
                own.publish(online::matchSubject(0, 1234, kEve), {'T', 'V', 1, 1, 0, 0, 4, 210, 0, 0, 0, 1});
            }
            for (int i = 0; i < 300; ++i)
                guest.publishRequest(online::kRegisterSubject, "_INBOX.flood",
                                     std::vector<uint8_t>(key.begin(), key.end()));
        }))
        << cluster.logs();
    // Without this, a match that ended before the fourth move would pass with no flood at all.
    EXPECT_TRUE(flooded);
    EXPECT_TRUE((a.result() == "won" && b.result() == "lost") ||
                (a.result() == "lost" && b.result() == "won"))
        << a.result() << " / " << b.result();
    // The match is over, so no throw is still on its way and the lists must be equal in full,
    // unlike the prefix compared in the first test.
    EXPECT_EQ(a.peerMoves(), b.ownMoves());
    EXPECT_EQ(b.peerMoves(), a.ownMoves());
    EXPECT_TRUE(cluster.service().waitForOutput("player 00000000000000e5 cut off", 10)) << cluster.logs();
    // The registrations: a burst answered, the rest told the service is busy.
    size_t ok = 0, busy = 0;
    // No player is pumped here. The guest's replies have been queuing since the flood, and the
    // wait ends only when each of the 300 requests has an answer.
    ASSERT_TRUE(pumpUntil(
        {}, [&] { return ok + busy == 300; }, 30,
        [&] {
            for (const online::TransportEvent& e : guest.drain()) {
                if (e.kind != online::TransportEvent::Kind::MESSAGE) continue;
                const std::string text(e.data.begin(), e.data.end());
                // The conditional picks which counter to increment; a reply that does not begin
                // with "ok " counts as busy.
                ++(text.rfind("ok ", 0) == 0 ? ok : busy);
            }
            guest.waitForEvent(0.1);
        }));
    EXPECT_GE(ok, 1u);
    // 60 is the burst of 40 plus one second's refill of 20.
    EXPECT_LE(ok, 60u) << "the registration limit: a burst of 40, 20 a second";
}

TEST(Identity, ANewPlayerRegistersThroughTheLocalSetUpAndARevokedOneIsRefused) {
    const std::string dir = support::freshTestDir("identity-");
    // The set-up as tools/online-local.sh writes it, started here.
    const int port = RelayCluster::freePort();
    ASSERT_NE(port, 0);
    relay::ChildProcess script;
    ASSERT_TRUE(
        script.start({"/usr/bin/env", "MATCHD=" + std::string(RelayCluster::matchd()), "bash",
                      TORVANEL_ONLINE_LOCAL, "--write-only", dir + "local", "--port", std::to_string(port)},
                     dir + "script.log"));
    ASSERT_TRUE(script.waitForExit(60) && script.exitCode() == 0) << script.output();
    const std::string local = dir + "local/";
    // Added before the service starts and reads the file. The temporary stream closes at the end
    // of the statement, so the lines are on disk by then.
    std::ofstream(local + "matchd.conf", std::ios::app) << "away_after = 5\nreconnect_grace = 5\n";
    relay::ChildProcess broker, service;
    // The broker must be ready before the service is started, since the service connects to it.
    ASSERT_TRUE(broker.start({RelayCluster::natsServer(), "-c", local + "nats.conf"}, dir + "nats.log"));
    ASSERT_TRUE(broker.waitForOutput("Server is ready", 30)) << broker.output();
    ASSERT_TRUE(
        service.start({RelayCluster::matchd(), "--config", local + "matchd.conf"}, dir + "matchd.log"));
    ASSERT_TRUE(service.waitForOutput("matchd: serving on", 30)) << service.output() << broker.output();

    // A game with an empty writable directory and the guest's credentials signs in.
    const std::string writable = dir + "ann/";
    ASSERT_TRUE(std::filesystem::create_directories(writable));
    std::ofstream(dir + "signin.script") << "launch\nadvance 1.5\ntap 432 33\nadvance 0.3\ntap 312 160\n"
                                            "awaitmessage g 60\n";
    const std::string url = "nats://127.0.0.1:" + std::to_string(port);
    int runs = 0;
    auto signIn = [&](bool asGuest) {
        // ChildProcess cannot be copied, so it is returned through a pointer for the caller to
        // read its output. The checks here are EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        auto sim = std::make_unique<relay::ChildProcess>();
        std::vector<std::string> argv = {RelayCluster::simulator(),
                                         "--writable",
                                         writable,
                                         "--online",
                                         url,
                                         "--name",
                                         "Ann",
                                         "--realtime",
                                         "5"};
        // Only the first run gets the guest's credentials; later runs have just what the first
        // left in the writable directory. The script's path comes after the options.
        if (asGuest) argv.insert(argv.end(), {"--guest", local + "guest.creds"});
        argv.push_back(dir + "signin.script");
        EXPECT_TRUE(sim->start(argv, dir + "sim-" + std::to_string(++runs) + ".log"));
        EXPECT_TRUE(sim->waitForExit(60)) << sim->output();
        return sim;
    };
    const auto first = signIn(true);
    EXPECT_NE(first->output().find(" online message g 1"), std::string::npos) << first->output();
    const auto id = online::PlayerIdentity::registered(writable);
    ASSERT_TRUE(id) << first->output();
    EXPECT_NE(first->output().find("online registered as player " + online::playerIdText(*id)),
              std::string::npos);
    EXPECT_TRUE(service.waitForOutput("hello " + online::playerIdText(*id) + " \"Ann\"", 10))
        << service.output();
    struct stat st {};
    ASSERT_EQ(::stat((writable + online::PlayerIdentity::kCredentialsFile).c_str(), &st), 0);
    // The mask keeps the permission bits alone: the saved credentials may be read and written by
    // their owner and by nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Again, with what it kept: the same player, no second registration.
    const auto again = signIn(false);
    EXPECT_NE(again->output().find(" online message g 1"), std::string::npos) << again->output();
    EXPECT_EQ(again->output().find("online registered"), std::string::npos);

    // Revoked (as the script does it): the broker refuses it from then on.
    relay::ChildProcess revoke;
    ASSERT_TRUE(revoke.start({RelayCluster::matchd(), "--revoke", online::playerIdText(*id), "--keys", local},
                             dir + "revoke.log"));
    ASSERT_TRUE(revoke.waitForExit(30) && revoke.exitCode() == 0) << revoke.output();
    // SIGHUP makes the running broker read its configuration again. The test waits for the reload
    // to be logged, since a sign-in before that could still be judged by the old accounts.
    broker.signal(SIGHUP);
    ASSERT_TRUE(broker.waitForOutput("Reloaded: accounts", 30)) << broker.output();
    const auto refused = signIn(false);
    EXPECT_NE(refused->output().find(" online message g 0"), std::string::npos) << refused->output();
    service.stop();
    broker.stop();
}

}  // namespace
