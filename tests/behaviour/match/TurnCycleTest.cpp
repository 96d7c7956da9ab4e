// The turn cycle on the real board: throws, hops, the goal, ladders and snakes, shared cells and
// the order in which the turn passes.
#include "app/services/hSound.h"
#include "support/MatchFixture.h"

namespace {

using support::MatchFixture;

// One frame at 59.94 frames a second, the unit of the tolerances for events that can only fall on
// a frame.
constexpr double kFrame = 1.0 / 59.94;

// The tests fix the dice with queueDice, set pieces on cells by hand, and read the moments of
// events from the recorded sounds or from polling the board frame by frame.
class TurnCycle : public MatchFixture {
protected:
    /// Lets time pass and notes the turn index each time a new turn cursor appears.
    std::vector<int> turnsSeen(int count, double limit = 60.0) {
        // Turns are told apart by their cursor nodes, not by the index, so two turns in a row of
        // the same piece count as two. If the limit runs out the list is shorter than count, and
        // the caller's comparison fails.
        std::vector<int> turns;
        // Held, so that a new cursor cannot take the old one's address.
        eng::RefPtr<eng::Node> last(board()->getChildByTag(BoardTag::TurnCursor));
        until(
            [&] {
                // A cursor already on the board at the call is not counted. When the cursor is
                // missing for a while, last becomes null and the next one counts as new.
                eng::Node* cursor = board()->getChildByTag(BoardTag::TurnCursor);
                if (cursor && cursor != last.get()) turns.push_back(turn());
                last.reset(cursor);
                return int(turns.size()) >= count;
            },
            limit);
        return turns;
    }
    // Where a piece on a shared cell stands: the cell's position plus the offset of its slot. A
    // piece alone on a cell has slot 0 and stands on the cell's position itself.
    eng::Vec2 slotPosition(int cell, int slot) const {
        return board()->cells[size_t(cell)]->position + Board::cellSlotOffset[slot];
    }
};

TEST_F(TurnCycle, TheGoalNeedsNoExactThrow) {
    struct Case {
        const char* name;
        int from, face;
        double throwToResult;  // throw shown 1.1 s, 0.4 s a hop, rides included
    };
    // A throw past the goal stops on it: 97 + 6 gives three hops, not six, so 1.1 + 1.2 = 2.3 s.
    // The second case lands on 80 and rides four path points of 0.2 s and a last 0.2 s, 2.9 s in
    // all.
    const Case cases[] = {
        {"six from 97 walks three hops", 97, 6, 1.1 + 3 * 0.4},
        {"the ladder on 80 ends on the goal", 78, 2, 1.1 + 2 * 0.4 + 4 * 0.2 + 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMatch(GameMode::Computer);
        ASSERT_TRUE(untilWaiting());
        placePiece(0, c.from);
        queueDice({c.face});
        tapDice();
        const double thrown = now();
        ASSERT_TRUE(until([&] { return board()->getChildByTag(BoardTag::Result) != nullptr; }, 10.0));
        EXPECT_NEAR(now() - thrown, c.throwToResult, 3 * kFrame);
        EXPECT_EQ(piece(0)->cellIndex, 100);
        EXPECT_EQ(phase(), TurnPhase::Over);
        // Time runs on after the result, so that a second result screen, a second end sound or a
        // late turn of the computer would show.
        advance(5.0);
        EXPECT_EQ(countTag(BoardTag::Result), 1u);
        EXPECT_EQ(timesOf(Sounds::MatchEnd).size(), 1u);
        EXPECT_EQ(piece(1)->cellIndex, 0) << "the computer never got its turn";
        TearDown();
        SetUp();
    }
}

TEST_F(TurnCycle, LaddersAndSnakesRideAlongTheirPathsInTheirTimes) {
    struct Case {
        int from, face, to;
        const char* sound;
        double ride;
    };
    // A ladder takes 0.2 s for each path point and 0.2 s more, so 13 points make 2.8 s and three
    // make 0.8 s. The snake from 66 to 14 is given as a flat 2.0 s.
    const Case cases[] = {
        {18, 2, 74, Sounds::UpLevel, 13 * 0.2 + 0.2},  // ladder 3, 13 path points
        {62, 4, 14, Sounds::DownLevel, 2.0},           // snake 5, a spline
        {2, 2, 16, Sounds::UpLevel, 3 * 0.2 + 0.2},    // ladder 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + c.face);
        startMatch(GameMode::Computer);
        ASSERT_TRUE(untilWaiting());
        placePiece(0, c.from);
        queueDice({c.face});
        tapDice();
        // The sound marks the start of the ride. cellIndex holds the destination from then on,
        // while targetCell reaches it only when the ride is over, so the pair gives the ride's
        // length.
        ASSERT_TRUE(until([&] { return !timesOf(c.sound).empty(); }, 5.0));
        const double rideStart = timesOf(c.sound).front();
        EXPECT_EQ(piece(0)->cellIndex, c.to) << "the destination is known when the ride starts";
        ASSERT_TRUE(until([&] { return piece(0)->targetCell == c.to; }, 5.0));
        EXPECT_NEAR(now() - rideStart, c.ride, 2 * kFrame);
        EXPECT_EQ(piece(0)->ponSprite->getPosition(), board()->cells[size_t(c.to)]->position);
        // The destination is not examined again: the next turn is the computer's.
        ASSERT_TRUE(until([&] { return turn() == 1; }, 1.0));
        EXPECT_EQ(piece(0)->cellIndex, c.to);
        TearDown();
        SetUp();
    }
}

// 7 + 3 = 10, where the other piece stands in slot 0. Both move aside, to slots 1 and 4, and the
// turn stays with the arriving piece for the 0.2 s this takes.
TEST_F(TurnCycle, ArrivingOnAnOccupiedCellSpreadsBothThenPassesTheTurn) {
    startMatch(GameMode::Local2);
    ASSERT_TRUE(untilWaiting());
    placePiece(1, 10);
    placePiece(0, 7);
    queueDice({3});
    tapDice();
    // The spreading starts on arrival: the arriving piece takes the last slot.
    ASSERT_TRUE(until([&] { return piece(0)->cellSlot != 0; }, 5.0));
    EXPECT_NEAR(now() - timesOf(Sounds::DiceUp)[0], 1.1 + 3 * 0.4, 2 * kFrame);
    EXPECT_EQ(turn(), 0);
    const double arrived = now();
    ASSERT_TRUE(until([&] { return turn() == 1; }, 2.0));
    EXPECT_NEAR(now() - arrived, 0.2, 2 * kFrame) << "the turn passes when the arriving piece's hop ends";
    EXPECT_EQ(piece(1)->cellSlot, 1);
    EXPECT_EQ(piece(0)->cellSlot, 4);
    EXPECT_EQ(piece(1)->ponSprite->getPosition(), slotPosition(10, 1));
    EXPECT_EQ(piece(0)->ponSprite->getPosition(), slotPosition(10, 4));
}

TEST_F(TurnCycle, TwoThreeOrFourOnOneCellStandOnTheirSlotsInPieceOrder) {
    struct Case {
        int sharing;              // pieces on the cell once player 1 has arrived
        std::vector<int> before;  // slots of players 2.. before the arrival
        std::vector<int> after;   // slots of players 1.. after it
    };
    // Those already there take the low slots in piece order and the arriving piece the last one. A
    // pair uses slots 1 and 4, so when a third piece comes, the one in slot 4 moves to 2 and the
    // newcomer gets 3.
    const Case cases[] = {
        {2, {0}, {4, 1}},
        {3, {1, 4}, {3, 1, 2}},
        {4, {1, 2, 3}, {4, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sharing);
        startMatch(GameMode::Local4);
        ASSERT_TRUE(untilWaiting());
        for (int i = 1; i < c.sharing; ++i) {
            placePiece(i, 10);
            // Slot and sprite position are set together, so that the cell looks as it would after
            // earlier arrivals. Index i - 1 is used because the list leaves out player 1, who is
            // still on the way.
            piece(i)->cellSlot = c.before[size_t(i - 1)];
            piece(i)->ponSprite->setPosition(slotPosition(10, piece(i)->cellSlot));
        }
        placePiece(0, 7);
        queueDice({3});
        tapDice();
        ASSERT_TRUE(until([&] { return turn() == 1; }, 5.0));
        for (int i = 0; i < c.sharing; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(piece(i)->cellSlot, c.after[size_t(i)]);
            EXPECT_EQ(piece(i)->ponSprite->getPosition(), slotPosition(10, c.after[size_t(i)]));
        }
        TearDown();
        SetUp();
    }
}

// When piece 0 leaves, the two that stay change from the layout for three to the one for two:
// piece 1 goes from slot 2 to 1, and piece 2 from slot 3 to 4.
TEST_F(TurnCycle, LeavingASharedCellRespreadsThoseThatStay) {
    startMatch(GameMode::Local3);
    ASSERT_TRUE(untilWaiting());
    for (int i = 0; i < 3; ++i) {
        placePiece(i, 10);
        piece(i)->cellSlot = i + 1;
        piece(i)->ponSprite->setPosition(slotPosition(10, i + 1));
    }
    queueDice({1});
    tapDice();
    ASSERT_TRUE(until([&] { return piece(0)->cellIndex == 11; }, 3.0));
    // The spreading hop lasts 0.2 s, so 0.3 s is enough for the two that stay to reach their new
    // slots.
    advance(0.3);
    EXPECT_EQ(piece(0)->cellSlot, 0);
    EXPECT_EQ(piece(1)->cellSlot, 1);
    EXPECT_EQ(piece(2)->cellSlot, 4);
    EXPECT_EQ(piece(1)->ponSprite->getPosition(), slotPosition(10, 1));
    EXPECT_EQ(piece(2)->ponSprite->getPosition(), slotPosition(10, 4));
    ASSERT_TRUE(until([&] { return turn() == 1; }, 2.0));
    // Checked after the turn has passed, because piece 0 is still on its hop to 11 when its
    // cellIndex already says so.
    EXPECT_EQ(piece(0)->ponSprite->getPosition(), board()->cells[11]->position) << "alone again: slot 0";
}

TEST_F(TurnCycle, TheTurnVisitsThePiecesInOrder) {
    struct Case {
        GameMode mode;
        std::vector<int> order;
    };
    const Case cases[] = {{GameMode::Local3, {0, 1, 2, 0}}, {GameMode::Computer, {0, 1, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        startMatch(c.mode);
        for (int i = 0; i < 4; ++i)
            if (PlayerInfo* p = piece(i)) p->autoPlay = true;
        // More ones than the turns watched can use, so that no throw in the checked part depends
        // on chance.
        queueDice({1, 1, 1, 1, 1, 1});
        std::vector<int> seen = turnsSeen(int(c.order.size()));
        EXPECT_EQ(seen, c.order);
        // One throw a turn, the computer's included although its record is marked automatic too;
        // the last turn seen is still blinking its cursor.
        EXPECT_EQ(timesOf(Sounds::DiceUp).size(), c.order.size() - 1);
        TearDown();
        SetUp();
    }
}

TEST_F(TurnCycle, TheComputerThrowsPointNineSecondsAfterItsTurnBegins) {
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    // The player's throw takes the 2 and the computer's the 3, so a dice value of 3 and the
    // computer's piece on 3 show that the second throw was the computer's.
    queueDice({2, 3});
    tapDice();
    ASSERT_TRUE(until([&] { return turn() == 1; }, 5.0));
    const double begins = now();
    // The player's own throw is already in the list, so the wait has to look for growth and not
    // for a first entry.
    const size_t throwsBefore = timesOf(Sounds::DiceUp).size();
    ASSERT_TRUE(until([&] { return timesOf(Sounds::DiceUp).size() > throwsBefore; }, 3.0));
    EXPECT_NEAR(timesOf(Sounds::DiceUp).back() - begins, 0.9, 2 * kFrame);
    EXPECT_EQ(board()->diceValue, 3);
    ASSERT_TRUE(until([&] { return turn() == 0; }, 5.0));
    EXPECT_EQ(piece(1)->cellIndex, 3);
}

// The queued 5 is the bait: if either later tap started a throw, it would take the 5, and the dice
// value and the final cell would no longer be 3.
TEST_F(TurnCycle, ASecondTapDuringAThrowIsIgnored) {
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    queueDice({3, 5});
    tapDice();
    EXPECT_EQ(phase(), TurnPhase::Thrown);
    advance(0.2);
    tapDice();  // still rolling
    // 1.2 s after the first tap the throw's 1.1 s are over and the piece is hopping, so the next
    // tap tests a different moment from the one at 0.2 s.
    advance(1.0);
    tapDice();  // moving
    EXPECT_EQ(timesOf(Sounds::DiceUp).size(), 1u);
    EXPECT_EQ(countTag(BoardTag::PlayerDice), 1u);
    EXPECT_EQ(board()->diceValue, 3);
    ASSERT_TRUE(until([&] { return turn() == 1; }, 5.0));
    EXPECT_EQ(piece(0)->cellIndex, 3);
}

TEST_F(TurnCycle, WithTheSoundOffTheDiceRollsSilentlyInTheSameTime) {
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    hSound::sharedInstand()->soundOn = false;
    // Sounds from the start of the match are dropped, so that whatever is in the list at the end
    // was played after the switch-off.
    played.clear();
    queueDice({3});
    tapDice();
    auto* dice =
        dynamic_cast<eng::Sprite*>(board()->getChildByTag(BoardTag::PlayerDice)->getChildren().front());
    ASSERT_NE(dice, nullptr);
    const double thrown = now();
    // With no sound to time the roll by, its end is taken from the frame in which the dice shows
    // the picture of face 3.
    ASSERT_TRUE(
        until([&] { return dice->getTexture()->getPath() == "game/dice/game_ani_dicenum3.png"; }, 1.0));
    EXPECT_NEAR(now() - thrown, 0.4, 2 * kFrame);
    ASSERT_TRUE(until([&] { return piece(0)->cellIndex == 3 && turn() == 1; }, 5.0));
    // This piece starts off the board on cell 0, so 0.5 s of fade-in come before the hops: 1.1 +
    // 0.5 + 1.2 = 2.8 s.
    EXPECT_NEAR(now() - thrown, 1.1 + 0.5 + 3 * 0.4, 2 * kFrame) << "fade-in from the start, then three hops";
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(played.empty()) << played.front().path;
}

TEST_F(TurnCycle, TheDiceRollsForPointFourSecondsAndShowsTheFaceThrown) {
    for (int face = 1; face <= 6; ++face) {
        SCOPED_TRACE(face);
        startMatch(GameMode::Computer);
        ASSERT_TRUE(untilWaiting());
        queueDice({face});
        tapDice();
        // 0.5 s lies past the 0.4 s of rolling, so the final face is up. Both sound counts are
        // asserted before their first entries are read.
        advance(0.5);
        ASSERT_EQ(timesOf(Sounds::DiceUp).size(), 1u);
        ASSERT_EQ(timesOf(Sounds::DiceDown).size(), 1u);
        EXPECT_NEAR(timesOf(Sounds::DiceDown)[0] - timesOf(Sounds::DiceUp)[0], 0.4, 2 * kFrame);
        auto* dice =
            dynamic_cast<eng::Sprite*>(board()->getChildByTag(BoardTag::PlayerDice)->getChildren().front());
        ASSERT_NE(dice, nullptr);
        EXPECT_EQ(dice->getTexture()->getPath(),
                  "game/dice/game_ani_dicenum" + std::to_string(face) + ".png");
        TearDown();
        SetUp();
    }
}

}  // namespace

namespace {

using support::MatchFixture;

class Shadows : public MatchFixture {};

// The small errors a single hop might leave would add up, so the shadow is checked after 5 + 6 + 3
// = 14 hops, at rest, against its place, size and opacity.
TEST_F(Shadows, AShadowHopsInPlaceAndStaysUnderItsPieceHopAfterHop) {
    struct Case {
        GameMode mode;
        float y, scale;  // where the shadow rests under its piece, and its size
    };
    for (const Case& c : {Case{GameMode::Computer, -10.f, 2.5f}, Case{GameMode::Local2, -5.f, 1.f}}) {
        SCOPED_TRACE(c.mode);
        startMatch(c.mode);
        ASSERT_TRUE(untilWaiting());
        // The throws alternate between the pieces: the first gets 5, 6 and 3 and ends on 14, the
        // second gets the two ones.
        queueDice({5, 1, 6, 1, 3});
        tapButton(HudId::AutoFirst);
        // In a match of two local players the second piece needs its own auto button; the computer
        // throws by itself.
        if (c.mode == GameMode::Local2) tapButton(HudId::AutoFirst + 1);
        // Three moves of the first piece: 5, 6 and 3 hops, each hop a jump of the shadow.
        ASSERT_TRUE(until([&] { return piece(0)->cellIndex == 14 && turn() == 1; }, 30.0));
        eng::Sprite* pic = piece(0)->ponSprite;
        eng::Node* shadow = pic->getChildByTag(BoardTag::PieceShadow);
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->getNumberOfRunningActions(), 0u);
        // The shadow is a child of the piece's sprite, so its position is relative to the sprite,
        // and half the sprite's width centres it whatever cell the piece is on.
        EXPECT_FLOAT_EQ(shadow->getPosition().x, pic->getContentSize().width / 2);
        EXPECT_FLOAT_EQ(shadow->getPosition().y, c.y);
        EXPECT_FLOAT_EQ(shadow->getScale(), c.scale);
        EXPECT_EQ(shadow->getOpacity(), Board::kShadowOpacity);
        TearDown();
        SetUp();
    }
}

}  // namespace
