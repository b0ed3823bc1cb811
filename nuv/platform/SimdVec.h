// File: nuv/platform/SimdVec.h
// Building blocks of the library's dispatched kernels (internal): vectors of W
// doubles in the GCC/Clang vector extension, unaligned loads and stores, and the
// target attributes of the wide variants. A kernel is written once as an
// always-inline template over W; one plain function per level instantiates it, the
// wide ones under NUV_TARGET_AVX2 / NUV_TARGET_AVX512, and SimdPick chooses among
// them by SimdLevel(). Vector arithmetic is element-wise (no fused multiply-add:
// the library is built with -ffp-contract=off), so every width gives the same bits.
#pragma once

#include "nuv/platform/Simd.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define NUV_SIMD_X86 1
#define NUV_TARGET_AVX2 __attribute__((target("avx2")))
#define NUV_TARGET_AVX512 __attribute__((target("avx512f")))
#else
#define NUV_TARGET_AVX2
#define NUV_TARGET_AVX512
#endif

#if defined(__GNUC__) || defined(__clang__)
#define NUV_SIMD_VECTORS 1
#define NUV_KERNEL_INLINE __attribute__((always_inline)) inline
// Unrolls the next loop (of a constant trip count) completely, so that small arrays
// of vectors become registers.
#define NUV_UNROLL _Pragma("GCC unroll 16")
#else
#define NUV_UNROLL
#define NUV_KERNEL_INLINE inline
#endif

namespace nuv::simd {

#if defined(NUV_SIMD_VECTORS)
// Vec<W>::Type holds W doubles; Vec<W>::Unaligned is the same for loads and stores
// at any double-aligned address.
template <int W>
struct Vec;
template <>
struct Vec<2> {
  typedef double Type __attribute__((vector_size(16)));
  typedef double Unaligned __attribute__((vector_size(16), aligned(8), may_alias));
};
template <>
struct Vec<4> {
  typedef double Type __attribute__((vector_size(32)));
  typedef double Unaligned __attribute__((vector_size(32), aligned(8), may_alias));
};
template <>
struct Vec<8> {
  typedef double Type __attribute__((vector_size(64)));
  typedef double Unaligned __attribute__((vector_size(64), aligned(8), may_alias));
};

// The W doubles at p, as an lvalue (load or store); no vector crosses a call.
#define NUV_VEC_AT(W, p) (*reinterpret_cast<typename ::nuv::simd::Vec<W>::Unaligned*>(p))
#define NUV_VEC_LOAD(W, p) (*reinterpret_cast<const typename ::nuv::simd::Vec<W>::Unaligned*>(p))
#endif

// Width in doubles of each level's kernels.
constexpr int WidthBaseline = 2;
constexpr int WidthAVX2 = 4;
constexpr int WidthAVX512 = 8;

// The variant of the level in use.
template <class F>
F SimdPick(F Baseline, F AVX2, F AVX512) {
  switch (SimdLevel()) {
    case TSimdLevel::slAVX512:
      return AVX512;
    case TSimdLevel::slAVX2:
      return AVX2;
    default:
      return Baseline;
  }
}

}  // namespace nuv::simd
