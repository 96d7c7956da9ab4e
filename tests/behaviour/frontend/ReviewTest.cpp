// The review prompt: when it is offered, its stars, the rate button and its once-only rule.
#include "menu/MainMenuScene.h"
#include "menu/ReviewLayer.h"
#include "state/hGamehandler.h"
#include "support/FrontendFixture.h"

namespace {

using support::FrontendFixture;

// Tests the review prompt by counting real launches and then returning to the menu as a finished
// match does. ReviewLayer decides on that return whether to show itself, from the number of
// launches and a saved mark that it was shown. Once it is up, the tests tap stars found by their
// picture and read the rating, the lit marks and the codes sent to the host. The prompt has to be
// open before the star and button helpers are used, since they look inside it.
class Review : public FrontendFixture {
protected:
    /// Launches n times (fresh install first), ending on the main menu.
    void launchTimes(int n) {
        for (int i = 1; i <= n; ++i) {
            // The first round is the fresh install, so only later ones restart: n = 5 makes four
            // restarts and five launches.
            if (i > 1) restart();
            launchToMenu();
        }
    }
    ReviewLayer* prompt() const { return dynamic_cast<ReviewLayer*>(runningScene()->getChildByTag(1000)); }
    /// Back from a match to the menu, the way the pause popup and the result screen go.
    ReviewLayer* returnFromMatch() {
        // Asks for the menu scene; the frame that follows brings it in, and only then can the
        // prompt be looked for on it.
        ReviewLayer::returnToMainMenu();
        frames(1);
        return prompt();
    }
    // Collects the star sprites in child order and counts from 1, so star(2) is found[1]. A number
    // outside the stars found gives null.
    eng::Node* star(int n) const {
        std::vector<eng::Node*> found;
        for (eng::Node* c : prompt()->getPanel()->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(c);
                s && s->getTexture() && s->getTexture()->getPath().find("disstar") != std::string::npos)
                found.push_back(c);
        return n >= 1 && n <= int(found.size()) ? found[size_t(n - 1)] : nullptr;
    }
    // A star is lit while it carries a child with tag 991. All five stars must exist, as each is
    // used without a null check.
    int litStars() const {
        int lit = 0;
        for (int n = 1; n <= 5; ++n) lit += star(n)->getChildByTag(991) != nullptr;
        return lit;
    }
    // Null once a low rating has replaced the button.
    eng::MenuItem* rateButton() const { return item(1, prompt()); }
};

TEST_F(Review, OfferedFromTheFifthLaunchOnAndOnlyOnce) {
    launchTimes(4);
    EXPECT_EQ(returnFromMatch(), nullptr) << "fourth launch";
    restart();
    launchToMenu();
    ReviewLayer* shown = returnFromMatch();
    ASSERT_NE(shown, nullptr) << "fifth launch";
    EXPECT_EQ(shown->getLocalZOrder(), 1000);
    EXPECT_EQ(record("eSaveKind_Review"), "1") << "done the moment it is shown";
    // The second return in the same launch tests the mark in memory; the restart below tests the
    // saved one.
    EXPECT_EQ(returnFromMatch(), nullptr);
    restart();
    launchToMenu();
    EXPECT_EQ(returnFromMatch(), nullptr) << "sixth launch: shown already";
}

TEST_F(Review, ClosingAtOnceStillCounts) {
    launchTimes(5);
    ASSERT_NE(returnFromMatch(), nullptr);
    clearHostCalls();
    tapItem(0, prompt());
    EXPECT_EQ(runningScene()->getChildByTag(1000), nullptr);
    EXPECT_EQ(codes(), std::vector<int>({81}));
    EXPECT_TRUE(hGamehandler::sharedInstand()->reviewDone);
    EXPECT_FALSE(ReviewLayer::isDue());
}

TEST_F(Review, OpeningSendsEightyAndTheRateButtonWaitsForAStar) {
    launchTimes(5);
    clearHostCalls();
    ASSERT_NE(returnFromMatch(), nullptr);
    EXPECT_EQ(codes(), std::vector<int>({81, 80}));  // the menu's, then the prompt's
    ASSERT_NE(rateButton(), nullptr);
    EXPECT_FALSE(rateButton()->isEnabled());
    clearHostCalls();
    audio.clear();
    // A disabled button must swallow the tap without a click or a message, and the prompt stays
    // open.
    tapNode(rateButton());
    EXPECT_TRUE(codes().empty());
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_NE(prompt(), nullptr);
}

TEST_F(Review, ChoosingAgainReplacesTheStars) {
    launchTimes(5);
    ASSERT_NE(returnFromMatch(), nullptr);
    tapNode(star(5));
    EXPECT_EQ(prompt()->getStarRating(), 5);
    EXPECT_EQ(litStars(), 5);
    EXPECT_TRUE(rateButton()->isEnabled());
    // A lower choice must also darken stars: going from 5 to 2 takes the marks off stars 3 to 5.
    tapNode(star(2));
    EXPECT_EQ(prompt()->getStarRating(), 2);
    EXPECT_EQ(litStars(), 2);
    EXPECT_EQ(star(2)->getChildByTag(991) != nullptr, true);
    EXPECT_EQ(star(3)->getChildByTag(991), nullptr);
    tap(20, 20);  // no star: nothing changes
    EXPECT_EQ(prompt()->getStarRating(), 2);
}

struct RatingCase {
    int stars;
    bool toStore;
};

// Joins the prompt helpers of Review with one rating per run.
class Rating : public Review, public testing::WithParamInterface<RatingCase> {};

TEST_P(Rating, FourOrFiveStarsGoToTheStoreFewerShowTheApology) {
    const RatingCase& c = GetParam();
    launchTimes(5);
    ASSERT_NE(returnFromMatch(), nullptr);
    tapNode(star(c.stars));
    clearHostCalls();
    tapNode(rateButton());
    if (c.toStore) {
        EXPECT_EQ(codes(), std::vector<int>({102, 81}));
        EXPECT_EQ(prompt(), nullptr);
        // The prompt is gone on the store path, and the rest of the test looks inside it.
        return;
    }
    EXPECT_TRUE(codes().empty());
    ASSERT_NE(prompt(), nullptr);
    auto* message = dynamic_cast<eng::Label*>(prompt()->getPanel()->getChildByTag(992));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getString(), hGamehandler::sharedInstand()->getNationWord(eNationWord_Apologize));
    EXPECT_FLOAT_EQ(message->getSystemFontSize(), 24.f);
    EXPECT_EQ(rateButton(), nullptr) << "the rate button is replaced by the check button";

    // The stars are frozen now.
    tapNode(star(5));
    // The rows that get here rate 1 or 3, so a tap on star 5 that still counted would show in both
    // the rating and the lit stars.
    EXPECT_EQ(prompt()->getStarRating(), c.stars);
    EXPECT_EQ(litStars(), c.stars);

    clearHostCalls();
    // The node with tag 993 holds the check button, which closes the prompt with a single 81 and
    // no 102.
    tapItem(0, prompt()->getPanel()->getChildByTag(993));
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_EQ(codes(), std::vector<int>({81}));
}

// Ratings 3 and 4 stand on either side of the border between apology and store; 1 and 5 are the
// two ends.
INSTANTIATE_TEST_SUITE_P(Review, Rating,
                         testing::Values(RatingCase{1, false}, RatingCase{3, false}, RatingCase{4, true},
                                         RatingCase{5, true}));

TEST_F(Review, BackKeyRemovesThePrompt) {
    launchTimes(5);
    ASSERT_NE(returnFromMatch(), nullptr);
    clearHostCalls();
    keyBack();
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_EQ(codes(), std::vector<int>({81}));
    EXPECT_EQ(screenAs<MainMenuScene>()->getChildByTag(1), nullptr) << "no exit popup yet";
}

}  // namespace
