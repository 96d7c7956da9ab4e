/*
 * Runs a child program with its output appended to a log file, and follows that log through a
 * separate read-only descriptor. After start(), the waiting methods loop over three steps: drain()
 * moves new log bytes into output_, a non-blocking waitpid looks for the child's end, and
 * waitForMore() sleeps on inotify. The shared state is pid_, positive until the child is reaped
 * and -1 afterwards, so that no signal goes to a number the system may have reused.
 */
#include "online/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>

extern char** environ;

namespace relay {

namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int exitCodeOf(int status) {
    // Follows the shell's convention: exit(3) gives 3, death by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess::~ChildProcess() {
    // Comes before the closes because kill() still drains the log through out_.
    if (pid_ > 0) kill();
    if (out_ >= 0) ::close(out_);
    if (notify_ >= 0) ::close(notify_);
}

bool ChildProcess::start(const std::vector<std::string>& argv, const std::string& log) {
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (logFd < 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not inherit close-on-exec, so the child keeps 1 and 2 while logFd
    // itself closes at exec.
    posix_spawn_file_actions_adddup2(&actions, logFd, 1);
    posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    std::vector<std::vector<char>> storage;
    std::vector<char*> args;
    for (const std::string& a : argv) {
        storage.emplace_back(a.begin(), a.end());
        storage.back().push_back('\0');
    }
    for (auto& s : storage) args.push_back(s.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    // args[0] is taken as a path; posix_spawn does not search PATH.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(logFd);
    if (rc != 0) return false;
    pid_ = pid;
    if (out_ < 0) {
        // Read from where this start's output begins (a restart appends to the same log).
        out_ = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
        notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_ >= 0) inotify_add_watch(notify_, log.c_str(), IN_MODIFY);
    }
    drain();
    started_ = output_.size();
    return out_ >= 0;
}

void ChildProcess::drain() {
    if (out_ < 0) return;
    char buf[4096];
    while (true) {
        const ssize_t n = ::read(out_, buf, sizeof buf);
        // At the end of a regular file read returns 0 without blocking and the offset stays, so
        // the next drain() goes on from there.
        if (n <= 0) return;
        output_.append(buf, size_t(n));
    }
}

void ChildProcess::waitForMore(double seconds) {
    if (notify_ < 0 || seconds <= 0) return;
    pollfd p{notify_, POLLIN, 0};
    // The added millisecond keeps a short wait from becoming a zero timeout: 0.0004 s gives 1, not
    // 0.
    if (::poll(&p, 1, int(seconds * 1000) + 1) > 0) {
        char events[4096];
        // Empties the event queue, or the next poll would return at once for old events;
        // IN_NONBLOCK ends the loop.
        while (::read(notify_, events, sizeof events) > 0) {
        }
    }
}

bool ChildProcess::waitForOutput(const std::string& text, double seconds) {
    const double until = now() + seconds;
    size_t searched = started_;
    while (true) {
        drain();
        // Steps back by the text's length so that a match split between two reads is found. With
        // started_ 100 and a text of 5, searched 200 resumes at 195, while 103 falls back to 100.
        if (output_.find(text, searched > started_ + text.size() ? searched - text.size() : started_) !=
            std::string::npos)
            return true;
        searched = output_.size();
        const double left = until - now();
        if (left <= 0) return false;
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;  // it ended without saying it (or said it on its way out)
            exitCode_ = exitCodeOf(status);
            drain();
            return output_.find(text, started_) != std::string::npos;
        }
        // The cap is needed because inotify reports only log writes, not the child's end.
        waitForMore(std::min(left, 0.1));
    }
}

bool ChildProcess::waitForExit(double seconds) {
    const double until = now() + seconds;
    while (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exitCode_ = exitCodeOf(status);
            break;
        }
        const double left = until - now();
        if (left <= 0) return false;
        // Its output wakes this wait; its end is seen within a twentieth of a second.
        drain();
        waitForMore(std::min(left, 0.05));
    }
    drain();
    return true;
}

bool ChildProcess::signal(int sig) {
    // The pid_ check matters: kill(-1, sig) would signal every process this user may signal.
    return pid_ > 0 && ::kill(pid_, sig) == 0;
}

void ChildProcess::reap(double seconds) {
    if (!waitForExit(seconds) && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    drain();
}

void ChildProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);  // a stopped process dies only once it runs
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    exitCode_ = exitCodeOf(status);
    pid_ = -1;
    drain();
}

// SIGCONT goes first because a stopped process leaves SIGTERM pending and would use up the whole
// waiting time.
void ChildProcess::stop(double seconds) {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    reap(seconds);
}

}  // namespace relay
