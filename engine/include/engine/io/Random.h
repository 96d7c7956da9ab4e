#pragma once
// The engine's random engine: uniform integers in [0, 2147483647] from std::mt19937 raw output
// (its sequence is fixed by the language standard) with our own reduction, so a seed gives the
// same numbers on every standard library.
//
// Visual effects (particles) draw from a stream of their own, seeded together with the game's:
// what is on screen never shifts the game's sequence, and values queued for the game are never
// taken by an emitter.
#include <cstdint>
#include <vector>

namespace eng::Random {

constexpr int32_t kMax = 2147483647;
/// A uniform integer in [0, kMax].
int32_t next();
/// Seeds the game's sequence and the effects' stream.
void seed(uint32_t s);
/// Values returned by the next calls of next(), in order, before the seeded sequence resumes
/// (tests, the driver's `random` command). Values are masked to [0, kMax].
void queue(const std::vector<int64_t>& values);
/// A float in [0, 1) and in [-1, 1] for effects (particles), from the effects' stream.
float next01();
float nextMinus1To1();
/// The reduction next01 applies to a raw value in [0, kMax]: the result lies in [0, 1).
float unitFromRaw(int32_t raw);

}  // namespace eng::Random
