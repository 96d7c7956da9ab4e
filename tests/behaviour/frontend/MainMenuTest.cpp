// The main menu: what entering it does, every button, the input lock, the back-key chain, the
// video/social alternation and the title word's language.
#include "app/IntroScene.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "menu/GameExitLayer.h"
#include "menu/GoogleSidebarLayer.h"
#include "menu/MainMenuScene.h"
#include "menu/OptionLayer.h"
#include "more/MoreManager.h"
#include "more/MoreScene.h"
#include "state/hGamehandler.h"
#include "support/FrontendFixture.h"

namespace {

using support::FrontendFixture;

class MainMenu : public FrontendFixture {
protected:
    // Looks up the current screen on each call, so after reopenMenu() it gives the new scene.
    // Don't keep the pointer across a scene change.
    MainMenuScene* menu() const { return screenAs<MainMenuScene>(); }
    // Gathers the texture path of every sprite among allNodes(), skipping sprites without a
    // texture. Visibility is not looked at, so a hidden sprite is listed too.
    std::vector<std::string> sprites() const {
        std::vector<std::string> out;
        for (eng::Node* n : allNodes())
            if (auto* s = dynamic_cast<eng::Sprite*>(n); s && s->getTexture())
                out.push_back(s->getTexture()->getPath());
        return out;
    }
    // Matches a part of the path, so a bare file name is enough whatever folder stands before it.
    bool showsPicture(const std::string& path) const {
        for (const std::string& p : sprites())
            if (p.find(path) != std::string::npos) return true;
        return false;
    }
    /// Opens a fresh main menu as a return from elsewhere would.
    void reopenMenu() {
        director()->replaceScene(MainMenuScene::scene());
        // The director makes the switch on the next frame; without it, menu() would still look at
        // the old screen.
        frames(1);
    }
};

TEST_F(MainMenu, EnteringResetsTheModeReportsTheScreenAndStartsTheMusic) {
    launchToMenu();
    director()->replaceScene(IntroScene::scene());  // the menu goes, and its music with it
    frames(1);
    // Any mode other than Menu will do here: it makes the reset visible. The records are cleared
    // after the intro has replaced the menu, so what follows comes from the new menu alone.
    hGamehandler::sharedInstand()->gameMode = GameMode::Survival;
    clearHostCalls();
    audio.clear();
    reopenMenu();
    EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Menu);
    EXPECT_EQ(screenNames(), std::vector<std::string>({"MAINMENU"}));
    EXPECT_EQ(codes(), std::vector<int>({81}));
    ASSERT_FALSE(audio.empty());
    bool started = false;
    for (const auto& e : audio) started |= e.kind == eng::AudioEvent::Kind::PLAY_MUSIC;
    EXPECT_TRUE(started);
}

// One button and everything its tap may cause. codes and labels are compared as whole lists, so an
// extra, missing or reordered message fails the case.
struct ButtonCase {
    int id;
    std::vector<int> codes;
    std::vector<std::string> labels;
};

class MenuButton : public MainMenu, public testing::WithParamInterface<ButtonCase> {};

TEST_P(MenuButton, SendsItsHostMessageAndAnalytics) {
    launchToMenu();
    const ButtonCase& c = GetParam();
    clearHostCalls();
    audio.clear();
    tapItem(c.id);
    EXPECT_EQ(codes(), c.codes);
    EXPECT_EQ(analyticsLabels(), c.labels);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>({"sound/button.ogg"}));
    EXPECT_EQ(screen(), "MainMenuScene");
}

// Buttons 7 and 6 send the same code, 101, and only the label tells them apart. Button 11 sends no
// code at all, just its label, since it opens the side bar inside the menu.
INSTANTIATE_TEST_SUITE_P(MainMenu, MenuButton,
                         testing::Values(ButtonCase{4, {71}, {"MAIN_ACHIEVEMENTS"}},
                                         ButtonCase{5, {70}, {"MAIN_LEADERBOARDS"}},
                                         ButtonCase{7, {101}, {"GBRELVOXLINK"}},
                                         ButtonCase{6, {101}, {"MAIN_MOREGAME"}},
                                         ButtonCase{8, {92}, {"SHARED"}}, ButtonCase{16, {85}, {"YOUTUBE"}},
                                         ButtonCase{11, {}, {"GOOGLEGAME"}}));

struct ModeCase {
    int id;
    const char* screenName;
    GameMode mode;
};

class ModeButton : public MainMenu, public testing::WithParamInterface<ModeCase> {};

TEST_P(ModeButton, StartsTheMatchOfItsMode) {
    launchToMenu();
    const ModeCase& c = GetParam();
    clearHostCalls();
    audio.clear();
    tapItem(c.id);
    EXPECT_EQ(screenNames().front(), c.screenName);
    EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, c.mode);
    ASSERT_FALSE(audio.empty());
    // The click has to be the first audio event, ahead of the music stop that is looked for below.
    EXPECT_EQ(audio.front().kind, eng::AudioEvent::Kind::PLAY_EFFECT);
    bool stopped = false;
    for (const auto& e : audio) stopped |= e.kind == eng::AudioEvent::Kind::STOP_MUSIC;
    EXPECT_TRUE(stopped);
    // The mode and the screen name are already set by the tap itself, but the new scene shows only
    // after a frame.
    frames(1);
    EXPECT_EQ(screen(), "TorvanelScene");
}

INSTANTIATE_TEST_SUITE_P(MainMenu, ModeButton,
                         testing::Values(ModeCase{0, "VSCOM", GameMode::Computer},
                                         ModeCase{2, "234PMODE", GameMode::LocalUnchosen},
                                         ModeCase{1, "SURVIVAL", GameMode::Survival}));

TEST_F(MainMenu, AchievementsLockEveryButtonForOneSecond) {
    launchToMenu();
    tapItem(4);
    ASSERT_TRUE(menu()->isInputLocked());
    clearHostCalls();
    audio.clear();
    // Unlocked, button 5 would send code 70 and button 13 would open the popup with tag 3. While
    // locked, neither happens and not even the click sound plays.
    tapItem(5);
    tapItem(13);
    EXPECT_TRUE(codes().empty());
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_EQ(menu()->getChildByTag(3), nullptr);
    advance(1.0);
    EXPECT_FALSE(menu()->isInputLocked());
    tapItem(5);
    EXPECT_EQ(codes(), std::vector<int>({70}));
    // Exactly one click: the taps made during the lock were dropped, not stored and played back
    // when it ended.
    EXPECT_EQ(effectsPlayed().size(), 1u);
}

TEST_F(MainMenu, LinkButtonsDoNotLock) {
    launchToMenu();
    for (int id : {8, 16, 7, 6, 11, 12, 13}) {
        tapItem(id);
        EXPECT_FALSE(menu()->isInputLocked()) << id;
        if (id == 11) {
            EXPECT_TRUE(menu()->getSideBar()->isSidebar());
        } else if (id == 12 || id == 13) {
            EXPECT_NE(menu()->getChildByTag(id == 12 ? 1 : 3), nullptr) << id;
        }
        // Buttons 11 to 13 leave something open that would get in the way of the next tap. The
        // other ids must not get a back key, as with nothing open it would bring up the exit
        // popup.
        if (id >= 11) keyBack();  // hides the side bar, closes the popup
    }
}

TEST_F(MainMenu, BackKeyHidesTheSideBarBeforeOpeningTheExitPopup) {
    launchToMenu();
    tapItem(11);
    // Gives the panel time to slide in. isSidebar() changes at once, as the check right after the
    // back key shows, but the panel reaches x 0, or 480 when hidden, only after the slide. 480 is
    // the design width, just past the right edge.
    advance(0.2);
    GoogleSidebarLayer* bar = menu()->getSideBar();
    ASSERT_TRUE(bar->isSidebar());
    EXPECT_EQ(bar->getPanel()->getPosition(), eng::Vec2(0, 0));

    keyBack();
    EXPECT_FALSE(bar->isSidebar());
    EXPECT_EQ(menu()->getChildByTag(1), nullptr);
    advance(0.2);
    EXPECT_EQ(bar->getPanel()->getPosition(), eng::Vec2(480, 0));

    keyBack();
    ASSERT_NE(menu()->getChildByTag(1), nullptr);
    EXPECT_EQ(menu()->getChildByTag(1)->getLocalZOrder(), 11);
}

TEST_F(MainMenu, BackKeyClosesTheExitPopupThenOpensItAgain) {
    launchToMenu();
    keyBack();
    ASSERT_NE(menu()->getChildByTag(1), nullptr);
    clearHostCalls();
    audio.clear();
    keyBack();
    EXPECT_EQ(menu()->getChildByTag(1), nullptr);
    // Closing the popup sends 81, the same code the menu sends when it is entered.
    EXPECT_EQ(codes(), std::vector<int>({81}));
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>({"sound/button.ogg"}));
    keyBack();
    EXPECT_NE(menu()->getChildByTag(1), nullptr);
}

TEST_F(MainMenu, BackKeyClosesThePrivacyPopupBeforeTheOptions) {
    answerGdpr(host::method::getConsentOn, true);
    launchToMenu();
    tapItem(13);
    ASSERT_NE(menu()->getChildByTag(3), nullptr);
    // Opens the privacy popup, tag 6, on top of the options, tag 3. Each back key then closes just
    // one layer, the newest first.
    menu()->viewPopupGDPR();
    ASSERT_NE(menu()->getChildByTag(6), nullptr);
    keyBack();
    EXPECT_EQ(menu()->getChildByTag(6), nullptr);
    EXPECT_NE(menu()->getChildByTag(3), nullptr);
    keyBack();
    EXPECT_EQ(menu()->getChildByTag(3), nullptr);
    EXPECT_EQ(menu()->getChildByTag(1), nullptr) << "the options went, nothing opened";
}

TEST_F(MainMenu, BackKeyRemovesTheInvitationNoticeAndTellsTheHost) {
    launchToMenu();
    // The back key finds the notice by tag 959 on the running scene, so a bare layer with that tag
    // is enough.
    runningScene()->addChild(eng::Layer::create(), 1000, 959);
    clearHostCalls();
    keyBack();
    EXPECT_EQ(runningScene()->getChildByTag(959), nullptr);
    EXPECT_EQ(codes(), std::vector<int>({81}));
}

TEST_F(MainMenu, OtherKeysAreIgnored) {
    launchToMenu();
    audio.clear();
    key(eng::KeyCode::MENU);
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_EQ(menu()->getChildByTag(1), nullptr);
}

TEST_F(MainMenu, ExitAndOptionButtonsOpenTheirPopupsOnce) {
    launchToMenu();
    tapItem(12);
    ASSERT_NE(menu()->getChildByTag(1), nullptr);
    EXPECT_EQ(menu()->getChildByTag(1)->getTypeName(), "GameExitLayer");
    // The popup is passed as the place to search because ids repeat: 0 in the menu itself starts a
    // match against the computer. The popup has to go before button 13 is tapped.
    tapItem(0, menu()->getChildByTag(1));  // no
    tapItem(13);
    ASSERT_NE(menu()->getChildByTag(3), nullptr);
    EXPECT_EQ(menu()->getChildByTag(3)->getTypeName(), "OptionLayer");
    EXPECT_EQ(menu()->getChildByTag(3)->getLocalZOrder(), 11);
}

TEST_F(MainMenu, VideoAndSocialButtonsTakeTurns) {
    launchToMenu();
    std::vector<bool> video;
    for (int i = 0; i < 3; ++i) {
        // The first round uses the menu from launchToMenu(), and the later ones build a new one.
        // Each build flips the choice: video, social, video, so the fourth menu further down has
        // the social button.
        if (i > 0) reopenMenu();
        video.push_back(item(16) != nullptr);
        EXPECT_NE(item(16) != nullptr, item(9) != nullptr) << "exactly one of the two";
    }
    EXPECT_EQ(video, std::vector<bool>({true, false, true}));
    reopenMenu();  // the social button again
    clearHostCalls();
    tapItem(9);
    EXPECT_EQ(codes(), std::vector<int>({109}));
    EXPECT_EQ(analyticsLabels(), std::vector<std::string>({"FACEBOOK"}));
}

TEST_F(MainMenu, TitleWordFollowsTheLanguage) {
    launchToMenu();
    // Languages 0 to 2 have a picture of their own; other values, tried here with 3 and 15, fall
    // back to picture 0.
    const std::pair<int, const char*> cases[] = {{0, "titleword_0.png"},
                                                 {1, "titleword_1.png"},
                                                 {2, "titleword_2.png"},
                                                 {3, "titleword_0.png"},
                                                 {15, "titleword_0.png"}};
    for (const auto& [language, picture] : cases) {
        // Has to be set before the menu is built again, because the new menu picks its title
        // picture from it.
        hNetworkMessage::SharedInstance()->languageIndex = language;
        reopenMenu();
        EXPECT_TRUE(showsPicture(picture)) << language;
    }
}

TEST_F(MainMenu, LeavingTheMenuStopsTheMusicAndItsKeys) {
    launchToMenu();
    tapItem(1);  // survival
    frames(1);
    ASSERT_EQ(screen(), "TorvanelScene");
    keyBack();  // reaches no handler of the menu that is gone
    frames(1);
    EXPECT_EQ(findFirst<GameExitLayer>(), nullptr);
}

TEST_F(MainMenu, CatalogueIsNeverOfferedAndItsScreenLeadsToTheMenu) {
    launchToMenu();
    EXPECT_FALSE(MoreManager::getInstance()->isMoreViewOk());
    // Shown anyway (a later build with a catalogue), a tap or the back key returns to a fresh menu.
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "tap");
        director()->replaceScene(MoreScene::scene());
        frames(1);
        ASSERT_EQ(screen(), "MoreScene");
        // A mode other than Menu, so that finding Menu afterwards proves a main menu was really
        // entered again.
        hGamehandler::sharedInstand()->gameMode = GameMode::Computer;
        if (byKey)
            keyBack();
        else
            tap(240, 400);
        frames(1);
        EXPECT_EQ(screen(), "MainMenuScene");
        EXPECT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Menu);
        // Had the same key press also reached the new menu, it would have opened the exit popup,
        // tag 1.
        EXPECT_EQ(menu()->getChildByTag(1), nullptr) << "the back key reached only the catalogue";
    }
}

}  // namespace
