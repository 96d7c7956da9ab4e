// Record files that are damaged, hostile or half-written, and files other plist readers must read.
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "RecordsFixture.h"

namespace records_test {
namespace {

namespace fs = std::filesystem;

const std::string kGood = plistOf({{"SaveKind_WinCount", "12"}, {"SaveKind_LoseCount", "3"}});

// The texts said on the platform log while it lives.
struct PlatformLogLines {
    std::vector<std::string> lines;
    PlatformLogLines() {
        eng::setPlatformLogSink(
            [](void* context, const char*, const char* text) {
                static_cast<PlatformLogLines*>(context)->lines.push_back(text);
            },
            this);
    }
    ~PlatformLogLines() { eng::setPlatformLogSink(nullptr, nullptr); }
    PlatformLogLines(const PlatformLogLines&) = delete;
    PlatformLogLines& operator=(const PlatformLogLines&) = delete;
};

// Files that cannot be read as a dictionary: every record keeps its initial value.
TEST_F(RecordsTest, UnreadableFilesLoadInitialValuesAndAreKeptAside) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"truncated", kGood.substr(0, kGood.size() / 2)},
        {"not XML", "SaveKind_WinCount=12\n"},
        {"binary", std::string("bplist00\0\xff\x01", 11)},
        {"root is an array",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>12</string></array></plist>"},
        {"root is a string", "<plist version=\"1.0\"><string>12</string></plist>"},
        {"too big", plistOf({{"SaveKind_WinCount", "12"}, {"padding", std::string(200000, 'x')}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextRun();
        std::remove(badPath().c_str());
        writeFile(recordPath(), c.bytes);
        EXPECT_EQ(state()->winCount, 0);
        EXPECT_EQ(state()->loseCount, 0);
        EXPECT_EQ(state()->localPlayerCount, 2);

        // The next save writes a fresh file holding only its own key; the old bytes are kept.
        state()->gameData_Save(_saveGameDataKind::Lose, 0);
        EXPECT_EQ(records(), (std::map<std::string, std::string>{{"SaveKind_LoseCount", "1"}}));
        bool kept = false;
        EXPECT_EQ(readFile(badPath(), &kept), c.bytes);
        EXPECT_TRUE(kept);
    }
}

// Whatever stands at a name (a damaged file kept before, a directory, a link, even one that
// leads nowhere) is left as it was: the damaged file goes under the first name where nothing
// stands, and so does the next one, beside it.
TEST_F(RecordsTest, DamagedFileIsKeptUnderAFreeNameAndNothingKeptIsReplaced) {
    const std::string damaged = "<plist><dict><key>SaveKind_WinCount</key>";
    enum class Kind { File, Directory, DanglingLink };
    struct Taken {
        const char* name;
        Kind kind;
    };
    struct Case {
        const char* what;
        std::vector<Taken> taken;  // names in the writable directory
        std::string keptAs, nextKeptAs;
    };
    const Case cases[] = {
        {"nothing there", {}, "GameData.plist.bad", "GameData.plist.bad.1"},
        {"a damaged file kept before",
         {{"GameData.plist.bad", Kind::File}},
         "GameData.plist.bad.1",
         "GameData.plist.bad.2"},
        {"a directory",
         {{"GameData.plist.bad", Kind::Directory}},
         "GameData.plist.bad.1",
         "GameData.plist.bad.2"},
        {"a link leading nowhere",
         {{"GameData.plist.bad", Kind::DanglingLink}},
         "GameData.plist.bad.1",
         "GameData.plist.bad.2"},
        {"a gap",
         {{"GameData.plist.bad", Kind::File}, {"GameData.plist.bad.2", Kind::Directory}},
         "GameData.plist.bad.1",
         "GameData.plist.bad.3"},
        {"past the tenth name",
         {{"GameData.plist.bad", Kind::File},
          {"GameData.plist.bad.1", Kind::File},
          {"GameData.plist.bad.2", Kind::File},
          {"GameData.plist.bad.3", Kind::File},
          {"GameData.plist.bad.4", Kind::File},
          {"GameData.plist.bad.5", Kind::File},
          {"GameData.plist.bad.6", Kind::File},
          {"GameData.plist.bad.7", Kind::File},
          {"GameData.plist.bad.8", Kind::Directory},
          {"GameData.plist.bad.9", Kind::File}},
         "GameData.plist.bad.10",
         "GameData.plist.bad.11"},
    };
    // What stood at a name before the saves, as it must still be after them.
    auto content = [&](const Taken& t) {
        switch (t.kind) {
            case Kind::File:
                return readFile(writableDir + t.name);
            case Kind::Directory:
                return readFile(writableDir + t.name + "/inside");
            case Kind::DanglingLink:
                return fs::read_symlink(writableDir + t.name).string();
        }
        return std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextRun();
        for (const auto& entry : fs::directory_iterator(writableDir)) fs::remove_all(entry.path());
        for (const Taken& t : c.taken) {
            const std::string at = writableDir + t.name;
            if (t.kind == Kind::File) writeFile(at, std::string("kept before at ") + t.name);
            if (t.kind == Kind::Directory) {
                fs::create_directory(at);
                writeFile(at + "/inside", "mine");
            }
            if (t.kind == Kind::DanglingLink) fs::create_symlink(writableDir + "nowhere", at);
        }
        std::vector<std::string> before;
        for (const Taken& t : c.taken) before.push_back(content(t));

        writeFile(recordPath(), damaged);
        state()->gameData_Save(_saveGameDataKind::Lose, 0);
        EXPECT_EQ(records(), (std::map<std::string, std::string>{{"SaveKind_LoseCount", "1"}}));
        bool kept = false;
        EXPECT_EQ(readFile(writableDir + c.keptAs, &kept), damaged);
        EXPECT_TRUE(kept);

        // The next damage goes beside it: the file kept first stays as it was.
        writeFile(recordPath(), "broken again");
        state()->gameData_Save(_saveGameDataKind::Lose, 0);
        EXPECT_EQ(records(), (std::map<std::string, std::string>{{"SaveKind_LoseCount", "2"}}));
        EXPECT_EQ(readFile(writableDir + c.keptAs), damaged) << "a kept file is never replaced";
        EXPECT_EQ(readFile(writableDir + c.nextKeptAs), "broken again");
        for (size_t i = 0; i < c.taken.size(); ++i)
            EXPECT_EQ(content(c.taken[i]), before[i]) << c.taken[i].name;
        EXPECT_FALSE(fs::exists(writableDir + "nowhere")) << "nothing was written through the link";
    }
}

// Every name taken: the damaged file stays where it is, unwritten, and nothing kept is touched.
// That save is a failed save: said (once a run, with the file's path), its records kept in memory;
// once a name is free again, the next save keeps the file there and writes every record.
TEST_F(RecordsTest, DamagedFileWithEveryNameTakenStaysAndTheSaveIsSaidToFail) {
    auto spare = [&](int i) { return i == 0 ? badPath() : badPath() + "." + std::to_string(i); };
    for (int i = 0; i <= hGamehandler::kDamagedRecordFileLastName; ++i) {
        if (i % 10 == 3) {
            fs::create_directory(spare(i));
        } else {
            writeFile(spare(i), "kept " + std::to_string(i));
        }
    }
    PlatformLogLines log;
    std::vector<std::string>& said = log.lines;
    writeFile(recordPath(), "not a plist");
    testing::internal::CaptureStderr();
    state()->gameData_Save(_saveGameDataKind::Lose, 0);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    state()->gameData_Save(_saveGameDataKind::Win, 0);
    EXPECT_EQ(readFile(recordPath()), "not a plist") << "never written over";
    for (int i = 0; i <= hGamehandler::kDamagedRecordFileLastName; ++i) {
        if (i % 10 != 3) {
            EXPECT_EQ(readFile(spare(i)), "kept " + std::to_string(i)) << spare(i);
        }
    }
    EXPECT_FALSE(fs::exists(spare(hGamehandler::kDamagedRecordFileLastName + 1)));
    ASSERT_EQ(said.size(), 1u) << "the failed save is said, once";
    EXPECT_NE(said[0].find(recordPath()), std::string::npos) << said[0];
    EXPECT_NE(stderrText.find(said[0]), std::string::npos) << stderrText;
    EXPECT_EQ(state()->loseCount, 1) << "the records stay in memory";
    EXPECT_EQ(state()->winCount, 1);

    fs::remove(spare(42));
    state()->gameData_Save(_saveGameDataKind::Lose, 0);
    EXPECT_EQ(readFile(spare(42)), "not a plist");
    EXPECT_EQ(records(),
              (std::map<std::string, std::string>{{"SaveKind_WinCount", "1"}, {"SaveKind_LoseCount", "2"}}));
    EXPECT_EQ(said.size(), 1u);
}

using Records = std::map<std::string, std::string>;

// The file breaks while the game runs, after it was read or written whole. The next save must
// still write every record that file held, as it is in memory, and keep the broken bytes aside.
TEST_F(RecordsTest, FileBrokenDuringTheRunKeepsEveryRecord) {
    const std::string full = plistOf({{"SaveKind_WinCount", "12"},
                                      {"SaveKind_LoseCount", "3"},
                                      {"SaveKind_MultiGamePoint", "250"},
                                      {"SaveKind_ServivialTopPoint", "40"},
                                      {"SaveKind_GameStartCount", "2"},
                                      {"eSaveKind_Sound", "0"},
                                      {"eSaveKind_SurvivalPlayCount", "1"},
                                      {"eSaveKind_Review", "1"},
                                      {"eSaveKind_234PMode", "4"},
                                      {"FromAnotherVersion", "kept"}});
    struct Case {
        const char* name;
        std::string damage;
    };
    const Case cases[] = {
        {"empty", ""},
        {"truncated", full.substr(0, full.size() / 2)},
        {"not XML", "SaveKind_WinCount=12\n"},
        {"too big", plistOf({{"padding", std::string(200000, 'x')}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextRun();
        std::remove(badPath().c_str());
        writeFile(recordPath(), full);
        state()->gameData_Save(_saveGameDataKind::Win, 0);          // read whole, written whole: 13
        state()->gameData_Save(_saveGameDataKind::GameStart, 0);    // 3
        state()->gameData_Save(_saveGameDataKind::SurvivalTip, 0);  // 2

        writeFile(recordPath(), c.damage);
        state()->gameData_Save(_saveGameDataKind::Lose, 0);
        EXPECT_EQ(records(), (Records{{"SaveKind_WinCount", "13"},
                                      {"SaveKind_LoseCount", "4"},
                                      {"SaveKind_MultiGamePoint", "250"},
                                      {"SaveKind_ServivialTopPoint", "40"},
                                      {"SaveKind_GameStartCount", "3"},
                                      {"eSaveKind_Sound", "0"},
                                      {"eSaveKind_SurvivalPlayCount", "2"},
                                      {"eSaveKind_Review", "1"},
                                      {"eSaveKind_234PMode", "4"},
                                      {"FromAnotherVersion", "kept"}}));
        EXPECT_EQ(readFile(badPath()), c.damage);

        nextRun();  // the next launch reads them all
        EXPECT_EQ(state()->winCount, 13);
        EXPECT_EQ(state()->loseCount, 4);
        EXPECT_EQ(hNetworkMessage::SharedInstance()->meInfo->point, 250);
        EXPECT_FALSE(hSound::sharedInstand()->soundOn);
        EXPECT_EQ(state()->localPlayerCount, 4);
    }
}

// Which records a rebuilt file holds: the keys of the last whole file of this run (read or
// written), each with its value in memory, which is the truth even where a write had failed.
// The launch and tip counters stop being written past their limit; there the file's last text
// stays.
bool failWrite(const char*) {
    return false;
}

TEST_F(RecordsTest, RebuiltFileHoldsTheKeysOfTheLastWholeFile) {
    const std::string broken = "<plist><dict><key>SaveKind_WinCount</key>";
    auto* files = eng::FileUtils::getInstance();
    struct Case {
        const char* name;
        std::function<void()> run;  // from a fresh state up to the moment the file breaks
        Records after;              // the file after one loss is saved over the broken one
    };
    const Case cases[] = {
        {"damaged since before the first read: only the new key",
         [&] {
             writeFile(recordPath(), broken);
             state();
         },
         {{"SaveKind_LoseCount", "1"}}},
        {"fresh install, then one save: that key",
         [&] { state()->gameData_Save(_saveGameDataKind::LocalPlayerCount, 3); },
         {{"eSaveKind_234PMode", "3"}, {"SaveKind_LoseCount", "1"}}},
        {"damaged at load, then a save that kept it aside and wrote a fresh file",
         [&] {
             writeFile(recordPath(), broken);
             state()->gameData_Save(_saveGameDataKind::Win, 0);
         },
         {{"SaveKind_WinCount", "1"}, {"SaveKind_LoseCount", "1"}}},
        {"a write failed: memory wins over the last whole file",
         [&] {
             plant({{"SaveKind_WinCount", "12"}, {"SaveKind_ServivialTopPoint", "40"}});
             files->setWriteStepHook(&failWrite);
             state()->gameData_Save(_saveGameDataKind::Win, 0);
             state()->gameData_Save(_saveGameDataKind::SurvivalTop, 90);
             files->setWriteStepHook(nullptr);
         },
         {{"SaveKind_WinCount", "13"}, {"SaveKind_ServivialTopPoint", "90"}, {"SaveKind_LoseCount", "1"}}},
        {"counters past their limit keep the file's text",
         [&] {
             plant({{"SaveKind_GameStartCount", "9"}, {"eSaveKind_SurvivalPlayCount", "5"}});
             state()->gameData_Save(_saveGameDataKind::GameStart, 0);
             state()->gameData_Save(_saveGameDataKind::SurvivalTip, 0);
         },
         {{"SaveKind_GameStartCount", "9"},
          {"eSaveKind_SurvivalPlayCount", "5"},
          {"SaveKind_LoseCount", "1"}}},
        {"counters up to their limit follow memory",
         [&] {
             plant({{"SaveKind_GameStartCount", "5"}, {"eSaveKind_SurvivalPlayCount", "4"}});
             state()->gameData_Save(_saveGameDataKind::GameStart, 0);
             state()->gameData_Save(_saveGameDataKind::SurvivalTip, 0);
         },
         {{"SaveKind_GameStartCount", "6"},
          {"eSaveKind_SurvivalPlayCount", "5"},
          {"SaveKind_LoseCount", "1"}}},
        {"values that were not strings are rewritten as text",
         [&] {
             writeFile(recordPath(),
                       "<plist version=\"1.0\"><dict><key>eSaveKind_Review</key><true/>"
                       "<key>SaveKind_WinCount</key><integer>8</integer></dict></plist>");
             state();
         },
         {{"eSaveKind_Review", "1"}, {"SaveKind_WinCount", "8"}, {"SaveKind_LoseCount", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextRun();
        std::remove(recordPath().c_str());
        c.run();
        writeFile(recordPath(), broken);
        state()->gameData_Save(_saveGameDataKind::Lose, 0);
        EXPECT_EQ(records(), c.after);
        EXPECT_EQ(readFile(badPath()), broken);
    }
}

// Keeping the broken file aside and then failing to write the fresh one must not leave the save
// after it facing no file at all, which would start it from nothing.
TEST_F(RecordsTest, FailedRebuildPutsTheBrokenFileBack) {
    const std::string broken = "not a plist";
    plant({{"SaveKind_WinCount", "12"}, {"SaveKind_LoseCount", "3"}});
    state();
    writeFile(recordPath(), broken);

    eng::FileUtils::getInstance()->setWriteStepHook(&failWrite);
    state()->gameData_Save(_saveGameDataKind::Win, 0);
    eng::FileUtils::getInstance()->setWriteStepHook(nullptr);
    EXPECT_EQ(readFile(recordPath()), broken);

    state()->gameData_Save(_saveGameDataKind::Lose, 0);
    EXPECT_EQ(records(), (Records{{"SaveKind_WinCount", "13"}, {"SaveKind_LoseCount", "4"}}));
    EXPECT_EQ(readFile(badPath()), broken);
}

// A save that cannot write (the write fails, or something that is no file stands where the record
// file goes): the first of the run is said on the platform log, with the file's path, and only
// that one; the records stay in memory, and the next save that can write stores them all.
TEST_F(RecordsTest, FailedSaveIsSaidOnceAndTheNextSaveWritesWhatItCouldNot) {
    struct Case {
        const char* name;
        std::function<void()> breakIt, mendIt;
    };
    auto* files = eng::FileUtils::getInstance();
    const Case cases[] = {
        {"the write fails", [&] { files->setWriteStepHook(&failWrite); },
         [&] { files->setWriteStepHook(nullptr); }},
        {"a directory in the file's place",
         [&] {
             std::remove(recordPath().c_str());
             fs::create_directory(recordPath());
         },
         [&] {
             fs::remove(recordPath());
             plant({{"SaveKind_WinCount", "12"}, {"SaveKind_ServivialTopPoint", "40"}});
         }},
    };
    PlatformLogLines log;
    std::vector<std::string>& said = log.lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextRun();
        plant({{"SaveKind_WinCount", "12"}, {"SaveKind_ServivialTopPoint", "40"}});
        state();
        said.clear();
        c.breakIt();
        testing::internal::CaptureStderr();
        state()->gameData_Save(_saveGameDataKind::SurvivalTop, 90);
        const std::string stderrText = testing::internal::GetCapturedStderr();
        state()->gameData_Save(_saveGameDataKind::Win, 0);
        ASSERT_EQ(said.size(), 1u) << "said once a run";
        EXPECT_NE(said[0].find(recordPath()), std::string::npos) << said[0];
        EXPECT_NE(stderrText.find(said[0]), std::string::npos) << stderrText;
        EXPECT_EQ(state()->survivalTopPoint, 90);
        EXPECT_EQ(state()->winCount, 13);

        c.mendIt();
        state()->gameData_Save(_saveGameDataKind::Lose, 0);
        EXPECT_EQ(records(), (Records{{"SaveKind_WinCount", "13"},
                                      {"SaveKind_ServivialTopPoint", "90"},
                                      {"SaveKind_LoseCount", "1"}}));
        c.breakIt();
        state()->gameData_Save(_saveGameDataKind::Lose, 0);
        c.mendIt();
        EXPECT_EQ(said.size(), 1u) << "a later failure of the same run is not said again";
    }
}

TEST_F(RecordsTest, ValuesAreReadByTheirLeadingNumber) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"42", 42},
        {"abc", 0},
        {"", 0},
        {"12abc", 12},
        {"-5", -5},
        {" 7", 7},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"0x10", 0},
        {"3.9", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        nextRun();
        plant({{"SaveKind_LoseCount", c.text}, {"eSaveKind_Sound", c.text}});
        EXPECT_EQ(state()->loseCount, c.value);
        EXPECT_EQ(hSound::sharedInstand()->soundOn, c.value != 0);
    }
}

TEST_F(RecordsTest, ValuesThatAreNotStringsStillLoad) {
    writeFile(recordPath(),
              "<plist version=\"1.0\"><dict><key>SaveKind_WinCount</key><integer>8</integer>"
              "<key>SaveKind_LoseCount</key><dict/><key>eSaveKind_Review</key><true/></dict></plist>");
    EXPECT_EQ(state()->winCount, 8);
    EXPECT_EQ(state()->loseCount, 0);
    EXPECT_TRUE(state()->reviewDone);
}

// The write is abandoned at each of its steps, as a crash there would leave it: the file on disk
// is always either the old one or the new one, whole, and the next launch reads it.
int g_failAt = 0;
const char* const kSteps[] = {"written", "synced", "renamed"};
bool failingHook(const char* step) {
    return std::string(step) != kSteps[g_failAt];
}

TEST_F(RecordsTest, InterruptedWriteNeverLosesRecords) {
    struct Case {
        int failAt;
        int winsAfterRestart;  // 12: the old file survived; 13: the new one is in place
    };
    const Case cases[] = {{0, 12}, {1, 12}, {2, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(kSteps[c.failAt]);
        nextRun();
        writeFile(recordPath(), kGood);
        state();
        g_failAt = c.failAt;
        eng::FileUtils::getInstance()->setWriteStepHook(&failingHook);
        state()->gameData_Save(_saveGameDataKind::Win, 0);
        eng::FileUtils::getInstance()->setWriteStepHook(nullptr);
        EXPECT_EQ(state()->winCount, 13) << "memory keeps the change";

        nextRun();  // the next launch
        EXPECT_EQ(state()->winCount, c.winsAfterRestart);
        EXPECT_EQ(state()->loseCount, 3);
        for (const auto& entry : fs::directory_iterator(writableDir)) {
            const std::string name = entry.path().filename().string();
            if (c.failAt < 2) {
                EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left behind: " << name;
            }
        }
    }
}

// A process killed during a save: a child process saves and dies at each step of the write (or
// between keeping a damaged file aside and writing the fresh one). What it leaves on disk must
// load at the next launch with every record either as before or as saved, and the next save must
// write a sound file whatever the dead process left behind.
const char* g_dieAt = "";
bool dyingHook(const char* step) {
    if (std::string(step) == g_dieAt) _exit(0);
    return true;
}

TEST_F(RecordsTest, KilledSaveNeverLosesRecords) {
    const std::string damaged = "<plist><dict><key>SaveKind_WinCount</key><string>1";
    struct Case {
        const char* dieAt;
        bool damagedBefore;  // the file on disk was unreadable before the save
        int winsAfterRestart;
        int losesAfterRestart;
    };
    const Case cases[] = {
        {"written", false, 12, 3},  // the temporary is whole, the old file untouched
        {"synced", false, 12, 3},
        {"renamed", false, 13, 3},  // the new file is in place
        // The damaged file was already kept aside: nothing readable was there to lose.
        {"written", true, 0, 0},
        {"renamed", true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dieAt << (c.damagedBefore ? " damaged" : ""));
        nextRun();
        for (const auto& entry : fs::directory_iterator(writableDir)) fs::remove(entry.path());
        writeFile(recordPath(), c.damagedBefore ? damaged : kGood);
        state();

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_dieAt = c.dieAt;
            eng::FileUtils::getInstance()->setWriteStepHook(&dyingHook);
            state()->gameData_Save(_saveGameDataKind::Win, 0);
            _exit(1);  // the hook never fired
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "died at its step";

        nextRun();  // the next launch
        EXPECT_EQ(state()->winCount, c.winsAfterRestart);
        EXPECT_EQ(state()->loseCount, c.losesAfterRestart);
        if (c.damagedBefore) {
            EXPECT_EQ(readFile(badPath()), damaged);
        }

        // The next save replaces whatever the dead process left, its temporary included.
        state()->gameData_Save(_saveGameDataKind::Lose, 0);
        for (const auto& entry : fs::directory_iterator(writableDir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left behind: " << name;
        }
        nextRun();
        EXPECT_EQ(state()->winCount, c.winsAfterRestart);
        EXPECT_EQ(state()->loseCount, c.losesAfterRestart + 1);
    }
}

TEST_F(RecordsTest, StandardPlistReaderReadsOurFile) {
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
    state()->gameData_Save(_saveGameDataKind::Win, 0);
    state()->gameData_Save(_saveGameDataKind::SurvivalTop, 1234);
    state()->gameData_Save(_saveGameDataKind::LocalPlayerCount, -3);
    const std::string cmd =
        "/usr/bin/python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
        "print(';'.join(k+'='+(v if isinstance(v,str) else 'NOT-A-STRING') for k,v in sorted(d.items())))\" "
        "'" +
        recordPath() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_EQ(out, "SaveKind_ServivialTopPoint=1234;SaveKind_WinCount=1;eSaveKind_234PMode=-3\n");
}

}  // namespace
}  // namespace records_test
