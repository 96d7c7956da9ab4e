#pragma once
// The rules of one online match as the service checks them, from the board's own tables
// (board/BoardTables.h): the throw's range, whose turn it is, the goal, ladders and snakes, and
// the pass of the turn that a landing on the other piece's cell makes without a turn over. Both
// games run the same rules on their own; the referee only checks that what each reports fits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace matchd {

class Referee {
public:
    static constexpr int kGoal = 100;

    enum class Verdict {
        MOVED,      // the throw was played; its player's turn over is due next
        PASSED,     // the piece ended on the other one's cell: the turn passed with no turn over
        GOAL,       // the piece reached the goal: the match is over
        TURN_OVER,  // the turn went to the other player
        VIOLATION,  // out of range, out of turn, or after the end
    };

    /// A new game: both pieces at the start, `opener` (0 or 1) throws first.
    void start(int opener);
    Verdict onThrow(int player, int value);
    Verdict onTurnOver(int player);

    /// Where a piece on `from` ends after a throw of `value`: the goal stops the walk, then a
    /// ladder's foot lifts it and a snake's head drops it.
    static int cellAfter(int from, int value);

    int cell(int player) const { return cells_[static_cast<size_t>(player & 1)]; }
    int toMove() const { return toMove_; }
    bool over() const { return state_ == State::OVER; }

    /// The whole state as bytes (for the match records) and back; false for bytes that are no
    /// referee's state (it is left as it was).
    void save(std::vector<uint8_t>& out) const;
    bool load(const std::vector<uint8_t>& in, size_t& at);

private:
    enum class State { IDLE, AWAIT_THROW, AWAIT_TURN_OVER, OVER };
    State state_ = State::IDLE;
    int toMove_ = 0;
    std::array<int, 2> cells_{0, 0};
};

}  // namespace matchd
