#pragma once
// Memory for the engine's many small objects of short life (actions): slots of a few sizes carved
// from large blocks. A freed slot goes on its size's free list and is handed out again by the next
// request of that size; the blocks go back to the system only when the pool is destroyed (with its
// engine). Tearing down a scene of many nodes then frees no small block to the system one by one,
// which with many thousands of them costs the system's allocator more per block the more there
// are. Under AddressSanitizer a free slot is poisoned, so a use after free is still reported.
// Main thread only, like the whole engine.
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace eng {

class SlotPool {
public:
    /// Slot sizes are multiples of this; it is also every slot's alignment.
    static constexpr size_t kGrain = alignof(std::max_align_t);
    /// Requests larger than this are not the pool's: the caller asks the system.
    static constexpr size_t kLargestSlot = 512;
    /// Each block is one huge page of the system (and aligned to it), asked for as such where
    /// the system has them: a large scene's slots then cost one page-table entry per 2 MB.
    static constexpr size_t kBlockBytes = size_t(2) << 20;

    SlotPool() = default;
    /// Returns every block; no slot may still be in use (asserted).
    ~SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    /// A slot of at least `bytes` (1 to kLargestSlot), aligned to kGrain.
    [[nodiscard]] void* take(size_t bytes);
    /// Hands back a slot that take(bytes) gave, with the same `bytes`.
    void give(void* slot, size_t bytes);
    /// Slots handed out and not given back.
    size_t inUse() const { return inUse_; }
    /// Bytes the pool holds from the system.
    size_t reservedBytes() const { return blocks_.size() * kBlockBytes; }

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    static size_t classOf(size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }

    std::array<FreeSlot*, kLargestSlot / kGrain> free_{};
    struct BlockFree {
        void operator()(std::byte* block) const noexcept;
    };
    std::vector<std::unique_ptr<std::byte[], BlockFree>> blocks_;
    std::byte* cursor_ = nullptr;  // the unused rest of the newest block
    std::byte* end_ = nullptr;
    size_t inUse_ = 0;
};

/// A block of `bytes` from the current engine's slot pool when there is an engine and it fits, from
/// the system otherwise. The block remembers where it came from: freePooled() sends it back there,
/// whichever engine is current then.
[[nodiscard]] void* allocatePooled(size_t bytes);
/// Frees a block from allocatePooled(bytes), with the same `bytes`.
void freePooled(void* block, size_t bytes) noexcept;

/// A standard allocator over allocatePooled: for the containers of the engine's small objects.
template <class T>
class PoolAllocator {
public:
    using value_type = T;
    // T may itself be a pointer (a hash table's buckets): its size is the one meant.
    static constexpr size_t kSize = sizeof(T);  // NOLINT(bugprone-sizeof-expression)
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>& /*other*/) noexcept {}
    [[nodiscard]] T* allocate(size_t n) { return static_cast<T*>(allocatePooled(n * kSize)); }
    void deallocate(T* p, size_t n) noexcept { freePooled(p, n * kSize); }
    template <class U>
    bool operator==(const PoolAllocator<U>& /*other*/) const noexcept {
        return true;
    }
};

}  // namespace eng
