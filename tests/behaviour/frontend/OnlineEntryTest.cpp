// The side bar of the main menu and the match waiting screen.
#include "app/services/MessageStack.h"
#include "app/services/SceneTags.h"
#include "app/services/hNetworkMessage.h"
#include "board/TorvanelScene.h"
#include "hud/MatchConstants.h"
#include "menu/GoogleSidebarLayer.h"
#include "menu/MainMenuScene.h"
#include "menu/NetworkWaitScene.h"
#include "state/hGamehandler.h"
#include "support/FrontendFixture.h"

namespace {

using support::FrontendFixture;

class Sidebar : public FrontendFixture {
protected:
    // Not an item id but a mark in the table of cases: the loop taps the panel picture for it
    // instead of a menu item.
    static constexpr int kQuickMatch = 0;
    GoogleSidebarLayer* bar() const { return screenAs<MainMenuScene>()->getSideBar(); }
    /// A point on the panel picture away from the panel's other buttons: the quick match.
    void tapPanelPicture() { tap(460, 300); }
    // Opens the bar with the main menu's item 11 and gives the slide 0.2 s. A failed assertion
    // leaves only this helper, and the calling test runs on with the failure recorded.
    void slideIn() {
        tapItem(11);
        advance(0.2);
        ASSERT_TRUE(bar()->isSidebar());
    }
};

TEST_F(Sidebar, StartsHiddenAndSlidesInAndOut) {
    launchToMenu();
    EXPECT_FALSE(bar()->isSidebar());
    // The hidden panel is parked one full design width, 480, to the right, which puts it just off
    // the screen.
    EXPECT_EQ(bar()->getPanel()->getPosition(), eng::Vec2(480, 0));
    slideIn();
    EXPECT_EQ(bar()->getPanel()->getPosition(), eng::Vec2(0, 0));
    audio.clear();
    tap(20, 400);  // the dimmed area left of the panel
    // The bar counts as closed at once, while the panel still has to slide out. Its position is
    // therefore checked only after another 0.2 s.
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
    // Kept as a value before the swap, because the button it comes from is gone afterwards. The
    // new button must take exactly the same place.
    const eng::Vec2 place = panel->getChildByTag(0)->getPosition();

    hNetworkMessage::SharedInstance()->signedIn = true;
    frames(1);
    EXPECT_EQ(panel->getChildByTag(0), nullptr);
    ASSERT_NE(panel->getChildByTag(1), nullptr);
    EXPECT_EQ(panel->getChildByTag(1)->getPosition(), place);
    // The item changes together with the tagged node: item 6 while signed in, item 5 while signed
    // out.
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
    // Items 5 and 6 exist only in their own sign-in state, so each case names the state it needs.
    // Neither they nor the signed-out quick match send an analytics label.
    const Case cases[] = {{1, false, {71}, {"SIDE_ACHIEVEMENTS"}},
                          {2, false, {70}, {"SIDE_LEADERBOARDS"}},
                          {5, false, {50}, {}},
                          {6, true, {51}, {}},
                          {kQuickMatch, false, {50}, {}}};  // quick match while signed out: sign in only
    launchToMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        hNetworkMessage::SharedInstance()->signedIn = c.signedIn;
        // The buttons follow the flag only when a frame runs. Without this one, item 6 would not
        // be there yet to tap.
        frames(1);
        slideIn();
        // Cleared after the bar has opened, so that the messages and the click of opening it do
        // not mix with those of the button under test.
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
        // None of these buttons leaves the menu. For the quick match this shows that a signed-out
        // player does not reach the waiting screen or the online mode.
        EXPECT_EQ(screen(), "MainMenuScene");
        EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Menu);
        // The next case opens the bar again from the menu, so each one ends with the back key.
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
    // The mode is online as soon as the tap is handled, one frame before the waiting screen
    // replaces the menu.
    EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Online);
    frames(1);
    EXPECT_EQ(screen(), "NetworkWaitScene");
}

class WaitScreen : public FrontendFixture {
protected:
    // Opens the waiting screen directly, without the side bar. A message is queued first, so that
    // a test can see the screen throw away what was left from earlier. The scene changes in the
    // next frame, and the records are cleared last so that tests see only what happens on the open
    // screen.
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
    // The steps bracket the limit: nothing at 29.9 s, given up by 30.1 s.
    advance(29.9);
    EXPECT_EQ(screen(), "NetworkWaitScene");
    EXPECT_EQ(count(123), 0);
    advance(0.2);
    EXPECT_EQ(screen(), "MainMenuScene");
    // Longer than a whole time-out, so a timer that outlived its screen would send a second 123.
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
    // Again longer than a whole time-out, this time after the back key has already given the
    // search up.
    advance(31);
    EXPECT_EQ(count(123), 1) << "the time-out died with the screen";
}

TEST_F(WaitScreen, ReadyOpensTheBoardWithinAFrame) {
    openWaiting();
    hNetworkMessage::SharedInstance()->matchReady = true;
    frames(2);
    EXPECT_EQ(screen(), "TorvanelScene");
    // The report is used up when the board opens. Left set, it could open a board from a later
    // waiting screen.
    EXPECT_FALSE(hNetworkMessage::SharedInstance()->matchReady);
}

TEST_F(WaitScreen, CancelledReturnsToTheMenuWithAnEmptyQueue) {
    openWaiting();
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    // A message of the ended search, queued after the screen had emptied the queue on opening. It
    // must not be left for the next match.
    bridge->eventQueue.push_back(eng::RefPtr<MessageStack>::adopt(MessageStack::createWithStack(201, 3)));
    bridge->matchCancelled = true;
    frames(2);
    EXPECT_EQ(screen(), "MainMenuScene");
    EXPECT_FALSE(bridge->matchCancelled);
    EXPECT_TRUE(bridge->eventQueue.empty());
    // 123 goes out when this side gives up, by time-out or back key. Here the search was ended
    // from outside, so it is not sent.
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
    // A new match from the menu shows that the dropped board left nothing behind: it opens
    // normally and in the computer mode, not the online one.
    tapItem(0);  // against the computer
    frames(1);
    ASSERT_EQ(screen(), "TorvanelScene");
    EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Computer);
}

}  // namespace

// ---- driven by the host's messages ----------------------------------------------------------------

namespace {

class HostMessages : public FrontendFixture {
protected:
    void send(const std::vector<uint8_t>& bytes) { driver().onlineMessage(bytes); }
    // For messages that are a kind byte without data, such as 'w'. The cast is needed because list
    // initialisation does not allow narrowing a char variable to uint8_t.
    void send(char kind) { send(std::vector<uint8_t>{static_cast<uint8_t>(kind)}); }
    bool musicOn() const { return eng::SimpleAudio::getInstance()->isBackgroundMusicPlaying(); }
    // Looked up afresh on each call, since the running scene may have changed. Null means that no
    // scene runs or that it carries no notice.
    eng::Node* invitation() const {
        return runningScene() ? runningScene()->getChildByTag(SceneTag::InvitationNotice) : nullptr;
    }
    int count(int code) const {
        int n = 0;
        for (int c : codes()) n += c == code;
        return n;
    }
    /// The side bar's quick match, signed in: the waiting screen.
    void quickMatch() {
        // The sign-in report has to come first: while signed out, the same tap would only ask for
        // the sign-in and the waiting screen would not open.
        send({'g', 1});
        tapItem(11);
        advance(0.2);
        tap(460, 300);
        frames(1);
        ASSERT_EQ(screen(), "NetworkWaitScene");
    }
};

TEST_F(HostMessages, TheSignInReportSwapsTheSideBarsButtonWithinAFrame) {
    launchToMenu();
    GoogleSidebarLayer* bar = screenAs<MainMenuScene>()->getSideBar();
    send({'g', 1});
    frames(1);
    EXPECT_NE(bar->getPanel()->getChildByTag(1), nullptr);
    EXPECT_EQ(bar->getPanel()->getChildByTag(0), nullptr);
    send({'g', 0});
    frames(1);
    EXPECT_NE(bar->getPanel()->getChildByTag(0), nullptr);
    EXPECT_EQ(bar->getPanel()->getChildByTag(1), nullptr);
}

TEST_F(HostMessages, AReadyRoomOpensTheBoardInItsStandbyWhichTellsTheHostItIsBuilt) {
    launchToMenu();
    quickMatch();
    clearHostCalls();
    send('w');
    frames(2);
    ASSERT_EQ(screen(), "TorvanelScene");
    EXPECT_EQ(hGamehandler::sharedInstand()->turnPhase, TurnPhase::Built);
    EXPECT_NE(TorvanelScene::current()->getChildByTag(BoardTag::OnlineStandby), nullptr);
    // Exactly one 53, the report to the host that the board is built.
    EXPECT_EQ(count(53), 1);
    EXPECT_FALSE(musicOn());
}

TEST_F(HostMessages, AnEndedSearchReturnsToTheMenuAndNothingOfItReachesTheNextMatch) {
    launchToMenu();
    quickMatch();
    // Both messages arrive before a frame runs, so the data message may still be waiting when the
    // search ends. The queue must be empty afterwards all the same.
    send({'c', 0});
    send('b');
    frames(2);
    EXPECT_EQ(screen(), "MainMenuScene");
    EXPECT_TRUE(hNetworkMessage::SharedInstance()->eventQueue.empty());
    EXPECT_EQ(count(123), 0);
}

// The host's end of a search comes late, after this side gave the search up itself: it ends
// nothing more, and the next search waits its full time and is given up with 123 in its turn.
TEST_F(HostMessages, ASearchEndReportedAfterTheSearchWasGivenUpLeavesTheNextSearchAlone) {
    struct Case {
        const char* name;
        bool backKey;  // false: the waiting screen's time-out
    };
    for (const Case& c : {Case{"time-out", false}, Case{"back key", true}}) {
        SCOPED_TRACE(c.name);
        launchToMenu();
        quickMatch();
        clearHostCalls();
        if (c.backKey)
            keyBack();
        else
            advance(30.1);
        frames(1);
        ASSERT_EQ(screen(), "MainMenuScene");
        // Both ways of giving up tell the host once with 123. The late 'b' below then refers to a
        // search that is already over.
        EXPECT_EQ(count(123), 1);
        send('b');
        frames(2);
        EXPECT_EQ(screen(), "MainMenuScene");

        // If the late 'b' had been remembered, it would close this new search in the two frames
        // that follow.
        quickMatch();
        frames(2);
        EXPECT_EQ(screen(), "NetworkWaitScene") << "the late end does not end this search";
        clearHostCalls();
        // The full 30 s pass again from the start of the second search, with the codes cleared, so
        // the single 123 belongs to it alone.
        advance(30.1);
        frames(1);
        EXPECT_EQ(screen(), "MainMenuScene");
        EXPECT_EQ(count(123), 1) << "this search is given up in its turn";
        // Ends this case's game and sets up a fresh one for the next. The order leaves the fixture
        // set up after the last case too, ready for the TearDown that the test framework calls
        // itself.
        TearDown();
        SetUp();
    }
}

TEST_F(HostMessages, AReadyReportWithNoWaitingScreenOpensTheBoardFromTheNextOne) {
    launchToMenu();
    send('w');
    frames(2);
    // With no waiting screen to take it, the report changes nothing on the menu but is kept.
    // quickMatch() still sees the waiting screen after its one frame, and the board replaces it in
    // the frames after that.
    EXPECT_EQ(screen(), "MainMenuScene");
    quickMatch();
    frames(2);
    EXPECT_EQ(screen(), "TorvanelScene");
}

TEST_F(HostMessages, TheWaitingScreenMessageLeavesAnyScreenForIt) {
    struct Case {
        const char* name;
        bool fromMatch;
    };
    for (const Case& c : {Case{"the main menu", false}, Case{"a match against the computer", true}}) {
        SCOPED_TRACE(c.name);
        launchToMenu();
        if (c.fromMatch) {
            tapItem(0);
            advance(1.0);
            ASSERT_EQ(screen(), "TorvanelScene");
        }
        send('l');
        // The mode changes and any board is released while the message is handled, before a frame
        // runs. Only the change of scene waits for the next frame.
        EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Online);
        EXPECT_EQ(TorvanelScene::current(), nullptr) << "any board is released";
        frames(1);
        EXPECT_EQ(screen(), "NetworkWaitScene");
        EXPECT_FALSE(musicOn());
        TearDown();
        SetUp();
    }
}

TEST_F(HostMessages, TheLeaveMessageEndsTheOnlineScreensAndStopsTheMusicEverywhere) {
    struct Case {
        const char* name;
        int stage;  // 0 the menu, 1 the waiting screen, 2 the online board
        const char* after;
    };
    for (const Case& c :
         {Case{"the main menu", 0, "MainMenuScene"}, Case{"the waiting screen", 1, "MainMenuScene"},
          Case{"the online board", 2, "MainMenuScene"}}) {
        SCOPED_TRACE(c.name);
        launchToMenu();
        // The stages build on each other: the online board, stage 2, is reached through the
        // waiting screen of stage 1.
        if (c.stage >= 1) quickMatch();
        if (c.stage >= 2) {
            send('w');
            frames(2);
            ASSERT_EQ(screen(), "TorvanelScene");
        }
        send('h');
        frames(1);
        EXPECT_EQ(screen(), c.after);
        EXPECT_EQ(TorvanelScene::current(), nullptr);
        EXPECT_FALSE(musicOn()) << "the music stops in every case";
        TearDown();
        SetUp();
    }
}

TEST_F(HostMessages, AnInvitationShowsItsNoticeAfterATenthOfASecondAndAcceptingOpensTheWaitingScreen) {
    launchToMenu();
    clearHostCalls();
    send('i');
    send('i');  // one notice for both
    // The two steps bracket the tenth of a second: no notice at 0.08 s, shown by 0.13 s.
    advance(0.08);
    EXPECT_EQ(invitation(), nullptr);
    advance(0.05);
    ASSERT_NE(invitation(), nullptr);
    EXPECT_EQ(invitation()->getLocalZOrder(), 1000);
    EXPECT_EQ(findAllByTag(SceneTag::InvitationNotice).size(), 1u);
    EXPECT_EQ(count(80), 1);
    clearHostCalls();
    tapItem(8, invitation());
    // The order matters as well as the content: the notice's closing 81 comes before the 64 that
    // accepts the invitation.
    EXPECT_EQ(codes().front(), 81);
    EXPECT_EQ(count(64), 1);
    frames(1);
    EXPECT_EQ(screen(), "NetworkWaitScene");
    EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Online);
}

TEST_F(HostMessages, AnInvitationDeclinedByItsCloseButtonOrTheBackKeyOnlyGoes) {
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "close button");
        launchToMenu();
        send('i');
        advance(0.2);
        ASSERT_NE(invitation(), nullptr);
        clearHostCalls();
        if (backKey)
            keyBack();
        else
            tapItem(0, invitation());
        frames(1);
        EXPECT_EQ(invitation(), nullptr);
        EXPECT_EQ(screen(), "MainMenuScene");
        EXPECT_GE(count(81), 1);
        // 64 is the acceptance, so neither way of declining may send it.
        EXPECT_EQ(count(64), 0);
        EXPECT_EQ(screenAs<MainMenuScene>()->getChildByTag(1), nullptr)
            << "the back key took the notice only";
        TearDown();
        SetUp();
    }
}

TEST_F(HostMessages, AnInvitationDuringAnOnlineMatchDoesNothingButOverAnyOtherMatchItIsShown) {
    struct Case {
        const char* name;
        bool online;
    };
    for (const Case& c : {Case{"online", true}, Case{"against the computer", false}}) {
        SCOPED_TRACE(c.name);
        launchToMenu();
        if (c.online) {
            quickMatch();
            // The ready report turns the waiting screen into the online board; the other case goes
            // straight from the menu to a match against the computer.
            send('w');
        } else {
            tapItem(0);
        }
        advance(1.0);
        ASSERT_EQ(screen(), "TorvanelScene");
        send('i');
        // Ten times the delay of the notice, so its absence in the online match means that it is
        // not coming, not that it is late.
        advance(1.0);
        EXPECT_EQ(invitation() != nullptr, !c.online);
        if (!c.online) {
            tapItem(8, invitation());
            frames(1);
            EXPECT_EQ(screen(), "NetworkWaitScene");
            // Accepting during a local match gives that match up: its board is released when the
            // waiting screen takes over.
            EXPECT_EQ(TorvanelScene::current(), nullptr);
        }
        TearDown();
        SetUp();
    }
}

}  // namespace
