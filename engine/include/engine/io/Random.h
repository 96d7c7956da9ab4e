#pragma once
// The engine's random engine: uniform integers in [0, 2147483647] from std::mt19937 raw output
// (its sequence is fixed by the language standard) with our own reduction, so a seed gives the
// same numbers on every standard library.
#include <cstdint>
#include <vector>

namespace eng::Random {

constexpr int32_t MAX = 2147483647;
/// A uniform integer in [0, MAX].
int32_t next();
void seed(uint32_t s);
/// Values returned by the next calls, in order, before the seeded sequence resumes (tests, the
/// driver's `random` command). Values are masked to [0, MAX].
void queue(const std::vector<int64_t>& values);
/// A float in [0, 1) and in [-1, 1] for effects (particles), from the same engine.
float next01();
float nextMinus1To1();

}  // namespace eng::Random
