// Building and tearing down a scene of many nodes: the peer scene's sprites (PeerScene.h), each
// quarter with an action and each tenth with a timer, added to a running scene, then removed with
// clean-up and released. Both should grow linearly with the number of nodes: 2,000 to 80,000
// here. The teardown is measured as it follows the set-up (the scene as warm in the caches as its
// size allows) and once more with the caches flushed first (cold at every size). Reports
// milliseconds and the time per node, then for each benchmark the exponent k of the least-squares
// fit time ~ nodes^k over the sizes run (1 is linear).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameDriver.h"
#include "PeerScene.h"
#include "engine/Engine.h"

namespace {

enum class Phase { Setup, Teardown, ColdTeardown };

// More than the last-level cache of any machine this runs on: writing it all leaves none of the
// scene just built in the caches.
constexpr size_t kFlushBytes = size_t(96) << 20;

void flushCaches() {
    static std::vector<unsigned char> junk(kFlushBytes);
    for (size_t i = 0; i < junk.size(); i += 64) junk[i] = static_cast<unsigned char>(junk[i] + 1);
    benchmark::DoNotOptimize(junk.data());
    benchmark::ClobberMemory();
}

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
    const bool teardown = phase != Phase::Setup;
    for (auto _ : state) {
        if (teardown) state.PauseTiming();
        eng::Node* root = eng::Node::create();
        scene->addChild(root);
        peer_scene::addSprites(root, texture.get(), nodes, firings);
        eng::AutoreleasePool::drain();
        if (phase == Phase::ColdTeardown) flushCaches();
        if (teardown)
            state.ResumeTiming();
        else
            state.PauseTiming();
        root->removeFromParent();
        eng::AutoreleasePool::drain();
        if (!teardown) state.ResumeTiming();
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
// The same teardown with none of the scene in the caches, as when a large scene has been left
// alone for a while: what the teardown costs without the help of the cache the set-up filled.
void BM_SceneTeardownCold(benchmark::State& state) {
    run(state, Phase::ColdTeardown);
}
BENCHMARK(BM_SceneSetup)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneTeardown)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);
// Each iteration flushes the caches (tens of milliseconds): a fixed number of them.
BENCHMARK(BM_SceneTeardownCold)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

/// The console's report, and the time per iteration of every run kept by benchmark and size.
class ExponentReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            const std::string name = r.run_name.function_name;
            const double nodes = std::stod(r.run_name.args);
            samples_[name].emplace_back(std::log(nodes), std::log(r.GetAdjustedRealTime()));
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, points] : samples_) {
            if (points.size() < 2) continue;
            double mx = 0, my = 0;
            for (const auto& [x, y] : points) {
                mx += x;
                my += y;
            }
            mx /= double(points.size());
            my /= double(points.size());
            double sxy = 0, sxx = 0;
            for (const auto& [x, y] : points) {
                sxy += (x - mx) * (y - my);
                sxx += (x - mx) * (x - mx);
            }
            std::printf("%s: time ~ nodes^%.3f over %zu sizes\n", name.c_str(), sxy / sxx, points.size());
        }
    }

private:
    std::map<std::string, std::vector<std::pair<double, double>>> samples_;  // (log nodes, log time)
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ExponentReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
