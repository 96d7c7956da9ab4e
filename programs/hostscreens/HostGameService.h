#pragma once
// What the phone's game service does for the game, done by the program's host itself (the desktop
// and the browser): the achievements and leaderboard scores the game reports are kept in the
// host's records (HostRecords.h), and its own screens (HostScreens.h) are drawn over the game when
// the game asks for the achievements or the leaderboards, and while it searches for an opponent.
// The host hands it every host message and calls update() once a frame. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "HostRecords.h"
#include "HostScreens.h"
#include "host/HostMessage.h"

class HostGameService {
public:
    struct Options {
        std::string writableDir;  // where the records are kept; empty: for this run only
        int languageIndex = 0;    // 0..15, of the screens' texts and notes
        /// The wall clock, seconds since 1970 (the day an achievement was reached); std::time by default.
        std::function<int64_t()> clock;
        /// Shows a short note (the host's toast).
        std::function<void(const std::string&)> note;
        /// A line for the host's log, if it keeps one.
        std::function<void(const std::string&)> log;
        /// After each save of the records' file.
        std::function<void()> recordsSaved;
    };

    explicit HostGameService(Options options);
    ~HostGameService();
    HostGameService(const HostGameService&) = delete;
    HostGameService& operator=(const HostGameService&) = delete;

    /// A host message of the game: an achievement reached and a board's score are kept, the
    /// achievements and the leaderboards shown. Others change nothing.
    void onMessage(HostMessage message, int32_t arg);
    /// Once a frame, after the game's frame: the screens follow the running scene.
    void update();

    /// From now on the invitation screen's names go to `invite`; without it the note says that
    /// online play needs the game service.
    void setInvite(std::function<void(const std::string& name)> invite) { invite_ = std::move(invite); }
    /// From now on the rankings ask `ask` for the global ranking as they open (false: offline).
    void setRankingAsk(std::function<bool()> ask);

    HostRecords& records() { return records_; }
    const HostRecords& records() const { return records_; }
    /// The screens (made at the first use: the director must exist).
    HostScreens& screens();

private:
    Options options_;
    HostRecords records_;
    std::function<void(const std::string&)> invite_;
    std::function<bool()> rankingAsk_;
    std::unique_ptr<HostScreens> screens_;
};
