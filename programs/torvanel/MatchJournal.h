#pragma once
// The journal of a session that lets an interrupted match come back at the next launch. The game
// is deterministic: the seed, the clock, the language, the records as they were at the launch and
// every input with the frame (counted from the launch) that dispatched it make the same session
// again. While a local, computer or survival match is under way the journal is kept on disk in
// the writable directory (match-journal/: journal.txt and the records' copies), written through at
// each throw (the dice leaving the player's hand) together with a check of what the screen and the
// game state were at that moment; when the match ends, or the player leaves it, it goes.
//
// At the next launch a journal with at least one check is offered back: replayed headless to the
// frame of its last check, every check compared on the way. One whose replay does not match
// (another build of the game) is dropped. Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"

class MatchJournal {
public:
    static constexpr const char* kDirName = "match-journal";
    static constexpr const char* kFileName = "journal.txt";

    /// What a session's journal holds.
    struct Session {
        uint32_t seed = 0;
        int64_t clock = 0;
        int language = 0;
        /// The records' files as the launch found them, by file name.
        std::map<std::string, std::string> files;
        /// Inputs by frame (in order), and the background (true) and foreground (false) moves
        /// made before a frame.
        std::multimap<uint64_t, eng::Director::Input> inputs;
        std::multimap<uint64_t, bool> background;
        /// The checks by frame; a frame may hold more than one.
        std::multimap<uint64_t, uint64_t> checks;
        uint64_t lastCheckFrame() const { return checks.empty() ? 0 : checks.rbegin()->first; }
    };

    /// The journal of `writableDir` (ends with '/').
    explicit MatchJournal(std::string writableDir);

    /// The journal left on disk by an interrupted match, if it reads and holds a check.
    std::optional<Session> pending() const;
    /// Removes the journal from disk.
    void discard();

    /// A launch: what it starts from. Nothing is written until a match starts.
    void begin(uint32_t seed, int64_t clock, int language);
    /// Carries on from a replayed session (its lines up to its last check).
    void resume(const Session& session);
    /// Frames count from here (the director's total frames at the launch).
    void setFrameBase(uint64_t frames) { frameBase_ = frames; }
    uint64_t frameNow() const;

    void input(const eng::Director::Input& in);
    /// The application goes to the background (true) or comes back, before the next frame.
    void moved(bool background);
    /// A throw: the check of this moment, and the journal written through when a match is on.
    void check(uint64_t value);
    /// A local, computer or survival match started (true) or ended (false).
    void matchOn(bool on);
    bool isMatchOn() const { return matchOn_; }

    /// What the screen shows (the running scene's nodes: place, size, look, texts, pictures) and
    /// the game state's match fields, as one number.
    static uint64_t stateCheck();

private:
    void write();
    std::string dir() const;

    std::string writableDir_;
    uint64_t frameBase_ = 0;
    bool matchOn_ = false;
    std::vector<std::string> lines_;
    std::map<std::string, std::string> files_;
};
