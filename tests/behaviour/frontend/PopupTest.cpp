// The options popup and the exit popup of the main menu.
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "menu/GameExitLayer.h"
#include "menu/MainMenuScene.h"
#include "menu/OptionLayer.h"
#include "state/hGamehandler.h"
#include "support/FrontendFixture.h"

namespace {

using support::FrontendFixture;

// Opens the options and exit popups by tapping menu items and checks what each button sends,
// plays, saves and leaves on screen. The popups are children of the menu scene, found by tag: 1
// for exit, 3 for options and 6 for the layer shown while the host is asked for its privacy
// options. A child that is gone from its tag is how a test knows the popup has closed. Host
// answers and saved values are set before the popup is opened, because its buttons and pictures
// depend on them.
class MenuPopups : public FrontendFixture {
protected:
    MainMenuScene* menu() const { return screenAs<MainMenuScene>(); }
    // Gives null when the tap opened nothing or tag 3 holds another type. The menu holds the
    // popup, so the pointer is good only until the popup closes.
    OptionLayer* openOptions() {
        tapItem(13);
        return dynamic_cast<OptionLayer*>(menu()->getChildByTag(3));
    }
    /// The options popup of a menu whose host offers privacy options; `shown` counts the host's
    /// showPrivacyOptions calls.
    OptionLayer* openOptionsWithPrivacy(int& shown) {
        // The handler keeps a reference to the caller's counter, which must therefore outlive the
        // handler's last call. It is registered before the launch, as is the consent answer, so
        // both are in place when the menu is built.
        host::registerMethod(host::method::showPrivacyOptions, [&shown](const std::vector<host::Arg>&) {
            ++shown;
            return host::Result();
        });
        answerGdpr(host::method::getConsentOn, true);
        launchToMenu();
        return openOptions();
    }
    // Reads the path of the picture on the button's normal face, which tells the on and off looks
    // apart. The guard makes a missing sprite or texture fail the comparison and not crash the
    // test.
    std::string soundPicture(OptionLayer* options) const {
        auto* normal = dynamic_cast<eng::Sprite*>(options->getSoundButton()->getNormalImage());
        return normal && normal->getTexture() ? normal->getTexture()->getPath() : "";
    }
    // Counts since the last audio.clear(), so a test clears just before the tap it measures.
    int musicEvents(eng::AudioEvent::Kind kind) const {
        int n = 0;
        for (const auto& e : audio) n += e.kind == kind;
        return n;
    }
};

TEST_F(MenuPopups, OptionsSoundSwitchShowsPlaysAndSaves) {
    launchToMenu();
    // Saved before the popup opens, so that it comes up in its off state and the first tap turns
    // the sound on.
    hGamehandler::sharedInstand()->gameData_Save(_saveGameDataKind::SoundSwitch, 0);
    OptionLayer* options = openOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_NE(soundPicture(options).find("mainmenu_button_soundoff.png"), std::string::npos);

    audio.clear();
    tapNode(options->getSoundButton());
    EXPECT_NE(soundPicture(options).find("mainmenu_button_soundon.png"), std::string::npos);
    // The button's user value runs opposite to the switch: 0 while the sound is on and 1 while it
    // is off, whereas the saved record is "1" for on.
    EXPECT_EQ(options->getSoundButton()->getUserValue(), 0);
    EXPECT_TRUE(hSound::sharedInstand()->soundOn);
    EXPECT_EQ(musicEvents(eng::AudioEvent::Kind::PLAY_MUSIC), 1);
    EXPECT_EQ(record("eSaveKind_Sound"), "1");

    audio.clear();
    tapNode(options->getSoundButton());
    EXPECT_NE(soundPicture(options).find("mainmenu_button_soundoff.png"), std::string::npos);
    EXPECT_EQ(options->getSoundButton()->getUserValue(), 1);
    EXPECT_FALSE(hSound::sharedInstand()->soundOn);
    EXPECT_EQ(musicEvents(eng::AudioEvent::Kind::STOP_MUSIC), 1);
    EXPECT_EQ(record("eSaveKind_Sound"), "0");
    EXPECT_EQ(menu()->getChildByTag(3), options) << "the popup stays";
}

TEST_F(MenuPopups, OptionsColumnDependsOnConsent) {
    for (bool consent : {false, true}) {
        SCOPED_TRACE(consent ? "consent applies" : "no consent");
        if (consent) {
            // The second round needs a new launch, with the consent answer given before it.
            restart();
            answerGdpr(host::method::getConsentOn, true);
        }
        launchToMenu();
        OptionLayer* options = openOptions();
        ASSERT_NE(options, nullptr);
        eng::Node* column = options->getSoundButton()->getParent();
        // Stops the round when the count is wrong, since the gap below is taken from the first two
        // items by index.
        ASSERT_EQ(column->getChildrenCount(), consent ? 4u : 3u);
        EXPECT_EQ(options->getPrivacyButton() != nullptr, consent);
        // Items are laid out top to bottom with the gap between their edges.
        const auto& items = column->getChildren();
        // Y grows upwards, so the gap is the lower edge of the first item less the upper edge of
        // the one below it. A first item ending at 200 over a second reaching 172 gives 28.
        const float gap = items[0]->getBoundingBox().getMinY() - items[1]->getBoundingBox().getMaxY();
        EXPECT_NEAR(gap, consent ? 12.f : 28.f, 0.01f);
    }
}

TEST_F(MenuPopups, OptionsButtonsThatLeave) {
    struct Case {
        int id;
        std::vector<int> codes;  // in order, including the 81 of the popup's end
        std::vector<std::string> labels;
    };
    // The first two rows send their own code and then the 81 of the popup's end. Item 4 is the
    // plain close, so it sends 81 for the button and 81 again for the end.
    const Case cases[] = {{2, {102, 81}, {"REVIEW"}}, {3, {109, 81}, {"FACEBOOK"}}, {4, {81, 81}, {}}};
    launchToMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        OptionLayer* options = openOptions();
        ASSERT_NE(options, nullptr);
        clearHostCalls();
        tapItem(c.id, options);
        // The popup is gone within the tap, without a frame, which lets the next row open it again
        // at once.
        EXPECT_EQ(menu()->getChildByTag(3), nullptr);
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(analyticsLabels(), c.labels);
    }
}

TEST_F(MenuPopups, OptionsOpeningSendsEightyAndSwallowsTapsOnTheMenu) {
    launchToMenu();
    // Fetched before the popup opens; its place is tapped later, when the popup lies over it.
    eng::MenuItem* optionsButton = item(13);
    clearHostCalls();
    OptionLayer* options = openOptions();
    EXPECT_EQ(codes(), std::vector<int>({80}));
    clearHostCalls();
    audio.clear();
    tapNode(optionsButton);  // under the backdrop now
    EXPECT_TRUE(codes().empty());
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_EQ(menu()->getChildByTag(3), options);
    // One popup shows that the tap did not reach the button and open a second one.
    EXPECT_EQ(findAllByTag(3, menu()).size(), 1u);
}

TEST_F(MenuPopups, OptionsShowTheVersionOnlyWhenTheHostGaveIt) {
    launchToMenu();
    // Searching with rfind from position 0 is a prefix test: "Ver 1.2.3" matches, while a label
    // with "Ver " further in does not. Null means that no such label exists.
    auto versionLabel = [&](OptionLayer* options) -> eng::Label* {
        for (eng::Node* n : allNodes(options))
            if (auto* l = dynamic_cast<eng::Label*>(n); l && l->getString().rfind("Ver ", 0) == 0) return l;
        return nullptr;
    };
    EXPECT_EQ(versionLabel(openOptions()), nullptr);
    // The first popup has to go, so that the next one is built after the version is known.
    keyBack();
    hNetworkMessage::SharedInstance()->setVer("1.2.3");
    eng::Label* label = versionLabel(openOptions());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Ver 1.2.3");
    // The place follows from the label's own size, so a label 60 wide and 20 high would stand at
    // (60, 20). The size is read back because it depends on the text.
    EXPECT_EQ(label->getPosition(), eng::Vec2(label->getContentSize().width, label->getContentSize().height));
}

TEST_F(MenuPopups, PrivacyButtonAsksTheHostOnceAndItsLayerGoesAfterATenthOfASecond) {
    int shown = 0;
    OptionLayer* options = openOptionsWithPrivacy(shown);
    ASSERT_NE(options->getPrivacyButton(), nullptr);
    clearHostCalls();
    audio.clear();
    tapNode(options->getPrivacyButton());
    EXPECT_EQ(shown, 1);
    ASSERT_NE(menu()->getChildByTag(6), nullptr);
    EXPECT_EQ(menu()->getChildByTag(6)->getLocalZOrder(), 12);
    EXPECT_EQ(codes(), std::vector<int>({81}));
    EXPECT_EQ(effectsPlayed().size(), 2u) << "the click, then once more";
    // Exactly 0.1 seconds lands on the edge of the delay, and the extra frame makes sure the
    // removal has run.
    advance(0.1);
    frames(1);
    EXPECT_EQ(menu()->getChildByTag(6), nullptr);
    EXPECT_EQ(menu()->getChildByTag(3), options);
    // Taking the layer away must not ask the host a second time.
    EXPECT_EQ(shown, 1);
}

TEST_F(MenuPopups, PrivacyButtonTappedTwiceAtOnceAsksTheHostOnce) {
    int shown = 0;
    OptionLayer* options = openOptionsWithPrivacy(shown);
    ASSERT_NE(options->getPrivacyButton(), nullptr);
    // No time passes between the two taps, so the layer opened by the first is what must keep the
    // second from asking again.
    tapNode(options->getPrivacyButton());
    tapNode(options->getPrivacyButton());  // the first layer is still there
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(findAllByTag(6, menu()).size(), 1u);
    // Twice the layer's tenth of a second, so it has surely gone before the third tap.
    advance(0.2);
    EXPECT_EQ(menu()->getChildByTag(6), nullptr);
    tapNode(options->getPrivacyButton());  // gone: a new tap asks again
    EXPECT_EQ(shown, 2);
}

TEST_F(MenuPopups, ExitNoClosesAndTheMenuAnswersAgain) {
    launchToMenu();
    tapItem(12);
    eng::Node* popup = menu()->getChildByTag(1);
    ASSERT_NE(popup, nullptr);
    clearHostCalls();
    tapItem(0, popup);
    EXPECT_EQ(menu()->getChildByTag(1), nullptr);
    EXPECT_EQ(codes(), std::vector<int>({81}));
    // Opening the options shows that the exit popup's backdrop no longer takes the menu's taps.
    tapItem(13);
    EXPECT_NE(menu()->getChildByTag(3), nullptr);
}

TEST_F(MenuPopups, ExitBannerWithoutCatalogueOpensTheStorePage) {
    launchToMenu();
    tapItem(12);
    clearHostCalls();
    tapItem(11, menu()->getChildByTag(1));
    // The order matters: the popup closes with its 81 before the store page is asked for with 101.
    EXPECT_EQ(codes(), std::vector<int>({81, 101}));
    EXPECT_EQ(analyticsLabels(), std::vector<std::string>({"GBRELVOXLINK"}));
    EXPECT_EQ(menu()->getChildByTag(1), nullptr);
    frames(1);
    EXPECT_EQ(screen(), "MainMenuScene");
}

TEST_F(MenuPopups, ExitYesEndsTheApplicationAtOnce) {
    launchToMenu();
    tapItem(12);
    clearHostCalls();
    tapItem(10, menu()->getChildByTag(1));
    EXPECT_TRUE(director()->isEnded());
    // Unlike the other ways out of this popup, yes sends no 81, because the application ends at
    // the tap.
    EXPECT_TRUE(codes().empty());
}

TEST_F(MenuPopups, ExitPopupSwallowsTapsOnTheMenu) {
    launchToMenu();
    tapItem(12);
    clearHostCalls();
    audio.clear();
    // The achievements button lies outside the popup's panel, under its backdrop.
    eng::MenuItem* achievements = item(4);
    ASSERT_NE(achievements, nullptr);
    tapNode(achievements);
    EXPECT_TRUE(codes().empty());
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_NE(menu()->getChildByTag(1), nullptr);
}

}  // namespace
