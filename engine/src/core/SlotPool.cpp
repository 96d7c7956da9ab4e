#include "engine/core/SlotPool.h"

#include <sanitizer/asan_interface.h>

#include <cassert>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "engine/core/Engine.h"

namespace eng {

void SlotPool::BlockFree::operator()(std::byte* block) const noexcept {
    ::operator delete(block, std::align_val_t(kBlockBytes));
}

SlotPool::~SlotPool() {
    assert(inUse_ == 0 && "a pooled object outlived its engine");
    // The blocks go back unpoisoned: the system's allocator under ASan checks them as its own.
    for (auto& block : blocks_) ASAN_UNPOISON_MEMORY_REGION(block.get(), kBlockBytes);
}

void* SlotPool::take(size_t bytes) {
    assert(bytes > 0 && bytes <= kLargestSlot);
    const size_t cls = classOf(bytes);
    const size_t size = (cls + 1) * kGrain;
    ++inUse_;
    if (FreeSlot* slot = free_[cls]) {
        ASAN_UNPOISON_MEMORY_REGION(slot, size);
        free_[cls] = slot->next;
        return slot;
    }
    if (cursor_ == nullptr || size_t(end_ - cursor_) < size) {
        // The rest of the old block is too small for this size: it stays unused. The new one is
        // left uninitialised (a slot is written before it is read).
        std::unique_ptr<std::byte[], BlockFree> block(
            static_cast<std::byte*>(::operator new(kBlockBytes, std::align_val_t(kBlockBytes))));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        // Only advice: where the system keeps no huge pages the block is made of small ones.
        (void)madvise(block.get(), kBlockBytes, MADV_HUGEPAGE);
#endif
        blocks_.push_back(std::move(block));
        cursor_ = blocks_.back().get();
        end_ = cursor_ + kBlockBytes;
        ASAN_POISON_MEMORY_REGION(cursor_, kBlockBytes);
    }
    void* slot = cursor_;
    cursor_ += size;
    ASAN_UNPOISON_MEMORY_REGION(slot, size);
    return slot;
}

void SlotPool::give(void* slot, size_t bytes) {
    assert(slot && bytes > 0 && bytes <= kLargestSlot && inUse_ > 0);
    const size_t cls = classOf(bytes);
    auto* freed = static_cast<FreeSlot*>(slot);
    freed->next = free_[cls];
    free_[cls] = freed;
    --inUse_;
    // The link stays readable to the pool alone: unpoisoned only while take() reads it.
    ASAN_POISON_MEMORY_REGION(slot, (cls + 1) * kGrain);
}

namespace {

// Before each block: the pool it came from, or null for the system's allocator. One grain, so the
// block keeps the grain's alignment.
constexpr size_t kOriginBytes = SlotPool::kGrain;

}  // namespace

void* allocatePooled(size_t bytes) {
    Engine* owner = Engine::current();
    const size_t total = bytes + kOriginBytes;
    SlotPool* pool = owner && total <= SlotPool::kLargestSlot ? &owner->slots() : nullptr;
    void* raw = pool ? pool->take(total) : ::operator new(total);
    ::new (raw) SlotPool*(pool);
    return static_cast<std::byte*>(raw) + kOriginBytes;
}

void freePooled(void* block, size_t bytes) noexcept {
    if (!block) return;
    void* raw = static_cast<std::byte*>(block) - kOriginBytes;
    SlotPool* pool = *std::launder(static_cast<SlotPool**>(raw));
    if (pool)
        pool->give(raw, bytes + kOriginBytes);
    else
        ::operator delete(raw);
}

}  // namespace eng
