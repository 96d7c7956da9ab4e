/*
 * Turns a game's text trace into matches and checks their throws against the referee.
 * readMatches() goes line by line: an opening message adds a match, and the lines after it fill in
 * the latest one, so the order of the trace decides what belongs where. replay() then feeds one
 * match to a fresh referee and stops at the first throw that does not fit.
 */
#include "online/GameTrace.h"

#include <charconv>
#include <sstream>
#include <system_error>

#include "host/HostMessage.h"
#include "services/matchd/Referee.h"

namespace relay {

namespace {

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The whole word has to be a decimal int: "12" gives 12, while "12x", "+3", an empty word or an
// overflowing one gives nullopt.
std::optional<int> number(const std::string& word) {
    int n = 0;
    const char* end = word.data() + word.size();
    const auto [stop, failure] = std::from_chars(word.data(), end, n);
    if (failure != std::errc() || stop != end) return std::nullopt;
    return n;
}

bool isCode(const std::string& word, HostMessage code) {
    // A word that is not a number compares unequal, since an empty optional never equals a value.
    return number(word) == static_cast<int>(code);
}

}  // namespace

std::vector<int> PlayedMatch::own() const {
    std::vector<int> out;
    for (const Throw& t : throws)
        if (t.own) out.push_back(t.value);
    return out;
}

std::vector<int> PlayedMatch::peer() const {
    std::vector<int> out;
    for (const Throw& t : throws)
        if (!t.own) out.push_back(t.value);
    return out;
}

std::vector<PlayedMatch> readMatches(const std::string& trace) {
    std::vector<PlayedMatch> matches;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = wordsOf(line);
        // Lines without a time: `records`.
        if (w.size() == 3 && w[0] == "record" && w[1] == "SaveKind_MultiGamePoint") {
            // A later record replaces an earlier one for the same match; one before the first
            // match is dropped.
            if (!matches.empty()) matches.back().points = number(w[2]);
            continue;
        }
        if (w.size() < 4) continue;
        if (w[1] == "online" && w[2] == "message") {
            if (w[3] == "c" && w.size() == 5) {
                matches.emplace_back();
                matches.back().opened = w[4] == "0";
            } else if (matches.empty()) {
                // Messages before the first "c" belong to no match, and back() on an empty vector
                // is undefined.
                continue;
            } else if (w[3] == "m" && w.size() == 5) {
                if (const std::optional<int> v = number(w[4])) matches.back().throws.push_back({false, *v});
            } else if (w[3] == "o") {
                matches.back().opponentLeft = true;
            }
            continue;
        }
        // `T host CLASS METHOD SIGNATURE CODE ARG 0`: a doJniMessage or doJniMessageInt.
        if (w[1] != "host" || w.size() != 8 || matches.empty()) continue;
        // With code 55 in w[5] and "4" in w[6], this adds an own throw of 4, placed among the
        // opponent's in trace order.
        if (isCode(w[5], HostMessage::OwnThrow)) {
            if (const std::optional<int> v = number(w[6])) matches.back().throws.push_back({true, *v});
        } else if (isCode(w[5], HostMessage::OnlineGained)) {
            matches.back().gained = number(w[6]);
        }
    }
    return matches;
}

Replay replay(const PlayedMatch& match) {
    using Verdict = matchd::Referee::Verdict;
    matchd::Referee referee;
    // Side 0 is this game whoever opened, so only the starting side changes.
    referee.start(match.opened ? 0 : 1);
    Replay r;
    // The loop ends once error is set, so the first misfit is the one reported and the cells show
    // the board at that point.
    for (size_t i = 0; i < match.throws.size() && r.error.empty(); ++i) {
        const int who = match.throws[i].own ? 0 : 1;
        const std::string what = "throw " + std::to_string(i + 1) + " (" +
                                 std::to_string(match.throws[i].value) +
                                 (who == 0 ? ", its own)" : ", the opponent's)");
        // A throw that reaches the goal has to be the match's last.
        if (r.goal) {
            r.error = what + " after the goal";
            break;
        }
        switch (referee.onThrow(who, match.throws[i].value)) {
            case Verdict::VIOLATION:
                r.error = what + " out of turn or range";
                break;
            case Verdict::MOVED:
                // PlayedMatch holds no turn overs, so the one that follows an ordinary move is
                // supplied here; without it the other side's next throw would be out of turn.
                if (referee.onTurnOver(who) != Verdict::TURN_OVER) r.error = what + ": no turn over after it";
                break;
            case Verdict::GOAL:
                r.goal = true;
                break;
            case Verdict::PASSED:
            case Verdict::TURN_OVER:
                break;
        }
    }
    r.cells[0] = referee.cell(0);
    r.cells[1] = referee.cell(1);
    return r;
}

}  // namespace relay
