// Random draws: Bernoulli, Cauchy and normal draws on the uniform generator, and the
// combined congruential generator LongRand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "nuv/Nuv_math1.h"

namespace nuv {
namespace {

// Empties the process-wide GRandom cache: a call that finds a cached value returns it,
// so after at most two calls the cache is empty whatever its state was.
void DrainGaussCache() {
  // The cached value is returned without a uniform draw: detect it by the generator.
  RandSeed(1);
  const double Probe = Random();
  RandSeed(1);
  GRandom();
  if (Random() == Probe) {  // that call drew nothing: it returned the cached value
    RandSeed(1);
    return;
  }
  GRandom();  // returns the value cached by the previous call
}

TEST(BRandom, EdgeRules) {
  struct Case {
    double P;
    bool Draws;  // whether one uniform value is consumed
  };
  const Case Cases[] = {{1.0, false}, {7.5, false}, {0.0, true}, {-3.0, true}, {0.5, true}, {0.999, true}};
  for (const Case& C : Cases) {
    RandSeed(11);
    const double U1 = Random();
    const double U2 = Random();
    RandSeed(11);
    const bool B = BRandom(C.P);
    const double Next = Random();
    EXPECT_EQ(Next, C.Draws ? U2 : U1) << C.P;
    EXPECT_EQ(B, C.P >= 1 ? true : U1 < C.P) << C.P;
  }
  RandSeed(3);
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(BRandom(0.0));
}

TEST(CRandom, LocationPlusScaledTangent) {
  for (const uint64_t Seed : {1u, 2u, 99u}) {
    RandSeed(Seed);
    const double U = Random();
    RandSeed(Seed);
    EXPECT_EQ(CRandom(2.0, 3.0), 2.0 + 3.0 * std::tan((U - 0.5) * std::numbers::pi)) << Seed;
  }
  // The median of a Cauchy draw is its location: about half the draws lie below it.
  RandSeed(5);
  int Below = 0;
  for (int i = 0; i < 20000; ++i) Below += CRandom(-1.0, 0.5) < -1.0;
  EXPECT_NEAR(Below / 20000.0, 0.5, 0.02);
}

TEST(GRandom, PolarMethodPairAndCache) {
  DrainGaussCache();
  RandSeed(2024);
  const double G1 = GRandom();
  const double G2 = GRandom();
  // The polar method by hand: pairs until s < 1, then q*f is returned, p*f cached.
  RandSeed(2024);
  double P, Q, S;
  do {
    P = 2 * Random() - 1;
    Q = 2 * Random() - 1;
    S = P * P + Q * Q;
  } while (S >= 1);
  const double F = std::sqrt(-2 * std::log(S) / S);
  EXPECT_EQ(G1, Q * F);
  EXPECT_EQ(G2, P * F);
  // The second value came from the cache: the generator stands where the pair left it.
  const double After = Random();
  RandSeed(2024);
  do {
    P = 2 * Random() - 1;
    Q = 2 * Random() - 1;
  } while (P * P + Q * Q >= 1);
  EXPECT_EQ(Random(), After);
}

// The polar method by hand from the generator's current state: {returned, cached}.
std::pair<double, double> PolarPair() {
  double P, Q, S;
  do {
    P = 2 * Random() - 1;
    Q = 2 * Random() - 1;
    S = P * P + Q * Q;
  } while (S >= 1);
  const double F = std::sqrt(-2 * std::log(S) / S);
  return {Q * F, P * F};
}

TEST(GRandom, CacheSurvivesReseeding) {
  DrainGaussCache();
  RandSeed(8);
  const double G1 = GRandom();
  RandSeed(123);
  const double G2 = GRandom();  // the cached partner of G1, not a draw from seed 123
  const double G3 = GRandom();  // a fresh pair from seed 123
  RandSeed(8);
  const auto Pair8 = PolarPair();
  RandSeed(123);
  const auto Pair123 = PolarPair();
  EXPECT_EQ(G1, Pair8.first);
  EXPECT_EQ(G2, Pair8.second);
  EXPECT_EQ(G3, Pair123.first);
}

TEST(GRandom, MomentsOfManyDraws) {
  RandSeed(77);
  double Sum = 0, SumSq = 0;
  const int N = 200000;
  for (int i = 0; i < N; ++i) {
    const double G = GRandom();
    Sum += G;
    SumSq += G * G;
  }
  EXPECT_NEAR(Sum / N, 0.0, 0.01);
  EXPECT_NEAR(SumSq / N, 1.0, 0.01);
}

TEST(LongRand, MultiplesOf990923GiveZeroForever) {
  for (const int Seed : {990923, -990923, 2 * 990923}) {
    EXPECT_EQ(LongRand(Seed), 0.0) << Seed;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(LongRand(0), 0.0) << Seed;
  }
}

TEST(LongRand, KnownSequences) {
  // States and values worked out with exact rational arithmetic from the seeding rule
  // (32-bit shifts and xors) and the three congruences.
  struct Case {
    int Seed;
    double Values[3];
  };
  const Case Cases[] = {
      {1, {0.2979690208513005, 0.6968748289645017, 0.6440085868716272}},
      {-5, {0.4707635423877477, 0.9787435396842145, 0.917023384113909}},
      {123456789, {0.9715454786547153, 0.04369184231243661, 0.6405228147211792}},
  };
  for (const Case& C : Cases) {
    EXPECT_DOUBLE_EQ(LongRand(C.Seed), C.Values[0]) << C.Seed;
    EXPECT_DOUBLE_EQ(LongRand(0), C.Values[1]) << C.Seed;
    EXPECT_DOUBLE_EQ(LongRand(0), C.Values[2]) << C.Seed;
  }
}

TEST(LongRand, ReproducibleAfterReseedAndInRange) {
  double First[50];
  First[0] = LongRand(4711);
  for (int i = 1; i < 50; ++i) First[i] = LongRand(0);
  EXPECT_EQ(LongRand(4711), First[0]);
  for (int i = 1; i < 50; ++i) EXPECT_EQ(LongRand(0), First[i]);
  for (int i = 0; i < 10000; ++i) {
    const double R = LongRand(0);
    EXPECT_GE(R, 0.0);
    EXPECT_LT(R, 1.0);
  }
  // Extreme seeds: no overflow, values in range.
  for (const int Seed : {INT32_MAX, INT32_MIN, -1}) {
    const double R = LongRand(Seed);
    EXPECT_GE(R, 0.0);
    EXPECT_LT(R, 1.0);
  }
}

}  // namespace
}  // namespace nuv
