// File: nuv/platform/Random.h
// The process-wide uniform random generator: 64-bit Mersenne Twister (mt19937_64,
// whose output sequence the C++ standard fixes), with doubles and integers derived
// by our own bit arithmetic so a seed gives the same sequence with every compiler.
// Unguarded process-wide state: one caller at a time.
#pragma once

#include <cstdint>

#include "nuv/platform/export.h"

namespace nuv {

// A double in [0, 1): the top 53 bits of the next 64-bit output times 2^-53.
NUV_API double Random();
// An integer in 0..Range-1 (0 when Range <= 0): floor(next64 * Range / 2^64).
NUV_API int Random(int Range);
// Restarts the sequence from Seed. The generator starts with seed 0 at load.
NUV_API void RandSeed(uint64_t Seed);
// Seeds the generator from the clock (nanoseconds of the system and steady clocks).
NUV_API void Randomize();

}  // namespace nuv
