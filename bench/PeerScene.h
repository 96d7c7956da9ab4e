#pragma once
// The scene that the peer benchmark and the set-up benchmark build: `sprites` textured sprites in
// a grid, a quarter of them with a looping 0.4 s move-and-fade action and a tenth with a timer
// every 0.1 s. At 200 sprites that is 50 actions and 20 timers. bench/peers/peer_scene.gd builds
// the same scene in the peer engine.
#include <cstdint>
#include <vector>

#include "engine/Engine.h"

namespace peer_scene {

inline constexpr int kActionEvery = 4;  // one sprite in four moves and fades
inline constexpr int kTimerEvery = 10;  // one sprite in ten has a timer
inline constexpr float kLoopSeconds = 0.4f;
inline constexpr float kTimerSeconds = 0.1f;
inline constexpr double kStepSeconds = 1.0 / 60.0;

/// A 16 x 16 opaque picture in memory (the peer script makes the same).
inline eng::Texture* picture() {
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = uint8_t(i * 7);
        rgba[i + 1] = 128;
        rgba[i + 2] = uint8_t(255 - i);
        rgba[i + 3] = 255;
    }
    return eng::Texture::createFromRGBA(16, 16, std::move(rgba), "peer");
}

/// The sprites of the scene, added to `parent`; `timerFirings` counts every timer's firing.
inline void addSprites(eng::Node* parent, eng::Texture* texture, int sprites, int64_t& timerFirings) {
    using namespace eng;
    for (int i = 0; i < sprites; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(float(8 + (i * 13) % 464), float(8 + (i * 7) % 784));
        parent->addChild(s);
        if (i % kActionEvery == 0) {
            const float half = kLoopSeconds / 2;
            s->runAction(RepeatForever::create(Sequence::create(
                Spawn::create(MoveBy::create(half, Vec2(10, 0)), FadeTo::create(half, 64)),
                Spawn::create(MoveBy::create(half, Vec2(-10, 0)), FadeTo::create(half, 255)))));
        }
        if (i % kTimerEvery == 0)
            s->schedule([&timerFirings](float) { ++timerFirings; }, kTimerSeconds, "tick");
    }
}

}  // namespace peer_scene
