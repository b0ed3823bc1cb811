#include "nuv/platform/Random.h"

#include <chrono>
#include <random>

namespace nuv {

namespace {

// The state a thread's generator starts from: seed 0 until the library's start-up has
// drawn what it draws at load, then the state after those draws. Written only while
// the library loads, before any other thread can draw.
std::mt19937_64& StartState() {
  static std::mt19937_64 State(0);
  return State;
}

std::mt19937_64& Generator() {
  thread_local std::mt19937_64 Engine(StartState());
  return Engine;
}

}  // namespace

double Random() { return static_cast<double>(Generator()() >> 11) * 0x1.0p-53; }

int Random(int Range) {
  if (Range <= 0) return 0;
  const unsigned __int128 Product =
      static_cast<unsigned __int128>(Generator()()) * static_cast<uint64_t>(Range);
  return static_cast<int>(Product >> 64);
}

void RandSeed(uint64_t Seed) { Generator().seed(Seed); }

void Randomize() {
  const auto Wall = std::chrono::system_clock::now().time_since_epoch().count();
  const auto Steady = std::chrono::steady_clock::now().time_since_epoch().count();
  RandSeed(static_cast<uint64_t>(Wall) ^ (static_cast<uint64_t>(Steady) << 17));
}

void KeepRandomStartState() { StartState() = Generator(); }

}  // namespace nuv
