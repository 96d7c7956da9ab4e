#pragma once
// The survival match's rules that depend on numbers alone, apart from the scene that shows them:
// the spawn bands and window, the reach test, the item draw and the cross explosion's cells.
#include <cstdint>
#include <optional>
#include <vector>

/// The six items of the slot machine, by their picture numbers.
enum class SurvivalItem : int32_t {
    Shield = 0,
    StepBack = 1,
    CrossBoom = 2,
    TripleScore = 3,
    Sleep = 4,
    ExtraEnemy = 5,
};

namespace SurvivalRules {

/// How many enemy slots a spawn fills up to at the running score `score`; 0: no enemy comes.
int spawnSlots(int score);

/// The cells a new enemy may be drawn from around the player's cell: `count` cells from `lo`.
struct Window {
    int lo;
    int count;
};
Window spawnWindow(int playerCell);

/// Whether a ladder or snake starts on the cell (no enemy is ever put there).
bool isRideStart(int cell);
/// The start cell of the ladder or snake that ends on the cell, if one does.
std::optional<int> rideStartTo(int cell);

/// The reach test: an enemy on `enemyCell` can end one throw (1..6) on the player's cell, or on
/// the start of the ride that ends there.
bool canReach(int enemyCell, int playerCell);

/// The item of a draw r (a raw random value) with `enemies` enemies present.
SurvivalItem drawItem(int32_t r, int enemies);

/// The board as a 10 x 10 grid, row 0 at the bottom, in the serpentine numbering.
int gridCell(int row, int column);

/// One explosion of the cross: the cell and its delay after the first.
struct Blast {
    int cell;
    float delay;
};
/// The four arms of the cross around the player's cell (1..100), each from the player outwards;
/// the player's own cell is not hit. Empty for a cell off the board.
std::vector<Blast> crossBlasts(int playerCell);

}  // namespace SurvivalRules
