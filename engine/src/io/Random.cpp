#include "engine/io/Random.h"

#include <deque>
#include <random>

namespace eng::Random {

namespace {

// 5489 is the standard's default seed for mt19937.
constexpr uint32_t kDefaultSeed = 5489u;
// The effects' stream starts from a different state than the game's for the same seed.
constexpr uint32_t kEffectsSalt = 0x9E3779B9u;

std::mt19937 s_engine(kDefaultSeed);
std::mt19937 s_effects(kDefaultSeed ^ kEffectsSalt);
std::deque<int32_t> s_queued;

// Dropping the lowest bit of a uniform 32-bit word leaves a uniform 31-bit one: [0, MAX].
int32_t raw31(std::mt19937& engine) {
    return static_cast<int32_t>(engine() >> 1);
}

}  // namespace

int32_t next() {
    if (!s_queued.empty()) {
        int32_t v = s_queued.front();
        s_queued.pop_front();
        return v;
    }
    return raw31(s_engine);
}

void seed(uint32_t s) {
    s_engine.seed(s);
    s_effects.seed(s ^ kEffectsSalt);
    // A reseed starts a known state: values queued before it would otherwise leak into it.
    s_queued.clear();
}

void queue(const std::vector<int64_t>& values) {
    for (int64_t v : values) s_queued.push_back(static_cast<int32_t>(v & MAX));
}

float unitFromRaw(int32_t raw) {
    // Only the top 24 bits: a float holds 24 significant bits, and dividing all 31 by 2^31 would
    // round the largest values up to 1.0, outside [0, 1).
    return static_cast<float>((raw & MAX) >> 7) * (1.0f / 16777216.0f);
}

float next01() {
    return unitFromRaw(raw31(s_effects));
}

float nextMinus1To1() {
    return next01() * 2.0f - 1.0f;
}

}  // namespace eng::Random
