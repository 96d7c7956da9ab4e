// Computer matches that play themselves (the human's auto button on), in virtual time, as fast as
// the machine allows: frames and matches per second of wall time, and the heap in use after many
// matches, which must not grow since every match releases what it built.
//
// The global allocation functions are replaced to count the bytes in use.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/AppMain.h"
#include "board/BoardConstants.h"
#include "board/TorvanelScene.h"
#include "engine/Engine.h"
#include "engine/backend/Backend.h"
#include "state/hGamehandler.h"

namespace {

std::atomic<long long> gLiveBytes{0};
constexpr size_t kHeader = alignof(std::max_align_t);  // keeps the block's alignment

void* countedAlloc(size_t n) {
    void* raw = std::malloc(n + kHeader);
    if (!raw) return nullptr;
    *static_cast<size_t*>(raw) = n;
    gLiveBytes += static_cast<long long>(n);
    return static_cast<char*>(raw) + kHeader;
}

// The replacements pair malloc with free; GCC cannot see that new and delete are both replaced.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void countedFree(void* p) {
    if (!p) return;
    void* raw = static_cast<char*>(p) - kHeader;
    gLiveBytes -= static_cast<long long>(*static_cast<size_t*>(raw));
    std::free(raw);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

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

namespace {

constexpr double kInterval = 1.0 / 59.94;
constexpr uint64_t kFrameLimit = 200000;  // a match that has not ended by then is broken

struct Engine {
    std::filesystem::path dir;
    Engine() {
        dir = std::filesystem::temp_directory_path() / "torvanel-bench-match";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto* files = eng::FileUtils::getInstance();
        files->setSearchPaths({TORVANEL_ASSET_DIR});
        files->setWritablePath(dir.string() + "/");
        eng::Random::seed(7);
        auto* d = eng::Director::getInstance();
        d->setRenderDevice(eng::createDefaultRenderDevice());
        d->setDrawingEnabled(false);
        eng::View* view = eng::View::createWithRect("bench", eng::Rect(0, 0, 480, 800));
        d->setView(view);
        view->setDesignResolutionSize(480, 800, eng::ResolutionPolicy::EXACT_FIT);
        d->setAnimationInterval(kInterval);
    }
    ~Engine() {
        eng::Director::destroyInstance();
        releaseGameSingletons();
        eng::shutdownEngine();
        eng::AutoreleasePool::drain();
        std::filesystem::remove_all(dir);
    }
};

/// One computer match from a fresh board to its result screen; returns the frames it took.
uint64_t playOneMatch() {
    eng::Director* d = eng::Director::getInstance();
    hGamehandler::sharedInstand()->gameMode = GameMode::Computer;
    TorvanelScene::releaseInstance();
    if (d->getRunningScene())
        d->replaceScene(TorvanelScene::scene());
    else
        d->runWithScene(TorvanelScene::scene());
    const uint64_t start = d->getTotalFrames();
    bool autoOn = false;
    while (d->getTotalFrames() - start < kFrameLimit) {
        d->mainLoop();
        TorvanelScene* board = TorvanelScene::current();
        if (!board) break;
        if (!autoOn && board->pons[0]) {
            board->pons[0]->autoPlay = true;  // the human's auto button
            autoOn = true;
        }
        if (board->getChildByTag(BoardTag::Result)) break;
    }
    return d->getTotalFrames() - start;
}

void BM_AutoPlayedComputerMatch(benchmark::State& st) {
    Engine engine;
    uint64_t frames = 0;
    for (auto _ : st) frames += playOneMatch();
    st.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    st.counters["matches_per_s"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["frames_per_match"] = double(frames) / double(st.iterations());
}
// Rates per second of wall time: the record file is written (and synced) after every match.
BENCHMARK(BM_AutoPlayedComputerMatch)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Heap in use after 10 and after 1,000 matches (once caches of pictures are warm).
void BM_HeapAfterThousandMatches(benchmark::State& st) {
    for (auto _ : st) {
        Engine engine;
        long long after10 = 0;
        for (int m = 1; m <= 1000; ++m) {
            playOneMatch();
            eng::AutoreleasePool::drain();
            if (m == 10) after10 = gLiveBytes.load();
        }
        const long long after1000 = gLiveBytes.load();
        st.counters["heap_after_10"] = double(after10);
        st.counters["heap_after_1000"] = double(after1000);
        st.counters["heap_growth"] = double(after1000 - after10);
        if (after1000 > after10) st.SkipWithError("the heap grew between match 10 and match 1000");
    }
}
BENCHMARK(BM_HeapAfterThousandMatches)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
