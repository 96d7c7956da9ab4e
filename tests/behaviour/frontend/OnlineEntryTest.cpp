// The side bar of the main menu and the match waiting screen.
#include "app/services/MessageStack.h"
#include "app/services/hNetworkMessage.h"
#include "board/TorvanelScene.h"
#include "menu/GoogleSidebarLayer.h"
#include "menu/MainMenuScene.h"
#include "menu/NetworkWaitScene.h"
#include "state/hGamehandler.h"
#include "support/FrontendFixture.h"

namespace {

using support::FrontendFixture;

class Sidebar : public FrontendFixture {
protected:
    static constexpr int kQuickMatch = 0;
    GoogleSidebarLayer* bar() const { return screenAs<MainMenuScene>()->getSideBar(); }
    /// A point on the panel picture away from the panel's other buttons: the quick match.
    void tapPanelPicture() { tap(460, 300); }
    void slideIn() {
        tapItem(11);
        advance(0.2);
        ASSERT_TRUE(bar()->isSidebar());
    }
};

TEST_F(Sidebar, StartsHiddenAndSlidesInAndOut) {
    launchToMenu();
    EXPECT_FALSE(bar()->isSidebar());
    EXPECT_EQ(bar()->getPanel()->getPosition(), eng::Vec2(480, 0));
    slideIn();
    EXPECT_EQ(bar()->getPanel()->getPosition(), eng::Vec2(0, 0));
    audio.clear();
    tap(20, 400);  // the dimmed area left of the panel
    EXPECT_FALSE(bar()->isSidebar());
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>({"sound/button.ogg"}));
    advance(0.2);
    EXPECT_EQ(bar()->getPanel()->getPosition(), eng::Vec2(480, 0));
}

TEST_F(Sidebar, SignButtonFollowsTheHostWithinAFrame) {
    launchToMenu();
    eng::Layer* panel = bar()->getPanel();
    ASSERT_NE(panel->getChildByTag(0), nullptr);
    EXPECT_EQ(panel->getChildByTag(1), nullptr);
    const eng::Vec2 place = panel->getChildByTag(0)->getPosition();

    hNetworkMessage::SharedInstance()->signedIn = true;
    frames(1);
    EXPECT_EQ(panel->getChildByTag(0), nullptr);
    ASSERT_NE(panel->getChildByTag(1), nullptr);
    EXPECT_EQ(panel->getChildByTag(1)->getPosition(), place);
    EXPECT_NE(item(6, panel), nullptr);

    hNetworkMessage::SharedInstance()->signedIn = false;
    frames(1);
    EXPECT_NE(panel->getChildByTag(0), nullptr);
    EXPECT_EQ(panel->getChildByTag(1), nullptr);
    EXPECT_NE(item(5, panel), nullptr);
}

TEST_F(Sidebar, ButtonsSendTheirMessages) {
    struct Case {
        int id;
        bool signedIn;
        std::vector<int> codes;
        std::vector<std::string> labels;
    };
    const Case cases[] = {{1, false, {71}, {"SIDE_ACHIEVEMENTS"}},
                          {2, false, {70}, {"SIDE_LEADERBOARDS"}},
                          {5, false, {50}, {}},
                          {6, true, {51}, {}},
                          {kQuickMatch, false, {50}, {}}};  // quick match while signed out: sign in only
    launchToMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        hNetworkMessage::SharedInstance()->signedIn = c.signedIn;
        frames(1);
        slideIn();
        clearHostCalls();
        audio.clear();
        if (c.id == kQuickMatch)
            tapPanelPicture();
        else
            tapItem(c.id, bar());
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(analyticsLabels(), c.labels);
        EXPECT_EQ(effectsPlayed(), std::vector<std::string>({"sound/button.ogg"}));
        frames(1);
        EXPECT_EQ(screen(), "MainMenuScene");
        EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Menu);
        keyBack();
    }
}

TEST_F(Sidebar, QuickMatchWhileSignedInOpensTheWaitingScreen) {
    launchToMenu();
    hNetworkMessage::SharedInstance()->signedIn = true;
    slideIn();
    clearHostCalls();
    tapPanelPicture();
    EXPECT_EQ(screenNames(), std::vector<std::string>({"MULTIPLAY"}));
    EXPECT_EQ(analyticsLabels(), std::vector<std::string>({"SIDE_MULTIPLAY"}));
    EXPECT_EQ(codes(), std::vector<int>({52}));
    EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Online);
    frames(1);
    EXPECT_EQ(screen(), "NetworkWaitScene");
}

class WaitScreen : public FrontendFixture {
protected:
    void openWaiting() {
        launchToMenu();
        hNetworkMessage::SharedInstance()->eventQueue.push_back(
            eng::RefPtr<MessageStack>::adopt(MessageStack::createWithStack(200, 1)));
        director()->replaceScene(NetworkWaitScene::scene());
        frames(1);
        ASSERT_EQ(screen(), "NetworkWaitScene");
        clearHostCalls();
        audio.clear();
    }
    int count(int code) const {
        int n = 0;
        for (int c : codes()) n += c == code;
        return n;
    }
};

TEST_F(WaitScreen, EmptiesTheQueueAndSetsTheOnlineMode) {
    openWaiting();
    EXPECT_TRUE(hNetworkMessage::SharedInstance()->eventQueue.empty());
    EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Online);
}

TEST_F(WaitScreen, GivesUpAfterThirtySeconds) {
    openWaiting();
    advance(29.9);
    EXPECT_EQ(screen(), "NetworkWaitScene");
    EXPECT_EQ(count(123), 0);
    advance(0.2);
    EXPECT_EQ(screen(), "MainMenuScene");
    advance(31);
    EXPECT_EQ(count(123), 1);
}

TEST_F(WaitScreen, BackKeyGivesUpOtherKeysOnlyClick) {
    openWaiting();
    key(eng::KeyCode::MENU);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>({"sound/button.ogg"}));
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(screen(), "NetworkWaitScene");
    keyBack();
    frames(1);
    EXPECT_EQ(screen(), "MainMenuScene");
    EXPECT_EQ(count(123), 1);
    advance(31);
    EXPECT_EQ(count(123), 1) << "the time-out died with the screen";
}

TEST_F(WaitScreen, ReadyOpensTheBoardWithinAFrame) {
    openWaiting();
    hNetworkMessage::SharedInstance()->matchReady = true;
    frames(2);
    EXPECT_EQ(screen(), "TorvanelScene");
    EXPECT_FALSE(hNetworkMessage::SharedInstance()->matchReady);
}

TEST_F(WaitScreen, CancelledReturnsToTheMenuWithAnEmptyQueue) {
    openWaiting();
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    bridge->eventQueue.push_back(eng::RefPtr<MessageStack>::adopt(MessageStack::createWithStack(201, 3)));
    bridge->matchCancelled = true;
    frames(2);
    EXPECT_EQ(screen(), "MainMenuScene");
    EXPECT_FALSE(bridge->matchCancelled);
    EXPECT_TRUE(bridge->eventQueue.empty());
    EXPECT_EQ(count(123), 0);
}

TEST_F(WaitScreen, ReadyAndCancelledInOneFrameEndOnTheMenuWithNoBoardLeftOver) {
    openWaiting();
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    bridge->matchReady = true;
    bridge->matchCancelled = true;
    frames(2);
    EXPECT_EQ(screen(), "MainMenuScene");
    EXPECT_FALSE(bridge->matchReady);
    EXPECT_FALSE(bridge->matchCancelled);
    EXPECT_TRUE(bridge->eventQueue.empty());
    // The board built for the ready report never ran; the next match must not inherit it.
    EXPECT_EQ(TorvanelScene::current(), nullptr);
    tapItem(0);  // against the computer
    frames(1);
    ASSERT_EQ(screen(), "TorvanelScene");
    EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Computer);
}

}  // namespace
