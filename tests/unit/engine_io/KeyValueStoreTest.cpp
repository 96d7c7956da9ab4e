/*
 * Checks that stored values survive a flush and a new read, and what happens to them when the file
 * is damaged or cannot be written. Each test starts from an empty writable directory and a new
 * engine supplied by TempDirTest. Values are written through the singleton, then reopen() drops
 * its memory, so what is read afterwards can come only from UserDefault.xml. A store pointer taken
 * before reopen() is dead after it and has to be fetched again.
 */
#include <gtest/gtest.h>

#include "TempDirTest.h"
#include "engine/io/KeyValueStore.h"

namespace {

using eng::KeyValueStore;

class Store : public iotest::TempDirTest {
protected:
    // What a new launch sees: the store read again from its file.
    KeyValueStore* reopen() {
        // Destroying the instance does not flush it, which UnflushedValuesAreNotWritten relies on;
        // a test that wants its values back calls flush() first.
        KeyValueStore::destroyInstance();
        return KeyValueStore::getInstance();
    }
};

TEST_F(Store, ValuesSurviveFlushAndReload) {
    auto* store = KeyValueStore::getInstance();
    EXPECT_EQ(store->getIntegerForKey("POLICY_VER", -1), -1);
    EXPECT_EQ(store->getStringForKey("AGREE_SAVETIME", "none"), "none");
    store->setIntegerForKey("POLICY_VER", 3);
    // This is INT_MIN, spelled as a subtraction because 2147483648 does not fit an int and its
    // negation would have a wider type.
    store->setIntegerForKey("NEG", -2147483647 - 1);
    store->setStringForKey("AGREE_SAVETIME", "1767225600");
    // Markup characters next to a three-byte UTF-8 character: the text comes back equal only if
    // the writer escapes the former and leaves the latter whole.
    store->setStringForKey("TEXT", "<&>\xEC\x95\x88");
    store->setStringForKey("GONE", "x");
    store->deleteValueForKey("GONE");
    ASSERT_TRUE(store->flush());

    store = reopen();
    EXPECT_EQ(store->getIntegerForKey("POLICY_VER"), 3);
    EXPECT_EQ(store->getIntegerForKey("NEG"), -2147483647 - 1);
    EXPECT_EQ(store->getStringForKey("AGREE_SAVETIME"), "1767225600");
    EXPECT_EQ(store->getStringForKey("TEXT"), "<&>\xEC\x95\x88");
    EXPECT_FALSE(store->hasKey("GONE"));
    EXPECT_EQ(store->values().size(), 4u);
    // The exact listing also proves that a successful flush leaves no temporary file and no ".bad"
    // copy behind.
    EXPECT_EQ(listDir(), std::vector<std::string>{"UserDefault.xml"});
}

// The store's file lies in the writable directory, never in the asset search path: a relative
// writable directory must not make a new launch miss the file (and set it aside as damaged).
TEST_F(Store, ValuesSurviveAReloadFromARelativeWritablePath) {
    std::filesystem::create_directories(dir + "assets");
    iotest::ScopedWorkingDir inDir(dir);
    eng::FileUtils::getInstance()->setSearchPaths({dir + "assets"});
    eng::FileUtils::getInstance()->setWritablePath("rel");
    KeyValueStore::getInstance()->setIntegerForKey("POLICY_VER", 3);
    ASSERT_TRUE(KeyValueStore::getInstance()->flush());

    EXPECT_EQ(reopen()->getIntegerForKey("POLICY_VER", -1), 3);
    EXPECT_FALSE(std::filesystem::exists(dir + "rel/UserDefault.xml.bad"));
    EXPECT_TRUE(std::filesystem::exists(dir + "rel/UserDefault.xml"));
}

TEST_F(Store, UnflushedValuesAreNotWritten) {
    KeyValueStore::getInstance()->setIntegerForKey("A", 1);
    EXPECT_FALSE(reopen()->hasKey("A"));
}

TEST_F(Store, DamagedFileReadsEmptyAndIsKeptAside) {
    writeRaw(dir + "UserDefault.xml", "<plist><dict><key>POLICY_VER</key>");
    auto* store = KeyValueStore::getInstance();
    EXPECT_EQ(store->getIntegerForKey("POLICY_VER", 7), 7);
    store->setIntegerForKey("POLICY_VER", 1);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(readRaw(dir + "UserDefault.xml.bad"), "<plist><dict><key>POLICY_VER</key>");
    EXPECT_EQ(reopen()->getIntegerForKey("POLICY_VER"), 1);
}

TEST_F(Store, FailedFlushKeepsTheValuesInMemory) {
    // The path is set first and its directory removed afterwards, so that a plain file can take
    // its place and the flush has nowhere to write.
    eng::FileUtils::getInstance()->setWritablePath(dir + "sub");
    std::filesystem::remove_all(dir + "sub");
    writeRaw(dir + "sub", "a file where the directory should be");
    auto* store = KeyValueStore::getInstance();
    store->setStringForKey("K", "v");
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->getStringForKey("K"), "v");
}

}  // namespace
