#include "engine/io/Random.h"

#include "core/EngineState.h"
#include "engine/core/Engine.h"

namespace eng::Random {

namespace {

RandomState& state() {
    return engine().random();
}

// Dropping the lowest bit of a uniform 32-bit word leaves a uniform 31-bit one: [0, kMax].
int32_t raw31(std::mt19937& generator) {
    return static_cast<int32_t>(generator() >> 1);
}

}  // namespace

int32_t next() {
    RandomState& s = state();
    if (!s.queued.empty()) {
        const int32_t v = s.queued.front();
        s.queued.pop_front();
        return v;
    }
    return raw31(s.game);
}

void seed(uint32_t s) {
    RandomState& r = state();
    r.game.seed(s);
    r.effects.seed(s ^ RandomState::kEffectsSalt);
    // A reseed starts a known state: values queued before it would otherwise leak into it.
    r.queued.clear();
}

void queue(const std::vector<int64_t>& values) {
    RandomState& s = state();
    for (int64_t v : values) s.queued.push_back(static_cast<int32_t>(v & kMax));
}

float unitFromRaw(int32_t raw) {
    // Only the top 24 bits: a float holds 24 significant bits, and dividing all 31 by 2^31 would
    // round the largest values up to 1.0, outside [0, 1).
    return static_cast<float>((raw & kMax) >> 7) * (1.0f / 16777216.0f);
}

float next01() {
    return unitFromRaw(raw31(state().effects));
}

float nextMinus1To1() {
    return next01() * 2.0f - 1.0f;
}

}  // namespace eng::Random
