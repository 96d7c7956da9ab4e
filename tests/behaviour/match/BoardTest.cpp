// The board's geometry and tables, read from a freshly built board scene.
#include "board/BoardTables.h"
#include "support/MatchFixture.h"

namespace {

using support::MatchFixture;

// Compares the board's cell coordinates and ride tables with fixed expectations, then checks the
// state of a newly built board and its release. Coordinates and release are read after the
// fixture's startMatch, while the test of the waiting state sets the mode and runs the scene
// itself to see the board one frame after it is built. The table test reads the shared arrays and
// needs no match.
class Board_ : public MatchFixture {};

TEST_F(Board_, CellPositionsFollowTheSerpentine) {
    startMatch(GameMode::Computer);
    struct Case {
        int cell;
        float x, y;
    };
    // Rows of ten alternate direction: 1 to 10 run rightwards, 11 sits straight above 10, and 20
    // ends above 1. Rows are 61.5 apart up to 90 (122.5 + 8 * 61.5 = 614.5), but the top row is
    // just 48.5 higher. Cell 0 has its own spot beside cell 1.
    const Case cases[] = {{0, 35.f, 126.5f},  {1, 34.5f, 122.5f}, {2, 80.f, 122.5f},   {10, 444.f, 122.5f},
                          {11, 444.f, 184.f}, {20, 34.5f, 184.f}, {21, 34.5f, 245.5f}, {90, 444.f, 614.5f},
                          {91, 444.f, 663.f}, {100, 34.5f, 663.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_FLOAT_EQ(board()->cells[size_t(c.cell)]->position.x, c.x);
        EXPECT_FLOAT_EQ(board()->cells[size_t(c.cell)]->position.y, c.y);
    }
}

TEST_F(Board_, RidesStartOnEvenCellsAndLandOnPlainCells) {
    // True for a cell where a ladder or snake starts; a ride ending on one would chain into
    // another.
    auto special = [](int c) {
        for (int f : ladderFrom)
            if (f == c) return true;
        for (int f : snakeFrom)
            if (f == c) return true;
        return false;
    };
    for (int i = 0; i < kLadderCount; ++i) {
        EXPECT_EQ(ladderFrom[i] % 2, 0);
        EXPECT_GT(ladderTo[i], ladderFrom[i]);
        EXPECT_FALSE(special(ladderTo[i])) << ladderTo[i];
    }
    for (int i = 0; i < kSnakeCount; ++i) {
        EXPECT_EQ(snakeFrom[i] % 2, 0);
        EXPECT_LT(snakeTo[i], snakeFrom[i]);
        EXPECT_FALSE(special(snakeTo[i])) << snakeTo[i];
    }
    // Counts leading points until an x below 1 ends the path; testing max first keeps a full row
    // from being read past its end.
    auto points = [](const float(*path)[2], int max) {
        int n = 0;
        while (n < max && path[n][0] >= 1.f) ++n;
        return n;
    };
    EXPECT_EQ(points(ladderPath[3], kLadderPathMax), 13);
    EXPECT_EQ(points(snakePath[5], kSnakePathMax), 14);
    EXPECT_EQ(ladderTo[11], 100);
}

TEST_F(Board_, BuiltBoardWaitsWithTheDiceButtonAndNoNetworkUpdate) {
    // The scene is run directly here, so the mode must be set before it is built.
    state()->gameMode = GameMode::Computer;
    director()->runWithScene(TorvanelScene::scene());
    frames(1);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(board()->turnIndex, 0);
    EXPECT_EQ(board()->diceValue, 0);
    EXPECT_NE(buttonWithId(HudId::Dice), nullptr);
    EXPECT_FALSE(board()->isScheduled("networkUpdate"));
}

TEST_F(Board_, EveryWayOutReleasesTheBoardAndTheNextMatchBuildsAFreshOne) {
    startMatch(GameMode::Computer);
    TorvanelScene* first = board();
    ASSERT_NE(first, nullptr);
    TorvanelScene::releaseInstance();
    EXPECT_EQ(board(), nullptr);
    director()->replaceScene(TorvanelScene::scene());
    frames(2);
    EXPECT_NE(board(), nullptr);
    EXPECT_EQ(runningScene()->getChildren().front(), board());
}

}  // namespace
