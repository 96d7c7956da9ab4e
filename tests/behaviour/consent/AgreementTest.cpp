// The terms agreement over launches and days, against a policy server on 127.0.0.1: the launch
// decision, the policy check and what it stores, the agreement screen and its buttons.
#include <memory>
#include <optional>

#include "PolicyServer.h"
#include "app/AppMain.h"
#include "consent/AgreeLayer.h"
#include "consent/AgreeManager.h"
#include "support/FrontendFixture.h"

namespace {

using support::FrontendFixture;
using support::ScopedEnv;

// The clock and the saved times count whole seconds, so an age in days is turned into a stored
// time by subtracting multiples of this: 7 days is 604800 seconds.
constexpr int64_t kDay = 86400;
// The version that storeAcceptance() calls record as already accepted. The reply bodies spell the
// same number out inside their JSON text, so a change here has to be made in those strings too, or
// "same version" cases turn into "new version" ones.
constexpr int kVersion = 20240301;

// Each test gets its own policy server and a Korean device without a stored acceptance, so a plain
// launch shows the agreement screen. A test that wants another start changes the host's answers or
// the store before it launches, because the launch decides from them.
class Agreement : public FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        server = std::make_unique<PolicyServer>();
        answerLanguage("ko");
        answerPackage("com.brelvox.torvanel");
    }
    void TearDown() override {
        server.reset();  // a held request fails at once, so the client stops without waiting
        torvanelDestroyApplication();
        eng::HttpClient::destroyInstance();
        FrontendFixture::TearDown();
    }

    /// A launch whose policy check goes to `base` (the test server by default).
    void launchAgainst(const std::string& base = "") {
        // The address has to be set before launch(), which starts the check. A failed ASSERT here
        // leaves this helper alone: the launch is skipped, but the calling test goes on and fails
        // at its next expectation.
        ASSERT_TRUE(AgreeManager::getInstance()->setCdnBaseUrl(base.empty() ? server->base() : base));
        launch();
    }
    /// Lets the policy check finish and its reply reach the game.
    void settle() {
        // The wait covers the transfer, and the frame after it lets the game handle the reply
        // before a test reads the store. It cannot finish while the server holds a reply, so tests
        // release or drop the held one first.
        ASSERT_TRUE(eng::HttpClient::getInstance()->waitUntilIdle(20));
        frames(1);
    }
    /// What an earlier acceptance left in the key-value store.
    void storeAcceptance(const std::string& savedTime, int version, int checkDays) {
        auto* store = eng::KeyValueStore::getInstance();
        // The time goes in as text, which lets a test store something that is not a number at all,
        // such as "yesterday".
        store->setStringForKey("AGREE_SAVETIME", savedTime);
        store->setIntegerForKey("POLICY_VER", version);
        store->setIntegerForKey("CDN_CHKDAY", checkDays);
        ASSERT_TRUE(store->flush());
    }
    std::string savedTime() { return eng::KeyValueStore::getInstance()->getStringForKey("AGREE_SAVETIME"); }
    // Reads 0 both before any acceptance and after one was withdrawn; a test that must tell a
    // missing key from a stored 0 asks hasKey() instead.
    int policyVer() { return eng::KeyValueStore::getInstance()->getIntegerForKey("POLICY_VER"); }
    int checkDays() { return eng::KeyValueStore::getInstance()->getIntegerForKey("CDN_CHKDAY"); }
    // Decimal text like AGREE_SAVETIME, so the two are compared as strings. They match only if
    // clock() still gives the second at which the value was stored.
    std::string now() const { return std::to_string(clock()); }

    AgreeLayer* screenLayer() const { return screenAs<AgreeLayer>(); }
    /// Taps the agreement screen's button with this tag.
    void tapTag(int tag) {
        eng::Node* node = nullptr;
        // The cast leaves out other nodes that happen to carry the same small tag. If several menu
        // items match, the last one in the order of allNodes() is tapped.
        for (eng::Node* n : allNodes())
            if (dynamic_cast<eng::MenuItem*>(n) && n->getTag() == tag) node = n;
        ASSERT_NE(node, nullptr) << "tag " << tag;
        tapNode(node);
    }
    // Tags 0 and 1 are the two boxes and 4 is OK, which stays disabled until both are ticked. The
    // boxes must start unticked, since a tap on a ticked one clears it. The last frame lets the
    // change of screen happen.
    void accept() {
        tapTag(0);
        tapTag(1);
        tapTag(4);
        frames(1);
    }

    // Null once a test has reset it to make a held request fail; after that, launchAgainst() needs
    // an explicit address.
    std::unique_ptr<PolicyServer> server;
};

TEST_F(Agreement, KoreanInAnyCaseShowsTheScreenOthersNeverAskTheNetwork) {
    // The code has to begin with "ko" in any case: "k" is too short to match, and "jako" has the
    // letters in the wrong place.
    const std::pair<const char*, bool> cases[] = {{"ko", true},    {"KO", true},   {"kO-KR", true},
                                                  {"ko_KR", true}, {"en", false},  {"k", false},
                                                  {"", false},     {"jako", false}};
    bool first = true;
    for (const auto& [language, shown] : cases) {
        SCOPED_TRACE(language);
        // The fixture's own set-up serves the first case, and each later one needs restart()
        // before it can launch again. The loops below follow the same pattern.
        if (!first) restart();
        first = false;
        answerLanguage(language);
        launchAgainst();
        settle();
        EXPECT_EQ(screen(), shown ? "AgreeLayer" : "IntroScene");
    }
    size_t korean = 0;
    // A bool adds as 0 or 1, so this counts the four Korean cases. The server lives through all
    // eight launches, hence four requests in total, one for each Korean launch.
    for (const auto& [language, shown] : cases) korean += shown;
    EXPECT_EQ(server->requests().size(), korean) << "only Korean devices contact the policy host";
}

TEST_F(Agreement, HostWithoutTheLanguageMethodNeverShowsIt) {
    // Takes back the answer SetUp() registered. With no language to go by, the launch behaves as
    // on a device that is not Korean: no screen and no request.
    host::unregisterMethod(host::method::agm_getLanguage);
    launchAgainst();
    settle();
    EXPECT_EQ(screen(), "IntroScene");
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(Agreement, ThePolicyChecksOptionsStayWithItsOwnRequest) {
    // The check may use plain http to this machine and a 16 KiB cap; a request of anybody else
    // made meanwhile still has the client's defaults, so plain http is refused for it.
    server->holdReplies();
    launchAgainst();
    ASSERT_EQ(screen(), "AgreeLayer");
    std::optional<eng::HttpResponse> other;
    eng::HttpClient::getInstance()->get({.url = server->base() + "/other"},
                                        [&](const eng::HttpResponse& r) { other = r; });
    // The refusal needs nothing from the server, so one frame brings it even though replies are
    // being held. The callback writes to a local by reference, and the next assertion makes sure
    // it has already run.
    frames(1);
    ASSERT_TRUE(other.has_value());
    EXPECT_FALSE(other->succeed);
    EXPECT_NE(other->error.find("plain http"), std::string::npos) << other->error;
    server.reset();  // the held policy reply now fails
    settle();
}

TEST_F(Agreement, FirstLaunchAcceptedBeforeAnyReplyStoresTheDefaults) {
    server->holdReplies();
    launchAgainst();
    ASSERT_EQ(screen(), "AgreeLayer");
    accept();
    EXPECT_EQ(savedTime(), now());
    // With no policy file at hand, OK stores the built-in version 20220101 and the built-in 7
    // days. The failure that arrives later must not overwrite them.
    EXPECT_EQ(policyVer(), 20220101);
    EXPECT_EQ(checkDays(), 7);
    EXPECT_EQ(screen(), "IntroScene");
    server.reset();  // the held reply now fails
    settle();
    EXPECT_EQ(policyVer(), 20220101);
}

TEST_F(Agreement, AcceptedAfterTheReplyStoresThePolicyFile) {
    server->reply(200, R"({"version": 20240301, "chkday": 10})");
    launchAgainst();
    settle();
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->requests()[0], "GET /policy_ver_check/policy.json HTTP/1.1");
    // Processing the file and accepting it are two steps: the reply already renews the saved time,
    // while its version waits in memory and reaches POLICY_VER when the player taps OK.
    EXPECT_EQ(savedTime(), now()) << "the processed file renews the time";
    EXPECT_EQ(policyVer(), 0) << "not accepted yet";
    accept();
    EXPECT_EQ(policyVer(), kVersion);
    EXPECT_EQ(checkDays(), 10);
    restart();
    launchAgainst();
    EXPECT_EQ(screen(), "IntroScene") << "accepted: no screen next time";
}

TEST_F(Agreement, AcceptingAfterAFileWithoutAUsableVersionStillCounts) {
    struct Case {
        const char* body;
        int checkDays;  // CDN_CHKDAY after OK
    };
    // A file without a version, or with version 0, is processed: its days are taken. One whose
    // version is no number is not used at all, so OK stores the built-in days.
    const Case cases[] = {{R"({"chkday": 5})", 5},
                          {R"({"version": "20240301", "chkday": 5})", 7},
                          {R"({"version": 0, "chkday": 5})", 5}};
    bool first = true;
    for (const auto& [body, days] : cases) {
        SCOPED_TRACE(body);
        if (!first) {
            restart();
            // The store outlives restart(), so without this the acceptance of the previous case
            // would hide the screen that the next one needs.
            for (const char* key : {"AGREE_SAVETIME", "POLICY_VER", "CDN_CHKDAY"})
                eng::KeyValueStore::getInstance()->deleteValueForKey(key);
        }
        first = false;
        server->reply(200, body);
        launchAgainst();
        settle();  // the file is processed before the player taps OK
        ASSERT_EQ(screen(), "AgreeLayer");
        accept();
        // The built-in version is stored in all three cases. Storing the file's 0 would read as
        // "not accepted" at the next launch and bring the screen back.
        EXPECT_EQ(policyVer(), 20220101);
        EXPECT_EQ(checkDays(), days);
        restart();
        launchAgainst();
        EXPECT_EQ(screen(), "IntroScene") << "accepted: not asked again";
        settle();
    }
}

TEST_F(Agreement, ChecksOnlyWhenTheDaysHavePassed) {
    struct Case {
        int64_t daysAgo;
        bool checked;
    };
    // The limit itself counts as passed. With 7 days stored, an age of 6 * 86400 = 518400 seconds
    // is short of 604800 and asks nothing, while exactly 604800 does.
    const Case cases[] = {{6, false}, {7, true}, {30, true}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daysAgo);
        if (!first) restart();
        first = false;
        const std::string accepted = std::to_string(clock() - c.daysAgo * kDay);
        storeAcceptance(accepted, kVersion, 7);
        server->reply(200, R"({"version": 20240301, "chkday": 14})");
        // The server keeps its list over the whole loop, so each case compares with the count just
        // before its own launch.
        const size_t before = server->requests().size();
        launchAgainst();
        settle();
        EXPECT_EQ(screen(), "IntroScene");
        EXPECT_EQ(server->requests().size() - before, c.checked ? 1u : 0u);
        EXPECT_EQ(savedTime(), c.checked ? now() : accepted);
        EXPECT_EQ(checkDays(), c.checked ? 14 : 7);
        EXPECT_EQ(policyVer(), kVersion);
    }
}

TEST_F(Agreement, NewVersionWithdrawsTheAcceptanceForTheNextLaunch) {
    storeAcceptance(std::to_string(clock() - 7 * kDay), kVersion, 7);
    server->reply(200, R"({"version": 20250101, "chkday": 7})");
    launchAgainst();
    settle();
    EXPECT_EQ(screen(), "IntroScene") << "this launch goes on";
    // Any version other than the accepted one sets POLICY_VER back to 0, here 20250101 against
    // 20240301. The launch that learns of it has already passed the decision, so the screen comes
    // one launch later.
    EXPECT_EQ(policyVer(), 0);
    EXPECT_EQ(savedTime(), now());
    restart();
    launchAgainst();
    EXPECT_EQ(screen(), "AgreeLayer");
}

TEST_F(Agreement, ZeroCheckDaysAsksAgainEveryLaunch) {
    storeAcceptance(std::to_string(clock() - 7 * kDay), kVersion, 7);
    // The version equals the accepted one, so it is the 0 days that bring the screen back. The
    // value is kept as given and not replaced by the built-in 7.
    server->reply(200, R"({"version": 20240301, "chkday": 0})");
    launchAgainst();
    settle();
    EXPECT_EQ(checkDays(), 0);
    for (int i = 0; i < 2; ++i) {
        restart();
        launchAgainst();
        settle();
        EXPECT_EQ(screen(), "AgreeLayer");
    }
}

TEST_F(Agreement, RepliesThatAreNotAPolicyFileChangeNothing) {
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    // Several of these bodies carry 20250101, which would withdraw the acceptance if it were used,
    // so an unchanged POLICY_VER shows the reply was dropped. The padded body has 20000 filler
    // bytes against a cap of 16384.
    const Case cases[] = {
        {"not JSON", 200, "<html>maintenance</html>"},
        {"cut JSON", 200, R"({"version": 2024)"},
        {"JSON with trailing text", 200, R"({"version": 20250101} and more)"},
        {"an array", 200, "[20250101, 7]"},
        {"a number", 200, "20250101"},
        {"error status", 500, R"({"version": 20250101, "chkday": 3})"},
        {"not found", 404, ""},
        {"body over the cap", 200, R"({"version": 20250101, "pad": ")" + std::string(20000, 'x') + "\"}"},
        {"deep nesting", 200, std::string(5000, '[') + std::string(5000, ']')},
        {"an object nested deeper than a policy file", 200,
         R"({"version": 20250101, "chkday": 3, "x": )" + std::string(20, '[') + std::string(20, ']') + "}"},
    };
    const std::string accepted = std::to_string(clock() - 7 * kDay);
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) restart();
        first = false;
        storeAcceptance(accepted, kVersion, 7);
        server->reply(c.status, c.body);
        launchAgainst();
        settle();
        EXPECT_EQ(screen(), "IntroScene");
        // Nothing stored: the time is not renewed, so the next launch checks again.
        EXPECT_EQ(savedTime(), accepted);
        EXPECT_EQ(policyVer(), kVersion);
        EXPECT_EQ(checkDays(), 7);
    }
}

TEST_F(Agreement, FieldsOfTheWrongTypeCountAsMissing) {
    // A number counts if it is whole and fits an int: 20240301.0 is taken as 20240301, while 2.5,
    // the text "14" and 99999999999 (above 2147483647) are not.
    struct Case {
        const char* body;
        int version;    // POLICY_VER afterwards
        int checkDays;  // CDN_CHKDAY afterwards
    };
    // A missing "version" reads 0 and so differs from the accepted one: withdrawn. A missing or
    // unusable "chkday" reads 7.
    const Case cases[] = {
        {R"({"version": 20240301, "chkday": "14"})", kVersion, 7},
        {R"({"version": 20240301, "chkday": 2.5})", kVersion, 7},
        {R"({"version": 20240301, "chkday": 99999999999})", kVersion, 7},
        {R"({"version": 20240301})", kVersion, 7},
        {R"({"version": 20240301.0, "chkday": 5})", kVersion, 5},
        {R"({"chkday": 5})", 0, 7},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        if (!first) restart();
        first = false;
        // The stored 3 days differ from the fallback 7 and from the file's 5, so the result tells
        // which of the three was kept. After 7 days the check is due in any case.
        storeAcceptance(std::to_string(clock() - 7 * kDay), kVersion, 3);
        server->reply(200, c.body);
        launchAgainst();
        settle();
        EXPECT_EQ(policyVer(), c.version);
        // With the version withdrawn the days are left as they were.
        EXPECT_EQ(checkDays(), c.version == 0 ? 3 : c.checkDays);
        EXPECT_EQ(savedTime(), now());
    }
}

TEST_F(Agreement, VersionThatIsNoNumberMakesTheReplyUnusable) {
    // Read as 0 it would withdraw the acceptance at every check: such a file stores nothing, as
    // one that is not JSON, and the next launch checks again.
    const char* bodies[] = {
        R"({"version": "20240301", "chkday": 14})",
        R"({"version": "20250101"})",
        R"({"version": true, "chkday": 14})",
        R"({"version": null})",
        R"({"version": 20240301.5, "chkday": 14})",
        R"({"version": 99999999999, "chkday": 14})",
        R"({"version": -99999999999})",
        R"({"version": [20250101], "chkday": 14})",
        R"({"version": {"id": 20250101}})",
    };
    const std::string accepted = std::to_string(clock() - 7 * kDay);
    bool first = true;
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        if (!first) restart();
        first = false;
        storeAcceptance(accepted, kVersion, 7);
        server->reply(200, body);
        const size_t before = server->requests().size();
        launchAgainst();
        settle();
        EXPECT_EQ(server->requests().size() - before, 1u);
        EXPECT_EQ(policyVer(), kVersion);
        EXPECT_EQ(checkDays(), 7);
        EXPECT_EQ(savedTime(), accepted);
        restart();
        launchAgainst();
        EXPECT_EQ(screen(), "IntroScene") << "still accepted";
        settle();
        // The count was taken before both launches, so 2 means one check in each. Had the first
        // reply renewed the saved time, the second launch would not have asked and the total would
        // have stayed at 1.
        EXPECT_EQ(server->requests().size() - before, 2u) << "the check is still due";
    }
}

TEST_F(Agreement, NoServerOrNoReplyKeepsTheAcceptance) {
    const std::string accepted = std::to_string(clock() - 8 * kDay);
    storeAcceptance(accepted, kVersion, 7);
    // Nothing listens on this port, so the connection fails without any reply, unlike the second
    // half of the test, where the server takes the request and stays silent.
    launchAgainst("http://127.0.0.1:" + std::to_string(closedLoopbackPort()));
    settle();
    EXPECT_EQ(screen(), "IntroScene");
    EXPECT_EQ(savedTime(), accepted);

    // No new acceptance is stored here: the failed check left the time 8 days old, so the next
    // launch is due to check again.
    restart();
    server->holdReplies();
    launchAgainst();
    // Time is advanced instead of calling settle(), which would wait for a request that stays open
    // as long as the server holds its reply.
    advance(3.0);  // the game goes on to the menu while the reply never comes
    EXPECT_EQ(screen(), "MainMenuScene");
    EXPECT_EQ(savedTime(), accepted);
    EXPECT_EQ(policyVer(), kVersion);
    server.reset();
}

TEST_F(Agreement, ReplyForAManagerThatIsGoneIsDropped) {
    // The check of one run answers only after its manager went and a fresh one was made (the
    // application object, with its game, was replaced meanwhile). Compared with the fresh manager's empty
    // state, the same version would read as new and withdraw a valid acceptance.
    const std::string accepted = std::to_string(clock() - 7 * kDay);
    storeAcceptance(accepted, kVersion, 7);
    server->holdReplies();
    launchAgainst();
    ASSERT_EQ(screen(), "IntroScene");
    // Replaces the application and its manager while the request is still held, so the answer
    // released below belongs to a manager that no longer exists.
    driver().loadLibrary();
    // The version is the accepted one and the days are not, so wrong handling shows either way:
    // POLICY_VER would drop to 0, or CDN_CHKDAY would become 14.
    server->reply(200, R"({"version": 20240301, "chkday": 14})");
    server->answerHeld();
    settle();
    EXPECT_EQ(policyVer(), kVersion);
    EXPECT_EQ(checkDays(), 7);
    EXPECT_EQ(savedTime(), accepted);
}

TEST_F(Agreement, SavedTimeThatIsNotANumberShowsTheScreen) {
    // Version and days are valid in every case, so the time alone decides: it must be a number
    // above 0. The screen is checked before settle() because the decision does not wait for the
    // reply.
    const char* times[] = {"yesterday", "0", "-5"};
    bool first = true;
    for (const char* t : times) {
        SCOPED_TRACE(t);
        if (!first) restart();
        first = false;
        storeAcceptance(t, kVersion, 7);
        launchAgainst();
        EXPECT_EQ(screen(), "AgreeLayer");
        settle();
    }
}

TEST_F(Agreement, OkNeedsBothBoxesAndASecondTapUnticks) {
    launchAgainst();
    // The layer goes with its screen, so this pointer is not used after the final OK has led to
    // the intro.
    AgreeLayer* layer = screenLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getOkButton(), nullptr);
    EXPECT_FALSE(layer->getOkButton()->isEnabled());
    tapTag(0);
    EXPECT_TRUE(layer->isServiceChecked());
    EXPECT_FALSE(layer->getOkButton()->isEnabled());
    tapTag(4);  // disabled: nothing happens
    EXPECT_EQ(screen(), "AgreeLayer");
    tapTag(1);
    EXPECT_TRUE(layer->getOkButton()->isEnabled());
    tapTag(0);
    EXPECT_FALSE(layer->isServiceChecked());
    EXPECT_FALSE(layer->getOkButton()->isEnabled());
    EXPECT_EQ(policyVer(), 0);
    // Box 1 is still ticked from before, so ticking box 0 again is enough to enable OK.
    tapTag(0);
    tapTag(4);
    frames(1);
    EXPECT_EQ(screen(), "IntroScene");
    EXPECT_EQ(policyVer(), 20220101);
    settle();
}

TEST_F(Agreement, OkGoesToTheConsentWhenTheHostAsksForIt) {
    // The answer false means that consent still has to be asked for. The terms come first, and OK
    // then leads to the consent screen instead of the intro.
    answerGdpr(host::method::consentRequest, false);
    launchAgainst();
    accept();
    EXPECT_EQ(screen(), "GdprScene");
    settle();
}

TEST_F(Agreement, LinksOpenThePolicyPagesWithTheEncodedPackage) {
    // The space, "&" and "=" have to arrive as %20, %26 and %3D. Left as they are, "&x=1" would
    // end the game's value and add a parameter of its own.
    answerPackage("com.brelvox.torvanel test&x=1");
    std::vector<std::string> opened;
    host::registerMethod(host::method::agm_openUrl, [&](const std::vector<host::Arg>& a) {
        // Both at() and std::get throw when the call has no argument or one that is not a string,
        // so a wrong call cannot be recorded as an opened page.
        opened.push_back(std::get<std::string>(a.at(0)));
        return host::Result();
    });
    ASSERT_TRUE(AgreeManager::getInstance()->setPolicyBaseUrl("https://policy.example.test"));
    launchAgainst();
    tapTag(2);
    tapTag(3);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0],
              "https://policy.example.test/terms?game=com.brelvox.torvanel%20test%26x%3D1&lang=ko&os=aos");
    EXPECT_EQ(opened[1],
              "https://policy.example.test/personal?game=com.brelvox.torvanel%20test%26x%3D1&lang=ko&os=aos");
    EXPECT_EQ(screen(), "AgreeLayer") << "the game stays on the screen";
    settle();
}

TEST_F(Agreement, HostWithoutThePackageMethodGivesAnEmptyGame) {
    host::unregisterMethod(host::method::agm_getPackage);
    launchAgainst();
    // The parameter stays in the address with an empty value: "game=" must be followed directly by
    // "&lang".
    EXPECT_EQ(AgreeManager::getInstance()->servicePolicyUrl().find("terms?game=&lang=ko&os=aos") !=
                  std::string::npos,
              true)
        << AgreeManager::getInstance()->servicePolicyUrl();
    settle();
}

TEST_F(Agreement, BackKeyQuitsWithoutStoring) {
    // A processed policy file renews AGREE_SAVETIME even without an acceptance, so the reply is
    // held back to keep it from writing the key this test expects to be missing.
    server->holdReplies();
    launchAgainst();
    keyBack();
    EXPECT_TRUE(director()->isEnded());
    EXPECT_FALSE(eng::KeyValueStore::getInstance()->hasKey("POLICY_VER"));
    EXPECT_FALSE(eng::KeyValueStore::getInstance()->hasKey("AGREE_SAVETIME"));
    server.reset();
}

TEST_F(Agreement, OnlyHttpsOrThisMachineAreAcceptedAsHosts) {
    const std::pair<const char*, bool> cases[] = {
        {"https://cdn.example.test", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost/", true},
        {"http://[::1]:99", true},
        {"http://cdn.example.test", false},
        {"http://127.0.0.1@cdn.example.test", false},
        {"ftp://127.0.0.1", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        // Only an address of this machine counts, never a name that starts like one.
        {"http://127.example.com", false},
        {"http://127.0.0.1.example.com:80", false},
        {"http://localhost.example.com", false},
        {"http://0.0.0.0:8080", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(AgreeManager::isAcceptableBaseUrl(url), ok) << url;
    AgreeManager* manager = AgreeManager::getInstance();
    const std::string before = manager->getCdnBaseUrl();
    // A refused address returns false and leaves the previous one in place.
    EXPECT_FALSE(manager->setCdnBaseUrl("http://cdn.example.test"));
    EXPECT_EQ(manager->getCdnBaseUrl(), before);
    // rfind with position 0 can match at the very start only, which makes this a prefix test.
    EXPECT_EQ(before.rfind("https://", 0), 0u) << "HTTPS by default";
}

TEST_F(Agreement, EnvironmentPointsTheCheckAndThePagesElsewhere) {
    {
        // The inner block keeps these two variables apart from the pair set below. They have to be
        // in place before loadLibrary(), since the environment is read when the game is made.
        ScopedEnv cdn("TORVANEL_CDN_BASE_URL", server->base());
        // This address ends in a slash and the one in the links test does not; both give exactly
        // one slash before "terms".
        ScopedEnv pages("TORVANEL_POLICY_BASE_URL", "https://pages.example.test/legal/");
        server->reply(200, R"({"version": 20240301, "chkday": 10})");
        driver().loadLibrary();  // a game made now reads the environment
        launch();                // no setting made in code: the environment's hosts are used
        settle();
        ASSERT_EQ(server->requests().size(), 1u);
        EXPECT_EQ(AgreeManager::getInstance()->servicePolicyUrl(),
                  "https://pages.example.test/legal/terms?game=com.brelvox.torvanel&lang=ko&os=aos");
    }
    restart();
    // A value that is not HTTPS (nor this machine) is refused; the HTTPS defaults stay.
    ScopedEnv cdn("TORVANEL_CDN_BASE_URL", "http://cdn.example.test");
    ScopedEnv pages("TORVANEL_POLICY_BASE_URL", "ftp://pages.example.test/");
    driver().loadLibrary();
    AgreeManager* manager = AgreeManager::getInstance();
    EXPECT_EQ(manager->getCdnBaseUrl().rfind("https://", 0), 0u) << manager->getCdnBaseUrl();
    EXPECT_EQ(manager->getPolicyBaseUrl().rfind("https://", 0), 0u) << manager->getPolicyBaseUrl();
    // The prefix checks above show that HTTPS is used; this one shows that the host from the
    // refused variable was not kept under another scheme.
    EXPECT_EQ(manager->getCdnBaseUrl().find("example.test"), std::string::npos);
}

}  // namespace
