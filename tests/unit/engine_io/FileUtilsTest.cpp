#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

TEST_F(Files, WriteFailsCleanlyWhereNothingCanBeWritten) {
    auto* files = FileUtils::getInstance();
    EXPECT_FALSE(files->writeStringToFile("x", dir + "no/such/dir/file"));
    EXPECT_FALSE(files->writeStringToFile("x", dir));
    EXPECT_FALSE(files->writeStringToFile("x", ""));
    EXPECT_TRUE(listDir().empty());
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

}  // namespace
