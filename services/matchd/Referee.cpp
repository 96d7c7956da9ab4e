/*
 * Follows one two-player board match as a small state machine, so that each reported event can be
 * checked against whose turn it is and what is due. A throw leads to the goal, to a passed turn,
 * or to a wait for the thrower's turn over. A violation changes nothing.
 */
#include "services/matchd/Referee.h"

#include <algorithm>

#include "board/BoardTables.h"

namespace matchd {

void Referee::start(int opener) {
    cells_ = {0, 0};
    toMove_ = opener & 1;
    state_ = State::AWAIT_THROW;
}

// From 97 a throw of 6 gives 103, cut to 100. Only one jump is made: the cell a ladder or snake
// leads to is not looked up again.
int Referee::cellAfter(int from, int value) {
    const int cell = std::min(from + value, kGoal);
    for (int i = 0; i < kLadderCount; ++i)
        if (ladderFrom[i] == cell) return ladderTo[i];
    for (int i = 0; i < kSnakeCount; ++i)
        if (snakeFrom[i] == cell) return snakeTo[i];
    return cell;
}

// The player is compared with toMove_, which is 0 or 1, before it is used as an index.
Referee::Verdict Referee::onThrow(int player, int value) {
    if (state_ != State::AWAIT_THROW || player != toMove_ || value < 1 || value > 6)
        return Verdict::VIOLATION;
    auto& mine = cells_[static_cast<size_t>(player)];
    mine = cellAfter(mine, value);
    if (mine == kGoal) {
        state_ = State::OVER;
        return Verdict::GOAL;
    }
    if (mine == cells_[static_cast<size_t>(1 - player)]) {
        // Both boards spread the two pieces and pass the turn themselves.
        toMove_ = 1 - player;
        return Verdict::PASSED;
    }
    state_ = State::AWAIT_TURN_OVER;
    return Verdict::MOVED;
}

Referee::Verdict Referee::onTurnOver(int player) {
    if (state_ != State::AWAIT_TURN_OVER || player != toMove_) return Verdict::VIOLATION;
    toMove_ = 1 - player;
    state_ = State::AWAIT_THROW;
    return Verdict::TURN_OVER;
}

void Referee::save(std::vector<uint8_t>& out) const {
    out.push_back(static_cast<uint8_t>(state_));
    out.push_back(static_cast<uint8_t>(toMove_));
    for (int c : cells_) out.push_back(static_cast<uint8_t>(c));
}

// The position advances by four, and the state changes, only once all four bytes have passed.
bool Referee::load(const std::vector<uint8_t>& in, size_t& at) {
    if (in.size() < at + 4) return false;
    const uint8_t state = in[at], toMove = in[at + 1], a = in[at + 2], b = in[at + 3];
    if (state > uint8_t(State::OVER) || toMove > 1 || a > kGoal || b > kGoal) return false;
    state_ = static_cast<State>(state);
    toMove_ = toMove;
    cells_ = {a, b};
    at += 4;
    return true;
}

}  // namespace matchd
