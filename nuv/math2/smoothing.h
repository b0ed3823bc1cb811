// File: nuv/math2/smoothing.h
// Centred-window filters of a stretch of a TVector into a second vector: moving
// average, moving median, triangular weighted average, Savitzky-Golay smoothing and
// Savitzky-Golay first and second derivatives; the Savitzky-Golay coefficient tables.
#pragma once

#include <array>

#include "nuv/math2/Math2Error.h"
#include "nuv/vector/TVector.h"

namespace nuv {

// ---- Savitzky-Golay coefficient tables ----
// Row r (0..10) serves the window length W = 5 + 2r, half width h = (W - 1) / 2.
// Column 0 holds the normaliser N, column 1 the weight c_0 of the centre point,
// columns 2..h+1 the weights c_1..c_h of the points at distance 1..h (the same on both
// sides); the remaining columns are 0. The filter value is
// (c_0 x_e + sum_{i=1..h} c_i (x_{e+i} + x_{e-i})) / N.
//
// GolayPoly: least-squares quadratic (equivalently cubic) smoothing,
// c_i proportional to 3h^2 + 3h - 1 - 5i^2, N = sum of all 2h + 1 weights
// = (2h + 1)(4h^2 + 4h - 3) / 3 before reduction.
// Golay2ndDeriv: second derivative per squared element step of the same fit,
// c_i proportional to 3i^2 - h(h + 1), N = sum_{i=1..h} c_i i^2.
// Every row is reduced by the greatest common divisor of its entries.
NUV_API extern const std::array<std::array<int, 14>, 11> GolayPoly;
NUV_API extern const std::array<std::array<int, 14>, 11> Golay2ndDeriv;

// ---- Common frame of the six filters ----
// Arguments: the source vector, the first and the last element of the stretch to
// filter, the destination vector and the odd window length W. In this order:
// 1. SourceVec or DestVec null: ENUVMath2Error "<Function>: either SourceVec or DestVec
//    is undefined".
// 2. FirstElem <= 0 becomes 1, FirstElem beyond the source length becomes the length;
//    the same for LastElem; the two are exchanged when LastElem < FirstElem.
// 3. LastElem - FirstElem < W: ENUVMath2Error "<Function>: specified range for
//    smoothing is smaller than the length of the smoothing windows" (Savitzky-Golay
//    filters: "... smaller than the length of the polynomial"; FirstDeriv: "specified
//    range for calculation is smaller than the length of the polynomial"). A stretch
//    of W + 1 elements is the shortest accepted; the window thus always lies inside
//    the source.
// 4. W outside its range: "<Function>: length of smoothing window is out of range",
//    W even: "<Function>: length of smoothing window must be odd" (Savitzky-Golay
//    filters: "length of polynomial is out of range" / "... must be odd").
// 5. With h = (W - 1) / 2 the filter value v_e of every source element e from
//    FirstElem + h to LastElem - h is computed from the source elements e - h..e + h
//    and goes to DestVec element e - FirstElem + 1.
// 6. Edges: DestVec elements 1..h receive the first filter value, the last h elements
//    of the stretch (positions L - h + 1..L, L = LastElem - FirstElem + 1) the last one.
// DestVec is not resized: positions beyond its size are dropped, elements after
// position L keep their values. DestVec fires OnChange once after the writing. On an
// error nothing is written and no event fires.
// All values are computed from the source as it was on entry, so DestVec may be
// SourceVec itself (in-place filtering gives the same result as filtering into a
// second vector). A work array that cannot be allocated raises ENUVMath2Error
// "<Function>: not enough memory on heap" before anything is written.
// Every sum runs over the window in the order stated below, in double.

// Moving average, W odd, at least 3: v_e = (sum_{i=-h..h} x_{e+i}) / W.
NUV_API void MovingAverageSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                                 int WindowLength);

// Moving median, W odd, at least 3: v_e is the median of the W window values, taken
// as the quartile rule of TVector::Quartiles does on a work array holding x_e,
// x_{e+1}, x_{e-1}, x_{e+2}, x_{e-2}, ... sorted by SortArray (comb sort; every pass
// is one progress step of ProcStat / MathFeedBackProc): x(h+1) + (x(h+2) - x(h+1)) * 0,
// so the middle order statistic for finite values.
NUV_API void MovingMedianSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                                int WindowLength);

// Triangular weighted average, W odd, at least 3: weights h + 1 - |i|,
// v_e = (sum_{i=-h..h} (h + 1 - |i|) x_{e+i}) / (h + 1)^2, which is the same as
// times 4 / (W + 1)^2 (the weights sum to (h + 1)^2).
NUV_API void WeightedAverageSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                                   int WindowLength);

// Savitzky-Golay smoothing, W odd, 5..25, with row (W - 5) / 2 of GolayPoly:
// v_e = (c_0 x_e + sum_{i=1..h} c_i (x_{e+i} + x_{e-i})) / N. Reproduces polynomials
// up to degree 3 (exactly where the arithmetic is exact).
NUV_API void PolynomialSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                              int WindowLength);

// Savitzky-Golay first derivative per element step, W odd, 5..25:
// v_e = (sum_{i=-h..h} i x_{e+i}) / N_h with N_h = h(h + 1)(2h + 1) / 3 (the slope of
// the least-squares line, equivalently of the quadratic). Exact for quadratics.
NUV_API void FirstDeriv(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                        int WindowLength);

// Savitzky-Golay second derivative per squared element step, W odd, 5..25: the
// PolynomialSmooth formula with row (W - 5) / 2 of Golay2ndDeriv. Exact for cubics.
NUV_API void SecondDeriv(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                         int WindowLength);

}  // namespace nuv
