// The golden traces: every self-playing script of tests/golden/traces.txt, played through the game
// driver with its seed, prints the trace whose hash is committed there. A seeded match plays the
// same on every machine and in every build; a different hash means the game does something else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "ScriptRunner.h"
#include "app/services/hNetworkMessage.h"
#include "board/TorvanelScene.h"
#include "state/hGamehandler.h"
#include "support/TestDir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = TORVANEL_SOURCE_DIR;
const fs::path kTable = kSourceDir / "tests" / "golden" / "traces.txt";

/// FNV-1a, 64 bits, over the bytes as they are.
uint64_t fnv1a64(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string hex(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

struct Golden {
    std::string script;  // from the source root
    uint32_t seed = 0;
    std::string hash;   // 16 hex digits
    std::string state;  // 16 hex digits: the hash of the game's state alone (stateTrace)
    /// The committed copy of the trace: tests/golden/NAME.trace.
    fs::path copy() const {
        return kSourceDir / "tests" / "golden" / (fs::path(script).stem().string() + ".trace");
    }
};

void PrintTo(const Golden& g, std::ostream* os) {
    *os << g.script;
}

/// The table's rows; a row that does not read as "SCRIPT SEED HASH" is kept with an empty hash,
/// so that its test fails and says so.
std::vector<Golden> readTable() {
    std::vector<Golden> rows;
    std::ifstream in(kTable);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        Golden g;
        unsigned long long seed = 0;
        if (!(words >> g.script) || g.script[0] == '#') continue;
        if (!(words >> seed >> g.hash >> g.state) || seed > 0xffffffffull || g.hash.size() != 16 ||
            g.state.size() != 16)
            g.hash.clear();
        g.seed = uint32_t(seed);
        rows.push_back(g);
    }
    return rows;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

/// The first `max` lines where the two texts differ, numbered from 1.
std::string firstDifferences(const std::string& committed, const std::string& now, size_t max = 5) {
    const std::vector<std::string> a = lines(committed), b = lines(now);
    std::ostringstream out;
    size_t shown = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()) && shown < max; ++i) {
        const std::string* x = i < a.size() ? &a[i] : nullptr;
        const std::string* y = i < b.size() ? &b[i] : nullptr;
        if (x && y && *x == *y) continue;
        out << "  line " << i + 1 << "\n    committed: " << (x ? *x : "(none)")
            << "\n    now:       " << (y ? *y : "(none)") << "\n";
        ++shown;
    }
    return out.str();
}

/// One change of the turn phase: the phase left and the one entered.
struct PhaseChange {
    TurnPhase from, to;
};

/// The game's state as a match stands when it enters `phase`: whose turn, the cell of every piece,
/// the survival score, the records and the online points. Nothing of how it is shown.
std::string stateLine(TurnPhase phase) {
    std::ostringstream line;
    line << "phase " << static_cast<int>(phase);
    if (const TorvanelScene* board = TorvanelScene::current()) {
        line << " turn " << board->turnIndex << " cells";
        for (const auto& piece : board->pons) line << ' ' << (piece ? std::to_string(piece->cellIndex) : "-");
    }
    const hGamehandler* s = hGamehandler::sharedInstand();
    line << " mode " << static_cast<int>(s->gameMode) << " score " << s->survivalPoint << " wins "
         << s->winCount << " losses " << s->loseCount << " top " << s->survivalTopPoint << " points "
         << hNetworkMessage::SharedInstance()->meInfo->point << "\n";
    return line.str();
}

/// What torvanel-sim prints for the script, with the driver seeded first; every change of the turn
/// phase on the way into `changes` when given, and the game's state at each (stateLine) into
/// `state`.
std::string play(const Golden& g, std::vector<PhaseChange>* changes = nullptr, std::string* state = nullptr) {
    std::ifstream script(kSourceDir / g.script);
    EXPECT_TRUE(script) << "cannot read " << g.script;
    std::ostringstream out;
    GameDriver::Options options;
    options.seed = g.seed;
    options.httpRepliesInNextFrame = true;
    GameDriver driver(options);
    const GameDriver::Subscription watch =
        driver.onPhaseChange([changes, state](TurnPhase from, TurnPhase to) {
            if (changes) changes->push_back({from, to});
            if (state) *state += stateLine(to);
        });
    ScriptRunner runner(driver, out);
    runner.run(script);
    driver.shutdown();
    return out.str();
}

class GoldenTrace : public testing::TestWithParam<Golden> {};

TEST_P(GoldenTrace, TheSeededScriptPlaysAsCommitted) {
    const Golden& g = GetParam();
    ASSERT_FALSE(g.hash.empty()) << kTable.string() << ": the row of " << g.script
                                 << " is not SCRIPT SEED HASH STATE (16 hex digits each)";
    std::string state;
    const std::string trace = play(g, nullptr, &state);
    const std::string now = hex(fnv1a64(trace));
    const std::string stateNow = hex(fnv1a64(state));
    // The state alone tells a change of the rules (pieces, turns, scores, records) from a change
    // of how the game is shown, which moves only the trace's hash.
    EXPECT_EQ(stateNow, g.state) << g.script << ": the game's state went otherwise (the state hash is "
                                 << stateNow << "): the rules, not only the presentation, changed";
    const bool hasCopy = fs::exists(g.copy());
    const std::string committed = hasCopy ? fileText(g.copy()) : "";
    if (now != g.hash) {
        const fs::path taken = fs::path(support::freshTestDir("golden.")) / g.copy().filename();
        std::ofstream(taken, std::ios::binary) << trace;
        ADD_FAILURE() << g.script << " with seed " << g.seed << " no longer plays as committed.\n"
                      << "  hash now:       " << now << "\n  hash committed: " << g.hash << "\n"
                      << (hasCopy ? "First differences from " + g.copy().string() + ":\n" +
                                        firstDifferences(committed, trace)
                                  : "")
                      << "This run's trace is " << taken.string()
                      << ". If the change is deliberate, copy it\n"
                      << "over " << g.copy().string() << ", put " << now << " (and the state hash "
                      << stateNow << ") in " << kTable.string()
                      << ",\nand say in the commit what the game does differently and why.";
        return;
    }
    if (hasCopy) {
        EXPECT_EQ(hex(fnv1a64(committed)), g.hash)
            << g.copy().string() << " is not the trace whose hash is committed: put the trace of this "
            << "run there (the test prints the first differences when the hash changes)";
    }
}

// The same script through the desktop program, headless: the game plays the same in it, and its
// trace is the simulator's byte for byte.
TEST_P(GoldenTrace, TheDesktopProgramPlaysItTheSame) {
#ifndef TORVANEL_DESKTOP_PROGRAM
    GTEST_SKIP() << "built without the desktop program";
#else
    const Golden& g = GetParam();
    const fs::path dir = support::freshTestDir("golden-desktop.");
    const fs::path out = dir / "trace.txt";
    const std::string command =
        std::string("'") + TORVANEL_DESKTOP_PROGRAM + "' --headless --trace --script '" +
        (kSourceDir / g.script).string() + "' --seed " + std::to_string(g.seed) + " --writable '" +
        (dir / "data").string() + "' > '" + out.string() + "' 2> '" + (dir / "stderr.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string trace = fileText(out);
    const std::string now = hex(fnv1a64(trace));
    EXPECT_EQ(now, g.hash) << "the desktop program plays " << g.script << " otherwise; first differences:\n"
                           << firstDifferences(fs::exists(g.copy()) ? fileText(g.copy()) : "", trace);
#endif
}

// The matches the scripts play keep the turn cycle's contract (state/TurnPhase.h): every change
// of phase is one it allows, and the cycle of a turn is seen whole.
TEST_P(GoldenTrace, EveryPhaseChangeIsOneTheTurnCycleAllows) {
    std::vector<PhaseChange> changes;
    play(GetParam(), &changes);
    ASSERT_FALSE(changes.empty());
    const auto seen = [&](TurnPhase from, TurnPhase to) {
        for (const PhaseChange& c : changes)
            if ((c.from == from || from == TurnPhase::None) && c.to == to) return true;
        return false;
    };  // None: from any phase
    for (const PhaseChange& c : changes)
        EXPECT_TRUE(phaseChangeAllowed(c.from, c.to))
            << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to);
    EXPECT_TRUE(seen(TurnPhase::WaitThrow, TurnPhase::Thrown));
    EXPECT_TRUE(seen(TurnPhase::Thrown, TurnPhase::Moving));
    EXPECT_TRUE(seen(TurnPhase::None, TurnPhase::Over)) << "each script plays its match to its end";
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenTrace, testing::ValuesIn(readTable()),
                         [](const testing::TestParamInfo<Golden>& tested) {
                             std::string name = fs::path(tested.param.script).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(GoldenTraceTable, ListsTheSelfPlayingScripts) {
    const std::vector<Golden> rows = readTable();
    ASSERT_FALSE(rows.empty()) << "no rows in " << kTable.string();
    bool match = false;
    for (const Golden& g : rows) match = match || g.script == "programs/torvanel-sim/match.script";
    EXPECT_TRUE(match) << "the computer match plays itself and belongs in the table";
}

// The hash is the standard one, so that a trace can be checked with any FNV-1a tool.
TEST(GoldenTraceTable, HashIsFnv1a64) {
    EXPECT_EQ(hex(fnv1a64("")), "cbf29ce484222325");
    EXPECT_EQ(hex(fnv1a64("a")), "af63dc4c8601ec8c");
    EXPECT_EQ(hex(fnv1a64("foobar")), "85944171f73967e8");
}

}  // namespace
