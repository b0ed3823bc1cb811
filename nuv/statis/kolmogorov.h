// File: nuv/statis/kolmogorov.h
// Kolmogorov-Smirnov and Lilliefors probabilities and critical values of the
// one-sample goodness-of-fit statistic D.
#pragma once

#include "nuv/statis/StatisTypes.h"

namespace nuv {

// P(D_n >= d): the upper tail of the one-sample Kolmogorov-Smirnov statistic of n
// values, by the exact matrix method of Marsaglia, Tsang and Wang (2003) with its
// 1e140 rescaling; for d^2 n > 7.24, or d^2 n > 3.76 with n >= 100, their asymptotic
// 2 exp(-(2.000071 + 0.331/sqrt(n) + 1.409/n) d^2 n).
// The matrix order is 2 trunc(n d) + 1; where it would exceed 201, or n exceeds
// 100000, the limiting Kolmogorov distribution at d (sqrt(n) + 0.12 + 0.11/sqrt(n))
// (Stephens' correction) is used instead, so that time and memory stay bounded.
// 1 for d <= 0; NaN for n < 1 or NaN d.
NUV_API double KSPValue(int n, double d);

// Critical value of D for n values at the given level: tabulated for 1 <= n <= 20,
// else c / sqrt(n) with c = 1.073, 1.138, 1.224, 1.358, 1.628. -1 for an invalid
// level or n < 1.
NUV_API double KolmogSmir1SampleTestStat(int n, TSignifLevel level);

// Critical value refined against KSPValue: starting from KolmogSmir1SampleTestStat,
// d <- d (1 + KSPValue(n, d) - alpha) until |KSPValue(n, d) - alpha| <= 1e-4. At most
// 1000 steps; without convergence the d with the smallest deviation is returned.
// -1 for an invalid level or n < 1.
NUV_API double KSQuantile(int n, TSignifLevel level);

// p-value of the Lilliefors statistic d of n values (approximation of Dallal and
// Wilkinson), at most 1; -1 for n < 6.
NUV_API double LillieforsPValue(int n, double d);

// Critical value of the Lilliefors statistic of n values at error level alpha:
// 1 / sqrt(n P1(1 - alpha) + P2(1 - alpha)) with two degree-6 polynomials.
NUV_API double LillieforsQuantile(int n, double alpha);

}  // namespace nuv
