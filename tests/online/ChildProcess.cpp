#include "online/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

extern char** environ;

namespace relay {

namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ChildProcess::~ChildProcess() {
    if (pid_ > 0) kill();
    if (out_ >= 0) ::close(out_);
}

bool ChildProcess::start(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<std::vector<char>> storage;
    std::vector<char*> args;
    for (const std::string& a : argv) {
        storage.emplace_back(a.begin(), a.end());
        storage.back().push_back('\0');
    }
    for (auto& s : storage) args.push_back(s.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    pid_ = pid;
    out_ = fds[0];
    fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
    return true;
}

void ChildProcess::drain() {
    if (out_ < 0) return;
    char buf[4096];
    while (true) {
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) return;
        output_.append(buf, size_t(n));
    }
}

bool ChildProcess::waitForOutput(const std::string& text, double seconds) {
    const double until = now() + seconds;
    size_t searched = 0;
    while (true) {
        drain();
        if (output_.find(text, searched > text.size() ? searched - text.size() : 0) != std::string::npos)
            return true;
        searched = output_.size();
        const double left = until - now();
        if (left <= 0 || out_ < 0) return false;
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, int(left * 1000) + 1) <= 0) return output_.find(text) != std::string::npos;
        if (p.revents & (POLLHUP | POLLERR) && !(p.revents & POLLIN)) {
            drain();
            return output_.find(text) != std::string::npos;
        }
    }
}

bool ChildProcess::waitForExit(double seconds) {
    const double until = now() + seconds;
    while (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        const double left = until - now();
        if (left <= 0) return false;
        // Its output, or its end (the pipe closing), wakes this wait.
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, int(std::min(left, 0.05) * 1000) + 1) > 0) drain();
    }
    drain();
    return true;
}

bool ChildProcess::signal(int sig) {
    return pid_ > 0 && ::kill(pid_, sig) == 0;
}

void ChildProcess::reap(double seconds) {
    // Waiting on the child's own exit, not sleeping: the pipe closes when it is gone.
    const double until = now() + seconds;
    while (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        const double left = until - now();
        if (left <= 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            break;
        }
        pollfd p{out_, POLLIN, 0};
        if (out_ >= 0 && ::poll(&p, 1, int(std::min(left, 0.05) * 1000) + 1) > 0)
            drain();
        else if (out_ < 0)
            waitpid(pid_, &status, 0), pid_ = -1;
    }
    drain();
}

void ChildProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);  // a stopped process dies only once it runs
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    drain();
}

void ChildProcess::stop(double seconds) {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    reap(seconds);
}

}  // namespace relay
