#pragma once
// The scenario script language shared by torvanel-sim and the desktop program: one command a line,
// '#' starts a comment. Every command runs on the main thread between frames; `advance` is the only
// one that lets game time pass (tap and key run the one frame that dispatches them).
//
// `realtime SPEED` makes game time follow the wall clock times SPEED (0 ends it),
// `await CODE SECONDS` runs frames until the game sends the host message CODE, and
// `awaitmessage KIND SECONDS` until the game has been handed an online message of that kind (its
// first byte, written as for `message`) beyond those that earlier `awaitmessage` lines of
// the kind waited for, so that one arriving while another line runs is not missed; SECONDS of game
// time at most: what two processes playing each other through a broker need to meet.
//
// Trace lines (to the output stream) start with the game time since launch in seconds, three
// decimals, then a stable word: `host CLASS METHOD SIGNATURE ARGS...`, `sound PATH`,
// `music play PATH`, `music stop`, `scene NAME`, `phase N` (the turn phase entered, by its number
// in state/TurnPhase.h), `error ...` (and, in a program playing online,
// `online message BYTES` / `online callback NAME ARG`: what the host side told the game). `dump`,
// `records` and `store` print their lines without a time.
//
// The commands are a table: each names the arguments it takes, which are checked (count and
// kind) before its handler runs, so a handler only sees lines that fit it. A program adds its own
// commands to the same table (the desktop program's `screenshot`).
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "GameDriver.h"

class ScriptRunner {
public:
    /// What one word of a command must be. A word that does not fit is reported with the text
    /// given here after the command's name ("seed: not a number: x").
    enum class Arg {
        WORD,          // any word
        NAME,          // any word; missing: "expects a name"
        INTEGER,       // a decimal integer (64 bits): "not a number: W"
        DURATION,      // seconds, 0 to 100000: "not a duration: W"
        COORDINATE,    // design units, at most 1e6 either way: "not a position"
        RANDOM_VALUE,  // 0 to 2147483647: "not a value: W"
        BYTE,          // one character other than a digit, or a number 0 to 255:
                       // "bytes are characters or numbers 0..255"
        TEXT,          // the words left, joined by single spaces (none: "")
        IGNORED,       // words nobody reads
    };

    using Value = std::variant<std::string, long long, double>;

    /// One line, its arguments checked: the values they stand for, in order (WORD, NAME and TEXT:
    /// text; INTEGER, RANDOM_VALUE and BYTE: an integer; DURATION and COORDINATE: a number).
    struct Call {
        const std::string& line;         // as read, comment included
        const std::string& name;         // the command's
        std::vector<std::string> words;  // the arguments as written
        std::vector<Value> values;
        const std::string& text(size_t i) const { return std::get<std::string>(values.at(i)); }
        long long integer(size_t i) const { return std::get<long long>(values.at(i)); }
        double number(size_t i) const { return std::get<double>(values.at(i)); }
    };

    struct Command {
        std::string name;
        /// One word each, in order.
        std::vector<Arg> args;
        /// Then any number of words of this kind; none: exactly `args`.
        std::optional<Arg> more;
        std::function<void(const Call&)> run;
    };

    /// Traces what happens in `driver`'s game to `out` until the runner goes. What the game does
    /// as it ends (the music stopping) is traced when the driver is shut down before that.
    ScriptRunner(GameDriver& driver, std::ostream& out);
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    /// Adds a command to the table, or replaces the one of the same name.
    void add(Command command);

    /// Runs one line. Returns false when the script should stop (`quit`, or the game ended).
    bool runLine(const std::string& line);
    /// Runs every line of the stream until its end or `quit`.
    void run(std::istream& in);

    /// Bytes as the `message` command reads them: a character for each printable one that is no
    /// digit and starts no comment, else its number ("m 3", "c 0", "t").
    static std::string byteWords(const std::vector<uint8_t>& bytes);

    /// A trace line: the game time since launch, then `text`.
    void trace(const std::string& text);
    /// `error TEXT` in the trace: a line that cannot run; also on the error stream, if set.
    void error(const std::string& text);
    /// Where a program whose trace nobody reads still says what it could not run (one
    /// `PREFIXerror TEXT` line each); nullptr: the trace only.
    void setErrorStream(std::ostream* errors, std::string prefix = {}) {
        errors_ = errors;
        errorPrefix_ = std::move(prefix);
    }
    /// Where lines without a time go (`dump`, `records`, `store`).
    std::ostream& out() { return out_; }
    /// The script stops after the command running.
    void stop() { stopped_ = true; }

private:
    void addBuiltIns();
    /// The values of the line's arguments, or nullopt after reporting why they do not fit.
    std::optional<std::vector<Value>> check(const Command& command, const std::vector<std::string>& words);

    void launch(const Call& call);
    void setHostAnswer(const Call& call);
    void await(const Call& call);
    void awaitMessage(const Call& call);
    void dump();

    GameDriver& driver_;
    std::ostream& out_;
    std::ostream* errors_ = nullptr;
    std::string errorPrefix_;
    std::map<std::string, Command, std::less<>> commands_;
    bool stopped_ = false;
    std::vector<GameDriver::Subscription> subscriptions_;
    /// Online messages by kind (first byte): handed to the game, and waited for by `awaitmessage`.
    std::array<unsigned long long, 256> messagesHanded_{};
    std::array<unsigned long long, 256> messagesAwaited_{};
};
