// The HUD of a match: the start message, the turn cursor, the bottom panels of each mode and the
// dice hints, as the players see them.
#include <algorithm>

#include "menu/PlayerSelectLayer.h"
#include "support/MatchFixture.h"

namespace {

using support::MatchFixture;

// Plays matches through taps and simulated time and compares what the board shows with exact
// pictures, positions and depths. Helpers turn board nodes into plain values, so a test can take a
// snapshot, advance the match and compare again. Timed checks allow two frames of this length,
// about 0.033 s, because a change can be seen only on a frame. Tests that loop over modes rebuild
// the whole fixture between cases.
constexpr double kFrame = 1.0 / 59.94;

class Hud_ : public MatchFixture {
protected:
    // Gives an empty path for a null node, a node that is not a sprite or a sprite without a
    // texture, so a wrong node fails the comparison instead of crashing the test.
    std::string picture(eng::Node* n) const {
        auto* s = dynamic_cast<eng::Sprite*>(n);
        return s && s->getTexture() ? s->getTexture()->getPath() : std::string();
    }
    /// Pictures of the board's direct children with the tag, with their positions and depths.
    struct Shown {
        std::string path;
        eng::Vec2 at;
        int z;
    };
    // Several children can share one tag, as the two start message pictures do, so all of them are
    // collected in child order. Nodes deeper in the tree are not looked at.
    std::vector<Shown> shownWithTag(int tag) const {
        std::vector<Shown> out;
        for (eng::Node* n : board()->getChildren())
            if (n->getTag() == tag) out.push_back({picture(n), n->getPosition(), n->getLocalZOrder()});
        return out;
    }
    // Null when the id is absent or belongs to another kind of item; callers that use the images
    // need a real sprite item.
    eng::MenuItemSprite* autoButton(int id) const {
        return dynamic_cast<eng::MenuItemSprite*>(buttonWithId(id, board()));
    }
};

TEST_F(Hud_, AMatchOpensWithTheStartMessageAndThenTheFirstPlayersCursor) {
    startMatch(GameMode::Computer);
    const double built = now();
    ASSERT_EQ(timesOf(Sounds::StartGame).size(), 1u);
    const std::vector<Shown> message = shownWithTag(BoardTag::StartMsg);
    ASSERT_EQ(message.size(), 2u);
    EXPECT_EQ(message[0].path, "game/game_img_startbg.png");
    EXPECT_EQ(message[0].z, 0);
    EXPECT_EQ(message[1].path, "game/game_img_start.png");
    EXPECT_EQ(message[1].z, 1);
    EXPECT_EQ(message[1].at, eng::Vec2(240.f, 400.f));
    EXPECT_EQ(phase(), TurnPhase::Built);
    tapDice();  // too early: the match has not opened
    EXPECT_TRUE(timesOf(Sounds::DiceUp).empty());

    ASSERT_TRUE(until([&] { return board()->getChildByTag(BoardTag::TurnCursor) != nullptr; }, 2.0));
    // Measured from the start sound rather than from the end of startMatch, which may already have
    // used up some frames.
    EXPECT_NEAR(now() - timesOf(Sounds::StartGame)[0], 0.5, 2 * kFrame);
    EXPECT_EQ(board()->getChildByTag(BoardTag::StartMsg), nullptr);
    const std::vector<Shown> cursor = shownWithTag(BoardTag::TurnCursor);
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0].path, "game/game_img_smallturncursor.png");
    EXPECT_EQ(cursor[0].at, eng::Vec2(48.f, 48.f)) << "over the human's panel";
    EXPECT_EQ(cursor[0].z, 0);
    EXPECT_FLOAT_EQ(board()->getChildByTag(BoardTag::TurnCursor)->getScale(), 1.25f);

    const double shown = now();
    ASSERT_TRUE(untilWaiting());
    EXPECT_NEAR(now() - shown, 0.9, 2 * kFrame) << "three blinks in 0.4 s, then 0.5 s";
    // The two stages add up to 0.5 + 0.9 = 1.4 s; the lower bound of 1.3 leaves room for frame
    // rounding.
    EXPECT_GT(now() - built, 1.3);
}

TEST_F(Hud_, EachModeHasItsBottomPanelsAndAutoButtons) {
    struct Case {
        GameMode mode;
        std::vector<float> autoX;  // auto buttons 100.. at these x, y 48
        std::vector<float> emptyX;
        const char* autoPicture;  // of the first button
    };
    // Places mirror each other about x 240: 57.6 pairs with 422.4, and 134.4 with 345.6. Each seat
    // without a player moves from autoX to emptyX, so the two lists hold four places in every
    // local mode.
    const Case cases[] = {
        {GameMode::Local2, {57.6f, 134.4f}, {345.6f, 422.4f}, "game/game_unit_pon1.png"},
        {GameMode::Local3, {57.6f, 134.4f, 345.6f}, {422.4f}, "game/game_unit_pon1.png"},
        {GameMode::Local4, {57.6f, 134.4f, 345.6f, 422.4f}, {}, "game/game_unit_pon1.png"},
        {GameMode::Computer, {48.f}, {}, "game/game_unit_me.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        startMatch(c.mode);
        ASSERT_TRUE(untilWaiting());
        // Twice: a retry rebuilds the panels instead of stacking new ones on the old.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            for (int i = 0; i < 4; ++i) {
                // Every node with the id is gathered, because a lookup that stops at one match
                // would not notice a second button stacked on the first after a retry.
                std::vector<eng::Node*> same;
                for (eng::Node* n : allNodes(board()))
                    if (auto* item = dynamic_cast<eng::MenuItem*>(n);
                        item && item->getUserValue() == HudId::AutoFirst + i)
                        same.push_back(n);
                // With Local3, buttons 0 to 2 must exist once each and button 3 not at all; an
                // absent button has nothing more to check.
                ASSERT_EQ(same.size(), i < int(c.autoX.size()) ? 1u : 0u) << "auto button " << i;
                if (same.empty()) continue;
                // Tag, depth and position belong to the panel that holds the button, so they are
                // read from the parent.
                EXPECT_EQ(same[0]->getParent()->getTag(), BoardTag::BottomPanel);
                EXPECT_EQ(same[0]->getParent()->getLocalZOrder(), 1);
                EXPECT_EQ(same[0]->getParent()->getPosition(), eng::Vec2(c.autoX[size_t(i)], 48.f));
                eng::Node* normal = autoButton(HudId::AutoFirst + i)->getNormalImage();
                ASSERT_NE(normal->getChildByTag(BoardTag::AutoPicture), nullptr);
                EXPECT_EQ(picture(normal->getChildByTag(BoardTag::AutoPicture)), "game/game_btn_auto0.png");
            }
            EXPECT_EQ(picture(autoButton(HudId::AutoFirst)->getNormalImage()), c.autoPicture);
            // Positions are kept in child order, so the comparison also fixes the order in which
            // empty seats are added.
            std::vector<float> empty;
            for (const Shown& s : shownWithTag(BoardTag::BottomPanel))
                if (s.path == "game/game_unit_nonplayer.png") empty.push_back(s.at.x);
            EXPECT_EQ(empty, c.emptyX);
            // The computer's seat has a picture but no auto button, so it is found by its path:
            // two backgrounds, one for each side, and one computer piece.
            if (c.mode == GameMode::Computer) {
                std::vector<std::string> panel;
                for (const Shown& s : shownWithTag(BoardTag::BottomPanel)) panel.push_back(s.path);
                EXPECT_EQ(std::count(panel.begin(), panel.end(), "game/game_img_vscominfobg.png"), 2);
                EXPECT_EQ(std::count(panel.begin(), panel.end(), "game/game_unit_com.png"), 1);
            }
            tapPause();
            tapButton(PauseId::Retry);
            // A retry may lead through the player selection, in which case the match starts again
            // only after Play is tapped there.
            if (auto* select = findFirst<PlayerSelectLayer>()) tapButton(PlayerSelect::Play, select);
            ASSERT_TRUE(untilWaiting());
        }
        // The test framework runs these once per test, so each mode gets its fresh fixture by
        // hand. The last SetUp is paired with the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

// A finger on an auto button shows its pressed look: the piece 1.1 times as large, grown about
// the same centre, with the "on" badge; lifted, the normal look is back.
TEST_F(Hud_, AnAutoButtonsPressedLookGrowsAboutItsCentre) {
    startMatch(GameMode::Local2);
    ASSERT_TRUE(untilWaiting());
    // Works in world space, so the scales of the node and its parents count; content size alone
    // would look the same before and after growing.
    auto centre = [](const eng::Node* n) {
        const eng::Size s = n->getContentSize();
        return n->convertToWorldSpace(eng::Vec2(s.width * 0.5f, s.height * 0.5f));
    };
    auto width = [](const eng::Node* n) {
        return n->convertToWorldSpace(eng::Vec2(n->getContentSize().width, 0.f)).x -
               n->convertToWorldSpace(eng::Vec2(0.f, 0.f)).x;
    };
    for (int id : {HudId::AutoFirst, HudId::AutoFirst + 1}) {
        SCOPED_TRACE(id);
        eng::MenuItemSprite* button = autoButton(id);
        ASSERT_NE(button, nullptr);
        eng::Node* normal = button->getNormalImage();
        eng::Node* pressed = button->getSelectedImage();
        ASSERT_TRUE(normal && pressed);
        // Taken before the touch, as the reference for both the finger's place and the pressed
        // look's centre.
        const eng::Vec2 at = centre(normal);
        EXPECT_NEAR(at.x, button->getParent()->getPosition().x, 0.01f) << "the piece stands on its panel";
        EXPECT_NEAR(at.y, button->getParent()->getPosition().y, 0.01f);
        director()->queueTouch(eng::EventDispatcher::TouchPhase::BEGAN, 0, at);
        // The touch is only queued, so a frame has to run before the look can change.
        frames(1);
        EXPECT_TRUE(pressed->isVisible());
        EXPECT_FALSE(normal->isVisible());
        EXPECT_NEAR(centre(pressed).x, at.x, 0.01f);
        EXPECT_NEAR(centre(pressed).y, at.y, 0.01f);
        // Growing about a corner would pass this width check but shift the centre, which is why
        // the centres are compared as well.
        EXPECT_NEAR(width(pressed), width(normal) * 1.1f, 0.01f);
        ASSERT_FALSE(pressed->getChildren().empty());
        EXPECT_EQ(picture(pressed->getChildren()[0]), "game/game_btn_auto1.png");
        director()->queueTouch(eng::EventDispatcher::TouchPhase::CANCELLED, 0, at);
        frames(1);
        EXPECT_TRUE(normal->isVisible());
        EXPECT_FALSE(pressed->isVisible());
    }
}

TEST_F(Hud_, TheDiceHintsPointAtTheButtonUntilTheThrow) {
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    // The first wait of a match: the animated hint over the dice button.
    const std::vector<Shown> hint = shownWithTag(BoardTag::DiceHint);
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_EQ(hint[0].at, eng::Vec2(240.f, 64.f));
    EXPECT_EQ(hint[0].z, 3);
    EXPECT_EQ(board()->getChildByTag(BoardTag::DiceHintArrow), nullptr);
    // One throw for each side: both pieces go from 0 to 1, an odd cell where no ride starts, so
    // the turn soon comes back to the human.
    queueDice({1, 1});
    tapDice();
    EXPECT_EQ(board()->getChildByTag(BoardTag::DiceHint), nullptr);

    // Later waits, with the last throw's dice still shown: the bobbing arrow instead.
    ASSERT_TRUE(until([&] { return turn() == 0 && phase() == TurnPhase::WaitThrow; }, 10.0));
    // The same wait now shows the other hint; both together would mean the first was never
    // replaced.
    EXPECT_EQ(board()->getChildByTag(BoardTag::DiceHint), nullptr);
    const std::vector<Shown> arrow = shownWithTag(BoardTag::DiceHintArrow);
    ASSERT_EQ(arrow.size(), 1u);
    EXPECT_EQ(arrow[0].path, "game/game_btn_cursor.png");
    EXPECT_EQ(arrow[0].at, eng::Vec2(240.f, 112.f));
    EXPECT_EQ(arrow[0].z, 2);
    // After 0.35 s the arrow should be 5 lower, 112 - 5 = 107; the half unit of tolerance covers
    // the frame on which it is read.
    advance(0.35);
    EXPECT_NEAR(board()->getChildByTag(BoardTag::DiceHintArrow)->getPosition().y, 107.f, 0.5f);
    tapDice();
    EXPECT_EQ(board()->getChildByTag(BoardTag::DiceHintArrow), nullptr);
}

}  // namespace
