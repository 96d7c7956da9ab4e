// The survival screen on the real board: the bottom panel, the turn banners, the roulette gauge,
// button and overlay, and every way out of a survival match from every moment of it.
#include "hud/MyColonNumberLayer.h"
#include "hud/RouletteLayer.h"
#include "menu/MainMenuScene.h"
#include "support/MatchFixture.h"

namespace {

using support::MatchFixture;

// Plays survival matches on a real board in game time and checks nodes, sounds and gauge values at
// set moments. SetUp starts a fresh match; the loops over turns, roulette positions and ways out
// call TearDown and then SetUp after a case, so that nothing carries over into the next one.
// Random results are queued before the tap or call that uses them, so a queue has to match the
// order of the draws. Many times get a frame or more of slack, because a change shows only once a
// frame has run.
constexpr double kFrame = 1.0 / 59.94;

class SurvivalHud_ : public MatchFixture {
protected:
    // The best score is set before the match starts, so that the panel built by startSurvival
    // already shows it: the top score counter reads 1234.
    void SetUp() override {
        MatchFixture::SetUp();
        state()->survivalTopPoint = 1234;
        startSurvival();
        ASSERT_NE(piece(0), nullptr);
    }
    // Gives an empty string for null, for another kind of node and for a sprite with no texture,
    // so a comparison with a path fails there instead of crashing.
    std::string picture(const eng::Node* n) const {
        auto* s = dynamic_cast<const eng::Sprite*>(n);
        return s && s->getTexture() ? s->getTexture()->getPath() : std::string();
    }
    // Looks the layer up anew at each call, so the result turns null once the roulette has left
    // the board; the wait for its end relies on that.
    RouletteLayer* roulette() const {
        return dynamic_cast<RouletteLayer*>(board()->getChildByTag(BoardTag::Roulette));
    }
    /// An empty gauge and the player's throw open, then the roulette button.
    void openRoulette(int64_t start) {
        // A new match starts with a full gauge of 100 and a disabled button, so the gauge is
        // emptied by hand before the tap.
        board()->rouletteGauge = 0;
        board()->setRouletteAni(true);
        // The queued value is the selector's starting position, so it has to be there before the
        // tap that opens the roulette.
        queueRaw({start});
        tapButton(HudId::Roulette, board());
        ASSERT_NE(roulette(), nullptr);
    }
    /// Ends the player's turn with the next enemy throws showing these faces.
    void endPlayerTurn(const std::vector<int>& faces) {
        // The 0 in front is for a draw made before the enemies throw. A face is queued as its
        // value minus one, so {6} becomes {0, 5}.
        std::vector<int64_t> raw{0};
        for (int f : faces) raw.push_back(f - 1);
        queueRaw(raw);
        board()->enemies().playerTurnOver();
    }
};

TEST_F(SurvivalHud_, TheBottomPanelHasTheRouletteTheAutoButtonAndBothScores) {
    eng::MenuItem* button = buttonWithId(HudId::Roulette, board());
    ASSERT_NE(button, nullptr);
    // A menu item's position counts from its menu, so the two are added to get the place on the
    // board. On the 480 x 800 screen 0.28 x 480 = 134.4 and 0.06 x 800 = 48.
    EXPECT_EQ(button->getParent()->getPosition() + button->getPosition() - eng::Vec2(240.f, 400.f),
              eng::Vec2(134.4f, 48.f) - eng::Vec2(240.f, 400.f))
        << "at (0.28 W, 0.06 H)";
    EXPECT_FALSE(button->isEnabled()) << "the gauge is full";
    ASSERT_NE(board()->rouletteTimer, nullptr);
    // The radial cover has to lie exactly on the button, hence the same point.
    EXPECT_EQ(board()->rouletteTimer->getPosition(), eng::Vec2(134.4f, 48.f));
    EXPECT_EQ(board()->rouletteTimer->getType(), eng::ProgressTimer::Type::RADIAL);
    EXPECT_TRUE(board()->rouletteTimer->isReverseDirection());
    EXPECT_FLOAT_EQ(board()->rouletteTimer->getPercentage(), 100.f);
    EXPECT_NE(buttonWithId(HudId::AutoFirst, board()), nullptr);
    ASSERT_NE(board()->scoreCounter, nullptr);
    EXPECT_EQ(board()->scoreCounter->getPosition(), eng::Vec2(446.4f, 68.f));
    EXPECT_EQ(board()->scoreCounter->shownValue(), 0);
    ASSERT_NE(board()->topScoreCounter, nullptr);
    EXPECT_EQ(board()->topScoreCounter->getPosition(), eng::Vec2(441.6f, 38.f));
    EXPECT_EQ(board()->topScoreCounter->shownValue(), 1234);
    EXPECT_EQ(board()->cursorX[0], 48.f);

    // A retry builds the panel again instead of stacking a second roulette on it.
    board()->retryStandby(0.f);
    // Counts the items in the whole tree, since a lookup by id gives back a single button and
    // would not show that there is a second.
    size_t roulettes = 0;
    for (eng::Node* n : allNodes(board()))
        if (auto* item = dynamic_cast<eng::MenuItem*>(n); item && item->getUserValue() == HudId::Roulette)
            ++roulettes;
    EXPECT_EQ(roulettes, 1u);
}

TEST_F(SurvivalHud_, EachSidesTurnOpensWithItsBanner) {
    struct Case {
        int turn;
        const char* text;
        const char* icon;
    };
    const Case cases[] = {{0, "game/game_text_myturn.png", "game/game_unit_me.png"},
                          {1, "game/game_text_enemyturn.png", "game/game_ani_enemy0.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        // The 2 s let the opening of the match pass, so that the three banner parts counted below
        // all come from the call to whoTurnPlayer.
        addEnemy(60);
        advance(2.0);
        // Drops the sounds of the match's own opening, which could otherwise add to the single
        // TurnOver expected below.
        played.clear();
        board()->turnIndex = c.turn;
        board()->whoTurnPlayer();
        EXPECT_EQ(timesOf(Sounds::TurnOver).size(), 1u);
        // The parts are collected in the board's child order, and the indices below rely on it: 0
        // is the menu, 1 the colour layer, 2 the text with the icon as its only child.
        std::vector<eng::Node*> parts;
        for (eng::Node* n : board()->getChildren())
            if (n->getTag() == BoardTag::TurnPanel) parts.push_back(n);
        ASSERT_EQ(parts.size(), 3u);
        for (eng::Node* n : parts) EXPECT_EQ(n->getLocalZOrder(), 106);
        EXPECT_NE(dynamic_cast<eng::Menu*>(parts[0]), nullptr) << "the cover takes every tap";
        EXPECT_NE(dynamic_cast<eng::LayerColor*>(parts[1]), nullptr);
        EXPECT_EQ(picture(parts[2]), c.text);
        ASSERT_EQ(parts[2]->getChildrenCount(), 1u);
        EXPECT_EQ(picture(parts[2]->getChildren()[0]), c.icon);
        EXPECT_EQ(board()->getChildByTag(BoardTag::TurnCursor) != nullptr, c.turn == 0)
            << "the enemies' turn has no cursor";
        // The text needs 0.3 s to reach the middle of the screen; the extra frame covers the
        // rounding to whole frames.
        advance(0.3 + kFrame);
        EXPECT_EQ(parts[2]->getPosition(), eng::Vec2(240.f, 400.f));
        // About 1.5 s after the call the banner is gone. The pointers in parts may no longer be
        // valid from here on, so the check goes through the tag.
        advance(1.2);
        EXPECT_EQ(countTag(BoardTag::TurnPanel), 0u);
        TearDown();
        SetUp();
    }
}

TEST_F(SurvivalHud_, ThrowsEmptyTheGaugeAndTheRouletteBecomesActiveAtTheNextTurn) {
    for (int i = 0; i < 3; ++i) board()->setRoulettePer(30);  // three throws of 6
    EXPECT_EQ(board()->rouletteGauge, 10);
    // A throw costs 5 for each pip: three sixes took 90 of the 100, and this 2 takes the last 10.
    // The gauge lands exactly on 0, the value that lets the roulette open.
    queueDice({2});
    tapDice();
    advance(1.1 + kFrame);
    EXPECT_EQ(board()->rouletteGauge, 0);
    advance(1.0);
    EXPECT_FLOAT_EQ(board()->rouletteTimer->getPercentage(), 0.f) << "the cover follows in 1 s";
    EXPECT_TRUE(timesOf(Sounds::RouletteActive).empty());
    ASSERT_TRUE(untilPlayerWaits());
    EXPECT_EQ(timesOf(Sounds::RouletteActive).size(), 1u);
    eng::MenuItem* button = buttonWithId(HudId::Roulette, board());
    EXPECT_TRUE(button->isEnabled());

    played.clear();
    queueRaw({0});
    tapButton(HudId::Roulette, board());
    ASSERT_NE(roulette(), nullptr);
    EXPECT_EQ(roulette()->getLocalZOrder(), 104);
    // Opening the roulette uses up the player's throw, so the phase leaves WaitThrow. The gauge
    // and its cover are back at 100 at once, and the button is disabled with them.
    EXPECT_EQ(phase(), TurnPhase::Thrown);
    EXPECT_EQ(board()->rouletteGauge, 100);
    EXPECT_FLOAT_EQ(board()->rouletteTimer->getPercentage(), 100.f);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(timesOf(Sounds::RouletteSpin).size(), 1u);
}

TEST_F(SurvivalHud_, TheRouletteOpensOnlyOnAnEmptyGaugeForAnAwakePlayerWaitingToThrow) {
    struct Case {
        const char* name;
        int gauge;
        int sleep;
        TurnPhase phase;
        bool opens;
    };
    // The first case meets all three conditions and each later one breaks a single one, so a
    // failure points at the condition concerned. A sleepState of -1 is awake, 0 asleep.
    const Case cases[] = {{"empty, awake, waiting", 0, -1, TurnPhase::WaitThrow, true},
                          {"gauge not empty", 5, -1, TurnPhase::WaitThrow, false},
                          {"asleep", 0, 0, TurnPhase::WaitThrow, false},
                          {"moving", 0, -1, TurnPhase::Moving, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gauge, sleep and phase are all set anew, because the case that opens the roulette
        // changes the gauge and the phase.
        board()->rouletteGauge = c.gauge;
        piece(0)->sleepState = c.sleep;
        state()->enterPhase(c.phase);
        // A hand-made item goes straight to MenuCallback, so the callback's own conditions decide,
        // not whether the button on the panel is enabled.
        eng::MenuItem* item = eng::MenuItem::create();
        item->setUserValue(HudId::Roulette);
        board()->MenuCallback(item);
        EXPECT_EQ(roulette() != nullptr, c.opens);
        // Without this the next case, which expects no roulette, would find the one opened before.
        board()->removeChildByTag(BoardTag::Roulette);
    }
}

TEST_F(SurvivalHud_, TheRouletteStopsAtTheNextStepAndItsNumberIsTheThrow) {
    struct Case {
        int position;
        int number;
    };
    // Clockwise from the top: 1, 4, 2, 5, 3, 6.
    const Case cases[] = {{0, 1}, {3, 5}, {5, 6}, {1, 4}};
    // The selector moves one position every 0.1 s and wraps around after 5. From 3 it reaches
    // position 1 through 4, 5 and 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        openRoulette(2);  // the selector starts on position 2 and steps on 0.01 s later, in that frame
        RouletteLayer* r = roulette();
        ASSERT_EQ(r->selectedIndex, 3);
        // Holds a reference, so that r stays valid for the reads below even if the board lets the
        // layer go.
        eng::RefPtr<RouletteLayer> keep(r);
        ASSERT_TRUE(until([&] { return r->selectedIndex == c.position; }, 2.0));
        EXPECT_EQ(r->selector->getPosition(),
                  eng::Vec2(480.f * 0.5f, 800.f * 0.6f) + Roulette::kOffsets[c.position]);
        // Six positions share the circle, 60 degrees apart: position 3 is turned by 180.
        EXPECT_FLOAT_EQ(r->selector->getRotation(), 60.f * float(c.position));
        advance(0.05);  // halfway to the next step
        tapButton(Roulette::kStopId, r);
        EXPECT_TRUE(r->stopped);
        const double pressed = now();
        advance(0.1);
        EXPECT_EQ(r->selectedIndex, c.position) << "the next step keeps it there";
        ASSERT_TRUE(until([&] { return !roulette(); }, 3.0));
        // 1.25 s in all: 0.05 s are left until the step that stops the selector, then 0.5 s and
        // 0.7 s pass before the layer goes. The three frames of slack allow one for each part.
        EXPECT_NEAR(now() - pressed, 0.05 + 0.5 + 0.7, 3 * kFrame);
        EXPECT_EQ(board()->diceValue, c.number);
        // The piece starts on cell 0, so the number is also its target. Opening set the gauge to
        // 100 and the number then lowers it as a dice throw would: a 5 leaves 100 - 25 = 75.
        EXPECT_EQ(piece(0)->targetCell, c.number);
        EXPECT_EQ(phase(), TurnPhase::Moving);
        EXPECT_EQ(board()->rouletteGauge, 100 - 5 * c.number);
        TearDown();
        SetUp();
    }
}

TEST_F(SurvivalHud_, EveryWayOutOfEveryMomentLeavesNothingOfTheMatchRunning) {
    struct Moment {
        const char* name;
        std::function<void()> reach;
    };
    const Moment moments[] = {
        {"an enemy move",
         [&] {
             addEnemy(10);
             endPlayerTurn({6});
             advance(3.0);
             ASSERT_FALSE(timesOf(Sounds::GhostMove).empty());
         }},
        {"a slot machine spin",
         [&] {
             placePiece(0, 13);
             board()->items().startSlotMachine(nullptr);
             advance(1.0);
         }},
        {"a cross explosion",
         [&] {
             placePiece(0, 25);
             addEnemy(21);
             board()->items().setSlotItemEffect(2);
             // The cross destroys its enemies 0.5 s after it starts, so leaving after 0.2 s
             // catches that step still pending.
             advance(0.2);
         }},
        {"a roulette", [&] { openRoulette(0); }},
        {"the death animation",
         [&] {
             placePiece(0, 12);
             // From 10 a throw of 2 brings this enemy to 12, the player's cell, and so starts the
             // attack.
             addEnemy(10);
             endPlayerTurn({2});
             ASSERT_TRUE(until([&] { return !timesOf(Sounds::YouAttack).empty(); }, 6.0));
             advance(0.3);
         }},
    };
    for (int way : {PauseId::Retry, PauseId::Menu}) {
        for (const Moment& m : moments) {
            SCOPED_TRACE(::testing::Message() << m.name << (way == PauseId::Retry ? ", retry" : ", menu"));
            m.reach();
            keyBack();
            ASSERT_NE(board()->getChildByTag(BoardTag::PausePopup), nullptr);
            tapButton(way, board()->getChildByTag(BoardTag::PausePopup));
            // Sounds up to this time belong to the old match; a later one from the list below
            // would come from an action or timer that outlived it.
            const double left = now();
            if (way == PauseId::Retry) {
                EXPECT_TRUE(enemies().empty());
                // The board itself stays on a retry, so leftovers of the old match would still
                // hang on it and can be found by tag or by schedule key.
                for (int tag : {BoardTag::SlotMachine, BoardTag::Roulette, BoardTag::EnemyDice,
                                BoardTag::SurvivalEffect, BoardTag::SleepEffect, BoardTag::Result})
                    EXPECT_EQ(countTag(tag), 0u) << "tag " << tag;
                for (const char* key : {Board::kEnemyThrowKey, Board::kEnemyMoveKey, Board::kTurnOverKey})
                    EXPECT_FALSE(board()->isScheduled(key)) << key;
                EXPECT_EQ(state()->survivalPoint, 0);
                EXPECT_EQ(piece(0)->cellIndex, 0);
            }
            advance(6.0);
            for (const char* sound : {Sounds::GhostMove, Sounds::SlotSpin, Sounds::SlotResult,
                                      Sounds::YouAttack, Sounds::CrossAttack, Sounds::MatchEnd}) {
                // The list still holds the sounds from before leaving, so its last entry is
                // compared with that time; an empty list would be too much to ask.
                const std::vector<double> times = timesOf(sound);
                EXPECT_TRUE(times.empty() || times.back() <= left) << sound << " after leaving";
            }
            if (way == PauseId::Retry) {
                EXPECT_EQ(countTag(BoardTag::Result), 0u);
                EXPECT_TRUE(enemies().empty());
                EXPECT_EQ(phase(), TurnPhase::WaitThrow) << "the new match waits for its first throw";
            } else {
                // On this way the board's scene is gone, so the checks look for scenes and do not
                // go through board().
                EXPECT_EQ(TorvanelScene::current(), nullptr);
                EXPECT_NE(findFirst<MainMenuScene>(), nullptr);
            }
            TearDown();
            SetUp();
        }
    }
}

}  // namespace
