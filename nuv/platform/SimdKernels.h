// File: nuv/platform/SimdKernels.h
// Element-wise accumulations shared by the distance loops and the matrix column
// updates (library-internal), each
// in one variant per instruction-set level: Acc[j] += term(x, y[j]) for j = 0..n-1,
// every Acc[j] its own sum, so all variants give the same bits.
#pragma once

#include <cstddef>

namespace nuv::simd {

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
