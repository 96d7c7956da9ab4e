#pragma once
// The system calls a piece of work makes, counted by tracing it: the work runs in a child process
// (a copy of this one, made by fork) that the test traces with ptrace and stops at every system
// call it enters. The child ends when the work is done; what it changed goes with it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace support {

struct SystemCall {
    long number;
    /// The file of the code that made it ("/usr/lib/.../libasan.so.8", the test program, ...).
    std::string from;
};

/// Each system call `work` made, in order (the child's own exit not counted), or nullopt when
/// this process may not trace its children (a sandbox without ptrace).
std::optional<std::vector<SystemCall>> systemCallsOf(const std::function<void()>& work);

/// Whether a call came from a sanitizer's runtime (its allocator and its own bookkeeping), which
/// the sanitizer build adds to the program's.
bool fromSanitizer(const SystemCall& call);

}  // namespace support
