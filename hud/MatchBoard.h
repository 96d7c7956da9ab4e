#pragma once
// What the HUD and the overlays of a match ask of the board under them: start again, leave, stop,
// and what the pieces show. The board scene implements it (the HUD is its base class and knows no
// board); the popups of a match find it through current(). Main thread only.
#include <cstdint>
#include <optional>

#include "engine/Engine.h"

class MatchBoard {
public:
    /// What the HUD shows of one piece.
    struct PieceState {
        int32_t playerIndex = -1;
        int32_t cellIndex = 0;
        bool autoPlay = false;
        /// Survival: the player's -1 awake, 0 asleep; an enemy's 1 alert, -1 calm.
        int32_t sleepState = -1;
        /// Survival: the player's shield turns left (0..3).
        int32_t shieldTurns = 0;
    };

    /// The board of the running match, or nullptr between matches (it is released on the way
    /// back to the main menu).
    static MatchBoard* current();

    /// Clears the board's overlays and starts the set-up of the current mode.
    virtual void retryStandby(float dt) = 0;
    /// A new match of the current mode from the result screen.
    virtual void resetGame() = 0;
    /// Stops the running match's turn cycle (throws, cursors, moves): before a set-up starts
    /// again, and while the way out to the main menu runs.
    virtual void haltMatch() = 0;
    /// Releases the board: the next match builds a fresh one. The scene showing it keeps it alive
    /// until that scene is replaced.
    virtual void leaveMatch() = 0;
    /// Whether the back key acts on the match (turned off while leaving it or on its result).
    virtual void setKeyHandling(bool on) = 0;
    /// Stops the online match's watchdog and turn time limit (the result is showing).
    virtual void stopMatchTimers() = 0;
    /// The dice roll's frames, or nullptr when there are none.
    virtual eng::Animation* diceRollAnimation() const = 0;
    /// The piece in slot `slot` (0..6), or nullopt for an empty slot.
    virtual std::optional<PieceState> pieceState(int slot) const = 0;
    /// Turns automatic play of the piece in `slot` on or off; nothing for an empty slot.
    virtual void setAutoPlay(int slot, bool on) = 0;

    // ---- survival ----------------------------------------------------------------------------
    /// Applies the item (0..5) the slot machine has stopped on; the player's turn then ends.
    virtual void setSlotItemEffect(int item) = 0;
    /// Wakes the sleeping player: the lost turn ends and the enemies take theirs.
    virtual void itemuse_DestroySleep() = 0;
    /// The roulette's number (1..6) as the player's throw: the move starts at once.
    virtual void rouletteThrow(int number) = 0;

    MatchBoard(const MatchBoard&) = delete;
    MatchBoard& operator=(const MatchBoard&) = delete;

protected:
    MatchBoard() = default;
    virtual ~MatchBoard() = default;
    /// Makes `board` the running match's board (nullptr: none).
    static void setCurrent(MatchBoard* board);
};
