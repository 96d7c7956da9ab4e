#pragma once
// The scenario script language shared by torvanel-sim and the desktop program: one command a line,
// '#' starts a comment. Every command runs on the main thread between frames; `advance` is the only
// one that lets game time pass (tap and key run the one frame that dispatches them).
//
// Trace lines (to the output stream) start with the game time since launch in seconds, three
// decimals, then a stable word: `host CLASS METHOD SIGNATURE ARGS...`, `sound PATH`,
// `music play PATH`, `music stop`, `scene NAME`, `error ...`. `dump`, `records` and `store` print
// their lines without a time.
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

class ScriptRunner {
public:
    struct Options {
        std::string writableDir;  // empty: a fresh temporary directory
        std::string assetDir;     // the asset set's root
        std::ostream* out = nullptr;
        /// A command this runner does not know (the desktop program's `screenshot`): return true when
        /// handled; set `error` to report a failure.
        std::function<bool(const std::vector<std::string>& words, std::string& error)> extraCommand;
        /// Called after every frame the runner runs (the desktop program presents it).
        std::function<void()> afterFrame;
        /// When false the runner leaves the director's render device alone (the desktop program
        /// installs its own before launch).
        bool headless = true;
    };

    explicit ScriptRunner(Options options);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    /// Runs one line. Returns false when the script should stop (`quit`, or the game ended).
    bool runLine(const std::string& line);
    /// Runs every line of the stream until its end or `quit`.
    void run(std::istream& in);
    /// Ends the application and the engine (also done by the destructor).
    void shutdown();

    bool launched() const { return launched_; }
    /// Runs n frames, tracing what they do.
    void frames(int n);
    /// Absolute, ending with "/" (a relative one asked for is the working directory's).
    const std::string& writableDir() const { return writableDir_; }

private:
    void trace(const std::string& text);
    void error(const std::string& text);
    void installObservers();
    void launch();
    void dump();
    void setHostAnswer(const std::string& method, const std::string& value);
    bool hostCallback(const std::string& name, const std::string& arg);
    bool onlineMessage(const std::vector<std::string>& words);

    Options options_;
    std::ostream& out_;
    std::string writableDir_;
    bool ownsWritableDir_ = false;
    bool launched_ = false;
    double launchTime_ = 0;  // game time at `launch`: trace times count from there
    bool shutDown_ = false;
};
