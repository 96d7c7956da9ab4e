#pragma once
// The system calls a piece of work makes, counted by tracing it: the work runs in a child process
// (a copy of this one, made by fork) that the test traces with ptrace and stops at every system
// call it enters. The child ends when the work is done; what it changed goes with it.
#include <functional>
#include <optional>
#include <vector>

namespace support {

/// The number of each system call `work` made, in order (the child's own exit not counted), or
/// nullopt when this process may not trace its children (a sandbox without ptrace).
std::optional<std::vector<long>> systemCallsOf(const std::function<void()>& work);

}  // namespace support
