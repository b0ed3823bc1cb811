// File: nuv/platform/Simd.h
// The instruction-set level of the library's wide kernels (matrix products, LU,
// Jacobi rotations, FFT butterflies, distances). The level is chosen once at run
// time from what the processor offers; the environment variable NUV_SIMD
// ("baseline", "avx2" or "avx512") or SetSimdLevel lowers it. Every level gives
// the same results bit for bit: the kernels only do more elements at once.
#pragma once

#include <cstdint>

#include "nuv/platform/export.h"

namespace nuv {

// The instruction-set levels of the wide kernels, narrowest first.
enum class TSimdLevel : uint8_t {
  slBaseline,  // the x86-64 baseline (SSE2, two doubles) or plain C++ elsewhere
  slAVX2,      // AVX2, four doubles
  slAVX512     // AVX-512F, eight doubles
};

// The widest level that this processor and this build support.
NUV_API TSimdLevel SimdLevelSupported();
// The level the kernels use now: the supported level, lowered by NUV_SIMD when that
// names a known lower level (an unknown name or a higher level is ignored).
NUV_API TSimdLevel SimdLevel();
// Test and tuning hook: sets the level the kernels use, limited to the supported
// level; returns the level now in use.
NUV_API TSimdLevel SetSimdLevel(TSimdLevel Level);
// "baseline", "avx2", "avx512"; "unknown" for a value out of range.
NUV_API const char* SimdLevelName(TSimdLevel Level);

}  // namespace nuv
