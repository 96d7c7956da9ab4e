#pragma once
// What the heap does while a benchmark runs: a program linked with HeapCount.cpp has the global
// operator new and delete replaced by ones that count every allocation and the bytes in use.
namespace heap_count {

/// Calls of operator new (every form) since the program started.
long long allocations();
/// Bytes asked of operator new and not yet given back.
long long liveBytes();

}  // namespace heap_count
