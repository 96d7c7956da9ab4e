#pragma once
// A program the relay tests start (the broker, the match service): its standard output and error
// go to a log file (so that a chatty program never blocks on a full pipe nobody reads), which is
// read as it grows; it is stopped by its own id.
#include <sys/types.h>

#include <string>
#include <vector>

namespace relay {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Starts `argv[0]` with these arguments, its output appended to `log`; false when it
    /// cannot be started.
    bool start(const std::vector<std::string>& argv, const std::string& log);
    /// Reads what it printed since its (last) start until a line holds `text`, `seconds` at
    /// most; whether one did.
    bool waitForOutput(const std::string& text, double seconds);
    /// Reads what is there now.
    void drain();
    /// Everything it printed so far.
    const std::string& output() const { return output_; }

    /// Sends `signal` (SIGSTOP, SIGCONT...); false when it is not running.
    bool signal(int sig);
    /// Waits for it to end by itself, `seconds` at most (its output read meanwhile); whether it
    /// did, and then its exit status in exitCode().
    bool waitForExit(double seconds);
    int exitCode() const { return exitCode_; }
    /// SIGKILL, then waits for it.
    void kill();
    /// SIGTERM, then waits for it (SIGKILL after `seconds`).
    void stop(double seconds = 3);
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

private:
    void reap(double seconds);
    /// Waits until the log grows, or `seconds` pass.
    void waitForMore(double seconds);
    pid_t pid_ = -1;
    int out_ = -1;        // the log, read from where the last read ended
    int notify_ = -1;     // inotify on the log
    size_t started_ = 0;  // where the last start's output begins in output_
    std::string output_;
    int exitCode_ = -1;
};

}  // namespace relay
