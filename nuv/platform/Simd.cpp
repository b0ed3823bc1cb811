// Detection of the instruction-set level and its override.
#include "nuv/platform/Simd.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace nuv {

namespace {

TSimdLevel Detect() {
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
  __builtin_cpu_init();
  // Levels are tested widest first, so the first match is the widest supported.
  if (__builtin_cpu_supports("avx512f")) return TSimdLevel::slAVX512;
  if (__builtin_cpu_supports("avx2")) return TSimdLevel::slAVX2;
#endif
  return TSimdLevel::slBaseline;
}

TSimdLevel Initial() {
  const TSimdLevel Supported = SimdLevelSupported();
  const char* Env = std::getenv("NUV_SIMD");
  if (Env != nullptr)
    for (int l = 0; l <= static_cast<int>(Supported); ++l)
      if (std::strcmp(Env, SimdLevelName(static_cast<TSimdLevel>(l))) == 0) return static_cast<TSimdLevel>(l);
  return Supported;
}

std::atomic<TSimdLevel>& Current() {
  // The function-local static reads NUV_SIMD once, on first use, with initialisation safe across
  // threads.
  static std::atomic<TSimdLevel> Level{Initial()};
  return Level;
}

}  // namespace

TSimdLevel SimdLevelSupported() {
  static const TSimdLevel Supported = Detect();
  return Supported;
}

// Relaxed order suffices because only the level value itself is shared.
TSimdLevel SimdLevel() { return Current().load(std::memory_order_relaxed); }

TSimdLevel SetSimdLevel(TSimdLevel Level) {
  if (static_cast<int>(Level) > static_cast<int>(SimdLevelSupported())) Level = SimdLevelSupported();
  Current().store(Level, std::memory_order_relaxed);
  return Level;
}

const char* SimdLevelName(TSimdLevel Level) {
  switch (Level) {
    case TSimdLevel::slBaseline:
      return "baseline";
    case TSimdLevel::slAVX2:
      return "avx2";
    case TSimdLevel::slAVX512:
      return "avx512";
  }
  // Reached only for values outside the enumeration.
  return "unknown";
}

}  // namespace nuv
