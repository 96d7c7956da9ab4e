/*
 * Keeps the earliest time of each achievement and the highest score of each board in memory, and
 * mirrors them to a small text file. The constructor loads that file; achievementReached() and
 * scoreReported() then change a slot only when the report brings something new, and call save(),
 * which writes the whole state again. A file that exists but cannot be used sets refused_, and
 * from then on save() does nothing, so that file is left as it was.
 */
#include "HostRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>

namespace {

// In the order of HostRecords::Board, since the board's number indexes this array.
constexpr const char* kBoardWords[HostRecords::kBoardCount] = {"wins", "survival", "online"};
// A record file holds a few hundred bytes; a larger one is not ours.
constexpr off_t kMaxFileBytes = 64 * 1024;

/// The file's text, or nothing with the reason in `why` (empty `why`: there is no file yet).
std::optional<std::string> readOwnFile(const std::string& path, std::string& why) {
    // O_NOFOLLOW makes a symbolic link at the last path step fail with ELOOP, and O_NONBLOCK keeps
    // the open from waiting for a writer when the path is a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) why = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::string text;
    // Checked on the open descriptor, so the answer is about the very file that is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
        why = "not a regular file of records";
    } else {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
        if (got < 0) why = std::strerror(errno);
    }
    ::close(fd);
    if (!why.empty()) return std::nullopt;
    return text;
}

bool readNumber(std::istringstream& in, int64_t& out) {
    std::string word;
    // Eighteen characters at most, sign included, stay well inside int64_t, so std::stoll cannot
    // overflow and throw.
    if (!(in >> word) || word.empty() || word.size() > 18) return false;
    size_t at = word[0] == '-' ? 1 : 0;
    if (at == word.size()) return false;
    for (size_t i = at; i < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9') return false;
    out = std::stoll(word);
    return true;
}

}  // namespace

const char* HostRecords::boardWord(Board board) {
    // A negative value turns into a huge unsigned one, so one comparison covers both ends of the
    // range.
    const auto i = static_cast<unsigned>(board);
    return i < unsigned(kBoardCount) ? kBoardWords[i] : kBoardWords[0];
}

HostRecords::HostRecords(const std::string& writableDir, std::function<int64_t()> clock)
    : clock_(std::move(clock)) {
    if (!writableDir.empty()) {
        path_ = writableDir;
        if (path_.back() != '/') path_ += '/';
        path_ += kFileName;
    }
    load();
}

void HostRecords::load() {
    if (path_.empty()) return;
    std::string why;
    const std::optional<std::string> text = readOwnFile(path_, why);
    if (!text) {
        // No text with an empty why means there is no file yet: refused_ stays false and the first
        // save creates it.
        if (!why.empty()) {
            refused_ = true;
            std::cerr << "torvanel: cannot use " << path_ << " (" << why
                      << "); achievements and bests are kept for this run only\n";
        }
        return;
    }
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        int64_t a = 0, b = 0;
        if (kind == "achievement") {
            if (!readNumber(in, a) || !readNumber(in, b) || a < 0 || a >= kAchievementCount) continue;
            auto& slot = earned_[a];
            // Duplicate lines merge to the earliest time here, and to the highest score for a
            // board below.
            if (!slot || b < *slot) slot = b;
        } else if (kind == "best") {
            std::string board;
            in >> board;
            if (!readNumber(in, b)) continue;
            for (int i = 0; i < kBoardCount; ++i)
                if (board == kBoardWords[i] && (!best_[i] || b > *best_[i])) best_[i] = b;
        }
    }
}

void HostRecords::save() {
    if (path_.empty() || refused_) return;
    std::string text;
    for (int i = 0; i < kAchievementCount; ++i)
        if (earned_[i]) text += "achievement " + std::to_string(i) + " " + std::to_string(*earned_[i]) + "\n";
    for (int i = 0; i < kBoardCount; ++i)
        if (best_[i]) text += std::string("best ") + kBoardWords[i] + " " + std::to_string(*best_[i]) + "\n";
    const std::string temporary = path_ + ".new";
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    bool written = fd >= 0;
    if (written) {
        struct stat st {};
        // A short write counts as a failure, so a truncated file does not replace the good one.
        written = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        // close() comes first in the expression so that it runs even when the write failed.
        written = ::close(fd) == 0 && written;
    }
    // rename() swaps the finished file in as one step, so path_ holds either the old records or
    // the new ones.
    if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        std::cerr << "torvanel: cannot write " << path_ << " (" << std::strerror(errno) << ")\n";
        ::unlink(temporary.c_str());
        return;
    }
    if (saved_) saved_();
}

void HostRecords::achievementReached(int index) {
    if (index < 0 || index >= kAchievementCount || earned_[index]) return;
    earned_[index] = clock_ ? clock_() : 0;
    save();
}

void HostRecords::scoreReported(Board board, int64_t value) {
    const auto i = static_cast<unsigned>(board);
    // An equal score is not an improvement and causes no save: with a best of 1250, 1250 is
    // dropped and 1251 kept.
    if (i >= unsigned(kBoardCount) || (best_[i] && *best_[i] >= value)) return;
    best_[i] = value;
    save();
}

std::optional<int64_t> HostRecords::earnedAt(int index) const {
    if (index < 0 || index >= kAchievementCount) return std::nullopt;
    return earned_[index];
}

std::optional<int64_t> HostRecords::best(Board board) const {
    const auto i = static_cast<unsigned>(board);
    if (i >= unsigned(kBoardCount)) return std::nullopt;
    return best_[i];
}

std::string HostRecords::dateText(int64_t secondsSince1970) {
    const auto t = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}
