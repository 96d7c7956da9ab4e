#pragma once
// The game-wide state: the mode code every screen reads, the turn phase of the running match,
// the player's records and their file "GameData.plist", the achievement and leaderboard reports
// that follow a record change, and the localised word lookup. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "app/services/GamePart.h"
#include "engine/core/Ref.h"
#include "engine/io/Value.h"
#include "host/HostMessage.h"
#include "state/GameMode.h"
#include "state/RecordConstants.h"
#include "state/TurnPhase.h"

// The three types below keep the names the game has always used.

/// One record change (gameData_Save). 4 is not used.
enum class _saveGameDataKind : int32_t {  // NOLINT(bugprone-reserved-identifier)
    Win = 0,                              // a win against the computer
    Lose = 1,                             // a loss against the computer
    SurvivalTop = 2,                      // a new survival top score (value)
    MultiPoint = 3,                       // online points won (value)
    GameStart = 5,                        // a launch
    SoundSwitch = 6,                      // sound on (value != 0) or off
    SurvivalTip = 7,                      // the survival tip was dismissed
    ReviewShown = 8,                      // the review prompt was shown (value)
    LocalPlayerCount = 9,                 // players of a local match chosen (value)
};

/// What a record's achievement report is about (setAchevementRecode).
enum class _achievementType : int32_t {  // NOLINT(bugprone-reserved-identifier)
    Win = 0,                             // total wins
    SurvivalScore = 1,                   // a survival score
    EnemyDestroyed = 2,                  // one survival enemy destroyed
    LocalMatch = 3,                      // a local multi-player match started
    OnlinePoint = 4,                     // online points gained
};

/// Localised messages. The notice popup's modes use the same numbers.
enum _nationWord : int {  // NOLINT(bugprone-reserved-identifier)
    eNationWord_Exit = 0,
    eNationWord_Blank = 1,  // always " "
    eNationWord_EnemyExit = 2,
    eNationWord_NetworkError = 3,
    eNationWord_EnemyWaiting = 4,
    eNationWord_GiveupNowGame = 5,
    eNationWord_EnemyExit6 = 6,
    eNationWord_EnemyExitNotice = 7,
    eNationWord_MultiInvited = 8,
    eNationWord_TimeOver = 9,
    eNationWord_Review = 10,
    eNationWord_Appraisal = 11,
    eNationWord_Apologize = 12,
};

class hGamehandler : public eng::Ref {
public:
    static constexpr const char* kRecordFile = "GameData.plist";
    /// An unreadable record file is kept aside before the next save writes a fresh one: under the
    /// first of "GameData.plist.bad", ".bad.1", ... ".bad.<kDamagedRecordFileLastName>" where
    /// nothing stands (no file, directory or link), so that nothing kept is ever replaced. With
    /// every one of them taken it stays where it is, and the save writes nothing: a failed save,
    /// its records kept in memory for the next one.
    static constexpr const char* kDamagedRecordFile = "GameData.plist.bad";
    static constexpr int kDamagedRecordFileLastName = 99;

    /// The game's state (app/services/GamePart.h), with its initial values until the launch loads
    /// the record file; asserts that there is a game.
    static hGamehandler* sharedInstand();

    /// Reads the record file into the fields, the sound switch and the online points: the launch
    /// sequence calls it once the host has set the writable directory. A missing or unreadable
    /// file leaves the initial values; text that is not a number loads as 0.
    void gameData_Load();
    /// Applies one record change, sends its reports, then rewrites the whole file atomically.
    void gameData_Save(_saveGameDataKind kind, int value);
    /// Host message 76 for every achievement step `value` reaches (lowest first), then the
    /// type's score report.
    void setAchevementRecode(_achievementType type, int value);
    /// The text of `word` in the bridge's language; " " for 1 and for anything outside 0..12.
    /// Points into constant data that lives as long as the process.
    const char* getNationWord(_nationWord word) const;
    /// The survival tip's sentence `line` (0..3) in the current language (nationword::tipLine).
    const char* getTipLine(int line) const;

    /// The one way the turn phase changes (the contract of each phase is in state/TurnPhase.h):
    /// sets it and tells the phase observer, if any, of a change. Sleeping is never entered.
    void enterPhase(TurnPhase next);
    /// Told of every change of phase, with the phase left and the one entered (the scenario
    /// driver's trace, tests); one at a time, not owned, nullptr: none.
    using PhaseObserver = void (*)(void* context, TurnPhase from, TurnPhase to);
    static void setPhaseObserver(PhaseObserver observer, void* context);

    /// Full path of the record file in the writable directory.
    static std::string recordPath();

    // ---- fields, with their initial values ----------------------------------------------------
    /// Which of the two side-bar buttons the main menu shows next.
    bool sideBarToggle = true;
    /// Players last chosen for a local match (2..4).
    int32_t localPlayerCount = 2;
    int32_t survivalTopPoint = 0;
    /// Score of the running survival match (not saved).
    int32_t survivalPoint = 0;
    int32_t winCount = 0;
    int32_t loseCount = 0;
    /// Dismissals of the survival tip, saved up to 5.
    int32_t survivalPlayCount = 0;
    bool reviewDone = false;
    /// The turn phase as the state holds it: read as a TurnPhase, changed only by enterPhase.
    class HeldPhase {
    public:
        constexpr operator TurnPhase() const { return value_; }

    private:
        friend class hGamehandler;
        TurnPhase value_ = TurnPhase::None;
    };
    /// Turn cycle of the running match (not saved); see state/TurnPhase.h.
    HeldPhase turnPhase;
    /// What kind of match runs, if any (not saved).
    GameMode gameMode = GameMode::Menu;
    /// Launches, counted up to 5.
    int32_t gameStartCount = 0;

private:
    friend class GamePart<hGamehandler>;
    hGamehandler() = default;
    ~hGamehandler() override = default;

    /// The root dictionary of the file at `path`; nullopt when it is missing or unreadable (too
    /// big, not a plist, not a dictionary).
    static std::optional<eng::ValueMap> readRecordFile(const std::string& path);
    /// What a save starts from when the file is there but cannot be read: the keys of the last
    /// good read or write, each of ours holding its record as it is in memory.
    eng::ValueMap recoverFromMemory() const;
    /// Moves the unreadable file at `path` to the first free name of kDamagedRecordFile's; the
    /// path it went to, or "" when every name is taken.
    static std::string keepDamagedFile(const std::string& path);

    /// Host message 76 for every threshold `value` has reached, lowest first.
    template <size_t N>
    void reportSteps(int64_t value, const records::AchievementStep (&steps)[N]);
    void report(HostMessage code, int32_t value);
    // The records that the sound manager (the sound switch) and the bridge (the online points of
    // its local participant) hold.
    bool soundSwitch() const;
    /// The player turned the sound on or off: the music follows.
    void soundSwitchSaved(bool on) const;
    int32_t onlinePoints() const;
    void setOnlinePoints(int32_t total);

    /// A save could not write the file: kept for the next one, and said the first time in a run.
    void saveFailed(eng::ValueMap unsaved, const std::string& path);
    /// The dictionary the file held at the last good read or write of this run (empty before).
    eng::ValueMap lastGoodFile_;
    /// What the last save meant to write when its write failed, none once a write succeeds: the
    /// next save starts from it, so that the records changed meanwhile reach the file with it.
    std::optional<eng::ValueMap> unsaved_;
    bool saveFailureSaid_ = false;
};
