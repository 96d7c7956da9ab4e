// The journal of an interrupted match: what it writes and reads back, and what it refuses.
#include <filesystem>
#include <fstream>

#include "MatchJournal.h"
#include "SdlRenderFixture.h"

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

// Puts MatchJournal to work on real files in the fixture's directory. The first test takes a
// journal through a match, from begin and setFrameBase through inputs and checks on both sides of
// matchOn, reads it back with pending, then resumes a second journal from that session and ends
// the match. The second test writes journal text by hand and asks pending only whether it offers a
// session.
class MatchJournalTest : public SdlRenderFixture {
protected:
    std::string dir() const { return dir_.string() + "/"; }
    void writeJournal(const std::string& text) const {
        // The stream creates no directories, so without this the write would fail silently and
        // pending would have no file to judge.
        fs::create_directories(dir_ / MatchJournal::kDirName);
        std::ofstream(dir_ / MatchJournal::kDirName / MatchJournal::kFileName) << text;
    }
};

TEST_F(MatchJournalTest, WhatAMatchWritesReadsBackAndGoesWithTheMatch) {
    std::ofstream(dir_ / "GameData.plist") << "records at the launch";
    MatchJournal journal(dir());
    // The launch contents of GameData.plist must be taken by now: the next line overwrites the
    // file, and the session must still hold the first text.
    journal.begin(77, 1767225600, 3);
    std::ofstream(dir_ / "GameData.plist") << "records written later";
    // Journal frames count from this base, so after one driven frame the touch belongs to frame 1,
    // and after the second the key belongs to frame 2.
    journal.setFrameBase(eng::Director::getInstance()->getTotalFrames());
    driver_->frames(1);
    journal.input({false, eng::EventDispatcher::TouchPhase::BEGAN, 1, eng::Vec2(137.25f, 472.1f),
                   eng::KeyCode::NONE, false});
    journal.check(0x1234);  // before the match: kept in memory only
    EXPECT_FALSE(journal.pending()) << "nothing on disk before a match";
    journal.matchOn(true);
    driver_->frames(1);
    journal.moved(true);
    journal.input({true, eng::EventDispatcher::TouchPhase::BEGAN, 0, eng::Vec2(), eng::KeyCode::BACK, true});
    journal.check(0xfeedface);

    const std::optional<MatchJournal::Session> s = journal.pending();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->seed, 77u);
    EXPECT_EQ(s->language, 3);
    EXPECT_EQ(s->files.at("GameData.plist"), "records at the launch");
    ASSERT_EQ(s->inputs.size(), 2u);
    const auto& touch = s->inputs.begin()->second;
    EXPECT_EQ(s->inputs.begin()->first, 1u);
    EXPECT_FALSE(touch.isKey);
    EXPECT_EQ(touch.location, eng::Vec2(137.25f, 472.1f)) << "exactly, not rounded";
    EXPECT_TRUE(s->inputs.rbegin()->second.isKey);
    EXPECT_EQ(s->inputs.rbegin()->first, 2u);
    EXPECT_EQ(s->background.count(3), 1u) << "a move goes before the next frame";
    EXPECT_EQ(s->checks.size(), 2u);
    EXPECT_EQ(s->lastCheckFrame(), 2u);

    // Carried on from the session it writes the same journal again.
    MatchJournal again(dir());
    again.resume(*s);
    // No frame has run since the last check, so a base two frames back makes this frame 2 again.
    // The repeated check is kept beside the first, hence count(2) is 2.
    again.setFrameBase(eng::Director::getInstance()->getTotalFrames() - 2);
    again.check(0xfeedface);
    const std::optional<MatchJournal::Session> t = again.pending();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->inputs.size(), 2u);
    EXPECT_EQ(t->checks.count(2), 2u);

    again.matchOn(false);
    EXPECT_FALSE(again.pending());
    EXPECT_FALSE(fs::exists(dir_ / MatchJournal::kDirName));
}

TEST_F(MatchJournalTest, AJournalItCouldNotHaveWrittenIsNotOffered) {
    const std::string head = "torvanel-journal 1\nseed 5\nclock 0\nlang 0\n";
    const struct Case {
        const char* what;
        // A std::string built with a length, because the last case starts with a zero byte that
        // would end a C string at once.
        std::string text;
        bool offered;
    } cases[] = {
        {"a good one", head + "3 t 0 0 0x1p+4 0x1p+5\n9 c abc\n", true},
        {"no check", head + "3 t 0 0 0x1p+4 0x1p+5\n", false},
        {"another version", "torvanel-journal 2\nseed 5\nclock 0\nlang 0\n9 c abc\n", false},
        {"no seed", "torvanel-journal 1\nclock 0\nlang 0\n9 c abc\n", false},
        {"an unknown line", head + "3 z\n9 c abc\n", false},
        {"a touch phase that is none", head + "3 t 7 0 1 1\n9 c abc\n", false},
        {"a cut touch", head + "3 t 0 0\n9 c abc\n", false},
        {"a frame that is no number", head + "3x k 6 1\n9 c abc\n", false},
        {"a negative frame", head + "-3 k 6 1\n9 c abc\n", false},
        {"frame 0", head + "0 k 6 1\n9 c abc\n", false},
        {"beyond ten hours", head + "2160001 c abc\n", false},
        {"an empty file", "", false},
        {"bytes", std::string("\0\xff\xfe torvanel", 12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeJournal(c.text);
        EXPECT_EQ(MatchJournal(dir()).pending().has_value(), c.offered);
    }
}

}  // namespace
}  // namespace desktop_test
