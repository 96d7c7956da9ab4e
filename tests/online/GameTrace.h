#pragma once
// What a real game did in its online matches, read from its trace (torvanel-sim's, the desktop
// program's with --trace), where the host side's words to the game show as `online message ...`:
// each match from its start (`online message c N`), the throws in the order the game played them
// (its own as the host message 55 it sent, the opponent's as `online message m N`), the points it
// gained (host message 78), and the points total that a `records` after it printed.
#include <optional>
#include <string>
#include <vector>

namespace relay {

struct PlayedMatch {
    struct Throw {
        bool own;  // this game's, or the opponent's
        int value;
    };
    bool opened = false;  // "c 0": this game threw first
    std::vector<Throw> throws;
    std::optional<int> gained;      // host message 78
    std::optional<int> points;      // `record SaveKind_MultiGamePoint N` after it
    bool opponentLeft = false;      // "o": the opponent left during the match
    std::vector<int> own() const;   // this game's throws, in order
    std::vector<int> peer() const;  // the opponent's, as this game was told them
};

/// Every match of the trace, in order.
std::vector<PlayedMatch> readMatches(const std::string& trace);

/// A match's throws played again on the board's rules (the match service's referee), this game
/// as player 0: where the pieces ended, whether one reached the goal, and what did not fit ("" when
/// every throw did).
struct Replay {
    int cells[2] = {0, 0};
    bool goal = false;
    std::string error;
};
Replay replay(const PlayedMatch& match);

}  // namespace relay
