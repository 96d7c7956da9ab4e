// Building and tearing down a scene of many nodes: the peer scene's sprites (PeerScene.h), each
// quarter with an action and each tenth with a timer, added to a running scene, then removed with
// clean-up and released. Both should grow linearly with the number of nodes: 2,000, 20,000 and
// 40,000 here. Reports milliseconds, and the time per node.
#include <benchmark/benchmark.h>

#include <memory>

#include "GameDriver.h"
#include "PeerScene.h"
#include "engine/Engine.h"

namespace {

enum class Phase { Setup, Teardown };

void run(benchmark::State& state, Phase phase) {
    const int nodes = int(state.range(0));
    GameDriver::Options o;
    o.drawing = false;
    GameDriver session(o);
    auto* director = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    eng::RefPtr<eng::Texture> texture(peer_scene::picture());
    int64_t firings = 0;
    for (auto _ : state) {
        if (phase == Phase::Teardown) state.PauseTiming();
        eng::Node* root = eng::Node::create();
        scene->addChild(root);
        peer_scene::addSprites(root, texture.get(), nodes, firings);
        eng::AutoreleasePool::drain();
        if (phase == Phase::Teardown)
            state.ResumeTiming();
        else
            state.PauseTiming();
        root->removeFromParent();
        eng::AutoreleasePool::drain();
        if (phase == Phase::Setup) state.ResumeTiming();
    }
    // An inverted rate: seconds per node, printed with its unit.
    state.counters["per_node"] =
        benchmark::Counter(double(state.iterations()) * double(nodes),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(firings);
}

void BM_SceneSetup(benchmark::State& state) {
    run(state, Phase::Setup);
}
void BM_SceneTeardown(benchmark::State& state) {
    run(state, Phase::Teardown);
}
BENCHMARK(BM_SceneSetup)->Arg(2000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneTeardown)->Arg(2000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
