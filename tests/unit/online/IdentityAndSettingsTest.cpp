// Who a desktop player is (the id kept in the writable directory, the nation of the locale), and
// the match service's settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/online/NatsTransport.h"
#include "host/online/PlayerIdentity.h"
#include "host/online/Protocol.h"
#include "services/matchd/ServiceSettings.h"
#include "support/TestDir.h"

namespace {

using online::PlayerIdentity;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PlayerIdentity, KeepsOneIdFromRunToRunAndMakesANewOneForAnUnreadableFile) {
    const std::string dir = support::freshTestDir("identity.");
    const auto first = PlayerIdentity::loadOrCreate(dir);
    ASSERT_TRUE(first);
    EXPECT_NE(*first, 0u);
    EXPECT_EQ(readFile(dir + PlayerIdentity::kIdFile), online::playerIdText(*first) + "\n");
    EXPECT_EQ(PlayerIdentity::loadOrCreate(dir), first) << "the next run is the same player";

    for (const char* damaged : {"", "not an id", "12345", "00000000000000a1ff"}) {
        std::ofstream(dir + PlayerIdentity::kIdFile) << damaged;
        const auto again = PlayerIdentity::loadOrCreate(dir);
        ASSERT_TRUE(again) << damaged;
        EXPECT_EQ(readFile(dir + PlayerIdentity::kIdFile), online::playerIdText(*again) + "\n") << damaged;
    }
    EXPECT_EQ(PlayerIdentity::loadOrCreate(dir + "missing/dir"), std::nullopt) << "nowhere to keep it";
}

TEST(PlayerIdentity, TheNationComesFromTheLocalesCountryElseItsLanguage) {
    struct Case {
        const char* locale;
        const char* nation;
    };
    const Case cases[] = {
        {"ko_KR.UTF-8", "kr"},
        {"en_GB", "gb"},
        {"pt_BR.utf8@euro", "br"},
        {"ja", "jp"},
        {"en", "us"},
        {"zh-TW", "tw"},
        {"vi_VN", "vn"},
        {"C", ""},
        {"POSIX", ""},
        {"", ""},
        {"sv", ""},
        {"de_1X", "de"},
    };
    for (const Case& c : cases) EXPECT_EQ(PlayerIdentity::nationFromLocale(c.locale), c.nation) << c.locale;
}

TEST(ServiceSettings, ReadsItsFileAndRefusesWhatItCannotUse) {
    const std::string dir = support::freshTestDir("settings.");
    std::ofstream(dir + "good.conf") << "# the broker\n"
                                        "url = nats://matchd:pa#ss@127.0.0.1:4222\n"
                                        "  away_after = 0.5\n"
                                        "\n"
                                        "reconnect_grace=2\n"
                                        "shards = 4\n"
                                        "store = jetstream\n"
                                        "store_replicas = 3\n"
                                        "lease_life = 6\n"
                                        "seed = 9\n";
    const auto good = matchd::ServiceSettings::fromFile(dir + "good.conf");
    ASSERT_TRUE(good.settings) << good.error;
    EXPECT_EQ(good.settings->url, "nats://matchd:pa#ss@127.0.0.1:4222") << "a '#' in a password is kept";
    EXPECT_EQ(good.settings->awayAfter, 0.5);
    EXPECT_EQ(good.settings->reconnectGrace, 2);
    EXPECT_EQ(good.settings->searchTimeout, 25) << "what the file does not name keeps its default";
    EXPECT_EQ(good.settings->shards, 4u);
    EXPECT_EQ(good.settings->store, "jetstream");
    EXPECT_EQ(good.settings->storeReplicas, 3u);
    EXPECT_EQ(good.settings->leaseLife, 6);
    EXPECT_EQ(good.settings->leaseRenew, 1) << "its default";
    EXPECT_EQ(good.settings->seed, 9u);

    const char* bad[] = {
        "colour = blue",      "away_after = 0", "away_after = -1", "search_timeout = soon", "shards = 0",
        "seed = -3",          "url =",          "just words",      "shards = 257",          "store = disk",
        "store_replicas = 0", "lease_life = 0"};
    for (const char* line : bad) {
        std::ofstream(dir + "bad.conf") << "away_after = 1\n" << line << "\n";
        const auto read = matchd::ServiceSettings::fromFile(dir + "bad.conf");
        EXPECT_FALSE(read.settings) << line;
        EXPECT_NE(read.error.find("bad.conf:2"), std::string::npos) << read.error;
    }
    EXPECT_FALSE(matchd::ServiceSettings::fromFile(dir + "none.conf").settings);
}

}  // namespace

namespace {

// The sender of a frame is read from its subject alone: every shape but the two a player may
// publish is refused.
TEST(Subjects, TheSendersSubjectReadsBackOnlyInTheShapesAPlayerMayPublish) {
    struct Case {
        std::string subject;
        bool valid;
        bool game;
        uint32_t shard, match;
    };
    const std::string ann = "00000000000000a1";
    const Case cases[] = {
        {online::serviceSubject(0xa1), true, false, 0, 0},
        {online::matchSubject(3, 77, 0xa1), true, true, 3, 77},
        {"tv.in." + ann + ".c.x", false, false, 0, 0},
        {"tv.in." + ann + ".g.1", false, false, 0, 0},
        {"tv.in." + ann + ".g.x.1", false, false, 0, 0},
        {"tv.in." + ann + ".g.1.99999999999", false, false, 0, 0},
        {"tv.in.a1.c", false, false, 0, 0},  // not the 16 digits of a subject
        {"tv.in.00000000000000g1.c", false, false, 0, 0},
        {"tv.p." + ann + ".s", false, false, 0, 0},
        {"tv.svc", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto s = online::SenderSubject::parse(c.subject);
        ASSERT_EQ(s.has_value(), c.valid) << c.subject;
        if (!s) continue;
        EXPECT_EQ(s->player, 0xa1u) << c.subject;
        EXPECT_EQ(s->game, c.game) << c.subject;
        EXPECT_EQ(s->shard, c.shard) << c.subject;
        EXPECT_EQ(s->match, c.match) << c.subject;
    }
    // What a player's user may do covers exactly its own.
    EXPECT_TRUE(online::subjectMatches(online::playerPublishes(0xa1), online::serviceSubject(0xa1)));
    EXPECT_TRUE(online::subjectMatches(online::playerPublishes(0xa1), online::matchSubject(0, 5, 0xa1)));
    EXPECT_FALSE(online::subjectMatches(online::playerPublishes(0xa1), online::serviceSubject(0xb2)));
    EXPECT_TRUE(online::subjectMatches(online::playerReads(0xa1), online::playerInbox(0xa1)));
    EXPECT_FALSE(online::subjectMatches(online::playerReads(0xa1), online::playerInbox(0xb2)));
}

TEST(BrokerUrls, AListIsSplitAtItsCommasAndPasswordsAreHiddenInMessages) {
    struct Case {
        std::string urls;
        std::vector<std::string> servers;
        std::string shown;
    };
    const Case cases[] = {
        {"nats://127.0.0.1:4222", {"nats://127.0.0.1:4222"}, "nats://127.0.0.1:4222"},
        {" nats://a:1 , tls://b:2,,", {"nats://a:1", "tls://b:2"}, "nats://a:1,tls://b:2"},
        {"nats://u:pw@h:1,nats://h:2", {"nats://u:pw@h:1", "nats://h:2"}, "nats://u:***@h:1,nats://h:2"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(online::NatsTransport::serverList(c.urls), c.servers) << c.urls;
        EXPECT_EQ(online::NatsTransport::displayUrl(c.urls), c.shown) << c.urls;
    }
}

}  // namespace
