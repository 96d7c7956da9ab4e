// The desktop host's own screens over the game: the matchmaking panel and its cancel, the
// invitation entry on the side bar, and the achievement and ranking lists with their back key; and
// the question of an interrupted match the program asks at launch.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ContinueQuestion.h"
#include "HostRecords.h"
#include "HostScreenTexts.h"
#include "HostScreens.h"
#include "app/services/SceneTags.h"
#include "menu/GameExitLayer.h"
#include "menu/MainMenuScene.h"
#include "menu/MenuConstants.h"
#include "menu/NetworkWaitScene.h"
#include "menu/NoticesLayer.h"
#include "state/RecordConstants.h"
#include "state/hGamehandler.h"
#include "support/FrontendFixture.h"

namespace {

using Key = HostScreens::Key;

class HostScreensTest : public support::FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        launchToMenu();
        records_ = std::make_unique<HostRecords>(writableDir, [this] { return now_; });
        screens_ = std::make_unique<HostScreens>(0, *records_);
        screens_->setInvite([this](const std::string& name) {
            invited_.push_back(name);
            return online_;
        });
        screens_->setNote([this](const std::string& text) { notes_.push_back(text); });
        // As the desktop program does: the screens follow each frame.
        frames_ = driver().onFrame([this] { screens_->update(); });
        frames(1);
        clearHostCalls();
    }
    void TearDown() override {
        frames_.cancel();
        screens_.reset();
        records_.reset();
        FrontendFixture::TearDown();
    }

    /// The texts of the host's screens now shown, in drawing order.
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> out;
        if (!screens_->root()->getParent()) return out;
        for (eng::Node* n : allNodes(screens_->root())) {
            bool shown = true;
            for (eng::Node* up = n; up && shown; up = up->getParent()) shown = up->isVisible();
            if (auto* label = dynamic_cast<eng::Label*>(n); label && shown) out.push_back(label->getString());
        }
        return out;
    }
    bool shows(const std::string& text) const {
        const std::vector<std::string> texts = shownTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    /// The text shown right after `text` (a row's figure or date).
    std::string after(const std::string& text) const {
        const std::vector<std::string> texts = shownTexts();
        auto it = std::find(texts.begin(), texts.end(), text);
        return it == texts.end() || it + 1 == texts.end() ? std::string("(none)") : *(it + 1);
    }
    void showSideBar() {
        tapItem(menu::kBtnSidebar);
        advance(0.5);
    }
    bool exitPopupShown() const { return findFirst<GameExitLayer>() != nullptr; }

    int64_t now_ = kClock;
    bool online_ = true;
    std::vector<std::string> invited_, notes_;
    std::unique_ptr<HostRecords> records_;
    std::unique_ptr<HostScreens> screens_;
    GameDriver::Subscription frames_;
};

TEST_F(HostScreensTest, TheSearchShowsItsSecondsAndItsCancelGivesTheSearchUpAsTheBackKeyDoes) {
    EXPECT_FALSE(screens_->isSearching());
    EXPECT_EQ(screens_->root()->getParent(), nullptr) << "nothing shown, nothing on the scene";
    director()->replaceScene(NetworkWaitScene::scene());
    frames(2);
    ASSERT_TRUE(screens_->isSearching());
    EXPECT_TRUE(shows("searching for an opponent"));
    EXPECT_TRUE(shows("0 s"));
    advance(3.5);
    EXPECT_TRUE(shows("3 s"));
    EXPECT_EQ(runningScene()->getChildByTag(HostScreens::kTag), screens_->root())
        << "over the waiting screen";

    tapItem(1, screens_->root());  // Cancel
    frames(2);
    const std::vector<int> sent = codes();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), int(HostMessage::SearchGivenUp)), 1)
        << "the search given up";
    EXPECT_EQ(screen(), "MainMenuScene");
    EXPECT_FALSE(screens_->isSearching());
    EXPECT_EQ(screens_->root()->getParent(), nullptr);

    // A new search counts from nothing again.
    director()->replaceScene(NetworkWaitScene::scene());
    frames(2);
    EXPECT_TRUE(shows("0 s"));
}

TEST_F(HostScreensTest, TheSideBarTakesAFriendsNameAndSendsTheInvitation) {
    EXPECT_FALSE(screens_->isInviteShown());
    showSideBar();
    ASSERT_TRUE(screens_->isInviteShown());
    EXPECT_TRUE(shows("Invite a friend"));
    EXPECT_TRUE(shows("Friend's name"));

    // Keys are the game's until the field is tapped.
    EXPECT_FALSE(screens_->type("x"));
    EXPECT_FALSE(screens_->key(Key::Backspace, 8, true));
    tapItem(2, screens_->root());  // the name field
    ASSERT_TRUE(screens_->isTyping());
    EXPECT_TRUE(screens_->type("Bex"));
    EXPECT_TRUE(screens_->key(Key::Backspace, 8, true));
    EXPECT_TRUE(screens_->key(Key::Backspace, 8, false)) << "its release is taken too";
    EXPECT_TRUE(screens_->type("n"));
    EXPECT_TRUE(shows("Ben|"));
    EXPECT_TRUE(screens_->key(Key::Other, 'q', true)) << "no key plays while a name is typed";
    EXPECT_FALSE(screens_->key(Key::Screenshot, 0, true)) << "but the screenshot key";

    EXPECT_TRUE(screens_->key(Key::Enter, 13, true));
    EXPECT_EQ(invited_, (std::vector<std::string>{"Ben"}));
    EXPECT_EQ(notes_, (std::vector<std::string>{"Invitation sent to Ben"}));
    EXPECT_FALSE(screens_->isTyping());
    EXPECT_TRUE(shows("Friend's name")) << "the field is empty again";
    EXPECT_TRUE(codes().empty()) << "the game heard nothing of it";

    // The button with an empty field only starts the typing; without online play nothing is sent
    // and the name stays.
    online_ = false;
    tapItem(3, screens_->root());
    EXPECT_TRUE(screens_->isTyping());
    screens_->type("Cat");
    tapItem(3, screens_->root());
    EXPECT_EQ(invited_, (std::vector<std::string>{"Ben", "Cat"}));
    EXPECT_EQ(screens_->typedName(), "Cat");
    EXPECT_EQ(notes_.size(), 1u);
}

TEST_F(HostScreensTest, ATapOnTheEntryIsItsOwnAndHidingTheBarEndsTheTyping) {
    showSideBar();
    // The title of the card, over the panel whose picture starts a quick match (or asks to sign in).
    eng::MenuItem* card = item(5, screens_->root());
    ASSERT_NE(card, nullptr);
    const eng::Vec2 title = card->convertToWorldSpace(eng::Vec2(card->getContentSize().width * 0.5f, 128.f));
    tap(title.x, title.y);
    frames(1);
    EXPECT_TRUE(screens_->isTyping());
    EXPECT_TRUE(codes().empty()) << "no sign-in, no quick match";

    screens_->type("Ann");
    screens_->press();  // a press elsewhere
    EXPECT_FALSE(screens_->isTyping());
    screens_->startTyping();
    keyBack();  // the menu's back key hides the bar
    advance(0.5);
    EXPECT_FALSE(screens_->isInviteShown());
    EXPECT_FALSE(screens_->isTyping());
    EXPECT_EQ(screens_->root()->getParent(), nullptr);
}

// An invitation arriving while the bar is open: its notice lies over the menu, and the card
// steps aside for it until it goes.
TEST_F(HostScreensTest, TheEntryGivesWayToANoticeOverTheMenu) {
    showSideBar();
    screens_->startTyping();
    eng::Node* notice = NoticesLayer::createWithNoticesMode(eNationWord_MultiInvited);
    ASSERT_NE(notice, nullptr);
    runningScene()->addChild(notice, SceneDepth::InvitationNotice, SceneTag::InvitationNotice);
    frames(1);
    EXPECT_FALSE(screens_->isInviteShown());
    EXPECT_FALSE(screens_->isTyping());
    runningScene()->removeChildByTag(SceneTag::InvitationNotice);
    frames(1);
    EXPECT_TRUE(screens_->isInviteShown());
}

TEST_F(HostScreensTest, ANameIsCutToTheLongestAPlayerCanHaveWithoutSplittingACharacter) {
    showSideBar();
    screens_->startTyping();
    std::string many;
    for (int i = 0; i < 12; ++i) many += "é";  // 24 bytes
    screens_->type(many + "\n\t");
    EXPECT_EQ(HostScreens::kMaxNameBytes, 17u);
    EXPECT_EQ(screens_->typedName(), many.substr(0, 16)) << "eight characters: a ninth would be 18 bytes";
    screens_->key(Key::Backspace, 8, true);
    EXPECT_EQ(screens_->typedName(), many.substr(0, 14)) << "one character, two bytes";
    screens_->type("abcdefgh");
    EXPECT_EQ(screens_->typedName(), many.substr(0, 14) + "abc");
}

TEST_F(HostScreensTest, TheAchievementsListEachWithTheDayItWasReached) {
    now_ = kClock + 86400 * 3;  // 2026-01-04
    records_->achievementReached(0);
    now_ += 86400;
    records_->achievementReached(records::kLocalMatchAchievement);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    screens_->showAchievements();
    EXPECT_EQ(screens_->openList(), HostScreens::List::Achievements);
    EXPECT_TRUE(shows("Achievements"));
    EXPECT_EQ(after("First win"), "2026-01-04");
    EXPECT_EQ(after("A match for 2 to 4 players"), "2026-01-05");
    EXPECT_EQ(after("100 wins"), "Not yet");
    EXPECT_EQ(after("3000 online points"), "Not yet");

    // The back key closes the list; the menu below never hears it (no exit popup).
    keyBack();
    frames(2);
    EXPECT_EQ(screens_->openList(), HostScreens::List::None);
    EXPECT_FALSE(exitPopupShown());
    EXPECT_EQ(screens_->root()->getParent(), nullptr);
    keyBack();
    frames(2);
    EXPECT_TRUE(exitPopupShown()) << "closed, the back key is the menu's again";
}

TEST_F(HostScreensTest, TheRankingsShowTheOwnBestsAndTheCloseButtonClosesThem) {
    records_->scoreReported(HostRecords::Board::Survival, 1250);
    records_->scoreReported(HostRecords::Board::Survival, 900);
    records_->scoreReported(HostRecords::Board::Wins, 7);
    screens_->showRankings();
    EXPECT_TRUE(shows("Rankings"));
    EXPECT_EQ(after("Wins against the computer"), "7");
    EXPECT_EQ(after("Survival top score"), "1250");
    EXPECT_EQ(after("Online points"), "-");
    EXPECT_TRUE(shows(hosttext::text(HostText::GlobalUnavailable, 0)));

    // The list is modal: a tap on the menu's buttons under it does nothing.
    tapItem(menu::kBtnComputer);
    frames(2);
    EXPECT_EQ(screen(), "MainMenuScene");
    tapItem(4, screens_->root());  // close
    frames(1);
    EXPECT_EQ(screens_->openList(), HostScreens::List::None);
    EXPECT_FALSE(shows("Rankings"));
}

TEST_F(HostScreensTest, AListGoesWithTheScreenItWasOpenedOver) {
    screens_->showAchievements();
    director()->replaceScene(MainMenuScene::scene());
    frames(2);
    EXPECT_EQ(screens_->openList(), HostScreens::List::None);
    EXPECT_EQ(screens_->root()->getParent(), nullptr);
}

// The question's yes and no buttons stand where the program says they do, and each way of
// answering gives its answer once; a tap beside the buttons (on the question) answers nothing.
TEST_F(HostScreensTest, TheQuestionOfAnInterruptedMatchTakesEachAnswer) {
    struct Case {
        const char* what;
        std::function<void()> answer;
        std::vector<bool> answers;
    };
    const Case cases[] = {
        {"yes", [this] { tap(continuequestion::kYesAt.x, continuequestion::kYesAt.y); }, {true}},
        {"no", [this] { tap(continuequestion::kNoAt.x, continuequestion::kNoAt.y); }, {false}},
        {"back key", [this] { keyBack(); }, {false}},
        {"on the question", [this] { tap(240.f, 440.f); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> answers;
        director()->replaceScene(
            continuequestion::scene(0, [&answers](bool yes) { answers.push_back(yes); }));
        frames(2);
        const std::vector<eng::Node*> nodes = allNodes(runningScene());
        EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](eng::Node* n) {
            auto* label = dynamic_cast<eng::Label*>(n);
            return label && label->getString() == "continue the match?";
        })) << "the question, in English";
        c.answer();
        frames(1);
        EXPECT_EQ(answers, c.answers);
        director()->replaceScene(eng::Scene::create());
        frames(1);
    }
}

}  // namespace
