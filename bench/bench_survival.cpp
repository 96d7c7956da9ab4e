// A survival frame under load, next to a frame of the match against the computer, both in the same
// run: the wall time of one frame (median over the steady frames, in microseconds) and the heap
// allocations a frame makes. The survival scene has six enemies stepping across the board, their
// afterimages and a cross explosion running. Then survival matches played through to their result
// by the player's auto button, in virtual time: matches per second of wall time.
//
// Allocations are counted by the replaced global allocation functions of support/HeapCount. Frames are drawn
// (headless render device), as a phone would draw them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "GameDriver.h"
#include "app/services/hSound.h"
#include "board/BoardConstants.h"
#include "board/TorvanelScene.h"
#include "engine/Engine.h"
#include "hud/HudConstants.h"
#include "state/hGamehandler.h"
#include "support/HeapCount.h"

namespace {

class Session {
public:
    explicit Session(bool drawing) : driver_(options(drawing)) { hSound::sharedInstand()->preload(); }

private:
    static GameDriver::Options options(bool drawing) {
        GameDriver::Options o;
        o.seed = 7;
        o.drawing = drawing;
        return o;
    }
    GameDriver driver_;
};

eng::Director* director() {
    return eng::Director::getInstance();
}

/// A fresh board of the mode, run until its first throw is open.
TorvanelScene* startBoard(GameMode mode) {
    hGamehandler* state = hGamehandler::sharedInstand();
    state->gameMode = mode;
    state->survivalPlayCount = Hud::kSurvivalTipShows;
    TorvanelScene::releaseInstance();
    if (director()->getRunningScene())
        director()->replaceScene(TorvanelScene::scene());
    else
        director()->runWithScene(TorvanelScene::scene());
    for (int i = 0; i < 600 && state->turnPhase != TurnPhase::WaitThrow; ++i) director()->mainLoop();
    return TorvanelScene::current();
}

void place(TorvanelScene* board, int slot, int cell) {
    PlayerInfo* p = board->pons[size_t(slot)].get();
    p->cellIndex = p->targetCell = cell;
    p->ponSprite->setOpacity(255);
    p->ponSprite->setPosition(board->cells[size_t(cell)]->position);
}

/// Six enemies stepping six cells each and a cross explosion round the player on cell 25, none of
/// the enemies on the cross.
void survivalUnderLoad(TorvanelScene* board) {
    place(board, 0, 25);
    for (int cell : {2, 11, 38, 47, 62, 71}) board->enemies().createEnemy(cell);
    board->turnIndex = 1;
    for (int k = 1; k <= 6; ++k) {
        PlayerInfo* e = board->pons[size_t(k)].get();
        e->targetCell = e->cellIndex + 6;
        board->enemies().nextEnemyMove(nullptr, e, false);
    }
    board->items().itemuse_CrossBoom();
}

/// Both pieces of a match against the computer hopping across the board.
void computerUnderLoad(TorvanelScene* board) {
    place(board, 0, 10);
    place(board, 1, 30);
    board->diceValue = 6;
    board->ponMove(0, 6);
}

struct FrameFigures {
    std::vector<double> micros;
    std::vector<long long> allocations;
};

/// Runs `frames` frames of the scene set up by `load` (again from a fresh board every `span`
/// frames) and notes each frame's time and allocations; the first frames after a set-up, which
/// build what the scene shows, are left out.
FrameFigures measureFrames(GameMode mode, void (*load)(TorvanelScene*), int frames, int span, int settle) {
    FrameFigures f;
    while (int(f.micros.size()) < frames) {
        TorvanelScene* board = startBoard(mode);
        if (!board) break;
        load(board);
        for (int i = 0; i < span && int(f.micros.size()) < frames; ++i) {
            const long long before = heap_count::allocations();
            const auto t0 = std::chrono::steady_clock::now();
            director()->mainLoop();
            const auto t1 = std::chrono::steady_clock::now();
            if (i < settle) continue;
            f.micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            f.allocations.push_back(heap_count::allocations() - before);
        }
    }
    return f;
}

template <class T>
T median(std::vector<T> v) {
    if (v.empty()) return T{};
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void report(benchmark::State& st, const FrameFigures& f) {
    st.counters["median_us"] = median(f.micros);
    st.counters["median_allocs"] = double(median(f.allocations));
    const auto quiet = std::count(f.allocations.begin(), f.allocations.end(), 0);
    st.counters["frames_without_alloc_pct"] =
        100.0 * double(quiet) / double(std::max<size_t>(f.allocations.size(), 1));
    long long total = 0;
    for (long long a : f.allocations) total += a;
    st.counters["allocs_per_frame"] = double(total) / double(std::max<size_t>(f.allocations.size(), 1));
}

// 1.5 s of each scene (90 frames), the first 5 frames after a set-up left out: the six enemies
// take 1.8 s for their six cells, the cross 1.8 s for its farthest explosion.
constexpr int kSpan = 95, kSettle = 5;

void BM_SurvivalFrameSixEnemiesAndCross(benchmark::State& st) {
    Session session(true);
    FrameFigures all;
    for (auto _ : st) {
        FrameFigures f = measureFrames(GameMode::Survival, survivalUnderLoad, 900, kSpan, kSettle);
        all.micros.insert(all.micros.end(), f.micros.begin(), f.micros.end());
        all.allocations.insert(all.allocations.end(), f.allocations.begin(), f.allocations.end());
    }
    report(st, all);
}
BENCHMARK(BM_SurvivalFrameSixEnemiesAndCross)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ComputerMatchFrame(benchmark::State& st) {
    Session session(true);
    FrameFigures all;
    for (auto _ : st) {
        FrameFigures f = measureFrames(GameMode::Computer, computerUnderLoad, 900, kSpan, kSettle);
        all.micros.insert(all.micros.end(), f.micros.begin(), f.micros.end());
        all.allocations.insert(all.allocations.end(), f.allocations.begin(), f.allocations.end());
    }
    report(st, all);
}
BENCHMARK(BM_ComputerMatchFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr uint64_t kFrameLimit = 200000;  // a match that has not ended by then is broken

/// One survival match from a fresh board to its result, the player on automatic play.
uint64_t playOneSurvivalMatch() {
    TorvanelScene* board = startBoard(GameMode::Survival);
    const uint64_t start = director()->getTotalFrames();
    if (board) {
        // The player's auto button: on, and the waiting throw made at once.
        eng::MenuItem* autoButton = eng::MenuItem::create();
        autoButton->setUserValue(HudId::AutoFirst);
        board->MenuCallback(autoButton);
    }
    while (director()->getTotalFrames() - start < kFrameLimit) {
        director()->mainLoop();
        board = TorvanelScene::current();
        if (!board || board->getChildByTag(BoardTag::Result)) break;
    }
    return director()->getTotalFrames() - start;
}

void BM_AutoPlayedSurvivalMatch(benchmark::State& st) {
    Session session(false);
    uint64_t frames = 0;
    for (auto _ : st) frames += playOneSurvivalMatch();
    st.counters["matches_per_s"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["frames_per_match"] = double(frames) / double(st.iterations());
}
// Rates per second of wall time: the record file is written (and synced) after a new top score.
BENCHMARK(BM_AutoPlayedSurvivalMatch)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
