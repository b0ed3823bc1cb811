#include "nuv/math1/RandomNumbers.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "nuv/platform/Random.h"
#include "nuv/platform/Runtime.h"

namespace nuv {

namespace {

struct TGaussCache {
  bool HasValue = false;
  double Value = 0;
};

// Each thread's cached second value; empty when the thread starts.
TGaussCache& GaussCache() {
  thread_local TGaussCache Cache;
  return Cache;
}

struct TLongRandState {
  int32_t X1, X2, X3;
};

// The states of the load: three successive uniform draws, taken once in the process.
// The generator's state after them is where every thread's generator starts.
const TLongRandState& LoadState() {
  static const TLongRandState State = [] {
    TLongRandState S{};
    S.X1 = static_cast<int32_t>(Round(Random() * 990000.0));
    S.X2 = static_cast<int32_t>(Round(Random() * 990000.0));
    S.X3 = static_cast<int32_t>(Round(Random() * 990000.0));
    KeepRandomStartState();
    return S;
  }();
  return State;
}

// Each thread's states, starting as the process's did at load.
TLongRandState& LongRandState() {
  thread_local TLongRandState State = LoadState();
  return State;
}

// Module start-up: the LongRand states are drawn when the library is loaded.
[[maybe_unused]] const bool kLongRandSeeded = (LongRandState(), true);

int32_t Abs32(int32_t V) { return V < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(V)) : V; }

// Left shift in 32-bit two's-complement arithmetic (bits shifted out are dropped).
int32_t Shl32(int32_t V, int Bits) { return static_cast<int32_t>(static_cast<uint32_t>(V) << Bits); }

}  // namespace

bool BRandom(double Probability) {
  if (Probability >= 1) return true;
  return Random() < Probability;
}

double CRandom(double Location, double Scale) {
  const double U = Random();
  return Location + Scale * std::tan((U - 0.5) * std::numbers::pi);
}

double GRandom() {
  TGaussCache& Cache = GaussCache();
  if (Cache.HasValue) {
    Cache.HasValue = false;
    return Cache.Value;
  }
  Cache.HasValue = true;
  double P, Q, S;
  do {
    P = 2 * Random() - 1;
    Q = 2 * Random() - 1;
    S = P * P + Q * Q;
  } while (S >= 1 || S == 0);  // S = 0 would give 0/0; redraw it like S >= 1
  const double F = std::sqrt(-2 * std::log(S) / S);
  Cache.Value = P * F;
  return Q * F;
}

double LongRand(int Seed) {
  TLongRandState& S = LongRandState();
  if (Seed != 0) {
    const int32_t R = Seed % 990923;  // remainder keeps the sign of Seed
    S.X1 = Abs32(R);
    S.X2 = Abs32(R ^ Shl32(R, 8)) % 990923;
    S.X3 = Abs32(R ^ Shl32(R, 16)) % 990923;
  }
  S.X1 = static_cast<int32_t>((static_cast<int64_t>(S.X1) * 1187) % 1001003);
  S.X2 = static_cast<int32_t>((static_cast<int64_t>(S.X2) * 983) % 990923);
  S.X3 = static_cast<int32_t>((static_cast<int64_t>(S.X3) * 1283) % 1400423);
  // The three quotients are summed in extended precision and the sum stored as a double.
  const double R = static_cast<double>(static_cast<Extended>(S.X1) / 1001003 + static_cast<Extended>(S.X2) / 990923 +
                                       static_cast<Extended>(S.X3) / 1400423);
  return R - std::trunc(R);
}

}  // namespace nuv
