// File: nuv/platform/Random.h
// The uniform random generator: 64-bit Mersenne Twister (mt19937_64, whose output
// sequence the C++ standard fixes), with doubles and integers derived by our own bit
// arithmetic so a seed gives the same sequence with every compiler. Each thread has a
// generator of its own, which starts where the process's generator stood once the
// library was loaded; seeding and drawing affect the calling thread only.
#pragma once

#include <cstdint>

#include "nuv/platform/export.h"

namespace nuv {

// A double in [0, 1): the top 53 bits of the next 64-bit output times 2^-53.
NUV_API double Random();
// An integer in 0..Range-1 (0 when Range <= 0): floor(next64 * Range / 2^64).
NUV_API int Random(int Range);
// Restarts this thread's sequence from Seed. The generator starts with seed 0 at load.
NUV_API void RandSeed(uint64_t Seed);
// Seeds this thread's generator from the clock (nanoseconds of the system and steady
// clocks).
NUV_API void Randomize();

// Library start-up only (not exported): records the calling thread's generator state
// as the one every thread's generator starts from. Called once while the library
// loads, after the modules have drawn what they draw at load.
void KeepRandomStartState();

}  // namespace nuv
