#pragma once
// The records that the application shell holds rather than the game state: the sound switch
// (the sound manager's) and the online points (the bridge's local participant), with the reports
// that the bridge carries to the host and the language the texts are shown in. The record store
// reads and changes these only through this interface; the game object implements it. Without a
// shell the records still load and save, with the switch on and no points. Main thread only.
#include <cstdint>
#include <string>

#include "host/HostMessage.h"

class RecordShell {
public:
    virtual ~RecordShell() = default;

    virtual bool soundSwitch() const = 0;
    /// The sound switch as the record file holds it, at load.
    virtual void soundSwitchLoaded(bool on) = 0;
    /// The player turned the sound on or off (a save): the music follows.
    virtual void soundSwitchSaved(bool on) = 0;
    virtual int32_t onlinePoints() const = 0;
    /// The online points total, at load or after a save.
    virtual void setOnlinePoints(int32_t total) = 0;
    /// An achievement step was reached (HostMessage::Achievement with its index).
    virtual void achievementReached(int32_t index) = 0;
    /// A leaderboard or counter report (WinCount, SurvivalTopScore, OnlineTotal, EnemyDestroyed,
    /// OnlineGained) with its value.
    virtual void scoreReported(HostMessage code, int32_t value) = 0;
    /// The language of the localised texts, 0..15 (0 English).
    virtual int32_t languageIndex() const = 0;
    /// The first save of this run that could not write the record file at `path` (a full disk, a
    /// directory that is not writable): the records stay in memory and the next save tries again.
    virtual void saveFailed(const std::string& path) = 0;
};
