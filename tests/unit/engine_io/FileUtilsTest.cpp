#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TempDirTest.h"
#include "engine/io/FileUtils.h"

namespace {

using eng::FileUtils;

class Files : public iotest::TempDirTest {};

// The step at which the simulated crash happens; the hook stops the write there.
const char* g_stopAt = nullptr;
bool stopAtStep(const char* step) {
    return g_stopAt == nullptr || std::string(step) != g_stopAt;
}

TEST_F(Files, AtomicWriteInterruptedAtEachStep) {
    struct Case {
        const char* step;
        bool expectNewContent;
    };
    // Before the rename the old file must be whole; after it the new one is.
    const Case cases[] = {{"written", false}, {"synced", false}, {"renamed", true}};
    auto* files = FileUtils::getInstance();
    const std::string path = dir + "GameData.plist";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        writeRaw(path, "old contents");
        g_stopAt = c.step;
        files->setWriteStepHook(stopAtStep);
        EXPECT_FALSE(files->writeStringToFile("new contents", path));
        files->setWriteStepHook(nullptr);
        g_stopAt = nullptr;
        EXPECT_EQ(readRaw(path), c.expectNewContent ? "new contents" : "old contents");
        EXPECT_EQ(listDir(), std::vector<std::string>{"GameData.plist"}) << "no temporary left behind";
    }
    EXPECT_TRUE(files->writeStringToFile("final", path));
    EXPECT_EQ(readRaw(path), "final");
    EXPECT_EQ(listDir(), std::vector<std::string>{"GameData.plist"});
}

// A writer killed between writing its temporary and the rename leaves that temporary behind; the
// next write of the same file clears it, so the directory does not fill with them.
bool dieAfterWriting(const char* step) {
    if (std::string(step) == "written") _exit(0);
    return true;
}

// The pid of a child process that has already ended.
pid_t endedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST_F(Files, TemporaryOfAKilledWriterIsClearedByTheNextWrite) {
    auto* files = FileUtils::getInstance();
    const std::string path = dir + "GameData.plist";
    writeRaw(path, "old contents");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files->setWriteStepHook(dieAfterWriting);
        (void)files->writeStringToFile("lost contents", path);  // the hook ends the process midway
        _exit(1);                                               // the hook never fired
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "died after writing";
    const std::string left = "GameData.plist.tmp-" + std::to_string(child);
    ASSERT_EQ(listDir(), (std::vector<std::string>{"GameData.plist", left}));

    EXPECT_TRUE(files->writeStringToFile("new contents", path));
    EXPECT_EQ(readRaw(path), "new contents");
    EXPECT_EQ(listDir(), std::vector<std::string>{"GameData.plist"});
}

// Only temporaries of the file being written whose writer has ended go: a writer still running
// (here the process that started the tests) may be about to rename its temporary, and other
// files' temporaries are cleared by writes of those files.
TEST_F(Files, OnlyTemporariesOfEndedWritersOfTheSameFileAreCleared) {
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(getppid());
    struct Case {
        std::string name;
        bool cleared;
    };
    const Case cases[] = {
        {"GameData.plist.tmp-" + ended, true},
        {"GameData.plist.tmp-" + running, false},
        {"UserDefault.xml.tmp-" + ended, false},
        {"OldGameData.plist.tmp-" + ended, false},
        {"GameData.plist.tmp-" + ended + "x", false},
        {"GameData.plist.tmp-0" + ended, false},
        {"GameData.plist.tmp-", false},
        {"GameData.plist.tmp-0", false},
        {"GameData.plist.tmp-99999999999", false},
        {"GameData.plist.bad", false},
    };
    std::vector<std::string> expected = {"GameData.plist"};
    for (const Case& c : cases) {
        writeRaw(dir + c.name, "leftover");
        if (!c.cleared) expected.push_back(c.name);
    }
    std::sort(expected.begin(), expected.end());

    EXPECT_TRUE(FileUtils::getInstance()->writeStringToFile("records", dir + "GameData.plist"));
    EXPECT_EQ(listDir(), expected);
    EXPECT_EQ(readRaw(dir + "GameData.plist"), "records");
}

// The change listener hears of every file written, removed or renamed, once it is done, and of
// nothing that failed: a platform that copies the writable directory to lasting storage after a
// change misses none and copies nothing for a failed write.
TEST_F(Files, ChangeListenerHearsOfEveryDoneChangeAndNoFailedOne) {
    auto* files = FileUtils::getInstance();
    std::vector<std::string> told;
    files->setChangeListener([&](const std::string& path) { told.push_back(path); });
    const std::string a = dir + "a.plist", b = dir + "b.plist";
    struct Case {
        const char* what;
        std::function<bool()> change;
        bool done;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"write", [&] { return files->writeStringToFile("1", a); }, true, {a}},
        {"write stopped before its rename",
         [&] {
             g_stopAt = "synced";
             files->setWriteStepHook(stopAtStep);
             const bool ok = files->writeStringToFile("2", a);
             files->setWriteStepHook(nullptr);
             g_stopAt = nullptr;
             return ok;
         },
         false,
         {}},
        {"write into no directory",
         [&] { return files->writeStringToFile("3", dir + "no/such/file"); },
         false,
         {}},
        {"rename", [&] { return files->renameFile(a, b); }, true, {a, b}},
        {"rename of a missing file", [&] { return files->renameFile(a, b); }, false, {}},
        {"remove", [&] { return files->removeFile(b); }, true, {b}},
        {"remove of a missing file", [&] { return files->removeFile(b); }, false, {}},
        {"plist write", [&] { return files->writeValueMapToFile(eng::ValueMap{}, a); }, true, {a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        EXPECT_EQ(c.change(), c.done);
        EXPECT_EQ(told, c.heard);
    }
    files->setChangeListener(nullptr);
    told.clear();
    EXPECT_TRUE(files->writeStringToFile("4", a));
    EXPECT_TRUE(told.empty()) << "nobody listens any more";
}

TEST_F(Files, WriteFailsCleanlyWhereNothingCanBeWritten) {
    auto* files = FileUtils::getInstance();
    EXPECT_FALSE(files->writeStringToFile("x", dir + "no/such/dir/file"));
    EXPECT_FALSE(files->writeStringToFile("x", dir));
    EXPECT_FALSE(files->writeStringToFile("x", ""));
    EXPECT_TRUE(listDir().empty());
}

// A move to a new name refuses whatever stands there, a dangling link included, and leaves both
// sides as they were; where nothing stands it moves the file.
TEST_F(Files, MoveToANewNameNeverReplacesAnything) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        void (*plant)(const std::string& to);  // nullptr: nothing there
    };
    const Case cases[] = {
        {"nothing", nullptr},
        {"a file", [](const std::string& to) { writeRaw(to, "kept"); }},
        {"a directory", [](const std::string& to) { fs::create_directory(to); }},
        {"a dangling link", [](const std::string& to) { fs::create_symlink(to + ".nowhere", to); }},
    };
    auto* files = FileUtils::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string from = dir + "from", to = dir + "to";
        writeRaw(from, "moving");
        if (c.plant) c.plant(to);
        EXPECT_EQ(files->renameFileToNewName(from, to), c.plant == nullptr);
        if (c.plant == nullptr) {
            EXPECT_FALSE(fs::exists(from));
            EXPECT_EQ(readRaw(to), "moving");
        } else {
            EXPECT_EQ(readRaw(from), "moving");
            if (fs::is_regular_file(to)) {
                EXPECT_EQ(readRaw(to), "kept");
            }
        }
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    }
    EXPECT_FALSE(files->renameFileToNewName(dir + "missing", dir + "to"));
}

TEST_F(Files, SearchPathsResolveInOrderAndStayInside) {
    namespace fs = std::filesystem;
    fs::create_directories(dir + "a/sound");
    fs::create_directories(dir + "b/sound");
    writeRaw(dir + "a/sound/button.ogg", "A");
    writeRaw(dir + "b/sound/button.ogg", "B");
    writeRaw(dir + "b/only.txt", "only b");
    writeRaw(dir + "secret.txt", "outside");
    auto* files = FileUtils::getInstance();
    files->setSearchPaths({dir + "a", dir + "b/"});

    EXPECT_EQ(files->fullPathForFilename("sound/button.ogg"), dir + "a/sound/button.ogg");
    EXPECT_EQ(files->fullPathForFilename("only.txt"), dir + "b/only.txt");
    EXPECT_EQ(files->getStringFromFile("only.txt").value_or(""), "only b");
    files->addSearchPath(dir + "b", true);
    EXPECT_EQ(files->fullPathForFilename("sound/button.ogg"), dir + "b/sound/button.ogg");

    struct Miss {
        std::string path;
        const char* why;
    };
    const Miss misses[] = {
        {"missing.png", "not there"},
        {"", "empty"},
        {"../secret.txt", "climbs out of the search directory"},
        {"sound/../../secret.txt", "climbs out halfway"},
        {"sound", "a directory is not a file"},
        {dir + "nothing", "absolute and missing"},
    };
    for (const Miss& m : misses) {
        EXPECT_EQ(files->fullPathForFilename(m.path), "") << m.why;
        EXPECT_FALSE(files->isFileExist(m.path)) << m.why;
        EXPECT_FALSE(files->getStringFromFile(m.path)) << m.why;
    }
    EXPECT_TRUE(files->isFileExist(dir + "secret.txt")) << "absolute paths are used as they are";
}

TEST_F(Files, ReadingStopsAtTheSizeCap) {
    auto* files = FileUtils::getInstance();
    writeRaw(dir + "f.txt", std::string(100, 'x'));
    EXPECT_EQ(files->getStringFromFile(dir + "f.txt", 100).value_or("").size(), 100u);
    EXPECT_FALSE(files->getStringFromFile(dir + "f.txt", 99));
    writeRaw(dir + "empty.txt", "");
    EXPECT_EQ(files->getStringFromFile(dir + "empty.txt").value_or("?"), "");
}

TEST_F(Files, WritablePathEndsWithSlashAndIsCreated) {
    auto* files = FileUtils::getInstance();
    files->setWritablePath(dir + "deeper/still");
    EXPECT_EQ(files->getWritablePath(), dir + "deeper/still/");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "deeper/still"));
}

// A relative writable directory is the working directory's, as a program's command-line paths
// are, and keeps naming that place when the working directory changes afterwards. What is written
// there is read back, though the asset search path (where relative names are looked up) does not
// hold it.
TEST_F(Files, RelativeWritablePathIsTakenFromTheWorkingDirectory) {
    namespace fs = std::filesystem;
    fs::create_directories(dir + "work");
    fs::create_directories(dir + "assets");
    struct Case {
        const char* asked;
        std::string expected;
    };
    const Case cases[] = {
        {"rel", dir + "work/rel"},                 // as given on a command line
        {"rel/deeper/", dir + "work/rel/deeper"},  // nested, with its slash
        {"./dot", dir + "work/dot"},
        {"../beside", dir + "beside"},  // beside the working directory
        {"", dir + "work"},             // the working directory itself
    };
    auto* files = FileUtils::getInstance();
    files->setSearchPaths({dir + "assets"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("asked \"") + c.asked + "\"");
        {
            iotest::ScopedWorkingDir inWork(dir + "work");
            files->setWritablePath(c.asked);
        }
        const std::string writable = files->getWritablePath();
        ASSERT_TRUE(fs::path(writable).is_absolute()) << writable;
        EXPECT_EQ(writable.back(), '/');
        std::error_code ec;
        EXPECT_TRUE(fs::is_directory(c.expected)) << "created";
        EXPECT_TRUE(fs::equivalent(writable, c.expected, ec)) << writable;

        const std::string record = writable + "GameData.plist";
        ASSERT_TRUE(files->writeValueMapToFile({{"SaveKind_GameStartCount", eng::Value("2")}}, record));
        EXPECT_TRUE(files->isFileExist(record));
        const std::optional<eng::ValueMap> read = files->readValueMapFile(record);
        ASSERT_TRUE(read);
        const eng::ValueMap& back = *read;
        EXPECT_EQ(back.count("SaveKind_GameStartCount") ? back.at("SaveKind_GameStartCount").asString() : "",
                  "2");
        EXPECT_TRUE(files->removeFile(record));
    }
}

}  // namespace

namespace {

// An asset path is looked up once; the answer, found or not, stays until the search path changes.
TEST_F(Files, AssetPathsAreLookedUpOnceUntilTheSearchPathChanges) {
    namespace fs = std::filesystem;
    fs::create_directories(dir + "a");
    fs::create_directories(dir + "b");
    writeRaw(dir + "a/pic.png", "A");
    auto* files = FileUtils::getInstance();
    files->setSearchPaths({dir + "a", dir + "b"});

    struct Ask {
        std::string path;
        std::string expected;
        uint64_t lookups;  // what asking costs the first and the second time
    };
    const Ask asks[] = {
        {"pic.png", dir + "a/pic.png", 1},  // found in the first directory
        {"late.png", "", 2},                // missing: both directories asked
    };
    for (const Ask& a : asks) {
        SCOPED_TRACE(a.path);
        const uint64_t before = files->fileLookups();
        EXPECT_EQ(files->fullPathForFilename(a.path), a.expected);
        EXPECT_EQ(files->fileLookups() - before, a.lookups);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(files->fullPathForFilename(a.path), a.expected);
        EXPECT_EQ(files->fileLookups() - before, a.lookups) << "asked again: answered from memory";
    }

    // A file that appears later is found once the search path changes, and a directory put in
    // front takes over a path already resolved.
    writeRaw(dir + "b/late.png", "B");
    writeRaw(dir + "b/pic.png", "B");
    EXPECT_EQ(files->fullPathForFilename("late.png"), "") << "the miss is remembered";
    files->addSearchPath(dir + "b", true);
    EXPECT_EQ(files->fullPathForFilename("late.png"), dir + "b/late.png");
    EXPECT_EQ(files->fullPathForFilename("pic.png"), dir + "b/pic.png");
    files->setSearchPaths({dir + "a"});
    EXPECT_EQ(files->fullPathForFilename("pic.png"), dir + "a/pic.png");
    EXPECT_EQ(files->fullPathForFilename("late.png"), "");

    // Absolute paths (the writable directory's files) are asked every time: they come and go.
    const uint64_t before = files->fileLookups();
    EXPECT_TRUE(files->isFileExist(dir + "a/pic.png"));
    fs::remove(dir + "a/pic.png");
    EXPECT_FALSE(files->isFileExist(dir + "a/pic.png"));
    EXPECT_EQ(files->fileLookups() - before, 2u);
}

}  // namespace
