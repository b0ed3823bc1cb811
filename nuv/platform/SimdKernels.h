// File: nuv/platform/SimdKernels.h
// The kernels shared by the distance loops and the matrix column updates
// (library-internal): the squared distance of two points, and element-wise
// accumulations, each in one variant per instruction-set level: Acc[j] += term(x,
// y[j]) for j = 0..n-1, every Acc[j] its own sum, so all variants give the same bits.
#pragma once

#include <cstddef>

namespace nuv::simd {

// Squared Euclidean distance of two points of n coordinates: the sum of (a[j] - b[j])^2,
// each difference rounded once, then squared, added in ascending j from 0.0.
inline double SqDist(const double* a, const double* b, size_t n) {
  double S = 0.0;
  for (size_t j = 0; j < n; ++j) {
    const double d = a[j] - b[j];
    S += d * d;
  }
  return S;
}

using TAccumFn = void (*)(double* Acc, const double* y, double x, size_t n);

// Acc[j] += (x - y[j]) * (x - y[j]) (the difference rounded once, then squared).
TAccumFn SqDiffAccum();
// Acc[j] += |x - y[j]|.
TAccumFn AbsDiffAccum();
// Acc[j] += x * y[j].
TAccumFn ProductAccum();
// Acc[j] -= x * y[j].
TAccumFn ProductSubtract();

}  // namespace nuv::simd
