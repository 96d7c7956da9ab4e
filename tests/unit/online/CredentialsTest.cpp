// The broker's keys and JWTs as the service mints them, registration on the in-memory broker, and
// the credentials a host keeps. That the broker itself takes them is proved against nats-server
// in the relay tests (tests/online/IdentityTest.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "host/online/FakeBroker.h"
#include "host/online/FakeTransport.h"
#include "host/online/Nkeys.h"
#include "host/online/PlayerIdentity.h"
#include "host/online/Protocol.h"
#include "host/online/Registration.h"
#include "host/online/SecretFile.h"
#include "services/matchd/Authority.h"
#include "services/matchd/Jwt.h"
#include "services/matchd/Registrar.h"
#include "support/TestDir.h"

namespace {

using online::Nkey;

TEST(Nkeys, ASeedGivesBackItsKeyAndAnyDamagedKeyOrSeedIsRefused) {
    struct Case {
        Nkey::Kind kind;
        char seedLetter, keyLetter;
    };
    const Case cases[] = {
        {Nkey::Kind::OPERATOR, 'O', 'O'}, {Nkey::Kind::ACCOUNT, 'A', 'A'}, {Nkey::Kind::USER, 'U', 'U'}};
    for (const Case& c : cases) {
        const auto key = Nkey::generate(c.kind);
        ASSERT_TRUE(key);
        const std::string seed = key->seed(), pub = key->publicKey();
        EXPECT_EQ(seed.substr(0, 2), std::string("S") + c.seedLetter);
        EXPECT_EQ(pub[0], c.keyLetter);
        EXPECT_EQ(pub.size(), 56u);
        EXPECT_EQ(seed.size(), 58u);
        const auto again = Nkey::fromSeed(seed);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->publicKey(), pub);
        EXPECT_EQ(again->kind(), c.kind);
        EXPECT_TRUE(Nkey::isPublicKey(pub, c.kind));
        // One letter changed anywhere breaks the check; a key of another kind is not this kind.
        for (size_t at : {size_t(1), pub.size() / 2, pub.size() - 1}) {
            std::string bad = pub;
            bad[at] = bad[at] == 'A' ? 'B' : 'A';
            EXPECT_FALSE(Nkey::isPublicKey(bad, c.kind)) << pub << " at " << at;
            std::string badSeed = seed;
            badSeed[at + 1] = badSeed[at + 1] == 'A' ? 'B' : 'A';
            EXPECT_FALSE(Nkey::fromSeed(badSeed)) << seed << " at " << at + 1;
        }
        EXPECT_FALSE(
            Nkey::isPublicKey(pub, c.kind == Nkey::Kind::USER ? Nkey::Kind::ACCOUNT : Nkey::Kind::USER));
    }
    for (const char* junk : {"", "SU", "not a seed at all", "su0000"})
        EXPECT_FALSE(Nkey::fromSeed(junk)) << junk;
}

TEST(Jwt, AUserJwtCarriesItsRightsSignedByTheAccountsSigningKeyAndTamperingBreaksIt) {
    const auto signer = Nkey::generate(Nkey::Kind::ACCOUNT);
    const auto account = Nkey::generate(Nkey::Kind::ACCOUNT);
    const auto user = Nkey::generate(Nkey::Kind::USER);
    ASSERT_TRUE(signer && account && user);
    const std::string jwt = matchd::Jwt::user(*signer,
                                              {.account = account->publicKey(),
                                               .key = user->publicKey(),
                                               .name = "00000000000000a1",
                                               .rights = matchd::Authority::playerRights(0xa1)},
                                              1700000000);
    const auto claims = matchd::Jwt::verify(jwt);
    ASSERT_TRUE(claims);
    EXPECT_EQ((*claims)["iss"].asString(), signer->publicKey());
    EXPECT_EQ((*claims)["sub"].asString(), user->publicKey());
    EXPECT_EQ((*claims)["name"].asString(), "00000000000000a1");
    EXPECT_EQ((*claims)["iat"].asInt64(), 1700000000);
    const Json::Value& nats = (*claims)["nats"];
    EXPECT_EQ(nats["issuer_account"].asString(), account->publicKey());
    EXPECT_EQ(nats["type"].asString(), "user");
    EXPECT_EQ(nats["version"].asInt(), 2);
    EXPECT_EQ(nats["pub"]["allow"][0].asString(), "tv.in.00000000000000a1.>");
    EXPECT_EQ(nats["sub"]["allow"][0].asString(), "tv.p.00000000000000a1.>");
    EXPECT_GT(nats["subs"].asInt(), 0);
    EXPECT_GT(nats["payload"].asInt(), 0);
    // Another claim under the same signature, or a signature of another key, is refused.
    const size_t dot = jwt.find('.'), last = jwt.rfind('.');
    std::string other = jwt;
    other[dot + 5] = other[dot + 5] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(matchd::Jwt::verify(other));
    const std::string forged = matchd::Jwt::user(*user,
                                                 {.account = account->publicKey(),
                                                  .key = user->publicKey(),
                                                  .name = "00000000000000a1",
                                                  .rights = matchd::Authority::playerRights(0xa1)},
                                                 1);
    EXPECT_FALSE(matchd::Jwt::verify(jwt.substr(0, last) + forged.substr(forged.rfind('.'))));
    EXPECT_FALSE(matchd::Jwt::verify("a.b"));
}

// The registrar on the in-memory broker, and a host's registration against it.
struct Desk {
    online::FakeBroker broker;
    online::FakeTransport service{broker, "matchd"};
    std::optional<matchd::Authority> authority = matchd::Authority::fresh();
    matchd::Registrar registrar;
    online::FakeTransport asker{broker, "guest"};
    std::vector<std::string> answers;

    explicit Desk(matchd::Registrar::Limits limits) : registrar(service, *authority, limits, 5) {
        service.connect();
        registrar.start();
        asker.subscribe("_INBOX.test");
        asker.connect();
    }
    void ask(const std::string& key) {
        asker.publishRequest(online::kRegisterSubject, "_INBOX.test",
                             std::vector<uint8_t>(key.begin(), key.end()));
    }
    void take(double now) {
        registrar.poll(now);
        for (const auto& e : asker.drain())
            if (e.kind == online::TransportEvent::Kind::MESSAGE)
                answers.emplace_back(e.data.begin(), e.data.end());
    }
};

TEST(Registrar, AnswersAUserKeyWithAnIdAndItsJwtAndIsRateLimited) {
    Desk desk({1, 3});
    const auto user = Nkey::generate(Nkey::Kind::USER);
    ASSERT_TRUE(user);
    desk.ask(user->publicKey());
    desk.take(10);
    ASSERT_EQ(desk.answers.size(), 1u);
    const std::string& ok = desk.answers[0];
    ASSERT_EQ(ok.substr(0, 3), "ok ");
    const auto id = online::parsePlayerId(ok.substr(3, 16));
    ASSERT_TRUE(id);
    const auto claims = matchd::Jwt::verify(ok.substr(20));
    ASSERT_TRUE(claims);
    EXPECT_EQ((*claims)["sub"].asString(), user->publicKey());
    EXPECT_EQ((*claims)["nats"]["pub"]["allow"][0].asString(), online::playerPublishes(*id));

    // Not a user's key: refused, and counted against the rate all the same.
    desk.answers.clear();
    for (const std::string& bad : {std::string("hello"), desk.authority->accountKey()}) desk.ask(bad);
    desk.take(10);
    EXPECT_EQ(desk.answers, (std::vector<std::string>{"bad", "bad"}));

    // An answer asked for on a subject no guest reads (a player's inbox) is not given.
    desk.answers.clear();
    online::FakeTransport victim(desk.broker, "00000000000000b2");
    victim.subscribe(online::playerInbox(0xb2));
    victim.connect();
    const std::string key = user->publicKey();
    desk.asker.publishRequest(online::kRegisterSubject, online::playerInbox(0xb2),
                              std::vector<uint8_t>(key.begin(), key.end()));
    desk.take(10);
    for (const auto& e : victim.drain()) EXPECT_NE(e.kind, online::TransportEvent::Kind::MESSAGE);
    EXPECT_EQ(desk.registrar.counters().bad, 3u);

    // A burst of three at most, then one a second.
    desk.answers.clear();
    for (int i = 0; i < 3; ++i) desk.ask(user->publicKey());
    desk.take(10);
    EXPECT_EQ(desk.answers, (std::vector<std::string>{"busy", "busy", "busy"}));
    desk.answers.clear();
    desk.ask(user->publicKey());
    desk.take(11.01);
    ASSERT_EQ(desk.answers.size(), 1u);
    EXPECT_EQ(desk.answers[0].substr(0, 3), "ok ");
    EXPECT_EQ(desk.registrar.counters().registered, 2u);
    EXPECT_EQ(desk.registrar.counters().busy, 3u);
    EXPECT_EQ(desk.registrar.counters().bad, 3u);
}

TEST(Registration, KeepsTheIdAndCredentialsOwnerOnlyAndAFailureLeavesNothing) {
    const std::string dir = support::freshTestDir("registration-");
    Desk desk({20, 40});
    online::FakeTransport guest(desk.broker, "guest");
    online::SodiumKeyMaker keys;
    online::Registration registration(guest, dir, keys, 5);
    registration.start(0);
    for (double t = 0.1; t < 1 && registration.state() == online::Registration::State::ASKING; t += 0.1) {
        desk.registrar.poll(t);
        registration.poll(t);
    }
    ASSERT_EQ(registration.state(), online::Registration::State::DONE) << registration.error();
    EXPECT_EQ(online::PlayerIdentity::registered(dir), registration.player());
    for (const char* file : {online::PlayerIdentity::kCredentialsFile, online::PlayerIdentity::kIdFile}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir + file).c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
    const auto creds = online::readWholeFile(dir + online::PlayerIdentity::kCredentialsFile);
    ASSERT_TRUE(creds);
    EXPECT_NE(creds->find("-----BEGIN USER NKEY SEED-----\nSU"), std::string::npos);

    // No answer: a failure after the time limit, and no credentials.
    const std::string elsewhere = support::freshTestDir("registration-");
    online::FakeTransport lost(desk.broker, "guest");
    online::Registration unanswered(lost, elsewhere, keys, 5);
    unanswered.start(0);
    unanswered.poll(4.9);
    EXPECT_EQ(unanswered.state(), online::Registration::State::ASKING);
    unanswered.poll(5.1);
    EXPECT_EQ(unanswered.state(), online::Registration::State::FAILED);
    EXPECT_FALSE(online::PlayerIdentity::registered(elsewhere));

    // A key source that cannot start (no key pair, or no random token): a failure at once, before
    // anything is asked, and nothing kept.
    struct Broken : online::KeyMaker {
        bool key;
        explicit Broken(bool withKey) : key(withKey) {}
        std::optional<online::UserKey> newUser() override {
            if (!key) return std::nullopt;
            return online::UserKey{"SUAAAA", "UAAAA"};
        }
        std::string randomToken(size_t) override { return key ? "" : "ABC"; }
    };
    for (const bool withKey : {false, true}) {
        Broken broken(withKey);
        online::FakeTransport never(desk.broker, "guest");
        online::Registration failing(never, elsewhere, broken, 5);
        failing.start(0);
        EXPECT_EQ(failing.state(), online::Registration::State::FAILED) << withKey;
        EXPECT_EQ(failing.error(), "no key source");
        EXPECT_FALSE(never.connected());
        EXPECT_FALSE(online::PlayerIdentity::registered(elsewhere));
    }
}

// The keys a deployment keeps in its directory: written, read back, a player revoked; and each
// failure says why in the words matchd prints.
TEST(Authority, KeepsItsKeysInADirectoryAndEachFailureSaysWhy) {
    const std::string base = support::freshTestDir("authority-");
    const std::string dir = base.substr(0, base.size() - 1);  // as matchd is given it, no '/'

    const eng::Result<matchd::Authority> none = matchd::Authority::load(dir);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "no key in " + dir + "/operator.nk");

    const std::optional<matchd::Authority> made = matchd::Authority::fresh();
    ASSERT_TRUE(made);
    const eng::Result<void> written = made->write(dir);
    ASSERT_TRUE(written) << written.error();
    const eng::Result<void> nowhere = made->write(dir + "/no-such-dir");
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error(), "cannot write " + dir + "/no-such-dir/operator.nk");

    eng::Result<matchd::Authority> loaded = matchd::Authority::load(dir);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->accountKey(), made->accountKey());
    EXPECT_TRUE(loaded->revoked.empty());

    const eng::Result<void> stranger = loaded->revokePlayer(dir, 0xb2);
    ASSERT_FALSE(stranger);
    EXPECT_EQ(stranger.error(), "no player " + online::playerIdText(0xb2) + " in " + dir + "/players");

    const auto user = Nkey::generate(Nkey::Kind::USER);
    ASSERT_TRUE(user);
    ASSERT_TRUE(matchd::Authority::recordPlayer(dir, 0xb2, user->publicKey()));
    const eng::Result<void> revoked = loaded->revokePlayer(dir, 0xb2);
    ASSERT_TRUE(revoked) << revoked.error();
    EXPECT_EQ(loaded->revoked, std::vector<std::string>{user->publicKey()});
    const eng::Result<void> config = loaded->writeBrokerConfig(dir);
    ASSERT_TRUE(config) << config.error();
    // A service started again refuses the revoked user too.
    const eng::Result<matchd::Authority> again = matchd::Authority::load(dir);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->revoked, std::vector<std::string>{user->publicKey()});
}

}  // namespace
