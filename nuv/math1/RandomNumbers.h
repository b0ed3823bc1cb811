// File: nuv/math1/RandomNumbers.h
// Random draws on top of the uniform generator: Bernoulli, Cauchy and standard normal
// (polar method, second value cached), and the combined congruential generator
// LongRand with its own three-part state. The generator, the cache and the LongRand
// states belong to the calling thread; a new thread starts with the states the
// process had at load (an empty cache, LongRand as seeded at load).
#pragma once

#include "nuv/platform/export.h"

namespace nuv {

// True with probability Probability: p >= 1 gives true without a draw; otherwise
// one uniform draw u and u < p (so p <= 0 gives false).
NUV_API bool BRandom(double Probability);

// Cauchy draw: Location + Scale * tan((u - 0.5) * pi).
NUV_API double CRandom(double Location, double Scale);

// Standard normal draw (Marsaglia's polar method). Each run of the method yields two
// values; the second is cached (per thread) and returned by the next call.
NUV_API double GRandom();

// Combined congruential generator (moduli 1001003, 990923, 1400423), value in [0, 1).
// Seed != 0 reseeds the three states from Seed; Seed = 0 continues the sequence.
// The states are seeded at load from three uniform draws.
NUV_API double LongRand(int Seed);

}  // namespace nuv
