// The privacy consent: the host's answers decide whether the consent scene comes, and the scene
// polls the host every half second until the host's process has ended.
#include "consent/GdprManager.h"
#include "support/FrontendFixture.h"

namespace {

using support::FrontendFixture;

class PrivacyConsent : public FrontendFixture {};

TEST_F(PrivacyConsent, SceneWaitsUntilTheHostReportsTheEnd) {
    answerGdpr(host::method::consentRequest, false);
    int polls = 0;
    host::registerMethod(host::method::getConsentProcessEnd,
                         [&](const std::vector<host::Arg>&) { return host::Result(++polls >= 4); });
    launch();
    ASSERT_EQ(screen(), "GdprScene");
    eng::Node* loading = findByTag(18);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getPosition(), eng::Vec2(240, 400));

    advance(1.9);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(screen(), "GdprScene");
    EXPECT_NEAR(loading->getRotation(), 30.f * 19, 30.f) << "it turns 30 degrees every 0.1 s";
    advance(0.1);
    EXPECT_EQ(polls, 4);
    frames(1);
    EXPECT_EQ(screen(), "IntroScene");
    advance(3.0);
    EXPECT_EQ(polls, 4) << "the poll stopped with the scene";
    EXPECT_EQ(screen(), "MainMenuScene");
}

TEST_F(PrivacyConsent, HostAnswersChooseTheFirstScene) {
    struct Case {
        int consentRequest;  // -1: no such method
        int processEnd;      // -1: no such method
        const char* scene;
    };
    const Case cases[] = {
        {1, 0, "IntroScene"}, {-1, 0, "IntroScene"}, {0, 1, "GdprScene"}, {0, -1, "GdprScene"}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        if (!first) restart();
        first = false;
        host::clearRegistry();
        if (c.consentRequest >= 0) answerGdpr(host::method::consentRequest, c.consentRequest == 1);
        if (c.processEnd >= 0) answerGdpr(host::method::getConsentProcessEnd, c.processEnd == 1);
        launch();
        EXPECT_EQ(screen(), c.scene);
        // A scene shown with a finished (or unknown) process leaves at the first poll.
        advance(0.5);
        frames(1);
        EXPECT_EQ(screen(), "IntroScene");
    }
}

TEST_F(PrivacyConsent, ManagerWithoutTheHostClass) {
    GdprManager* manager = GdprManager::getInstance();
    EXPECT_FALSE(manager->checkGdprOn());
    EXPECT_TRUE(manager->checkGdpr());
    EXPECT_FALSE(manager->getGdprCheckOn());
    manager->showPrivacyOptions();  // nothing to call: nothing happens
    EXPECT_EQ(callsOf(host::method::showPrivacyOptions).size(), 1u);
    EXPECT_FALSE(callsOf(host::method::showPrivacyOptions)[0].found);
}

}  // namespace
