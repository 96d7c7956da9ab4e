#include "support/SystemCalls.h"

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace support {

namespace {

// The child's exit status when it could not ask to be traced.
constexpr int kNotTraceable = 77;

// ptrace takes the numbers it is given (options, a signal, a size) in the place of a pointer.
void* asPointer(long value) {
    return reinterpret_cast<void*>(value);  // NOLINT(performance-no-int-to-ptr): the system call's contract
}

// The file mapped at `address` in the process, from its memory map.
std::string mappedFile(pid_t pid, unsigned long long address) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx", &from, &to) != 2 || address < from || address >= to)
            continue;
        const size_t slash = line.find('/');
        return slash == std::string::npos ? std::string() : line.substr(slash);
    }
    return {};
}

}  // namespace

bool fromSanitizer(const SystemCall& call) {
    for (const char* runtime : {"/libasan.so", "/libubsan.so", "/liblsan.so", "/libtsan.so"})
        if (call.from.find(runtime) != std::string::npos) return true;
    return false;
}

std::optional<std::vector<SystemCall>> systemCallsOf(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(kNotTraceable);
        // kill() is one system call, made before the tracer looks: nothing of it is counted.
        ::kill(::getpid(), SIGSTOP);
        work();
        // Straight to the system: _exit() is marked as not returning, and the sanitizer build
        // makes a system call of its own before every such call.
        ::syscall(SYS_exit_group, 0);
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        if (!WIFEXITED(status)) ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return std::nullopt;
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, asPointer(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    std::vector<SystemCall> calls;
    int deliver = 0;  // a signal the child got, passed on when it goes on
    bool exiting = false;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, asPointer(deliver)) != 0) break;
        deliver = 0;
        if (::waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            deliver = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, asPointer(long(sizeof info)), &info) <= 0) continue;
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY || exiting) continue;
        const long nr = static_cast<long>(info.entry.nr);
        if (nr == SYS_exit_group) {
            exiting = true;
            continue;
        }
        calls.push_back({nr, mappedFile(child, info.instruction_pointer)});
    }
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNotTraceable) return std::nullopt;
    return calls;
}

}  // namespace support
