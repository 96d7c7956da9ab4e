#include "engine/io/Random.h"

#include <deque>
#include <random>

namespace eng::Random {

namespace {

// 5489 is the standard's default seed for mt19937.
std::mt19937 s_engine(5489u);
std::deque<int32_t> s_queued;

}  // namespace

int32_t next() {
    if (!s_queued.empty()) {
        int32_t v = s_queued.front();
        s_queued.pop_front();
        return v;
    }
    // Dropping the lowest bit of a uniform 32-bit word leaves a uniform 31-bit one: [0, MAX].
    return static_cast<int32_t>(s_engine() >> 1);
}

void seed(uint32_t s) {
    s_engine.seed(s);
    // A reseed starts a known state: values queued before it would otherwise leak into it.
    s_queued.clear();
}

void queue(const std::vector<int64_t>& values) {
    for (int64_t v : values) s_queued.push_back(static_cast<int32_t>(v & MAX));
}

float next01() {
    // Only the top 24 bits: a float holds 24 significant bits, and dividing all 31 by 2^31 would
    // round the largest values up to 1.0, outside [0, 1).
    return static_cast<float>(next() >> 7) * (1.0f / 16777216.0f);
}

float nextMinus1To1() { return next01() * 2.0f - 1.0f; }

}  // namespace eng::Random
