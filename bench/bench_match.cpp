// Computer matches that play themselves (the human's auto button on), in virtual time, as fast as
// the machine allows: frames and matches per second of wall time, and the heap in use after many
// matches, which must not grow since every match releases what it built.
//
// The bytes in use are counted by the replaced global allocation functions of support/HeapCount.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "GameDriver.h"
#include "app/services/hSound.h"
#include "board/BoardConstants.h"
#include "board/TorvanelScene.h"
#include "engine/Engine.h"
#include "state/hGamehandler.h"
#include "support/HeapCount.h"

namespace {

constexpr uint64_t kFrameLimit = 200000;  // a match that has not ended by then is broken

/// The game's engine, headless, frames not drawn, in a temporary writable directory, with the game
/// loaded (a match needs no launch, but the sounds the launch preloads).
class MatchSession {
public:
    MatchSession() : driver_(options()) { hSound::sharedInstand()->preload(); }

private:
    static GameDriver::Options options() {
        GameDriver::Options o;
        o.seed = 7;
        o.drawing = false;
        return o;
    }
    GameDriver driver_;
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
    MatchSession session;
    uint64_t frames = 0;
    for (auto _ : st) frames += playOneMatch();
    st.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    st.counters["matches_per_s"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["frames_per_match"] = double(frames) / double(st.iterations());
}
// Rates per second of wall time: the record file is written (and synced) after every match.
BENCHMARK(BM_AutoPlayedComputerMatch)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Leaves the match for an empty scene and lets the engine settle, so that the heap is measured
/// at the same point after every match: no board, no result screen, nothing pending.
long long heapBetweenMatches() {
    eng::Director* d = eng::Director::getInstance();
    d->replaceScene(eng::Scene::create());
    TorvanelScene::releaseInstance();
    for (int i = 0; i < 2; ++i) d->mainLoop();
    eng::AutoreleasePool::drain();
    return heap_count::liveBytes();
}

/// Heap in use after 10 and after 1,000 matches (once caches of pictures are warm), measured
/// between matches. It wanders by some kilobytes from match to match (buffers sized by what the
/// last match had running), so growth is judged by the trend over matches 11 to 1,000: a match
/// that kept as little as a few dozen bytes would show as a slope far above that wandering.
void BM_HeapAfterThousandMatches(benchmark::State& st) {
    constexpr int kMatches = 1000, kWarm = 10;
    constexpr double kMaxSlope = 8.0;  // bytes a match
    for (auto _ : st) {
        MatchSession session;
        std::vector<long long> heap;
        heap.reserve(kMatches);
        for (int m = 1; m <= kMatches; ++m) {
            playOneMatch();
            heap.push_back(heapBetweenMatches());
        }
        // Least-squares slope of the heap over the warm matches.
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const int n = kMatches - kWarm;
        for (int m = kWarm; m < kMatches; ++m) {
            const double x = m, y = double(heap[size_t(m)]);
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        const auto [lo, hi] = std::minmax_element(heap.begin() + kWarm, heap.end());
        st.counters["heap_after_10"] = double(heap[kWarm - 1]);
        st.counters["heap_after_1000"] = double(heap.back());
        st.counters["heap_min"] = double(*lo);
        st.counters["heap_max"] = double(*hi);
        st.counters["heap_slope_per_match"] = slope;
        if (slope > kMaxSlope) st.SkipWithError("the heap grows from match to match");
    }
}
BENCHMARK(BM_HeapAfterThousandMatches)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
