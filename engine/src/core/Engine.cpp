#include "engine/core/Engine.h"

#include <cassert>

#include "EngineState.h"
#include "engine/core/Director.h"
#include "engine/core/ParticleSystem.h"
#include "engine/core/SlotPool.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/KeyValueStore.h"
#include "engine/media/Audio.h"
#include "engine/media/Font.h"
#include "engine/media/Texture.h"

namespace eng {

Engine* Engine::current_ = nullptr;

Engine::Current::Current(Engine* engine) {
    assert(!current_ && "one engine at a time");
    current_ = engine;
}

Engine::Current::~Current() {
    current_ = nullptr;
}

Engine::Engine(Backend backend)
    : currentGuard_(this),
      slots_(std::make_unique<SlotPool>()),
      backend_(std::move(backend)),
      clock_(std::make_unique<ClockState>()),
      random_(std::make_unique<RandomState>()),
      glContextAttrs_(std::make_unique<GLContextAttrs>()) {}

Engine::~Engine() {
    // The scene tree first, while everything its nodes reach is still there; what they hand to the
    // release pool on the way goes before the caches that their pictures and fonts come from.
    director.drop();
    releasePool_.drain();
}

Engine& engine() {
    Engine* e = Engine::current();
    assert(e && "no engine: make an eng::Engine first");
    return *e;
}

}  // namespace eng
