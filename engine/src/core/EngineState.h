#pragma once
// The engine's small pieces of state that have no class of their own: the clock and the random
// engine. The engine object owns one of each (engine/core/Engine.h).
#include <cstdint>
#include <deque>
#include <optional>
#include <random>

namespace eng {

struct ClockState {
    /// What the clock reports while set (tests, the driver); the system clock otherwise.
    std::optional<int64_t> fixed;
};

struct RandomState {
    /// 5489 is the standard's default seed for mt19937.
    static constexpr uint32_t kDefaultSeed = 5489u;
    /// The effects' stream starts from a different state than the game's for the same seed.
    static constexpr uint32_t kEffectsSalt = 0x9E3779B9u;

    std::mt19937 game{kDefaultSeed};
    std::mt19937 effects{kDefaultSeed ^ kEffectsSalt};
    /// Values handed out before the game's sequence resumes.
    std::deque<int32_t> queued;
};

}  // namespace eng
