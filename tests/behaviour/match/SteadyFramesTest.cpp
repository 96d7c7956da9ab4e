// A match once it is under way, in each mode that plays on the board: its frames ask the operating
// system nothing. Every picture, sound and particle file the mode needs was loaded when its board
// was built, so a frame neither looks for a file nor reads one, whatever the dice show first; the
// record file's save at the end of a match is its only disk work.
#include <sys/syscall.h>

#include <string>

#include "engine/io/FileUtils.h"
#include "support/OnlineFixture.h"
#include "support/SystemCalls.h"

namespace {

class SteadyFrames;

/// One mode: how its match starts (up to its first open throw) and how a stretch of it is played
/// on from there, the dice as the random engine throws them.
struct Mode {
    const char* name;
    void (*start)(SteadyFrames&);
    void (*play)(SteadyFrames&);  // kFrames frames of the match under way
};

void PrintTo(const Mode& mode, std::ostream* out) {
    *out << mode.name;
}

class SteadyFrames : public support::OnlineFixture, public ::testing::WithParamInterface<Mode> {
public:
    // Drawn into the headless device, as a frame of the phone library is.
    GameDriver::Options sessionOptions() const override {
        GameDriver::Options o = OnlineFixture::sessionOptions();
        o.drawing = true;
        return o;
    }

    static constexpr int kFrames = 1000;  // 16.7 s: several turns of every piece

    // Against the computer: both pieces throw by themselves.
    static void openComputer(SteadyFrames& t) {
        t.startMatch(GameMode::Computer);
        ASSERT_TRUE(t.untilWaiting());
        t.piece(0)->autoPlay = true;
        t.piece(1)->autoPlay = true;
        t.tapDice();  // the first throw is open already; the pieces throw by themselves from then on
    }
    // Survival: the player's piece throws by itself; the enemies come, move and fire as they do.
    static void openSurvival(SteadyFrames& t) {
        t.startSurvival();
        ASSERT_EQ(t.phase(), TurnPhase::WaitThrow);
        t.piece(0)->autoPlay = true;
        t.tapDice();
    }
    static void runFrames(SteadyFrames& t) { t.frames(kFrames); }
    // Online: this phone throws at each of its turns, the other phone's throws and turn-overs
    // arrive as messages, one frame after another.
    static void playOnline(SteadyFrames& t) {
        static constexpr int kOpponentFaces[] = {3, 5, 2, 6, 1, 4};
        size_t next = 0;
        for (int f = 0; f < kFrames; ++f) {
            if (t.phase() == TurnPhase::WaitThrow && !t.board()->getChildByTag(BoardTag::TurnPanel))
                t.tapDice();
            else if (t.phase() == TurnPhase::OpponentThrow)
                t.message({'m', kOpponentFaces[next++ % std::size(kOpponentFaces)]});
            else if (t.phase() == TurnPhase::OpponentMoved)
                t.message('t');
            t.frames(1);
        }
    }

    static void openOnline(SteadyFrames& t) { t.startOnline(); }

    void expectStillOn() {
        ASSERT_TRUE(board()) << "the match is still on";
        EXPECT_FALSE(board()->getChildByTag(BoardTag::Result)) << "still under way";
    }
};

INSTANTIATE_TEST_SUITE_P(
    Modes, SteadyFrames,
    ::testing::Values(Mode{"computer", SteadyFrames::openComputer, SteadyFrames::runFrames},
                      Mode{"survival", SteadyFrames::openSurvival, SteadyFrames::runFrames},
                      Mode{"online", SteadyFrames::openOnline, SteadyFrames::playOnline}),
    [](const ::testing::TestParamInfo<Mode>& mode) { return std::string(mode.param.name); });

TEST_P(SteadyFrames, AThousandFramesLookUpNoFile) {
    GetParam().start(*this);
    if (HasFatalFailure()) return;
    const auto* files = eng::FileUtils::getInstance();
    const uint64_t lookups = files->fileLookups();
    const size_t sounds = played.size();
    GetParam().play(*this);
    EXPECT_GT(played.size(), sounds) << "the match went on: dice and steps were heard";
    EXPECT_EQ(files->fileLookups(), lookups);
    expectStillOn();
}

// The sanitizer build's runtime maps memory for its own allocator now and then: that is the
// sanitizer's, not the game's, and is left out.
TEST_P(SteadyFrames, AThousandFramesMakeNoSystemCall) {
    GetParam().start(*this);
    if (HasFatalFailure()) return;
    const auto calls = support::systemCallsOf([this] { GetParam().play(*this); });
    if (!calls) GTEST_SKIP() << "this process may not trace its children";
    std::string made;
    size_t count = 0;
    for (const support::SystemCall& c : *calls) {
        if (support::fromSanitizer(c)) continue;
        ++count;
        made += "\n  " + std::to_string(c.number) + " from " + c.from;
    }
    EXPECT_EQ(count, 0u) << "system calls, by number:" << made;
    expectStillOn();
}

}  // namespace
