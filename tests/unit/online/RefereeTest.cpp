// The referee's rules, on the board's own snakes and ladders.
#include <gtest/gtest.h>

#include "services/matchd/Referee.h"

namespace {

using matchd::Referee;
using V = Referee::Verdict;

// The value is added first, then a ladder or snake at that cell is followed: 14 + 6 = 20 goes up
// to 74, 60 + 6 = 66 goes down to 14. A sum past the goal stays on it: 97 + 6 = 103 gives 100.
TEST(Referee, MovesByTheBoardsRules) {
    struct Case {
        int from, value, to;
        const char* what;
    };
    const Case cases[] = {
        {0, 3, 3, "a plain step from the start"},
        {0, 4, 16, "a ladder's foot"},
        {14, 6, 74, "the long ladder from 20"},
        {60, 6, 14, "the snake's head at 66"},
        {97, 6, 100, "the goal stops the walk"},
        {99, 1, 100, "an exact throw"},
        {76, 4, 100, "the ladder at 80 ends on the goal"},
        {50, 3, 53, "a plain step"},
    };
    for (const Case& c : cases) EXPECT_EQ(Referee::cellAfter(c.from, c.value), c.to) << c.what;
}

TEST(Referee, RefusesThrowsOutOfRangeAndOutOfTurn) {
    struct Case {
        const char* what;
        // 't' / 'T': player 0 / 1 throws (2, or the value given); 'o' / 'O': its turn over.
        std::vector<std::pair<char, int>> moves;
        V last;
    };
    // Player 0 opens.
    const Case cases[] = {
        {"the opener throws", {{'t', 0}}, V::MOVED},
        {"the other throws first", {{'T', 0}}, V::VIOLATION},
        {"a turn over before any throw", {{'o', 0}}, V::VIOLATION},
        {"a second throw in one turn", {{'t', 0}, {'t', 0}}, V::VIOLATION},
        {"the other's turn over", {{'t', 0}, {'O', 0}}, V::VIOLATION},
        {"the turn passes on a turn over", {{'t', 0}, {'o', 0}, {'T', 3}}, V::MOVED},
    };
    for (const Case& c : cases) {
        Referee r;
        r.start(0);
        // Overwritten by each move, so just the last verdict of a case is checked.
        V v = V::MOVED;
        for (auto [kind, value] : c.moves) {
            const int player = (kind == 'T' || kind == 'O') ? 1 : 0;
            // A value of 0 in the table stands for a throw of 2, so a real 0 is tried in the loop
            // below. In the last case player 0 stands on 2 and player 1 throws 3; another 2 would
            // share the cell and give PASSED.
            v = (kind == 't' || kind == 'T') ? r.onThrow(player, value ? value : 2) : r.onTurnOver(player);
        }
        EXPECT_EQ(v, c.last) << c.what;
    }
    for (int value : {0, 7, -1, 255}) {
        Referee r;
        r.start(1);
        EXPECT_EQ(r.onThrow(1, value), V::VIOLATION) << value;
        EXPECT_EQ(r.cell(1), 0) << "a refused throw moves nothing";
        EXPECT_EQ(r.onThrow(1, 6), V::MOVED) << "the turn is still the opener's";
    }
}

TEST(Referee, ALandingOnTheOtherPiecePassesTheTurnWithoutATurnOver) {
    Referee r;
    r.start(0);
    EXPECT_EQ(r.onThrow(0, 3), V::MOVED);
    EXPECT_EQ(r.onTurnOver(0), V::TURN_OVER);
    // Both throws of 3 from the start end on cell 3, which player 0 already holds.
    EXPECT_EQ(r.onThrow(1, 3), V::PASSED);
    EXPECT_EQ(r.toMove(), 0);
    EXPECT_EQ(r.onTurnOver(1), V::VIOLATION) << "no turn over is due after a pass";
}

TEST(Referee, TheGoalEndsTheGame) {
    Referee r;
    r.start(1);
    // Player 1 throws 6 every turn (up ladders and down snakes to the goal), player 0 throws 1.
    V v = V::MOVED;
    // The bound of 200 ends the loop even if the goal is never reached; the check of v afterwards
    // then fails.
    for (int turn = 0; turn < 200 && v != V::GOAL; ++turn) {
        // Asked anew each round, because a landing on the other piece hands over the turn by
        // itself.
        const int player = r.toMove();
        v = r.onThrow(player, player == 1 ? 6 : 1);
        ASSERT_NE(v, V::VIOLATION);
        // Only MOVED leaves a turn over due. After PASSED the turn has already changed, and after
        // GOAL the game is over.
        if (v == V::MOVED) {
            ASSERT_EQ(r.onTurnOver(player), V::TURN_OVER);
        }
    }
    EXPECT_EQ(v, V::GOAL);
    EXPECT_EQ(r.cell(1), 100);
    EXPECT_TRUE(r.over());
    EXPECT_EQ(r.onThrow(0, 3), V::VIOLATION) << "nothing is played after the goal";
    // start() has to clear both the cells and the finished state, or the throw below would be
    // refused.
    r.start(0);
    EXPECT_EQ(r.cell(1), 0) << "a new game starts from the start";
    EXPECT_EQ(r.onThrow(0, 3), V::MOVED);
}

}  // namespace
