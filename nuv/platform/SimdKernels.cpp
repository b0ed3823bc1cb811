// Element-wise accumulations of the distance loops and the matrix column updates, per
// instruction-set level.
#include "nuv/platform/SimdKernels.h"

#include <cmath>
#include <cstdint>

#include "nuv/platform/SimdVec.h"

namespace nuv::simd {

namespace {

// The four updates: Acc[j] += (x - y[j])^2, += |x - y[j]|, += x * y[j], and -= x * y[j].
enum TTerm { tSqDiff, tAbsDiff, tProduct, tProductSub };

template <int Term, int W>
NUV_KERNEL_INLINE void AccumW(double* __restrict Acc, const double* __restrict y, double x, size_t n) {
  // j is shared by both loops, so the scalar loop finishes the n mod W leftover elements, or all n
  // when vectors are not compiled.
  size_t j = 0;
#if defined(NUV_SIMD_VECTORS)
  using V = typename Vec<W>::Type;
  // An integer vector of the same width lets the sign bit be masked per lane.
  typedef int64_t VI __attribute__((vector_size(W * sizeof(double))));
  for (; j + W <= n; j += W) {
    const V yj = NUV_VEC_LOAD(W, y + j);
    V a = NUV_VEC_LOAD(W, Acc + j);
    if constexpr (Term == tSqDiff) {
      // The scalar x is broadcast against every lane of yj.
      const V d = x - yj;
      a += d * d;
    } else if constexpr (Term == tAbsDiff) {
      const V d = x - yj;
      // The AND with INT64_MAX clears bit 63 of each 64-bit lane, leaving the magnitude.
      a += reinterpret_cast<V>(reinterpret_cast<VI>(d) & INT64_MAX);  // clears the sign bit, as fabs does
    } else if constexpr (Term == tProduct) {
      a += x * yj;
    } else {
      a -= x * yj;
    }
    NUV_VEC_AT(W, Acc + j) = a;
  }
#endif
  // The tail uses the same operations per element, so the results do not depend on how many
  // elements the vector loop handled.
  for (; j < n; ++j) {
    if constexpr (Term == tSqDiff) {
      const double d = x - y[j];
      Acc[j] += d * d;
    } else if constexpr (Term == tAbsDiff) {
      Acc[j] += std::fabs(x - y[j]);
    } else if constexpr (Term == tProduct) {
      Acc[j] += x * y[j];
    } else {
      Acc[j] -= x * y[j];
    }
  }
}

template <int Term>
void AccumBaseline(double* Acc, const double* y, double x, size_t n) {
  AccumW<Term, WidthBaseline>(Acc, y, x, n);
}
template <int Term>
NUV_TARGET_AVX2 void AccumAVX2(double* Acc, const double* y, double x, size_t n) {
  AccumW<Term, WidthAVX2>(Acc, y, x, n);
}
template <int Term>
NUV_TARGET_AVX512 void AccumAVX512(double* Acc, const double* y, double x, size_t n) {
  AccumW<Term, WidthAVX512>(Acc, y, x, n);
}
template <int Term>
TAccumFn Pick() {
  // There is one instantiation of Term per level, and SimdPick chooses among the three.
  return SimdPick<TAccumFn>(AccumBaseline<Term>, AccumAVX2<Term>, AccumAVX512<Term>);
}

}  // namespace

TAccumFn SqDiffAccum() { return Pick<tSqDiff>(); }
TAccumFn AbsDiffAccum() { return Pick<tAbsDiff>(); }
TAccumFn ProductAccum() { return Pick<tProduct>(); }
TAccumFn ProductSubtract() { return Pick<tProductSub>(); }

}  // namespace nuv::simd
