// The engine on the scene that bench/peers/peer_scene.gd builds in the peer engine (PeerScene.h):
// 200, 2,000 and 20,000 textured sprites, a quarter of them moving and fading in a 0.4 s loop, a
// tenth with a 0.1 s timer, stepped by 1/60 s. "update" runs the timers and actions of a frame;
// "update+draw" also walks the scene and hands every sprite to the headless device, which counts
// what it gets (the draw submission, not the pixels). Reports microseconds per frame and
// nanoseconds per sprite; `make bench-peers` runs the peer beside it and prints the ratio.
#include <benchmark/benchmark.h>

#include <memory>

#include "GameDriver.h"
#include "PeerScene.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessDevices.h"

namespace {

void BM_PeerScene(benchmark::State& state) {
    const int sprites = int(state.range(0));
    const bool drawing = state.range(1) != 0;
    GameDriver::Options o;
    o.drawing = drawing;
    o.frameInterval = peer_scene::kStepSeconds;
    o.installDevices = [] {
        eng::Director::getInstance()->setRenderDevice(
            std::make_unique<eng::headless::HeadlessRenderDevice>());
    };
    GameDriver session(o);
    auto* director = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    int64_t firings = 0;
    peer_scene::addSprites(scene, peer_scene::picture(), sprites, firings);
    director->runWithScene(scene);
    for (int i = 0; i < 120; ++i) director->mainLoop();  // warm: every buffer at its working size

    for (auto _ : state) director->mainLoop();

    state.SetLabel(drawing ? "update+draw" : "update");
    // Inverted rates: seconds per frame and per sprite, printed with their unit (us, ns).
    const auto kPer = benchmark::Counter::kIsRate | benchmark::Counter::kInvert;
    state.counters["per_frame"] = benchmark::Counter(double(state.iterations()), kPer);
    state.counters["per_sprite"] = benchmark::Counter(double(state.iterations()) * double(sprites), kPer);
    benchmark::DoNotOptimize(firings);
}
BENCHMARK(BM_PeerScene)->ArgsProduct({{200, 2000, 20000}, {0, 1}})->ArgNames({"sprites", "draw"});

}  // namespace

BENCHMARK_MAIN();
