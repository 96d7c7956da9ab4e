/*
 * Counts heap use by routing the global operator new forms here through countedAlloc and the
 * matching deletes through countedFree. The two share a pair of process-wide counters and a size
 * header in front of each block, so a block from one must be released by the other.
 */
#include "HeapCount.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so allocations made by other files' static constructors are counted too.
std::atomic<long long> g_allocations{0};
std::atomic<long long> g_liveBytes{0};
// Each block starts with its size, in a header that keeps the block's alignment.
constexpr size_t kHeader = alignof(std::max_align_t);

void* countedAlloc(size_t n) {
    // With a 16-byte header, a request for 24 bytes takes 40 from malloc and the caller gets the
    // address 16 bytes in.
    void* raw = std::malloc(n + kHeader);
    if (!raw) return nullptr;
    *static_cast<size_t*>(raw) = n;
    // Reached only when malloc succeeded; relaxed order is enough, since no other data is
    // published through the counters.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_liveBytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
    return static_cast<char*>(raw) + kHeader;
}

// The replacements pair malloc with free; GCC cannot see that new and delete are both replaced.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void countedFree(void* p) {
    if (!p) return;
    // Steps back to the address malloc returned; the size must be read before free.
    void* raw = static_cast<char*>(p) - kHeader;
    g_liveBytes.fetch_sub(static_cast<long long>(*static_cast<size_t*>(raw)), std::memory_order_relaxed);
    std::free(raw);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

namespace heap_count {

long long allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

long long liveBytes() {
    return g_liveBytes.load(std::memory_order_relaxed);
}

}  // namespace heap_count

void* operator new(size_t n) {
    if (void* p = countedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (void* p = countedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return countedAlloc(n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return countedAlloc(n);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
// The size argument is ignored, as the header already holds it.
void operator delete(void* p, size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, size_t) noexcept {
    countedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    countedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    countedFree(p);
}
