#pragma once
// The turn phase the game state holds during a match: it orders the chain of callbacks that make a
// turn (throw, move, ride, next turn), and every callback checks it before acting.
#include <cstdint>

enum class TurnPhase : int32_t {
    OpponentRematch = -2,  // online: the opponent asked for a rematch first
    Rematch = -1,          // online: this player asked for a rematch and waits
    None = 0,              // no match yet
    Built = 1,             // the board is built; the match has not started
    Sleeping = 2,          // passed to the HUD's phase change for a player who loses the turn; never stored
    WaitThrow = 3,         // the dice button is live
    Thrown = 4,
    Moving = 5,
    OpponentThrow = 6,  // online: waiting for the opponent's dice value
    OpponentMoved = 7,  // online: the opponent's move is over here; waiting for its turn over
    Over = 8,           // the match is over
};

/// Whether a match is under way: started (past the built board, its start message included) and not
/// over. A rematch asked for, no match yet and a board still waiting for its start are not.
constexpr bool inMatch(TurnPhase p) {
    return p != TurnPhase::Over && p > TurnPhase::Built;
}
