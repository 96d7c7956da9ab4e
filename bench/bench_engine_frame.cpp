// One frame of a busy scene: 200 nodes (50 of them drawn colour layers), 50 running actions and
// 20 timers, drawn into the headless device; and one frame of a scene with every kind of node the
// game draws, each animated. Reports the time per frame and the heap allocations per frame,
// counted by the replaced global operator new of support/HeapCount; a steady frame should make none.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GameDriver.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessDevices.h"
#include "support/HeapCount.h"

namespace {

constexpr int kNodes = 200;
constexpr int kDrawn = 50;
constexpr int kActions = 50;
constexpr int kTimers = 20;
/// The engine, headless, every frame drawn into the headless device, which counts what it gets.
GameDriver::Options drawnFrames() {
    GameDriver::Options o;
    o.installDevices = [] {
        eng::Director::getInstance()->setRenderDevice(
            std::make_unique<eng::headless::HeadlessRenderDevice>());
    };
    return o;
}

void buildScene(int& timerFirings) {
    using namespace eng;
    auto* d = Director::getInstance();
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
        Node* n = nodes[size_t(i) * 3 + 1];
        n->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0)))));
    }
    for (int i = 0; i < kTimers; ++i) {
        Node* n = nodes[size_t(i) * 7 + 2];
        n->schedule([&timerFirings](float) { ++timerFirings; }, float(i % 5) * 0.1f, "tick");
    }
    d->runWithScene(scene);
}

void BM_EngineFrame(benchmark::State& state) {
    GameDriver session(drawnFrames());
    int timerFirings = 0;
    buildScene(timerFirings);
    auto* d = eng::Director::getInstance();
    for (int i = 0; i < 240; ++i) d->mainLoop();  // warm: every buffer at its working size

    const long long before = heap_count::allocations();
    for (auto _ : state) d->mainLoop();
    const long long allocations = heap_count::allocations() - before;

    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["ns_per_frame"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["actions"] = double(d->getActionManager()->totalRunning());
    state.counters["timers"] = double(d->getScheduler()->timerCount());
    benchmark::DoNotOptimize(timerFirings);
}
BENCHMARK(BM_EngineFrame);

// The particle system of the every-kind scene, or null when its file could not be read.
eng::ParticleSystem* g_particles = nullptr;
// Where the every-kind scene's button sits, and how often it was tapped.
constexpr float kButtonX = 400, kButtonY = 750;
int g_taps = 0;

// Sprites, a nine-slice sprite, a label, a digit label, both kinds of progress timer, a particle
// system and a menu, with a frame animation, progress, tint, fade and rotation running.
void buildEveryKind() {
    using namespace eng;
    auto* d = Director::getInstance();
    Scene* scene = Scene::create();
    Sprite* dice = Sprite::create("game/dice/game_ani_throw0.png");
    Animation* rolling = Animation::create();
    for (int i = 0; i < 8; ++i)
        rolling->addSpriteFrameWithFile("game/dice/game_ani_throw" + std::to_string(i) + ".png");
    rolling->setDelayPerUnit(0.05f);
    dice->runAction(RepeatForever::create(Animate::create(rolling)));
    dice->setPosition(100, 100);
    scene->addChild(dice);

    Scale9Sprite* panel = Scale9Sprite::create("game/game_img_infobg.png");
    panel->setPreferredSize(Size(300, 120));
    panel->setPosition(240, 600);
    panel->runAction(
        RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 100), FadeTo::create(0.5f, 255))));
    scene->addChild(panel);

    Label* label = Label::createWithSystemFont("Player 1", "Helvetica", 22);
    label->setPosition(240, 400);
    label->runAction(RepeatForever::create(
        Sequence::create(TintTo::create(0.5f, 255, 0, 0), TintTo::create(0.5f, 255, 255, 255))));
    scene->addChild(label);

    LabelAtlas* digits = LabelAtlas::create("12345", "game/label/game_ttf_num.png", 23, 32, '0');
    digits->setPosition(20, 700);
    scene->addChild(digits);

    for (auto type : {ProgressTimer::Type::RADIAL, ProgressTimer::Type::BAR}) {
        ProgressTimer* gauge = ProgressTimer::create(Sprite::create("game/game_btn_auto0.png"));
        gauge->setType(type);
        gauge->setPosition(type == ProgressTimer::Type::RADIAL ? 120.f : 360.f, 250.f);
        gauge->runAction(RepeatForever::create(ProgressFromTo::create(1.f, {.from = 100.f, .to = 0.f})));
        scene->addChild(gauge);
    }

    g_particles = ParticleSystem::create("effect/result2.plist");
    if (g_particles) {
        g_particles->setPosition(240, 200);
        scene->addChild(g_particles);
    }

    MenuItemImage* button =
        MenuItemImage::create("game/game_btn_pause.png", "game/game_btn_pause.png", [](Ref*) { ++g_taps; });
    button->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
    Menu* menu = Menu::create(button);
    menu->setPosition(kButtonX, kButtonY);
    scene->addChild(menu);
    d->runWithScene(scene);
}

// Argument 1: the button is tapped (a finger down and up) in every frame.
void BM_EngineFrameEveryNodeKind(benchmark::State& state) {
    using P = eng::EventDispatcher::TouchPhase;
    const bool tapping = state.range(0) != 0;
    GameDriver session(drawnFrames());
    buildEveryKind();
    auto* d = eng::Director::getInstance();
    auto frame = [d, tapping] {
        if (tapping) {
            d->queueTouch(P::BEGAN, 1, eng::Vec2(kButtonX, kButtonY));
            d->queueTouch(P::ENDED, 1, eng::Vec2(kButtonX, kButtonY));
        }
        d->mainLoop();
    };
    // Warm for ten seconds: the particle system reaches its working number of particles.
    for (int i = 0; i < 600; ++i) frame();

    g_taps = 0;
    const long long before = heap_count::allocations();
    for (auto _ : state) frame();
    const long long allocations = heap_count::allocations() - before;

    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["ns_per_frame"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["actions"] = double(d->getActionManager()->totalRunning());
    state.counters["particles"] = g_particles ? double(g_particles->getParticleCount()) : -1.0;
    state.counters["taps_per_frame"] = double(g_taps) / double(state.iterations());
    g_particles = nullptr;
}
BENCHMARK(BM_EngineFrameEveryNodeKind)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
