// The mystery boxes and the items of a survival match on the real board: the boxes and their
// return, the draw, the slot machine, and each item's effect and score.
#include <algorithm>
#include <set>

#include "hud/ItemSlotMachineLayer.h"
#include "support/MatchFixture.h"

namespace {

using support::MatchFixture;

// Starts survival matches and follows items from the draw to their effect, their score and the end
// of the turn. landOnBox gets there by a real throw onto a box; other tests call startSlotMachine
// or an item's own method directly, with enemies and draw prepared. The slot machine leaves the
// board when its item takes effect, so its disappearance is the moment from which score and time
// are checked. Loops that need a new match for a case call TearDown and then SetUp.
constexpr double kFrame = 1.0 / 59.94;
constexpr int kBoxCells[] = {5, 13, 25, 33, 43, 55, 61, 75, 87};

class SurvivalItems_ : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        startSurvival();
        ASSERT_NE(piece(0), nullptr);
    }
    // Null as soon as the layer is off the board, which the tests take as the sign that the item
    // has been applied.
    ItemSlotMachineLayer* slotMachine() const {
        return dynamic_cast<ItemSlotMachineLayer*>(board()->getChildByTag(BoardTag::SlotMachine));
    }
    /// Moves the player from `from` by `face` onto a box, the draw giving `draw`; runs until the
    /// slot machine is shown.
    void landOnBox(int from, int face, int64_t draw) {
        // With from 1 and face 4 the queue starts with 3 and the piece ends on 5, a box cell. The
        // caller has to choose the two so that their sum is a box cell, since the wait below is
        // for that box's slot machine.
        placePiece(0, from);
        queueRaw({face - 1, draw});  // the throw, then the item: nothing else draws in between
        tapDice();
        ASSERT_TRUE(until([&] { return slotMachine() != nullptr; }, 10.0));
        ASSERT_EQ(piece(0)->cellIndex, from + face);
    }
    std::string picture(const eng::Node* n) const {
        auto* s = dynamic_cast<const eng::Sprite*>(n);
        return s && s->getTexture() ? s->getTexture()->getPath() : std::string();
    }
};

TEST_F(SurvivalItems_, TheBoxesStandOnTheirNineCellsAndComeBackWhenTheNextMoveStarts) {
    for (int c : kBoxCells) {
        // A box carries the tag 300 plus its cell, so the one on cell 5 is found as 305.
        eng::Node* box = board()->getChildByTag(300 + c);
        ASSERT_NE(box, nullptr) << c;
        EXPECT_EQ(box->getLocalZOrder(), 0);
        EXPECT_EQ(box->getPosition(), board()->cells[size_t(c)]->position);
        EXPECT_EQ(picture(box), "game/survival/survival_img_itembox.png");
    }
    landOnBox(1, 4, MatchFixture::drawOf(3));
    EXPECT_EQ(board()->getChildByTag(305), nullptr) << "the box burst";
    // Taken away before it stops, so that the item's effect and the end of the turn do not get in
    // the way of the next move.
    board()->removeChildByTag(BoardTag::SlotMachine);
    // The next move of the player puts it back.
    placePiece(0, 6);
    // Gives the turn back to the player by hand, with no enemies' turn in between. The 1.2 s after
    // the tap reach the start of the move, when the box returns.
    board()->turnIndex = 0;
    state()->enterPhase(TurnPhase::WaitThrow);
    queueDice({1});
    tapDice();
    advance(1.2);
    ASSERT_NE(board()->getChildByTag(305), nullptr);
}

TEST_F(SurvivalItems_, TheDrawGivesTheItemOfEachBandWithThreeAndFourEnemies) {
    struct Case {
        int v;
        int withThree, withFour;
    };
    // The values probe the edges of the bands: 18 gives item 4, 19 gives 3, and 20 gives 5 with
    // four enemies but 4 with three.
    const Case cases[] = {{0, 4, 4},  {18, 4, 4}, {19, 3, 3}, {20, 4, 5}, {25, 4, 5}, {38, 4, 5},
                          {39, 3, 3}, {40, 2, 2}, {44, 2, 2}, {45, 3, 3}, {46, 0, 0}, {50, 0, 0},
                          {51, 3, 3}, {52, 1, 1}, {74, 1, 1}, {75, 3, 3}, {99, 3, 3}};
    for (int present : {3, 4}) {
        // Added once for all the draws, because the item depends on how many enemies there are
        // when the slot machine starts.
        for (int i = 0; i < present; ++i) addEnemy(60 + i);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "r mod 100 = " << c.v << ", " << present << " enemies");
            // A large raw value: only its remainder counts.
            queueRaw({int64_t(2147483500) + c.v});
            // 2147483500 is a multiple of 100, so adding 38 leaves the remainder 38. The largest
            // sum, 2147483599, still fits a signed 32-bit number.
            board()->items().startSlotMachine(nullptr);
            ASSERT_NE(slotMachine(), nullptr);
            EXPECT_EQ(slotMachine()->resultIndex(), present == 3 ? c.withThree : c.withFour);
            EXPECT_EQ(slotMachine()->getLocalZOrder(), 105);
            // Removed before it stops, so no item is applied and the next draw meets the same
            // number of enemies.
            board()->removeChildByTag(BoardTag::SlotMachine);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SurvivalItems_, TheSlotMachineStopsOnItsItemAfterTwelveRolls) {
    for (int item = 0; item < 6; ++item) {
        SCOPED_TRACE(item);
        for (int i = 0; i < 4; ++i) addEnemy(60 + i);  // so that 20..38 gives the extra enemy
        // With four enemies a draw of 20 to 38 gives item 5, so item 4 needs a draw from below
        // that band; 0 gives it with three enemies and with four.
        queueRaw({item == 4 ? 0 : MatchFixture::drawOf(item)});
        board()->items().startSlotMachine(nullptr);
        ItemSlotMachineLayer* slot = slotMachine();
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(slot->resultIndex(), item);
        // Keeps the layer alive for the reads after the wait, whatever the board does with it.
        eng::RefPtr<ItemSlotMachineLayer> keep(slot);
        const double t0 = now();
        // A roll can run over by part of a frame before the next one begins, so the time measured
        // below is allowed one frame for each of the twelve.
        ASSERT_TRUE(until([&] { return !timesOf(Sounds::SlotResult).empty(); }, 6.0));
        // 0.1 s, 0.11 s, ... twelve rolls, each starting in the frame in which the one before ended.
        EXPECT_NEAR(now() - t0, 3.63, 12 * kFrame);
        EXPECT_EQ(slot->rolls(), 12);
        EXPECT_EQ(slot->currentIndex(), item);
        EXPECT_EQ(timesOf(Sounds::SlotSpin).size(), 11u);
        // The window shows the item's own picture.
        std::vector<std::string> shown;
        // The pictures in the window are progress timers, so a path comes from the sprite inside
        // the timer.
        for (eng::Node* n : slot->getChildren())
            if (auto* p = dynamic_cast<eng::ProgressTimer*>(n)) shown.push_back(picture(p->getSprite()));
        EXPECT_NE(std::find(shown.begin(), shown.end(),
                            "game/survival/survival_img_item" + std::to_string(item) + ".png"),
                  shown.end());
        // Two checks close in on the 1.0 s: after 0.9 s the layer is still there, after 1.05 s it
        // is gone.
        advance(0.9);
        EXPECT_NE(board()->getChildByTag(BoardTag::SlotMachine), nullptr);
        advance(0.15);
        EXPECT_EQ(board()->getChildByTag(BoardTag::SlotMachine), nullptr)
            << "the effect 1.0 s after the stop";
        TearDown();
        SetUp();
    }
}

TEST_F(SurvivalItems_, ABoxLandingScoresThroughItsItemAndDestroysTheEnemyThereFirst) {
    // The piece goes from 9 to 13, where a box and this enemy both wait. The enemy brings 50 at
    // once and item 0 later adds the cell number, so the total is 63 while landings holds 13
    // alone.
    addEnemy(13);
    landOnBox(9, 4, MatchFixture::drawOf(0));
    EXPECT_EQ(enemies().size(), 0u) << "destroyed before the slot machine spins";
    EXPECT_EQ(state()->survivalPoint, 50) << "the move itself adds nothing";
    ASSERT_TRUE(until([&] { return !slotMachine(); }, 6.0));
    EXPECT_EQ(state()->survivalPoint, 50 + 13) << "the shield adds the landing once";
    EXPECT_EQ(board()->scoreParts().landings, 13);
}

TEST_F(SurvivalItems_, TripleScoreOn33Adds99) {
    // 30 + 3 = 33 is a box cell, and item 3 scores three times its number: 3 x 33 = 99.
    landOnBox(30, 3, MatchFixture::drawOf(3));
    ASSERT_TRUE(until([&] { return !slotMachine(); }, 6.0));
    EXPECT_EQ(state()->survivalPoint, 99);
    bool figure = false;
    for (eng::Node* n : board()->getChildren())
        figure = figure || picture(n) == "game/survival/survival_effect_scorex3.png";
    EXPECT_TRUE(figure);
    const double applied = now();
    // The turn's end can show as the enemies' turn or as the player waiting for a new throw, so
    // either one ends the wait.
    ASSERT_TRUE(until([&] { return turn() == 1 || phase() == TurnPhase::WaitThrow; }, 3.0));
    EXPECT_NEAR(now() - applied, 1.0, 2 * kFrame) << "the turn ends 1.0 s later";
}

TEST_F(SurvivalItems_, TheCrossFrom25HitsItsRowAndColumnAndDestroysTheEnemiesThere) {
    placePiece(0, 25);
    // 21 shares the row of 25, and 96 its column. The rows of ten run back and forth, so 16 lies
    // over 5 and 36 over 25, while 35 is one column beside them.
    for (int cell : {21, 96, 35}) addEnemy(cell);  // 35 is off the cross
    board()->items().itemuse_CrossBoom();
    std::set<int> hit;
    std::vector<double> delays;
    // The explosions are the survival effects at the cells' positions (13 higher above 90).
    for (eng::Node* n : board()->getChildren()) {
        if (n->getTag() != BoardTag::SurvivalEffect) continue;
        // Finds the cell by comparing exact positions, which works because an effect takes its
        // cell's position unchanged apart from the shift above 90.
        for (int c = 1; c <= 100; ++c) {
            eng::Vec2 at = board()->cells[size_t(c)]->position;
            if (c > 90) at.y += 13.f;
            if (n->getPosition() == at) hit.insert(c);
        }
    }
    // Nine cells of the row 21 to 30 and nine of the column, with 25 itself left out: 18, as many
    // as the explosions heard below.
    const std::set<int> expected{21, 22, 23, 24, 26, 27, 28, 29, 30, 5, 16, 36, 45, 56, 65, 76, 85, 96};
    EXPECT_EQ(hit, expected);
    EXPECT_EQ(enemyOn(21)->ponSprite->getColor(), eng::Color3B::kBlack) << "tinted at once";
    EXPECT_EQ(enemyOn(35)->ponSprite->getColor(), eng::Color3B::kWhite);

    const double t0 = now();
    advance(0.5 + kFrame);
    EXPECT_EQ(enemies().size(), 1u) << "destroyed 0.5 s later, not waiting for their explosion";
    // The enemies on 21 and 96 bring 50 each; the one on 35 is the enemy that remains.
    EXPECT_EQ(state()->survivalPoint, 100);
    EXPECT_TRUE(timesOf(Sounds::GhostAttack).empty());
    advance(1.0);
    const std::vector<double> booms = timesOf(Sounds::CrossAttack);
    ASSERT_EQ(booms.size(), 18u);
    EXPECT_NEAR(booms.front() - t0, 0.0, 2 * kFrame);
    EXPECT_NEAR(booms.back() - booms.front(), 0.9, 2 * kFrame) << "96, the farthest, explodes last";
    advance(1.0);
    EXPECT_EQ(countTag(BoardTag::SurvivalEffect), 0u) << "three frames of 0.3 s, then gone";
}

TEST_F(SurvivalItems_, AStepBackFrom5LandsOnTheLadderTo16) {
    landOnBox(1, 4, MatchFixture::drawOf(1));
    ASSERT_TRUE(until([&] { return !slotMachine(); }, 6.0));
    EXPECT_EQ(state()->survivalPoint, 5) << "the item adds the box's landing";
    ASSERT_TRUE(until([&] { return turn() == 1; }, 6.0));
    EXPECT_EQ(piece(0)->cellIndex, 16);
    EXPECT_EQ(timesOf(Sounds::UpLevel).size(), 1u);
    // Both landings count, 5 for the box and 16 for the top of the ladder, 21 together. The foot
    // of the ladder adds nothing.
    EXPECT_EQ(state()->survivalPoint, 5 + 16);
    EXPECT_NE(board()->getChildByTag(305), nullptr) << "the step back's move put the box back";
}

TEST_F(SurvivalItems_, SleepCostsThePlayerExactlyOneTurn) {
    addEnemy(60);
    landOnBox(1, 4, MatchFixture::drawOf(4));
    ASSERT_TRUE(until([&] { return !slotMachine(); }, 6.0));
    EXPECT_EQ(piece(0)->sleepState, 0);
    ASSERT_NE(board()->getChildByTag(BoardTag::SleepEffect), nullptr);
    EXPECT_EQ(board()->getChildByTag(BoardTag::SleepEffect)->getPosition(),
              piece(0)->ponSprite->getPosition() + eng::Vec2(30.f, 40.f));
    // The enemies move, the player's turn comes and goes without a throw, the enemies move again.
    ASSERT_TRUE(until([&] { return turn() == 1; }, 3.0));
    ASSERT_TRUE(until([&] { return turn() == 0; }, 10.0));
    // The test taps nothing here: the player's turn passes by itself, and sleepState goes from 0
    // to -1, awake again.
    ASSERT_TRUE(until([&] { return turn() == 1; }, 3.0));
    EXPECT_EQ(piece(0)->sleepState, -1);
    EXPECT_EQ(board()->getChildByTag(BoardTag::SleepEffect), nullptr);
    ASSERT_TRUE(untilPlayerWaits());
    EXPECT_EQ(timesOf(Sounds::DiceUp).size(), 1u + 2u) << "the player's one throw and two of the enemy";
    EXPECT_EQ(piece(0)->cellIndex, 5);
}

TEST_F(SurvivalItems_, AnExtraEnemyComesUnlessTheSixSlotsAreFullAndTheTurnEndsAll1_5sLater) {
    for (int full : {4, 6}) {
        SCOPED_TRACE(full);
        for (int i = 0; i < full; ++i) addEnemy(60 + i);
        placePiece(0, 13);
        queueRaw({25, 0});  // the item, then the extra enemy's cell (1)
        board()->items().startSlotMachine(nullptr);
        ASSERT_EQ(slotMachine()->resultIndex(), 5);
        ASSERT_TRUE(until([&] { return !slotMachine(); }, 6.0));
        const double applied = now();
        // With four enemies the item makes 5. With six, min(7, 6) keeps 6: the item is used up
        // without a newcomer, yet the turn still ends after the same 1.5 s.
        EXPECT_EQ(int(enemies().size()), std::min(full + 1, 6));
        ASSERT_TRUE(until([&] { return turn() == 1; }, 3.0));
        EXPECT_NEAR(now() - applied, 1.5, 2 * kFrame);
        TearDown();
        SetUp();
    }
}

}  // namespace
