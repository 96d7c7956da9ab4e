#pragma once
// What the library reported to the program's host, kept by the host in the writable directory as
// the phone's game service keeps it: each achievement with the time it was first reached, and the
// best score of each leaderboard. One file, "host-records.txt", a record a line:
//
//   achievement 3 1767225600     (the achievement's index 0..11, then the time, seconds since 1970)
//   best survival 1250           (the board: wins, survival or online, then its best score)
//
// It is read once when the host starts and rewritten whole at each change, through a temporary
// file that replaces it. A line that does not read (another version, a hand edit) is left out; a
// file that is anything but a regular file of its own (a link, a FIFO) is neither read nor
// replaced: the records then last for this run, as standard error says once. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class HostRecords {
public:
    static constexpr const char* kFileName = "host-records.txt";
    /// The achievements' indexes are 0 .. kAchievementCount - 1.
    static constexpr int kAchievementCount = 12;

    /// The leaderboards, as the host messages 73, 74 and 75 report them.
    enum class Board { Wins, Survival, Online, COUNT };
    static constexpr int kBoardCount = int(Board::COUNT);
    /// The word of a board in the file ("wins", "survival", "online").
    static const char* boardWord(Board board);

    /// `clock` gives the wall-clock time in seconds since 1970 (tests pass their own). An empty
    /// `writableDir` keeps the records for this run only.
    HostRecords(const std::string& writableDir, std::function<int64_t()> clock);

    /// The achievement was reached: the first report keeps its time, later ones change nothing.
    /// An index outside 0..11 is ignored.
    void achievementReached(int index);
    /// A score for a board: kept when it beats the best so far.
    void scoreReported(Board board, int64_t value);

    /// When the achievement was first reached; nothing while it is not (or for a bad index).
    std::optional<int64_t> earnedAt(int index) const;
    /// The best score of the board; nothing before a first report.
    std::optional<int64_t> best(Board board) const;

    /// Called after each save that replaced the file (the browser then copies it to its lasting
    /// storage).
    void setSaved(std::function<void()> saved) { saved_ = std::move(saved); }

    const std::string& path() const { return path_; }
    /// A day as the player reads it in any language: "2027-01-04", in the local time zone.
    static std::string dateText(int64_t secondsSince1970);

private:
    void load();
    void save();

    std::string path_;  // empty: this run only
    std::function<int64_t()> clock_;
    std::function<void()> saved_;
    std::optional<int64_t> earned_[kAchievementCount];
    std::optional<int64_t> best_[kBoardCount];
    bool refused_ = false;  // the file is not ours to read or replace
};
