// Online messages that arrive while a screen before the main menu runs (the terms agreement, the
// privacy consent, the intro): none leads away from the screen or lays a notice on it. An
// invitation, or the host's word that the invitation sent was accepted, waits for the main menu
// and comes there if it is still valid.
#include <memory>

#include "PolicyServer.h"
#include "app/AppMain.h"
#include "app/services/SceneTags.h"
#include "app/services/hNetworkMessage.h"
#include "consent/AgreeManager.h"
#include "state/hGamehandler.h"
#include "support/FrontendFixture.h"

namespace {

using support::FrontendFixture;

enum class Screen { Terms, Consent, Intro };
const char* nameOf(Screen s) {
    switch (s) {
        case Screen::Terms:
            return "AgreeLayer";
        case Screen::Consent:
            return "GdprScene";
        case Screen::Intro:
            return "IntroScene";
    }
    return "";
}

class HeldMessages : public FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        server = std::make_unique<PolicyServer>();
        server->reply(200, R"({"version": 20240301, "chkday": 7})");
        answerPackage("com.brelvox.torvanel");
    }
    void TearDown() override {
        server.reset();
        torvanelDestroyApplication();
        eng::HttpClient::destroyInstance();
        FrontendFixture::TearDown();
    }
    void again() {
        TearDown();
        SetUp();
    }

    /// A launch that shows the terms agreement (Korean, the test's policy server), the privacy
    /// consent, which ends when `consentDone` is set, or neither: the intro.
    void launchOn(Screen s) {
        consentDone = false;
        if (s == Screen::Terms) {
            answerLanguage("ko");
            ASSERT_TRUE(AgreeManager::getInstance()->setCdnBaseUrl(server->base()));
        } else if (s == Screen::Intro) {
            answerLanguage("en");
            answerGdpr(host::method::consentRequest, true);
        } else {
            answerLanguage("en");
            answerGdpr(host::method::consentRequest, false);
            host::registerMethod(host::method::getConsentProcessEnd,
                                 [this](const std::vector<host::Arg>&) { return host::Result(consentDone); });
        }
        launch();
        ASSERT_EQ(screen(), nameOf(s));
    }
    /// The player accepts the terms, or the host's consent ends; then the intro, then the menu.
    void finish(Screen s) {
        if (s == Screen::Intro) {
            // no step of the player's: the intro goes by itself
        } else if (s == Screen::Terms) {
            for (int tag : {0, 1, 4}) {  // both boxes, then OK
                eng::Node* box = nullptr;
                for (eng::Node* n : allNodes())
                    if (dynamic_cast<eng::MenuItem*>(n) && n->getTag() == tag) box = n;
                ASSERT_NE(box, nullptr) << "tag " << tag;
                tapNode(box);
            }
        } else {
            consentDone = true;
        }
        if (s != Screen::Intro) {
            advance(0.6);
            ASSERT_EQ(screen(), "IntroScene");
        }
        ASSERT_TRUE(driver().runUntil([this] { return screen() == "MainMenuScene"; }, 4.0));
        advance(0.2);  // the kept message's frame, and the notice's tenth of a second
    }

    void send(const std::vector<uint8_t>& bytes) { driver().onlineMessage(bytes); }
    void send(char kind) { send(std::vector<uint8_t>{static_cast<uint8_t>(kind)}); }
    eng::Node* invitation() const {
        return runningScene() ? runningScene()->getChildByTag(SceneTag::InvitationNotice) : nullptr;
    }
    int count(int code) const {
        int n = 0;
        for (int c : codes()) n += c == code;
        return n;
    }

    std::unique_ptr<PolicyServer> server;
    bool consentDone = false;
};

TEST_F(HeldMessages, AnInvitationOrTheLobbyWaitsForTheMenuAndNeverLeavesTheScreensBeforeIt) {
    struct Case {
        Screen screen;
        double stay;  // seconds on it after the message (the intro lasts one)
    };
    const Case cases[] = {{Screen::Terms, 1.0}, {Screen::Consent, 1.0}, {Screen::Intro, 0.5}};
    for (const Case& c : cases) {
        const Screen s = c.screen;
        for (char kind : {'i', 'l'}) {
            SCOPED_TRACE(std::string(nameOf(s)) + " " + kind);
            launchOn(s);
            clearHostCalls();
            send(kind);
            advance(c.stay);
            EXPECT_EQ(screen(), nameOf(s)) << "the screen stays";
            EXPECT_EQ(invitation(), nullptr);
            EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Menu);
            EXPECT_EQ(count(80), 0) << "no popup covers it";
            EXPECT_TRUE(hNetworkMessage::SharedInstance()->hasKeptMessage());

            finish(s);
            if (s == Screen::Terms) {
                EXPECT_NE(eng::KeyValueStore::getInstance()->getIntegerForKey("POLICY_VER"), 0) << "accepted";
            }
            if (kind == 'i') {
                ASSERT_NE(invitation(), nullptr) << "the invitation comes on the menu";
                tapItem(8, invitation());
                EXPECT_EQ(count(64), 1);
                frames(1);
            }
            EXPECT_EQ(screen(), "NetworkWaitScene");
            EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Online);
            EXPECT_FALSE(hNetworkMessage::SharedInstance()->hasKeptMessage());
            again();
        }
    }
}

TEST_F(HeldMessages, AKeptMessageComesOnlyWhileItIsValid) {
    enum class Then { Nothing, Notice, Waiting };
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> messages;
        double wait;  // seconds on the consent screen after them; the menu comes 3.6 s later
        Then then;
    };
    const Case cases[] = {
        {"an invitation kept 55 s", {{'i'}}, 55.0, Then::Notice},
        {"an invitation kept over a minute", {{'i'}}, 61.0, Then::Nothing},
        {"the lobby kept 55 s", {{'l'}}, 55.0, Then::Waiting},
        {"the network failed since", {{'i'}, {'e'}}, 1.0, Then::Nothing},
        {"signed out since", {{'i'}, {'g', 0}}, 1.0, Then::Nothing},
        {"the opponent went since", {{'l'}, {'x'}}, 1.0, Then::Nothing},
        {"the host left the online screens", {{'l'}, {'h'}}, 1.0, Then::Nothing},
        {"the latest is kept", {{'l'}, {'i'}}, 1.0, Then::Notice},
        {"a sign-in keeps it", {{'i'}, {'g', 1}}, 1.0, Then::Notice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launchOn(Screen::Consent);
        for (const std::vector<uint8_t>& m : c.messages) send(m);
        advance(c.wait);
        EXPECT_EQ(screen(), "GdprScene");
        finish(Screen::Consent);
        advance(1.0);
        EXPECT_EQ(invitation() != nullptr, c.then == Then::Notice);
        EXPECT_EQ(screen(), c.then == Then::Waiting ? "NetworkWaitScene" : "MainMenuScene");
        again();
    }
}

}  // namespace
