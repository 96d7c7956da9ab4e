/*
 * Records a running match as lines of text, so that a later launch can read it back and replay it.
 * begin() takes the start values and copies of the kept files into memory, input() and moved() add
 * lines as things happen, and check() adds a state hash and, while a match is on, writes the
 * journal out. pending() parses a journal left on disk into a Session, and resume() rebuilds the
 * lines from it so that recording goes on. matchOn() ties the directory to the match: its start
 * stores the kept files there, its end deletes everything.
 */
#include "MatchJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/io/KeyValueStore.h"
#include "state/hGamehandler.h"

namespace {

namespace fs = std::filesystem;

// begin() writes this as the first line and pending() compares the whole of it, so changing it
// makes existing journals unreadable.
constexpr const char* kHeader = "torvanel-journal 1";
// Ten hours of frames: a journal that says more is not one this program wrote, and replaying it
// would not end in any time a player waits.
constexpr uint64_t kMaxFrames = 10ull * 3600 * 60;
// The files a launch reads that the game's course depends on.
const char* const kKeptFiles[] = {hGamehandler::kRecordFile, eng::KeyValueStore::kFileName};

// A file that cannot be opened gives nullopt, while an empty one gives an empty string.
std::optional<std::string> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// The whole of `bytes` at `path`, on the disk before it replaces what was there.
bool writeThrough(const fs::path& path, const std::string& bytes) {
    // The temporary file lies beside the target, so the rename stays within one file system and
    // replaces the old file in one step.
    const fs::path temporary = path.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from `done`; an error
        // leaves `done` short and the old file in place.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    std::error_code ec;
    if (written) fs::rename(temporary, path, ec);
    if (!written || ec) fs::remove(temporary, ec);
    return written && !ec;
}

// A running hash that xors each byte in and then multiplies, as FNV-1a does. The order of the
// calls matters, so adding, dropping or reordering one changes every later value.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    // The terminating zero is hashed too, so that "ab" then "c" differs from "a" then "bc".
    void add(const std::string& s) { add(s.data(), s.size() + 1); }
    void add(float f) { add(&f, sizeof f); }
    void add(int64_t v) { add(&v, sizeof v); }
};

// Hashes a node before its children, in child order, so the same nodes in another drawing order
// give another value. Floats go in by their bytes: the smallest difference in position shows.
void walk(Fnv& fnv, eng::Node* n) {
    fnv.add(n->getTypeName());
    const eng::Vec2 p = n->getWorldAnchorPosition();
    const eng::Size s = n->getContentSize();
    fnv.add(p.x);
    fnv.add(p.y);
    fnv.add(s.width);
    fnv.add(s.height);
    // Opacity and visibility share one number: 255 gives 511 when visible and 510 when hidden.
    fnv.add(int64_t{n->getOpacity()} * 2 + (n->isVisible() ? 1 : 0));
    if (auto* sprite = dynamic_cast<eng::Sprite*>(n))
        fnv.add(sprite->getTexture() ? sprite->getTexture()->getPath() : std::string());
    if (auto* label = dynamic_cast<eng::Label*>(n)) fnv.add(label->getString());
    if (auto* atlas = dynamic_cast<eng::LabelAtlas*>(n)) fnv.add(atlas->getString());
    for (eng::Node* c : n->getChildren()) walk(fnv, c);
}

/// One line of the journal for an input or a check (floats in hexadecimal: read back exactly).
std::string inputLine(uint64_t frame, const eng::Director::Input& in) {
    char buf[160];
    if (in.isKey)
        std::snprintf(buf, sizeof buf, "%" PRIu64 " k %d %d", frame, static_cast<int>(in.key),
                      in.pressed ? 1 : 0);
    else
        std::snprintf(buf, sizeof buf, "%" PRIu64 " t %d %d %a %a", frame, static_cast<int>(in.phase), in.id,
                      double(in.location.x), double(in.location.y));
    return buf;
}

std::string checkLine(uint64_t frame, uint64_t value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%" PRIu64 " c %" PRIx64, frame, value);
    return buf;
}

}  // namespace

MatchJournal::MatchJournal(std::string writableDir) : writableDir_(std::move(writableDir)) {}

std::string MatchJournal::dir() const {
    return (fs::path(writableDir_) / kDirName).string();
}

// Strict on purpose: one malformed entry refuses the whole journal, since a replay with an input
// left out would take another course.
std::optional<MatchJournal::Session> MatchJournal::pending() const {
    std::ifstream in(fs::path(dir()) / kFileName);
    std::string line;
    if (!in || !std::getline(in, line) || line != kHeader) return std::nullopt;
    Session s;
    int fields = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, kind;
        words >> first;
        if (first == "seed") {
            fields += (words >> s.seed) ? 1 : 0;
            continue;
        }
        if (first == "clock") {
            fields += (words >> s.clock) ? 1 : 0;
            continue;
        }
        if (first == "lang") {
            fields += (words >> s.language) ? 1 : 0;
            continue;
        }
        // At most 12 digits and no sign, so std::stoull below can neither throw nor overflow. An
        // empty line is refused here as well.
        if (first.empty() || first.size() > 12 || first.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const uint64_t frame = std::stoull(first);
        if (frame == 0 || frame > kMaxFrames) return std::nullopt;
        words >> kind;
        if (kind == "t") {
            int phase = 0, id = 0;
            std::string x, y;
            // The coordinates are read as words and given to strtof, because stream extraction
            // does not reliably read hexadecimal floats such as 0x1.5ep+8 (350).
            if (!(words >> phase >> id >> x >> y) || phase < 0 || phase > 3) return std::nullopt;
            eng::Director::Input i{
                false,
                static_cast<eng::EventDispatcher::TouchPhase>(phase),
                id,
                eng::Vec2(std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr)),
                eng::KeyCode::NONE,
                false};
            s.inputs.emplace(frame, i);
        } else if (kind == "k") {
            int code = 0, pressed = 0;
            if (!(words >> code >> pressed)) return std::nullopt;
            s.inputs.emplace(
                frame, eng::Director::Input{true, eng::EventDispatcher::TouchPhase::BEGAN, 0, eng::Vec2(),
                                            static_cast<eng::KeyCode>(code), pressed != 0});
        } else if (kind == "b" || kind == "f") {
            s.background.emplace(frame, kind == "b");
        } else if (kind == "c") {
            uint64_t value = 0;
            if (!(words >> std::hex >> value)) return std::nullopt;
            s.checks.emplace(frame, value);
        } else {
            return std::nullopt;
        }
    }
    // Seed, clock and language must all have been read, and without a check there is no frame for
    // resume() to go on from.
    if (fields != 3 || s.checks.empty()) return std::nullopt;
    // A kept file that is absent is just left out of the session; it does not refuse the journal.
    for (const char* name : kKeptFiles)
        if (auto bytes = readWhole(fs::path(dir()) / name)) s.files[name] = *bytes;
    return s;
}

// Clears the disk and the flag but not lines_ or files_: a later match in the same run is still
// journalled from begin(), whose start values the replay needs.
void MatchJournal::discard() {
    std::error_code ec;
    fs::remove_all(dir(), ec);
    matchOn_ = false;
}

// Touches no file of the journal yet. The kept files are read now because the game may change them
// before matchOn() stores them, and a replay has to start from what this launch read.
void MatchJournal::begin(uint32_t seed, int64_t clock, int language) {
    lines_ = {kHeader, "seed " + std::to_string(seed), "clock " + std::to_string(clock),
              "lang " + std::to_string(language)};
    files_.clear();
    for (const char* name : kKeptFiles)
        if (auto bytes = readWhole(fs::path(writableDir_) / name)) files_[name] = *bytes;
}

void MatchJournal::resume(const Session& session) {
    begin(session.seed, session.clock, session.language);
    // Replaces what begin() has just read from the writable directory with the files the
    // interrupted run started from.
    files_ = session.files;
    const uint64_t last = session.lastCheckFrame();
    // The lines in frame order, as they were written (inputs of a frame after its moves).
    std::multimap<uint64_t, std::string> lines;
    // A multimap keeps equal keys in insertion order, so the order of these three loops sets the
    // order within a frame: moves, inputs, checks.
    for (const auto& [frame, moved] : session.background)
        lines.emplace(frame, std::to_string(frame) + (moved ? " b" : " f"));
    for (const auto& [frame, in] : session.inputs) lines.emplace(frame, inputLine(frame, in));
    for (const auto& [frame, value] : session.checks) lines.emplace(frame, checkLine(frame, value));
    // With the last check at frame 120, an input at 120 is kept and one at 130 is dropped.
    for (const auto& [frame, text] : lines)
        if (frame <= last) lines_.push_back(text);
    // Set directly and not through matchOn(), which would store the kept files again; those of a
    // session from pending() are already in the journal's directory.
    matchOn_ = true;
}

// The subtraction is unsigned, so frameBase_ must not exceed the director's total or the result
// wraps to a huge number.
uint64_t MatchJournal::frameNow() const {
    return eng::Director::getInstance()->getTotalFrames() - frameBase_;
}

void MatchJournal::input(const eng::Director::Input& in) {
    lines_.push_back(inputLine(frameNow(), in));
}

// A move is stamped with the coming frame: made at frame 41, it is written as "42 b" or "42 f",
// ahead of the inputs of frame 42.
void MatchJournal::moved(bool background) {
    lines_.push_back(std::to_string(frameNow() + 1) + (background ? " b" : " f"));
}

// Inputs and moves reach the disk only with a check, so a crash loses what came after the last
// one. Outside a match the line stays in memory.
void MatchJournal::check(uint64_t value) {
    lines_.push_back(checkLine(frameNow(), value));
    if (matchOn_) write();
}

// Repeating the current state does nothing, so the kept files are stored once per match. The
// journal's own file follows with the next check().
void MatchJournal::matchOn(bool on) {
    if (on == matchOn_) return;
    matchOn_ = on;
    if (!on) {
        discard();
        return;
    }
    std::error_code ec;
    fs::create_directories(dir(), ec);
    for (const auto& [name, bytes] : files_) writeThrough(fs::path(dir()) / name, bytes);
}

// Writes all lines anew each time. A failure is not reported, but lines_ keeps everything, so the
// next check tries again with the full text.
void MatchJournal::write() {
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    std::error_code ec;
    fs::create_directories(dir(), ec);
    writeThrough(fs::path(dir()) / kFileName, text);
}

// Reads state without changing it. With no running scene, the hash covers just the three game
// values below.
uint64_t MatchJournal::stateCheck() {
    Fnv fnv;
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) walk(fnv, scene);
    hGamehandler* state = hGamehandler::sharedInstand();
    fnv.add(int64_t{static_cast<int32_t>(state->gameMode)});
    fnv.add(int64_t{static_cast<int32_t>(static_cast<TurnPhase>(state->turnPhase))});
    fnv.add(int64_t{state->survivalPoint});
    return fnv.h;
}
