// One frame of a busy scene: 200 nodes (50 of them drawn colour layers), 50 running actions and
// 20 timers, drawn into the headless device. Reports the time per frame and the heap allocations
// per frame, counted by the replaced global operator new below; a steady frame should make none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessDevices.h"

namespace {

size_t g_allocations = 0;

}  // namespace

// The replacements pair malloc with free; GCC cannot see that new and delete are both replaced.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    ++g_allocations;
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

constexpr int kNodes = 200;
constexpr int kDrawn = 50;
constexpr int kActions = 50;
constexpr int kTimers = 20;
constexpr double kInterval = 1.0 / 59.94;

void buildScene(int& timerFirings) {
    using namespace eng;
    auto* d = Director::getInstance();
    View* view = View::createWithRect("bench", Rect(0, 0, 480, 800));
    view->setDesignResolutionSize(480, 800, ResolutionPolicy::EXACT_FIT);
    d->setView(view);
    d->setAnimationInterval(kInterval);
    d->setRenderDevice(std::make_unique<headless::HeadlessRenderDevice>());
    d->setDrawingEnabled(true);

    Scene* scene = Scene::create();
    // Ten groups of twenty, so the tree has some depth and transforms compose.
    std::vector<Node*> nodes;
    for (int g = 0; g < kNodes / 20; ++g) {
        Node* group = Node::create();
        group->setPosition(float(g * 40), float(g * 60));
        scene->addChild(group, g % 3 - 1);
        nodes.push_back(group);
        for (int i = 1; i < 20; ++i) {
            Node* n = nodes.size() < size_t(kDrawn) ? LayerColor::create(Color4B(200, 100, 50, 180), 20, 20)
                                                    : Node::create();
            n->setPosition(float(i * 5), float(i * 7));
            n->setRotation(float(i * 3));
            group->addChild(n, i % 4);
            nodes.push_back(n);
        }
    }
    for (int i = 0; i < kActions; ++i) {
        Node* n = nodes[size_t(i * 3 + 1)];
        n->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0)))));
    }
    for (int i = 0; i < kTimers; ++i) {
        Node* n = nodes[size_t(i * 7 + 2)];
        n->schedule([&timerFirings](float) { ++timerFirings; }, float(i % 5) * 0.1f, "tick");
    }
    d->runWithScene(scene);
}

void BM_EngineFrame(benchmark::State& state) {
    int timerFirings = 0;
    buildScene(timerFirings);
    auto* d = eng::Director::getInstance();
    for (int i = 0; i < 240; ++i) d->mainLoop();  // warm: every buffer at its working size

    const size_t before = g_allocations;
    for (auto _ : state) d->mainLoop();
    const size_t allocations = g_allocations - before;

    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["ns_per_frame"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["actions"] = double(d->getActionManager()->totalRunning());
    state.counters["timers"] = double(d->getScheduler()->timerCount());
    benchmark::DoNotOptimize(timerFirings);
    eng::shutdownEngine();
}
BENCHMARK(BM_EngineFrame);

}  // namespace

BENCHMARK_MAIN();
