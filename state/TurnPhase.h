#pragma once
// The turn phase the game state holds during a match: it orders the chain of callbacks that make a
// turn (throw, move, ride, next turn), and every callback checks it before acting. It changes only
// through hGamehandler::enterPhase. What each phase allows, and what leaves it:
//
//   None            no match yet; a board being built leaves it (Built).
//   Built           the board stands, the match has not started: no throw. The start leaves it:
//                   the first turn (WaitThrow), online the opponent's first turn (OpponentThrow);
//                   an online match may end before its start (Over).
//   WaitThrow       the dice button (or an automatic throw) is live for the current piece. A throw
//                   or the survival roulette leaves it (Thrown); entered again by an automatic
//                   throw; the online time limit, survival's death or the opponent's leaving end
//                   the match (Over).
//   Thrown          the dice show; 1.1 s later the move starts (Moving).
//   Moving          a piece hops, rides a ladder or a snake. Its end passes the turn: the next
//                   turn (WaitThrow), online the opponent's turn (OpponentThrow); the goal ends
//                   the match (Over).
//   OpponentThrow   online: the opponent's dice value is awaited; it moves the opponent's piece
//                   in this phase, and the end of that move awaits its turn-over (OpponentMoved),
//                   or, when it ended on the local piece, opens the local turn at once
//                   (WaitThrow). Entered again after the opponent's turn cursor.
//   OpponentMoved   online: the opponent's turn-over message is awaited; it opens the local turn
//                   (WaitThrow).
//   Over            the match is over: nothing of a turn acts. A rematch leaves it online
//                   (Rematch when this player asks first, OpponentRematch when the opponent did),
//                   a new match of the same board leaves it (Built).
//   Rematch         online: this player asked for a rematch and waits: the opponent's request
//                   starts the match again (Built); the opponent's leaving ends it (Over).
//   OpponentRematch online: the opponent asked first: this player's request starts the match
//                   again (Built); the opponent's leaving ends it (Over).
//
// A board built anew (a new match from the menu) enters Built from any phase. Sleeping is not a
// phase a match is in: the HUD's phase change takes it for a player who loses the turn.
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

/// Whether the contract above lets a match go from `from` to `to` (entering the phase it is in
/// included, and Built from anywhere).
constexpr bool phaseChangeAllowed(TurnPhase from, TurnPhase to) {
    using P = TurnPhase;
    if (from == to || to == P::Built) return true;
    switch (to) {
        case P::WaitThrow:
            return from == P::Built || from == P::Moving || from == P::OpponentMoved ||
                   from == P::OpponentThrow;
        case P::Thrown:
            return from == P::WaitThrow;
        case P::Moving:
            return from == P::Thrown;
        case P::OpponentThrow:
            return from == P::Built || from == P::Moving;
        case P::OpponentMoved:
            return from == P::OpponentThrow;
        case P::Over:
            return from != P::None;
        case P::Rematch:
        case P::OpponentRematch:
            return from == P::Over;
        case P::None:
        case P::Built:
        case P::Sleeping:
            return false;
    }
    return false;
}

/// Whether a match is under way: started (past the built board, its start message included) and not
/// over. A rematch asked for, no match yet and a board still waiting for its start are not.
constexpr bool inMatch(TurnPhase p) {
    return p != TurnPhase::Over && p > TurnPhase::Built;
}
