/*
 * Turns plain numbers and the constant tables into survival's decisions, keeping no state between
 * calls. The spawn functions read the score and player cell, canReach builds on rideStartTo, and
 * crossBlasts numbers its cells through gridCell.
 */
#include "board/SurvivalRules.h"

#include <algorithm>

#include "board/BoardConstants.h"
#include "board/BoardTables.h"

namespace SurvivalRules {

int spawnSlots(int score) {
    int slots = 0;
    // The last band reached wins, so the table must run from low to high minScore.
    for (const Board::Enemy::SpawnBand& band : Board::Enemy::kSpawnBands)
        if (score >= band.minScore) slots = band.slots;
    return slots;
}

Window spawnWindow(int playerCell) {
    using namespace Board::Enemy;
    const int c = std::clamp(playerCell, 0, Match::kGoalCell);
    // Between the two limits the window slides with the player at full span. Below kWindowBottom
    // its start stays put and the count shrinks by the distance to that limit; above kWindowTop
    // the count shrinks likewise.
    return {std::max(c, kWindowBottom) - kWindowBehind,
            std::min(c, kWindowTop) - std::max(c, kWindowBottom) + kWindowSpan};
}

bool isRideStart(int cell) {
    return std::find(std::begin(ladderFrom), std::end(ladderFrom), cell) != std::end(ladderFrom) ||
           std::find(std::begin(snakeFrom), std::end(snakeFrom), cell) != std::end(snakeFrom);
}

std::optional<int> rideStartTo(int cell) {
    for (int i = 0; i < kLadderCount; ++i)
        if (ladderTo[i] == cell) return ladderFrom[i];
    for (int i = 0; i < kSnakeCount; ++i)
        if (snakeTo[i] == cell) return snakeFrom[i];
    return std::nullopt;
}

namespace {
bool withinOneThrow(int from, int to) {
    return from < to && to <= from + Board::kDiceFaces;
}
}  // namespace

bool canReach(int enemyCell, int playerCell) {
    if (withinOneThrow(enemyCell, playerCell)) return true;
    const std::optional<int> start = rideStartTo(playerCell);
    return start && withinOneThrow(enemyCell, *start);
}

SurvivalItem drawItem(int32_t r, int enemies) {
    using namespace Board::Item;
    const int v = int(r % kDrawModulo);
    for (const DrawBand& band : kDrawBands) {
        if (v < band.lo || v > band.hi) continue;
        // A negative crowdedItem means the band gives the same item however many enemies there
        // are.
        const bool crowded = band.crowdedItem >= 0 && enemies >= kCrowd;
        return SurvivalItem(crowded ? band.crowdedItem : band.item);
    }
    return SurvivalItem(kDrawFallback);
}

int gridCell(int row, int column) {
    // Odd rows count from right to left: row 1, column 0 is 20 and column 9 is 11.
    return row % 2 == 0 ? 10 * row + column + 1 : 10 * row + 10 - column;
}

std::vector<Blast> crossBlasts(int playerCell) {
    std::vector<Blast> out;
    if (playerCell < 1 || playerCell > Match::kGoalCell) return out;
    const int row = (playerCell - 1) / 10;
    const int k = (playerCell - 1) % 10;
    const int column = row % 2 == 0 ? k : 9 - k;
    auto arm = [&](int dr, int dc) {
        int n = 0;
        // The step comes before the first blast, so n = 0 is the neighbour. From cell 15 (row 1,
        // column 5) the left arm starts at 16 without delay.
        for (int r = row + dr, c = column + dc; r >= 0 && r <= 9 && c >= 0 && c <= 9; r += dr, c += dc, ++n)
            out.push_back({gridCell(r, c), float(n) * Board::Item::kCrossStep});
    };
    arm(0, -1);  // left
    arm(0, 1);   // right
    arm(1, 0);   // up
    arm(-1, 0);  // down
    return out;
}

}  // namespace SurvivalRules
