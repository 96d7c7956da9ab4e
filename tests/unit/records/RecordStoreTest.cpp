// The record store: initial values, every save kind, the launch and tip counters, and the
// achievement reports that follow a record change.
#include <climits>

#include "RecordsFixture.h"
#include "app/AppMain.h"
#include "state/RecordConstants.h"

namespace records_test {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Every key with a value that no save kind below produces by accident.
const Entries kFullFile = {
    {"SaveKind_WinCount", "99"},          {"SaveKind_LoseCount", "5"},
    {"SaveKind_MultiGamePoint", "100"},   {"SaveKind_ServivialTopPoint", "40"},
    {"SaveKind_GameStartCount", "3"},     {"eSaveKind_Sound", "1"},
    {"eSaveKind_SurvivalPlayCount", "2"}, {"eSaveKind_Review", "0"},
    {"eSaveKind_234PMode", "3"},
};

// Several initial values are not zero: the side bar and sound are on and the local player count is
// 2. A missing record therefore can't be treated as a stored 0.
TEST_F(RecordsTest, FreshInstallStartsFromInitialValuesAndWritesNothing) {
    hGamehandler* s = state();
    EXPECT_TRUE(s->sideBarToggle);
    EXPECT_EQ(s->localPlayerCount, 2);
    EXPECT_EQ(s->survivalTopPoint, 0);
    EXPECT_EQ(s->survivalPoint, 0);
    EXPECT_EQ(s->winCount, 0);
    EXPECT_EQ(s->loseCount, 0);
    EXPECT_EQ(s->survivalPlayCount, 0);
    EXPECT_FALSE(s->reviewDone);
    EXPECT_EQ(s->turnPhase, TurnPhase::None);
    EXPECT_EQ(s->gameMode, GameMode::Menu);
    EXPECT_EQ(s->gameStartCount, 0);
    EXPECT_TRUE(hSound::sharedInstand()->soundOn);
    EXPECT_EQ(hNetworkMessage::SharedInstance()->meInfo->point, 0);
    // The stream opens only if the file exists, so this shows that loading and reading the records
    // did not create it.
    EXPECT_FALSE(std::ifstream(recordPath()).good());
}

// The save adds its key to what the file held, here nothing, and doesn't write out the other
// records at their initial values. The count goes from 0 to 1 although the value passed is 0.
TEST_F(RecordsTest, FirstSaveCreatesAFileWithOnlyThatKey) {
    state()->gameData_Save(_saveGameDataKind::Lose, 0);
    EXPECT_EQ(records(), (std::map<std::string, std::string>{{"SaveKind_LoseCount", "1"}}));
}

// Loading spreads the file over three objects: the game state, the sound switch and the online
// points in meInfo.
TEST_F(RecordsTest, LoadReadsEveryKeyAndLeavesMissingOnesAlone) {
    plant(kFullFile);
    hGamehandler* s = state();
    EXPECT_EQ(s->winCount, 99);
    EXPECT_EQ(s->loseCount, 5);
    EXPECT_EQ(hNetworkMessage::SharedInstance()->meInfo->point, 100);
    EXPECT_EQ(s->survivalTopPoint, 40);
    EXPECT_EQ(s->gameStartCount, 3);
    EXPECT_TRUE(hSound::sharedInstand()->soundOn);
    EXPECT_EQ(s->survivalPlayCount, 2);
    EXPECT_FALSE(s->reviewDone);
    EXPECT_EQ(s->localPlayerCount, 3);

    // Starts from fresh state, so the 2 and 0 expected at the end are initial values, not the 3
    // and 5 loaded above.
    nextRun();
    // Review holds 2 to show that a flag is read as nonzero, not compared with 1.
    plant({{"SaveKind_WinCount", "7"}, {"eSaveKind_Review", "2"}, {"eSaveKind_Sound", "0"}});
    EXPECT_EQ(state()->winCount, 7);
    EXPECT_TRUE(state()->reviewDone);
    EXPECT_FALSE(hSound::sharedInstand()->soundOn);
    EXPECT_EQ(state()->localPlayerCount, 2);  // key missing: the initial value stays
    EXPECT_EQ(state()->loseCount, 0);
}

// One save made on top of kFullFile. An empty list of changes means the file keeps its content,
// and an empty list of reports means that the save must report nothing.
struct SaveCase {
    const char* name;
    _saveGameDataKind kind;
    int value;
    Entries changed;  // keys whose text changes; every other key keeps its text
    std::vector<Report> reports;
};

// RecordsTest is a plain fixture, so the parameter interface is mixed in here to give the test
// GetParam() while keeping the fixture's helpers.
class SaveKinds : public RecordsTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveKinds, ChangeTheirKeyReportInOrderAndKeepTheRest) {
    const SaveCase& c = GetParam();
    plant(kFullFile);
    // Loads the planted file before the recorded calls are cleared, so that reports() holds just
    // what the save itself causes.
    state();
    clearHostCalls();
    state()->gameData_Save(c.kind, c.value);

    // Starts from the planted file and overrides the changed keys. For Lose, the count 5 becomes 6
    // and the other eight keys must keep their text.
    std::map<std::string, std::string> expected(kFullFile.begin(), kFullFile.end());
    for (const auto& [k, v] : c.changed) expected[k] = v;
    EXPECT_EQ(records(), expected);
    // Compares sequences, so a report sent in a different order fails too.
    EXPECT_EQ(reports(), c.reports);
}

// The 77 passed to the counting kinds must have no effect: Win goes from 99 to 100, which reaches
// steps 0 and 1. SurvivalTop replaces the stored 40 with the value given, while MultiPoint adds to
// the stored 100. Kinds 4 and 42 change no key and report nothing. The last argument turns each
// name into part of the test's name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    RecordsTest, SaveKinds,
    ::testing::Values(
        SaveCase{"Win",
                 _saveGameDataKind::Win,
                 77,
                 {{"SaveKind_WinCount", "100"}},
                 {msg(76, 0), msg(76, 1), msgInt(73, 100)}},
        SaveCase{"Lose", _saveGameDataKind::Lose, 77, {{"SaveKind_LoseCount", "6"}}, {}},
        SaveCase{"SurvivalTop",
                 _saveGameDataKind::SurvivalTop,
                 1000,
                 {{"SaveKind_ServivialTopPoint", "1000"}},
                 {msg(76, 3), msg(76, 4), msg(76, 5), msgInt(74, 1000)}},
        // The online steps go by the new total (350), the report 78 by the points gained.
        SaveCase{"MultiPoint",
                 _saveGameDataKind::MultiPoint,
                 250,
                 {{"SaveKind_MultiGamePoint", "350"}},
                 {msg(76, 8), msgInt(78, 250), msgInt(75, 350)}},
        SaveCase{"GameStart", _saveGameDataKind::GameStart, 77, {{"SaveKind_GameStartCount", "4"}}, {}},
        SaveCase{"SoundOff", _saveGameDataKind::SoundSwitch, 0, {{"eSaveKind_Sound", "0"}}, {}},
        SaveCase{"SoundOnAnyNonZero", _saveGameDataKind::SoundSwitch, -3, {{"eSaveKind_Sound", "1"}}, {}},
        SaveCase{
            "SurvivalTip", _saveGameDataKind::SurvivalTip, 77, {{"eSaveKind_SurvivalPlayCount", "3"}}, {}},
        SaveCase{"Review", _saveGameDataKind::ReviewShown, 1, {{"eSaveKind_Review", "1"}}, {}},
        SaveCase{
            "LocalPlayerCount", _saveGameDataKind::LocalPlayerCount, 4, {{"eSaveKind_234PMode", "4"}}, {}},
        SaveCase{"UnusedKind4", static_cast<_saveGameDataKind>(4), 9, {}, {}},
        SaveCase{"UnknownKind", static_cast<_saveGameDataKind>(42), 9, {}, {}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A save must build on the file's own content. Writing just the known records would drop
// SomethingElse.
TEST_F(RecordsTest, SaveKeepsKeysItDoesNotKnow) {
    plant({{"SomethingElse", "x"}, {"SaveKind_WinCount", "1"}});
    state()->gameData_Save(_saveGameDataKind::Win, 0);
    EXPECT_EQ(records(),
              (std::map<std::string, std::string>{{"SomethingElse", "x"}, {"SaveKind_WinCount", "2"}}));
}

// Checks the values in memory, where the parameterised test above checks the file and the reports.
TEST_F(RecordsTest, SaveKindsSetTheirFields) {
    hGamehandler* s = state();
    s->gameData_Save(_saveGameDataKind::ReviewShown, 1);
    s->gameData_Save(_saveGameDataKind::LocalPlayerCount, 4);
    s->gameData_Save(_saveGameDataKind::SurvivalTop, 321);
    s->gameData_Save(_saveGameDataKind::MultiPoint, 15);
    // Points add up across saves, 15 + 10 = 25, whereas the survival record and player count take
    // the value given.
    s->gameData_Save(_saveGameDataKind::MultiPoint, 10);
    EXPECT_TRUE(s->reviewDone);
    EXPECT_EQ(s->localPlayerCount, 4);
    EXPECT_EQ(s->survivalTopPoint, 321);
    EXPECT_EQ(hNetworkMessage::SharedInstance()->meInfo->point, 25);
    // The flag follows the value passed, so saving 0 clears it again.
    s->gameData_Save(_saveGameDataKind::ReviewShown, 0);
    EXPECT_FALSE(s->reviewDone);
}

// Win reports: 76 for every step the new count reaches, lowest first, then 73 with the count.
TEST_F(RecordsTest, WinThresholds) {
    struct Case {
        int before;
        std::vector<int> steps;
    };
    // Step 1 is reached at 100 and step 2 at 500: 98 becomes 99 and reports step 0 alone, 99
    // becomes 100 and adds step 1. Steps passed long ago are reported again on each win, as the
    // case of 1000 shows.
    const Case cases[] = {{0, {0}},      {98, {0}},        {99, {0, 1}},
                          {498, {0, 1}}, {499, {0, 1, 2}}, {1000, {0, 1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        nextRun();
        plant({{"SaveKind_WinCount", std::to_string(c.before)}});
        state();
        clearHostCalls();
        state()->gameData_Save(_saveGameDataKind::Win, 0);
        std::vector<Report> expected;
        for (int step : c.steps) expected.push_back(msg(76, step));
        // The count report carries the new total and comes after the steps, even when a win
        // reaches no new step.
        expected.push_back(msgInt(73, c.before + 1));
        EXPECT_EQ(reports(), expected);
        EXPECT_EQ(state()->winCount, c.before + 1);
    }
}

// Calls the reporting method directly, without a save. The total reports 73, 74 and 75 are
// therefore absent here; they accompany the saves of wins, survival scores and online points.
TEST_F(RecordsTest, AchievementThresholds) {
    struct Case {
        _achievementType type;
        int value;
        int onlineTotal;  // meInfo.point when the report is made
        std::vector<Report> reports;
    };
    // Values on both sides of a limit fix where it lies: a survival score of 99 reports nothing
    // and 100 reports step 3, while 2999 stops at step 5 and 3000 adds step 6. A local match
    // reports step 7 even with value 0. An unknown type reports nothing, however high the value
    // and total.
    const Case cases[] = {
        {_achievementType::Win, 0, 0, {}},
        {_achievementType::Win, 1, 0, {msg(76, 0)}},
        {_achievementType::Win, 500, 0, {msg(76, 0), msg(76, 1), msg(76, 2)}},
        {_achievementType::SurvivalScore, 99, 0, {}},
        {_achievementType::SurvivalScore, 100, 0, {msg(76, 3)}},
        {_achievementType::SurvivalScore, 999, 0, {msg(76, 3), msg(76, 4)}},
        {_achievementType::SurvivalScore, 2999, 0, {msg(76, 3), msg(76, 4), msg(76, 5)}},
        {_achievementType::SurvivalScore, 3000, 0, {msg(76, 3), msg(76, 4), msg(76, 5), msg(76, 6)}},
        {_achievementType::EnemyDestroyed, 1, 0, {msgInt(77, 1)}},
        {_achievementType::LocalMatch, 0, 0, {msg(76, 7)}},
        // Online: the steps by the total, whatever was just gained.
        {_achievementType::OnlinePoint, 5000, 299, {msgInt(78, 5000)}},
        {_achievementType::OnlinePoint, 1, 300, {msg(76, 8), msgInt(78, 1)}},
        {_achievementType::OnlinePoint, 1, 999, {msg(76, 8), msg(76, 9), msgInt(78, 1)}},
        {_achievementType::OnlinePoint,
         2,
         3000,
         {msg(76, 8), msg(76, 9), msg(76, 10), msg(76, 11), msgInt(78, 2)}},
        {static_cast<_achievementType>(9), 5000, 5000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " value " << c.value);
        // The state is shared by all cases, so the total is set anew for each one; online steps
        // depend on it and not on the value passed.
        hNetworkMessage::SharedInstance()->meInfo->point = c.onlineTotal;
        clearHostCalls();
        state()->setAchevementRecode(c.type, c.value);
        EXPECT_EQ(reports(), c.reports);
    }
    EXPECT_FALSE(std::ifstream(recordPath()).good()) << "reports alone write no file";
}

// The launch count is stored while the old count is 5 or less; the file is rewritten anyway.
TEST_F(RecordsTest, LaunchCounterFifthAndSixthLaunch) {
    struct Case {
        int stored;
        int inMemoryAfter;
        const char* storedAfter;
    };
    // The test is made on the old count: 5 still passes, so 6 is stored. From 6 on, memory goes to
    // 7 but the file keeps "6".
    const Case cases[] = {{0, 1, "1"}, {4, 5, "5"}, {5, 6, "6"}, {6, 7, "6"}, {40, 41, "40"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        nextRun();
        // The second key shows that a rewrite which skips the counter still carries the other
        // records over.
        plant({{"SaveKind_GameStartCount", std::to_string(c.stored)}, {"SaveKind_LoseCount", "2"}});
        state()->gameData_Save(_saveGameDataKind::GameStart, 0);
        EXPECT_EQ(state()->gameStartCount, c.inMemoryAfter);
        EXPECT_EQ(records(), (std::map<std::string, std::string>{{"SaveKind_GameStartCount", c.storedAfter},
                                                                 {"SaveKind_LoseCount", "2"}}));
    }
}

// Through the real launch sequence: launches are counted up to the fifth; from the sixth on
// the record file is not even rewritten.
TEST_F(RecordsTest, LaunchesCountUpToTheFifth) {
    struct Case {
        const char* stored;  // nullptr: fresh install
        int countAfter;
        const char* storedAfter;
        bool rewritten;
    };
    const Case cases[] = {
        {nullptr, 1, "1", true}, {"4", 5, "5", true}, {"5", 5, "5", false}, {"9", 9, "9", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "fresh");
        // The fresh install case needs no file at all, and a file left by an earlier case must not
        // reach the next one.
        std::remove(recordPath().c_str());
        // The trailing XML comment is no part of the dictionary, so a rewrite loses it. Comparing
        // bytes then reveals a rewrite even where the count is unchanged.
        const std::string before =
            c.stored ? plistOf({{"SaveKind_GameStartCount", c.stored}}) + "<!-- as planted -->" : "";
        if (c.stored) writeFile(recordPath(), before);

        // Each case runs a whole cycle of library load, launch and destruction, so the count is
        // loaded again from the file just planted.
        torvanelLibraryLoaded();
        eng::Application::getInstance()->applicationDidFinishLaunching();
        EXPECT_EQ(hGamehandler::sharedInstand()->gameStartCount, c.countAfter);
        EXPECT_EQ(records().at("SaveKind_GameStartCount"), c.storedAfter);
        // For a fresh install the earlier content is the empty string, so creating the file counts
        // as a rewrite.
        EXPECT_EQ(readFile(recordPath()) != before, c.rewritten);
        torvanelDestroyApplication();
    }
}

// Unlike a direct save of the launch count, which rewrites the file past its limit, this kind
// leaves the file alone once five is stored.
TEST_F(RecordsTest, SurvivalTipStopsWritingAtFive) {
    plant({{"eSaveKind_SurvivalPlayCount", "4"}});
    state()->gameData_Save(_saveGameDataKind::SurvivalTip, 0);
    EXPECT_EQ(records().at("eSaveKind_SurvivalPlayCount"), "5");
    const std::string fifth = readFile(recordPath());

    // The sixth and later dismissals leave the file exactly as it is.
    std::remove(recordPath().c_str());
    // The added comment would vanish in a rewrite, so its survival proves that neither of the two
    // saves wrote the file.
    writeFile(recordPath(), fifth + "<!-- untouched -->");
    state()->gameData_Save(_saveGameDataKind::SurvivalTip, 0);
    state()->gameData_Save(_saveGameDataKind::SurvivalTip, 0);
    EXPECT_EQ(readFile(recordPath()), fifth + "<!-- untouched -->");
    // Memory goes on counting past the limit: 5 plus the two later dismissals.
    EXPECT_EQ(state()->survivalPlayCount, 7);
}

TEST_F(RecordsTest, CountersAtTheTopOfTheRangeDoNotWrap) {
    // The win count is already beyond int and is cut to INT_MAX on load. The points fit, but
    // adding 1000 would give 2147484000, above the limit of 2147483647, so the sum must stop
    // there.
    plant({{"SaveKind_WinCount", "99999999999"}, {"SaveKind_MultiGamePoint", "2147483000"}});
    EXPECT_EQ(state()->winCount, INT_MAX);
    state()->gameData_Save(_saveGameDataKind::Win, 0);
    state()->gameData_Save(_saveGameDataKind::MultiPoint, 1000);
    EXPECT_EQ(state()->winCount, INT_MAX);
    EXPECT_EQ(records().at("SaveKind_WinCount"), "2147483647");
    EXPECT_EQ(records().at("SaveKind_MultiGamePoint"), "2147483647");
}

// The record file is the only writer of the sound switch after start-up.
TEST_F(RecordsTest, SoundSwitchStartsMusicOnlyInTheFrontEnd) {
    struct Case {
        GameMode gameMode;
        int value;
        bool soundOnAfter;
        bool musicAfter;
    };
    // Switching sound on starts music in Menu but not in Computer mode, though the switch is
    // stored as on in both. Switching it off leaves no music in either mode tried.
    const Case cases[] = {{GameMode::Menu, 1, true, true},
                          {GameMode::Computer, 1, true, false},
                          {GameMode::Menu, 0, false, false},
                          {GameMode::Survival, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.gameMode << " value " << c.value);
        nextRun();
        // Silence first, so that music playing after the save can only have been started by it.
        eng::SimpleAudio::getInstance()->stopBackgroundMusic();
        // Set after nextRun, because a fresh state begins in Menu mode.
        state()->gameMode = c.gameMode;
        state()->gameData_Save(_saveGameDataKind::SoundSwitch, c.value);
        EXPECT_EQ(hSound::sharedInstand()->soundOn, c.soundOnAfter);
        EXPECT_EQ(eng::SimpleAudio::getInstance()->isBackgroundMusicPlaying(), c.musicAfter);
        EXPECT_EQ(records().at("eSaveKind_Sound"), c.value ? "1" : "0");
    }
}

}  // namespace
}  // namespace records_test
