// The snake and ladder ride paths (board/BoardTables.h, from which the board picture is painted):
// each ride leaves from its start cell, arrives at its end cell, stays on the board, never jumps,
// and runs along a ladder or snake that the board picture shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/BoardConstants.h"
#include "board/BoardTables.h"
#include "engine/Engine.h"
#include "support/EngineTest.h"

namespace {

struct P {
    double x, y;
};

constexpr double kWidth = 480, kHeight = 800;

// Where a lone piece stands on cell n (1..100), by the board geometry of the game.
P cellPosition(int n) {
    const int r = (n - 1) / 10, c = (n - 1) % 10;
    const int k = r % 2 == 0 ? c - 4 : 5 - c;
    return {kWidth / 2 + Board::kCellOffsetX + k * Board::kCellStepX,
            kHeight / 2 + (r - 5) * Board::kCellStepY + (r == 9 ? Board::kTopRowLift : Board::kRowLift)};
}

double dist(P a, P b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

template <size_t N>
std::vector<P> points(const float (&rows)[N][2]) {
    std::vector<P> out;
    for (size_t i = 0; i < N && rows[i][0] >= 1.f; ++i) out.push_back({rows[i][0], rows[i][1]});
    return out;
}

template <size_t N>
size_t trailingNonZero(const float (&rows)[N][2], size_t used) {
    size_t bad = 0;
    for (size_t i = used; i < N; ++i) bad += rows[i][0] != 0.f || rows[i][1] != 0.f;
    return bad;
}

struct Ride {
    std::string name;
    int from, to;
    std::vector<P> path;
    size_t expectedCount;
    size_t junkAfterEnd;
};

std::vector<Ride> rides() {
    // Point counts of the game's table (how many steps each ride has).
    const size_t ladderCounts[kLadderCount] = {3, 3, 4, 13, 3, 7, 3, 4, 3, 5, 3, 4, 3};
    const size_t snakeCounts[kSnakeCount] = {7, 9, 6, 8, 4, 14, 3, 7, 6, 10, 7, 6};
    std::vector<Ride> out;
    for (int i = 0; i < kLadderCount; ++i) {
        auto pts = points(ladderPath[i]);
        out.push_back({"ladder " + std::to_string(i), ladderFrom[i], ladderTo[i], pts, ladderCounts[i],
                       trailingNonZero(ladderPath[i], pts.size())});
    }
    for (int i = 0; i < kSnakeCount; ++i) {
        auto pts = points(snakePath[i]);
        out.push_back({"snake " + std::to_string(i), snakeFrom[i], snakeTo[i], pts, snakeCounts[i],
                       trailingNonZero(snakePath[i], pts.size())});
    }
    return out;
}

TEST(BoardTables, RidesStartAtTheirStartCellAndEndAtTheirEndCell) {
    for (const Ride& r : rides()) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(r.path.size(), r.expectedCount);
        EXPECT_EQ(r.junkAfterEnd, 0u);
        // Within about one cell of the cells the ride joins.
        EXPECT_LT(dist(r.path.front(), cellPosition(r.from)), Board::kCellStepY);
        EXPECT_LT(dist(r.path.back(), cellPosition(r.to)), Board::kCellStepY);
    }
}

TEST(BoardTables, RidesStayOnTheBoardAndMoveInSmallSteps) {
    const P first = cellPosition(1), last = cellPosition(91);
    const double left = first.x - Board::kCellStepX / 2, right = last.x + Board::kCellStepX / 2;
    const double bottom = first.y - 15, top = last.y + Board::kCellStepY;
    for (const Ride& r : rides()) {
        SCOPED_TRACE(r.name);
        std::vector<P> all = {cellPosition(r.from)};
        all.insert(all.end(), r.path.begin(), r.path.end());
        all.push_back(cellPosition(r.to));
        for (const P& p : all) {
            EXPECT_TRUE(p.x >= left && p.x <= right && p.y >= bottom && p.y <= top) << p.x << "," << p.y;
        }
        for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(dist(all[i - 1], all[i]), 2 * Board::kCellStepY);
    }
}

TEST(BoardTables, LaddersClimbAndSnakesDrop) {
    for (int i = 0; i < kLadderCount; ++i) {
        EXPECT_GT(ladderTo[i], ladderFrom[i]);
        EXPECT_EQ(ladderFrom[i] % 2, 0);
        EXPECT_GE(cellPosition(ladderTo[i]).y, cellPosition(ladderFrom[i]).y);
    }
    for (int i = 0; i < kSnakeCount; ++i) {
        EXPECT_LT(snakeTo[i], snakeFrom[i]);
        EXPECT_EQ(snakeFrom[i] % 2, 0);
    }
    // The two rows the game's design fixes.
    EXPECT_FLOAT_EQ(ladderPath[0][0][0], 181.61478f);
    EXPECT_FLOAT_EQ(ladderPath[0][2][1], 181.3861f);
    EXPECT_FLOAT_EQ(snakePath[0][0][0], 76.0488f);
    EXPECT_FLOAT_EQ(snakePath[0][6][1], 139.48285f);
}

class BoardPicture : public support::EngineTest {};

// Ladders and snakes are outlined in the darkest colour of the board; cells, their numbers and the
// lines between them are lighter. So every ride point has dark outline pixels close by, while
// the cells that no ride crosses have none.
TEST_F(BoardPicture, EveryRidePointLiesOnADrawnLadderOrSnake) {
    eng::Texture* board = eng::TextureCache::getInstance()->addImage("game/game_img_bg.png");
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->getPixelsWide(), 480);
    ASSERT_EQ(board->getPixelsHigh(), 800);
    const auto& px = board->getRGBA();
    auto darkAround = [&](P p) {
        const int cx = int(std::lround(p.x)), cy = int(std::lround(kHeight - p.y));
        int n = 0;
        for (int y = cy - 10; y <= cy + 10; ++y) {
            for (int x = cx - 10; x <= cx + 10; ++x) {
                const size_t i = (size_t(y) * 480 + size_t(x)) * 4;
                n += px[i] < 70 && px[i + 1] < 70 && px[i + 2] < 70;
            }
        }
        return n;
    };
    for (const Ride& r : rides()) {
        for (size_t i = 0; i < r.path.size(); ++i)
            EXPECT_GE(darkAround(r.path[i]), 8) << r.name << " point " << i;
    }
    int clearCells = 0;
    for (int n = 1; n <= 100; ++n) clearCells += darkAround(cellPosition(n)) < 4;
    EXPECT_GE(clearCells, 25);
}

// The tiles of the picture sit on the game's cell grid: colour changes from tile to tile (the
// tiles alternate in colour and every row has colours of its own) are counted along each grid line
// the geometry implies. Shifting the line by a fraction of a cell must lose most of them; ladders,
// snakes and numbers only add noise.
TEST_F(BoardPicture, TileEdgesLieOnTheCellGrid) {
    eng::Texture* board = eng::TextureCache::getInstance()->addImage("game/game_img_bg.png");
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->getPixelsWide(), 480);
    ASSERT_EQ(board->getPixelsHigh(), 800);
    const auto& px = board->getRGBA();
    auto changes = [&](double x0, double y0, double x1, double y1) {
        const size_t a = (size_t(std::lround(kHeight - y0)) * 480 + size_t(std::lround(x0))) * 4;
        const size_t b = (size_t(std::lround(kHeight - y1)) * 480 + size_t(std::lround(x1))) * 4;
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int(px[a + size_t(c)]) - int(px[b + size_t(c)]));
        return d > 24;
    };
    // Columns left to right (cells 1 to 10) and the standing height of each row.
    double colX[10], rowY[10];
    for (int j = 0; j < 10; ++j) colX[j] = cellPosition(j + 1).x;
    for (int r = 0; r < 10; ++r) rowY[r] = cellPosition(10 * r + 1).y;

    // Between two neighbouring cells of a row, half-way between their standing points, over the
    // height where a piece stands.
    auto columnEdges = [&](double dx) {
        int n = 0;
        for (int r = 0; r < 10; ++r)
            for (int j = 1; j < 10; ++j) {
                const double x = (colX[j - 1] + colX[j]) / 2 + dx;
                for (double y = rowY[r] + 2; y < rowY[r] + 36; ++y) n += changes(x - 2, y, x + 2, y);
            }
        return n;
    };
    const int onGrid = columnEdges(0);
    EXPECT_GT(onGrid, 9 * 10 * 34 / 2) << "most of every line between two columns is an edge";
    for (double dx : {-16.0, -8.0, 8.0, 16.0}) EXPECT_GT(onGrid, 2 * columnEdges(dx)) << "shifted by " << dx;

    // Between two rows: the same distance below every row's standing height (the tile reaches
    // further above the feet than below them), which proves the rows 61.5 apart.
    auto rowEdges = [&](double dy) {
        int n = 0;
        for (int r = 1; r < 9; ++r)
            for (int j = 0; j < 10; ++j)
                for (double x = colX[j] - 18; x <= colX[j] + 18; ++x)
                    n += changes(x, rowY[r] + dy - 2, x, rowY[r] + dy + 2);
        return n;
    };
    double best = 0;
    int bestEdges = -1;
    for (double dy = -30; dy <= 0; ++dy) {
        const int n = rowEdges(dy);
        if (n > bestEdges) best = dy, bestEdges = n;
    }
    EXPECT_LE(best, -3) << "a piece's feet stand inside its tile";
    EXPECT_GE(best, -25);
    EXPECT_GT(bestEdges, 8 * 10 * 37 / 2);
    EXPECT_GT(bestEdges, 2 * rowEdges(best + 15));
    EXPECT_GT(bestEdges, 2 * rowEdges(best - 15));
}

}  // namespace
