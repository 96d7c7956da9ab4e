// A match once it is under way: its frames ask the operating system nothing. Every picture and
// sound it needs was found on the way in, so a frame neither looks for a file nor reads one; the
// record file's save at the end of a match is its only disk work.
#include <sys/syscall.h>

#include <string>

#include "engine/io/FileUtils.h"
#include "support/MatchFixture.h"
#include "support/SystemCalls.h"

namespace {

class SteadyFrames : public support::MatchFixture {
protected:
    // Drawn into the headless device, as a frame of the phone library is.
    GameDriver::Options sessionOptions() const override {
        GameDriver::Options o = MatchFixture::sessionOptions();
        o.drawing = true;
        return o;
    }

    /// A match against the computer playing itself, past a throw of each face, so that every
    /// picture and sound of a turn has been used once.
    void underWay() {
        startMatch(GameMode::Computer);
        ASSERT_TRUE(untilWaiting());
        piece(0)->autoPlay = true;
        piece(1)->autoPlay = true;
        queueDice({1, 2, 3, 4, 5, 6, 2, 1});
        tapDice();
        advance(30);
        ASSERT_TRUE(board()) << "the match is still on";
        ASSERT_FALSE(board()->getChildByTag(BoardTag::Result));
    }

    static constexpr int kFrames = 1000;  // 16.7 s: several turns of both players
};

TEST_F(SteadyFrames, AThousandFramesLookUpNoFile) {
    underWay();
    const auto* files = eng::FileUtils::getInstance();
    const uint64_t lookups = files->fileLookups();
    const size_t sounds = played.size();
    frames(kFrames);
    EXPECT_GT(played.size(), sounds) << "the match went on: dice and steps were heard";
    EXPECT_EQ(files->fileLookups(), lookups);
    EXPECT_FALSE(board()->getChildByTag(BoardTag::Result)) << "still under way";
}

// The sanitizer build's runtime maps memory for its own allocator now and then: that is the
// sanitizer's, not the game's, and is left out.
TEST_F(SteadyFrames, AThousandFramesMakeNoSystemCall) {
    underWay();
    const auto calls = support::systemCallsOf([this] { frames(kFrames); });
    if (!calls) GTEST_SKIP() << "this process may not trace its children";
    std::string made;
    size_t count = 0;
    for (const support::SystemCall& c : *calls) {
        if (support::fromSanitizer(c)) continue;
        ++count;
        made += "\n  " + std::to_string(c.number) + " from " + c.from;
    }
    EXPECT_EQ(count, 0u) << "system calls, by number:" << made;
}

}  // namespace
