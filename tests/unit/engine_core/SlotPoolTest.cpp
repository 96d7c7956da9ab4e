// The slot pool behind the engine's actions: freed slots are handed out again by size, nothing
// is returned to the system before the pool goes, blocks go back to where they came from whichever
// engine is current, and under AddressSanitizer a free slot stays poisoned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SlotPool.h"
#include "support/EngineTest.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TORVANEL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define TORVANEL_TEST_ASAN 1
#endif
#endif

namespace {

using eng::SlotPool;

struct ReuseCase {
    const char* what;
    size_t first;   // the size taken and given back
    size_t second;  // the size asked for next
    bool sameSlot;  // whether the second request gets the first one's slot
};

class SlotReuse : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(SlotReuse, AFreedSlotServesItsOwnSizeClassOnly) {
    const ReuseCase& c = GetParam();
    SlotPool pool;
    void* a = pool.take(c.first);
    pool.give(a, c.first);
    void* b = pool.take(c.second);
    EXPECT_EQ(b == a, c.sameSlot) << c.what;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % SlotPool::kGrain, 0u) << c.what;
    EXPECT_EQ(pool.inUse(), 1u);
    pool.give(b, c.second);
    EXPECT_EQ(pool.inUse(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SlotReuse,
    ::testing::Values(ReuseCase{"same size", 48, 48, true}, ReuseCase{"same grain", 33, 48, true},
                      ReuseCase{"next grain up", 48, 49, false}, ReuseCase{"smaller class", 64, 16, false},
                      ReuseCase{"largest slot", SlotPool::kLargestSlot, SlotPool::kLargestSlot, true}));

TEST(SlotPool, SlotsInUseNeverOverlapAndFreedOnesComeBackBeforeNewBlocks) {
    SlotPool pool;
    constexpr size_t kSize = 80;
    const size_t perBlock = SlotPool::kBlockBytes / kSize;
    // More than one block's worth, so slots come from two blocks.
    std::vector<std::byte*> slots;
    for (size_t i = 0; i < perBlock + 10; ++i) slots.push_back(static_cast<std::byte*>(pool.take(kSize)));
    EXPECT_EQ(pool.reservedBytes(), 2 * SlotPool::kBlockBytes);
    std::set<std::byte*> sorted(slots.begin(), slots.end());
    ASSERT_EQ(sorted.size(), slots.size());
    for (auto it = sorted.begin(); std::next(it) != sorted.end(); ++it)
        EXPECT_GE(*std::next(it) - *it, std::ptrdiff_t(kSize));
    for (std::byte* s : slots) pool.give(s, kSize);
    EXPECT_EQ(pool.inUse(), 0u);
    // As many again: all from the free list, no new block.
    std::vector<std::byte*> again;
    for (size_t i = 0; i < slots.size(); ++i) again.push_back(static_cast<std::byte*>(pool.take(kSize)));
    EXPECT_EQ(pool.reservedBytes(), 2 * SlotPool::kBlockBytes);
    EXPECT_EQ(std::set<std::byte*>(again.begin(), again.end()), sorted);
    for (std::byte* s : again) pool.give(s, kSize);
}

TEST(SlotPool, WithoutAnEngineBlocksComeFromTheSystem) {
    ASSERT_EQ(eng::Engine::current(), nullptr);
    void* p = eng::allocatePooled(40);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % SlotPool::kGrain, 0u);
    eng::freePooled(p, 40);
    eng::freePooled(nullptr, 40);  // like delete of null: nothing
}

class EnginePool : public support::EngineTest {};

TEST_F(EnginePool, ActionsTakeSlotsWhileTheyRunAndTheNextOnesReuseThem) {
    SlotPool& pool = eng::engine().slots();
    eng::Scene* scene = eng::Scene::create();
    director()->runWithScene(scene);
    frames(1);
    // One node with an action made of four, run for a while and removed with its action; what is
    // left in use after it is the manager's bookkeeping of retired targets, which it tidies up
    // from time to time: bounded, however many rounds.
    auto round = [&] {
        const size_t before = pool.inUse();
        eng::Node* node = eng::Node::create();
        scene->addChild(node);
        node->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::MoveBy::create(0.2f, eng::Vec2(1, 0)), eng::DelayTime::create(0.1f))));
        eng::AutoreleasePool::drain();
        EXPECT_GE(pool.inUse(), before + 4);
        frames(30);
        node->removeFromParent();
        eng::AutoreleasePool::drain();
        return pool.inUse();
    };
    const size_t first = round();
    const size_t reserved = pool.reservedBytes();
    size_t most = first;
    for (int i = 0; i < 500; ++i) most = std::max(most, round());
    EXPECT_LT(most, first + 100);
    EXPECT_EQ(pool.reservedBytes(), reserved);
}

// A composite keeps up to two children inside itself and more in a pooled block: at every count
// the children run in their order (a sequence) or together (a spawn), and every slot comes back
// once the composite goes.
TEST_F(EnginePool, CompositesOfAnySizeRunTheirChildrenAndGiveBackEverySlot) {
    SlotPool& pool = eng::engine().slots();
    eng::Scene* scene = eng::Scene::create();
    director()->runWithScene(scene);
    frames(1);
    for (const bool spawn : {false, true}) {
        for (const int count : {0, 1, 2, 3, 7}) {
            SCOPED_TRACE(std::string(spawn ? "spawn of " : "sequence of ") + std::to_string(count));
            std::vector<int> calls;
            const auto make = [&] {
                std::vector<eng::FiniteTimeAction*> children;
                for (int i = 0; i < count; ++i)
                    children.push_back(eng::CallFunc::create([&calls, i] { calls.push_back(i); }));
                return spawn ? static_cast<eng::FiniteTimeAction*>(eng::Spawn::create(children))
                             : eng::Sequence::create(children);
            };
            const size_t before = pool.inUse();
            make();
            eng::AutoreleasePool::drain();
            EXPECT_EQ(pool.inUse(), before);

            eng::Node* node = eng::Node::create();
            scene->addChild(node);
            node->runAction(make());
            frames(2);
            std::vector<int> expected;
            for (int i = 0; i < count; ++i) expected.push_back(i);
            EXPECT_EQ(calls, expected);
            EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
            node->removeFromParent();
        }
    }
}

TEST_F(EnginePool, LargeBlocksAndBlocksOfAnotherOriginGoBackToTheirOwn) {
    SlotPool& pool = eng::engine().slots();
    const size_t before = pool.inUse();
    void* large = eng::allocatePooled(SlotPool::kLargestSlot);  // with its origin, over the slot
    EXPECT_EQ(pool.inUse(), before);
    void* small = eng::allocatePooled(24);
    EXPECT_EQ(pool.inUse(), before + 1);
    eng::freePooled(large, SlotPool::kLargestSlot);
    eng::freePooled(small, 24);
    EXPECT_EQ(pool.inUse(), before);
}

#ifdef TORVANEL_TEST_ASAN
TEST(SlotPool, AFreeSlotIsPoisonedAndATakenOneIsNot) {
    SlotPool pool;
    auto* a = static_cast<std::byte*>(pool.take(64));
    EXPECT_FALSE(__asan_region_is_poisoned(a, 64));
    EXPECT_TRUE(__asan_address_is_poisoned(a + 64));  // the rest of the block is not handed out
    pool.give(a, 64);
    EXPECT_TRUE(__asan_address_is_poisoned(a));
    EXPECT_TRUE(__asan_address_is_poisoned(a + 63));
    auto* b = static_cast<std::byte*>(pool.take(64));
    EXPECT_EQ(b, a);
    EXPECT_FALSE(__asan_region_is_poisoned(b, 64));
    pool.give(b, 64);
}

TEST(SlotPool, UseOfAFreedActionSlotIsReported) {
    SlotPool pool;
    auto* a = static_cast<volatile std::byte*>(pool.take(32));
    pool.give(const_cast<std::byte*>(a), 32);
    EXPECT_DEATH({ a[8] = std::byte{1}; }, "use-after-poison");
}
#endif

}  // namespace
