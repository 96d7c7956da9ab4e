// The survival enemies on the real board: where they appear, how they look, their throw and their
// moves, the meetings with the player and with each other, and the end of the match.
#include <algorithm>

#include "board/SurvivalRules.h"
#include "support/MatchFixture.h"

namespace {

using support::MatchFixture;

// Plays survival turns on a real board whose random draws are queued beforehand, so each landing
// cell, score and delay can be worked out in advance. A test places the player and the enemies,
// queues raw values, ends the player's turn directly or by a throw, and runs the clock until the
// turn index, a sound or a node shows the step it waits for. Queued values are used in order: the
// spawn draw first, then one throw for each enemy in slot order. Slot 0 is the player and enemies
// start at slot 1. Tests that loop over cases mostly rebuild the match between them. Timings are
// checked to within a few frames of kFrame seconds.
constexpr double kFrame = 1.0 / 59.94;
// The start cells of every ladder and snake: no enemy is ever put there.
constexpr int kRideStarts[] = {4,  8,  18, 20, 22, 24, 28, 30, 32, 34, 40, 44, 48,
                               58, 66, 68, 70, 72, 76, 80, 84, 90, 94, 96, 98};

class SurvivalEnemies_ : public MatchFixture {
protected:
    // Also called by hand, after TearDown(), to give the next case of a loop a fresh match. Such a
    // pair has to end with SetUp(), because GoogleTest calls TearDown() once more after the test
    // body.
    void SetUp() override {
        MatchFixture::SetUp();
        startSurvival();
        ASSERT_NE(piece(0), nullptr);
    }
    /// The raw value that makes the spawn draw `cell` with the player where it stands.
    int64_t spawnDraw(int cell) const { return cell - SurvivalRules::spawnWindow(piece(0)->cellIndex).lo; }
    /// A raw value whose spawn draw is taken at once (a free cell of the window).
    int64_t freeSpawnDraw() const {
        const SurvivalRules::Window w = SurvivalRules::spawnWindow(piece(0)->cellIndex);
        // The result is an offset from the window's lowest cell, not a cell number. With the
        // player on 50 and an enemy on 21 the window starts at 20; 20 and 22 are ride starts, so
        // the answer is 3, for cell 23.
        for (int r = 0; r < w.count; ++r)
            if (isFree(w.lo + r)) return r;
        return 0;
    }
    // The tops of ladders and the tails of snakes count as free; just the cells where a ride
    // begins are barred.
    bool isFree(int cell) const {
        return cell != piece(0)->cellIndex && !enemyOn(cell) &&
               std::find(std::begin(kRideStarts), std::end(kRideStarts), cell) == std::end(kRideStarts);
    }
    /// Ends the player's turn with the next enemy throws showing these faces.
    void endPlayerTurn(const std::vector<int>& faces) {
        // The spawn draw leads the queue even in a turn that brings no new enemy, since it is used
        // up all the same. Without it the first enemy would throw with the value meant for the
        // second.
        std::vector<int64_t> raw{freeSpawnDraw()};
        // Raw values count from 0 and faces from 1, so a face of 3 is queued as 2.
        for (int f : faces) raw.push_back(f - 1);
        queueRaw(raw);
        board()->enemies().playerTurnOver();
    }
    std::string picture(const eng::Node* n) const {
        // A null node, a node that is not a sprite and a sprite without a texture all give the
        // empty string, so a comparison fails with a readable message instead of crashing.
        auto* s = dynamic_cast<const eng::Sprite*>(n);
        return s && s->getTexture() ? s->getTexture()->getPath() : std::string();
    }
    size_t effects(const std::string& file) const {
        size_t n = 0;
        // Looks at the board's direct children; a particle system nested deeper is not counted.
        for (eng::Node* c : board()->getChildren())
            if (auto* p = dynamic_cast<eng::ParticleSystem*>(c); p && p->getFile() == file) ++n;
        return n;
    }
};

TEST_F(SurvivalEnemies_, TheSpawnWindowAroundThePlayerSkipsRideStartsThePlayerAndOtherEnemies) {
    struct Case {
        int player, lo, hi;
    };
    // The window runs from 30 cells below the player to 29 above, cut off at 1 and 98: player 50
    // gives 20 to 79, player 0 gives 1 to 29, and player 100 gives 70 to 98.
    const Case cases[] = {{0, 1, 29}, {50, 20, 79}, {100, 70, 98}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        placePiece(0, c.player);
        const SurvivalRules::Window w = SurvivalRules::spawnWindow(c.player);
        EXPECT_EQ(w.lo, c.lo);
        EXPECT_EQ(w.lo + w.count - 1, c.hi);
        addEnemy(c.lo + 1);  // another enemy in the window
        // Taken after the enemy is added, so that it avoids that enemy too. It stays valid through
        // the whole loop because enemyCreatePos() picks a cell without putting an enemy there.
        const int64_t fallback = freeSpawnDraw();
        for (int64_t r = 0; r <= w.count; ++r) {  // w.count wraps round to lo
            // The raw value is reduced modulo the window's size. For the player on 0 the window
            // has 29 cells, so r = 29 gives cell 1 again.
            const int candidate = c.lo + int(r % w.count);
            // A taken candidate is drawn again; the second draw is free.
            if (isFree(candidate))
                queueRaw({r});
            else
                queueRaw({r, fallback});
            const std::optional<int> cell = board()->enemies().enemyCreatePos();
            ASSERT_TRUE(cell.has_value());
            EXPECT_EQ(*cell, isFree(candidate) ? candidate : c.lo + int(fallback)) << "r = " << r;
            EXPECT_GE(*cell, c.lo);
            EXPECT_LE(*cell, c.hi);
        }
        // The added enemy and the moved player must not reach into the next case, whose window
        // would then have other taken cells.
        TearDown();
        SetUp();
    }
}

TEST_F(SurvivalEnemies_, ADrawThatKeepsHittingTakenCellsEndsOnTheFirstFreeCell) {
    // Sixty-four draws of cell 4 (a ladder's foot): the draw stops drawing and takes cell 1.
    queueRaw(std::vector<int64_t>(64, 3));
    // An empty optional compares unequal to a number, so finding no cell fails here without being
    // dereferenced.
    EXPECT_EQ(board()->enemies().enemyCreatePos(), 1);
    // With the enemy on 1, the search from the bottom of the window has to pass that cell and
    // settle on 2.
    addEnemy(1);
    queueRaw(std::vector<int64_t>(64, 3));
    EXPECT_EQ(board()->enemies().enemyCreatePos(), 2);
}

TEST_F(SurvivalEnemies_, AnEnemyThatCanReachThePlayerLooksAlert) {
    struct Case {
        int player, enemy;
        bool alert;
    };
    // An enemy is alert when a throw of 1 to 6 would end on the player, directly or by a ride.
    // From 50, cell 56 is 6 away and in reach, 57 is 7 away, and 49 lies behind. From 15 the
    // ladder's foot on 20 is 5 away, while an enemy already standing on 20 cannot throw itself
    // onto it.
    const Case cases[] = {
        {54, 50, true},  {56, 50, true},  {57, 50, false},
        {49, 50, false}, {74, 15, true},  {74, 20, false},  // 74 is the top of the ladder from 20
        {38, 13, true},  {38, 11, false},                   // 38 is the top of the ladder from 18
        {2, 17, true},   {2, 15, false},                    // 2 is the tail of the snake from 22
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "player " << c.player << ", enemy " << c.enemy);
        placePiece(0, c.player);
        // Counted before the enemy comes, because fires of earlier cases may still be burning on
        // the board; the check below compares the difference.
        const size_t fires = effects("effect/effect_fire.plist");
        const int slot = addEnemy(c.enemy);
        ASSERT_GE(slot, 1);
        PlayerInfo* e = piece(slot);
        EXPECT_EQ(board()->enemies().isEnemyWarningCheck(e), c.alert);
        EXPECT_EQ(e->sleepState, c.alert ? 1 : -1);
        EXPECT_EQ(e->playerIndex, slot + 3);
        EXPECT_EQ(picture(e->ponSprite), c.alert ? "game/game_ani_enemy3.png" : "game/game_ani_enemy0.png");
        EXPECT_EQ(effects("effect/effect_fire.plist"), fires + (c.alert ? 1 : 0));
        EXPECT_FLOAT_EQ(e->ponSprite->getScale(), 0.8f);
        EXPECT_EQ(e->ponSprite->getAnchorPoint(), eng::Vec2(0.5f, 0.2f));
        // The match is not rebuilt between these cases, so the enemy has to go before the next one
        // is added.
        board()->enemies().destroyEnemy(slot);
    }
}

TEST_F(SurvivalEnemies_, TheLooksFollowThePlayer) {
    placePiece(0, 30);
    const int slot = addEnemy(26);
    PlayerInfo* e = piece(slot);
    ASSERT_EQ(e->sleepState, 1);
    // From 26 the player on 30 was 4 cells ahead. On 40 it is 14 ahead, out of reach of a throw,
    // so the check below has to calm the enemy.
    placePiece(0, 40);
    board()->enemies().enemyWarningCheck();
    EXPECT_EQ(e->sleepState, -1);
    advance(0.2);
    const std::string calm = picture(e->ponSprite);
    // The calm look is animated, so after 0.2 s whichever of its three pictures is showing is
    // accepted.
    EXPECT_TRUE(calm == "game/game_ani_enemy0.png" || calm == "game/game_ani_enemy1.png" ||
                calm == "game/game_ani_enemy2.png")
        << calm;
    const size_t fires = effects("effect/effect_fire.plist");
    // Five cells ahead of the enemy on 26: in reach again, and the change from calm to alert
    // lights a new fire.
    placePiece(0, 31);
    board()->enemies().enemyWarningCheck();
    EXPECT_EQ(e->sleepState, 1);
    EXPECT_EQ(effects("effect/effect_fire.plist"), fires + 1);
    board()->enemies().enemyWarningCheck();  // no change: no second fire
    EXPECT_EQ(effects("effect/effect_fire.plist"), fires + 1);
}

TEST_F(SurvivalEnemies_, TheSpawnBandsFillTheFirstSlotsByScore) {
    struct Case {
        int score, before, after;
    };
    // The number of slots grows at 3, 8, 14, 52 and 1001 points, and the cases sit on both sides
    // of each step. At 13 points two enemies stay two, at 14 a third comes. With all five slots
    // filled, 5000 points add no more.
    const Case cases[] = {{2, 0, 0},  {3, 0, 1},  {7, 1, 1},    {8, 1, 2},    {13, 2, 2},  {14, 2, 3},
                          {51, 3, 3}, {52, 3, 4}, {1000, 4, 4}, {1001, 4, 5}, {5000, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "score " << c.score << " with " << c.before << " enemies");
        for (int i = 0; i < c.before; ++i) addEnemy(i + 1);
        state()->survivalPoint = c.score;
        endPlayerTurn({});
        EXPECT_EQ(int(enemies().size()), c.after);
        // Read straight after the turn is handed over, before any enemy has thrown. With no enemy
        // on the board the turn is back with the player at once.
        EXPECT_EQ(turn(), c.after > 0 ? 1 : 0);
        TearDown();
        SetUp();
    }
}

TEST_F(SurvivalEnemies_, ThePlayerDestroysTheEnemyItEndsOnBeforeTheSpawnSeesTheScore) {
    addEnemy(3);
    queueDice({3});
    // Queued after the die because the player's throw comes first and the spawn draw is made when
    // its turn ends. The player moves from 0 to 3, which leaves the window's lower end at 1, so
    // the offset still means the same cell.
    queueRaw({freeSpawnDraw()});
    tapDice();
    ASSERT_TRUE(until([&] { return turn() == 1; }, 10.0));
    EXPECT_EQ(timesOf(Sounds::GhostAttack).size(), 1u);
    // 3 points for the move to cell 3 and 50 for the enemy destroyed there.
    EXPECT_EQ(state()->survivalPoint, 3 + 50);
    EXPECT_EQ(board()->scoreParts().destroyed, 1);
    // 53 points: up to four slots, so the emptied board gets its first enemy at once.
    ASSERT_EQ(enemies().size(), 1u);
    // One for the enemy the test added and one for the enemy that came at the end of the turn.
    EXPECT_EQ(timesOf(Sounds::GhostInto).size(), 2u);
    // One enemy destroyed is reported to the host with code 77.
    const auto reports = callsOf(host::method::doJniMessageInt);
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                            [](const host::Call& call) {
                                // The emptiness test has to come first, since a call recorded
                                // without arguments has no element 0 to compare.
                                return !call.args.empty() && call.args[0] == host::Arg(int32_t(77));
                            }),
              1);
}

TEST_F(SurvivalEnemies_, EnemiesThrowTogetherAndStepACellEvery0_3Seconds) {
    const int low = addEnemy(10);
    const int high = addEnemy(91);
    // Taken before the turn ends, so every delay below counts from the end of the player's turn:
    // dice at 1.6 s, first step at 2.7 s, then a step each 0.3 s.
    const double t0 = now();
    endPlayerTurn({3, 2});
    EXPECT_EQ(turn(), 1);
    ASSERT_TRUE(until([&] { return countTag(BoardTag::EnemyDice) > 0; }, 3.0));
    EXPECT_NEAR(now() - t0, 1.6, 2 * kFrame);
    struct Placed {
        eng::Vec2 at;
        float scale;
    };
    std::vector<Placed> dice;
    for (eng::Node* n : board()->getChildren())
        if (n->getTag() == BoardTag::EnemyDice) {
            dice.push_back({n->getPosition(), n->getScale()});
            EXPECT_EQ(n->getLocalZOrder(), 2);
        }
    // Two dice for each enemy, a large one and a small one. The checks by index rely on the
    // board's child order: 0 and 1 belong to the enemy on 10, 2 and 3 to the one on 91.
    ASSERT_EQ(dice.size(), 4u);
    const eng::Vec2 p10 = board()->cells[10]->position, p91 = board()->cells[91]->position;
    EXPECT_EQ(dice[0].at, p10 + eng::Vec2(0.f, 33.f));
    EXPECT_FLOAT_EQ(dice[0].scale, 1.f);
    EXPECT_EQ(dice[1].at, p10 + eng::Vec2(-25.f, 20.f));
    EXPECT_FLOAT_EQ(dice[1].scale, 0.5f);
    EXPECT_EQ(dice[2].at, p91 + eng::Vec2(0.f, 20.f));
    EXPECT_FLOAT_EQ(dice[2].scale, 0.8f);
    EXPECT_EQ(dice[3].at, p91 + eng::Vec2(-28.f, 1.f));
    EXPECT_FLOAT_EQ(dice[3].scale, 0.45f);
    EXPECT_EQ(piece(low)->targetCell, 13);
    EXPECT_EQ(piece(high)->targetCell, 93);

    ASSERT_TRUE(until([&] { return !timesOf(Sounds::GhostMove).empty(); }, 3.0));
    EXPECT_NEAR(now() - t0, 2.7, 2 * kFrame);
    EXPECT_EQ(countTag(BoardTag::EnemyDice), 0u);
    EXPECT_EQ(timesOf(Sounds::GhostMove).size(), 2u) << "both move at once";
    std::vector<uint8_t> afterimages;
    for (eng::Node* n : board()->getChildren())
        if (n->getTag() == BoardTag::SurvivalEffect) afterimages.push_back(n->getOpacity());
    // Each of the two movers leaves a pair of afterimages, the fainter one at half the opacity of
    // the other.
    EXPECT_EQ(afterimages, (std::vector<uint8_t>{120, 60, 120, 60}));

    ASSERT_TRUE(until([&] { return turn() == 0; }, 5.0));
    // The enemy from 10 takes three steps and the one from 91 two, so the longer move decides: 2.7
    // + 0.9 = 3.6 s.
    EXPECT_NEAR(now() - t0, 2.7 + 3 * 0.3, 3 * kFrame) << "the last to arrive hands the turn back";
    EXPECT_EQ(piece(low)->cellIndex, 13);
    EXPECT_EQ(piece(high)->cellIndex, 93);
    // One sound for each cell stepped: 3 for the first enemy and 2 for the second.
    EXPECT_EQ(timesOf(Sounds::GhostMove).size(), 5u);
    EXPECT_EQ(piece(low)->ponSprite->getPosition(), board()->cells[13]->position);
    advance(0.5);
    EXPECT_EQ(countTag(BoardTag::SurvivalEffect), 0u) << "the afterimages are gone";
}

TEST_F(SurvivalEnemies_, AnEnemyThatThrowsPastTheGoalLeavesThereAndTheShieldStays) {
    placePiece(0, 12);
    piece(0)->shieldTurns = 2;
    addEnemy(97);
    // 97 + 6 would be 103, so the enemy stops stepping at 100 and leaves the board there.
    endPlayerTurn({6});
    ASSERT_TRUE(until([&] { return enemies().empty(); }, 6.0));
    EXPECT_EQ(timesOf(Sounds::Goal).size(), 1u);
    EXPECT_EQ(timesOf(Sounds::GhostMove).size(), 3u) << "97 to 100, then it leaves";
    EXPECT_EQ(turn(), 0);
    EXPECT_EQ(piece(0)->shieldTurns, 2) << "no count-down when the last one leaves";
    EXPECT_EQ(state()->survivalPoint, 0) << "no points for an enemy at the goal";
    ASSERT_TRUE(untilPlayerWaits());
}

TEST_F(SurvivalEnemies_, TwoEnemiesEndingOnOneCellLeaveTheFirstToArrive) {
    const int far = addEnemy(10);
    const int near = addEnemy(11);
    const int nearIndex = piece(near)->playerIndex;
    (void)far;
    // The enemy on 11 needs two steps and the one on 10 needs three, so the nearer one is standing
    // on 13 when the other arrives and is removed.
    endPlayerTurn({3, 2});  // both end on 13
    ASSERT_TRUE(until([&] { return enemies().size() == 1; }, 5.0));
    EXPECT_EQ(piece(near)->cellIndex, 13);
    // The same index as before shows that this is the enemy that stood there first, not another
    // one in its slot.
    EXPECT_EQ(piece(near)->playerIndex, nearIndex);
    EXPECT_EQ(state()->survivalPoint, 0) << "no points for one removed by another";
    EXPECT_EQ(turn(), 0) << "the remaining one has arrived: the player's turn";
}

TEST_F(SurvivalEnemies_, LaddersAndSnakesTakeEnemiesAndTheGoalLaddersEnemyLeavesNextTurn) {
    const int climber = addEnemy(16);  // 2 to the ladder from 18 to 38
    const int goal = addEnemy(78);     // 2 to the ladder from 80 to 100
    const int slider = addEnemy(62);   // 4 to the snake from 66 to 14
    endPlayerTurn({2, 2, 4});
    ASSERT_TRUE(until([&] { return turn() == 0; }, 10.0));
    EXPECT_EQ(piece(climber)->cellIndex, 38);
    EXPECT_EQ(piece(goal)->cellIndex, 100);
    EXPECT_EQ(piece(slider)->cellIndex, 14);
    EXPECT_EQ(timesOf(Sounds::UpLevel).size(), 2u);
    EXPECT_EQ(timesOf(Sounds::DownLevel).size(), 1u);

    const double t0 = now();
    // Throws of 1 keep the other two enemies off further rides: 38 goes to 39 and 14 to 15.
    endPlayerTurn({1, 1, 1});
    ASSERT_TRUE(until([&] { return !piece(goal); }, 5.0));
    EXPECT_NEAR(now() - t0, 2.7, 2 * kFrame) << "it leaves as the moves start";
    // Counted over both turns, so reaching 100 by the ladder and leaving from it make one sound
    // together.
    EXPECT_EQ(timesOf(Sounds::Goal).size(), 1u);
}

TEST_F(SurvivalEnemies_, TheShieldAbsorbsAnAttackAndCountsDownOtherwise) {
    // Three enemies (12 points fill three slots: no new one comes); the first throws 2 onto the
    // player, the others 1 each, far away.
    placePiece(0, 12);
    for (int cell : {10, 51, 61}) addEnemy(cell);
    // Queued by hand because the item effect below ends the player's turn itself. After the spawn
    // draw the raw 1, 0, 0 are faces 2, 1, 1, and 10 + 2 is the player's cell 12.
    queueRaw({freeSpawnDraw(), 1, 0, 0});
    board()->setSlotItemEffect(0);  // a shield from a box on 12
    advance(0.9);
    ASSERT_NE(piece(0)->ponSprite->getChildByTag(BoardTag::Shield), nullptr);
    EXPECT_EQ(piece(0)->shieldTurns, 3);
    // The turn index is still 0 here. Waiting for 1 first keeps the next wait from being met
    // before the enemies have moved.
    ASSERT_TRUE(until([&] { return turn() == 1; }, 2.0));
    ASSERT_TRUE(until([&] { return turn() == 0; }, 6.0));
    EXPECT_EQ(piece(1), nullptr) << "destroyed by the shield";
    EXPECT_EQ(enemies().size(), 2u);
    // Absorbing the attack uses up the whole shield, not just one of its three turns.
    EXPECT_EQ(piece(0)->shieldTurns, 0);
    EXPECT_EQ(piece(0)->ponSprite->getChildByTag(BoardTag::Shield), nullptr);
    EXPECT_TRUE(timesOf(Sounds::YouAttack).empty());
    EXPECT_TRUE(timesOf(Sounds::GhostAttack).empty()) << "no sound when a shield destroys";
    EXPECT_EQ(state()->survivalPoint, 12 + 50);

    // A shield that no enemy reaches fades with each enemy turn: 200, 150, gone.
    TearDown();
    SetUp();
    placePiece(0, 12);
    for (int cell : {41, 51, 61}) addEnemy(cell);
    queueRaw({freeSpawnDraw(), 0, 0, 0});
    board()->setSlotItemEffect(0);
    // One entry for each enemy turn, with -1 standing for a shield that is gone.
    const std::vector<int> opacities{200, 150, -1};
    for (int expected : opacities) {
        ASSERT_TRUE(until([&] { return turn() == 1; }, 6.0));
        ASSERT_TRUE(until([&] { return turn() == 0; }, 6.0));
        eng::Node* shield = piece(0)->ponSprite->getChildByTag(BoardTag::Shield);
        if (expected < 0) {
            EXPECT_EQ(shield, nullptr);
            EXPECT_EQ(piece(0)->shieldTurns, 0);
        } else {
            ASSERT_NE(shield, nullptr);
            EXPECT_EQ(int(shield->getOpacity()), expected);
        }
        queueRaw({freeSpawnDraw(), 0, 0, 0});
        // The first pass waits for the turn that the item effect ended; each later pass waits for
        // the one ended here, whose draws have to be queued beforehand.
        board()->enemies().playerTurnOver();
    }
}

TEST_F(SurvivalEnemies_, TheResultAfterADeathOrTheGoalKeepsTheTopScore) {
    struct Case {
        const char* name;
        bool death;
        int top;
        const char* recorded;  // the top score in the record file afterwards, "" when not written
        bool newMark;
    };
    // A score equal to the top still earns the new mark, but the record is not written again.
    const Case cases[] = {
        {"a death above the top score", true, 10, "12", true},
        {"a death below it", true, 40, "", false},
        {"the goal above it", false, 40, "97", true},
        {"the goal equal to it", false, 97, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in the match state and not in the record file, so an empty record afterwards means
        // that the result wrote nothing.
        state()->survivalTopPoint = c.top;
        if (c.death) {
            placePiece(0, 12);
            state()->survivalPoint = 12;
            addEnemy(10);
            // The enemy goes from 10 to the player's cell 12. The score of 12 is above the top of
            // 10 in the first case and below 40 in the second.
            endPlayerTurn({2});
            ASSERT_TRUE(until([&] { return !timesOf(Sounds::YouAttack).empty(); }, 6.0));
            const double died = now();
            EXPECT_EQ(phase(), TurnPhase::Over);
            EXPECT_EQ(picture(piece(0)->ponSprite), "game/survival/servival_img_herodie.png");
            ASSERT_TRUE(until([&] { return board()->getChildByTag(BoardTag::Result) != nullptr; }, 3.0));
            EXPECT_NEAR(now() - died, 1.0, 2 * kFrame);
            EXPECT_EQ(piece(0)->ponSprite->getOpacity(), 0);
        } else {
            placePiece(0, 95);
            // 47 and the 50 for the enemy on the goal make 97, which beats a top score of 40 and
            // equals one of 97.
            state()->survivalPoint = 47;
            addEnemy(100);  // an enemy on the goal is destroyed as the player arrives
            // One more than the 5 cells left to the goal; the player still finishes on 100.
            queueDice({6});
            tapDice();
            ASSERT_TRUE(until([&] { return board()->getChildByTag(BoardTag::Result) != nullptr; }, 6.0));
            EXPECT_EQ(timesOf(Sounds::MatchEnd).size(), 1u);
            EXPECT_EQ(timesOf(Sounds::GhostAttack).size(), 1u);
            EXPECT_EQ(state()->survivalPoint, 97);
        }
        eng::Node* result = board()->getChildByTag(BoardTag::Result);
        EXPECT_EQ(record("SaveKind_ServivialTopPoint"), c.recorded);
        EXPECT_EQ(result->getChildByTag(BoardTag::ResultParticles) != nullptr, c.newMark);
        bool mark = false;
        for (eng::Node* n : allNodes(result)) mark = mark || picture(n) == "game/result/game_text_new.png";
        EXPECT_EQ(mark, c.newMark);
        advance(5.0);
        // Five seconds later there is still a single result, so neither ending opens a second one.
        EXPECT_EQ(countTag(BoardTag::Result), 1u);
        TearDown();
        SetUp();
    }
}

}  // namespace
