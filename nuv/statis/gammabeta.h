// File: nuv/statis/gammabeta.h
// Special functions (log-gamma, log-beta, binomial coefficients, regularized
// incomplete gamma and beta, error function), Fisher's z transformation and Fisher's
// separation quotient.
#pragma once

#include "nuv/statis/StatisTypes.h"

namespace nuv {

// ln Gamma(x) by the six-term Lanczos series (gamma = 5); relative accuracy about
// 1e-10. 0 for x <= 0.
NUV_API double LnGamma(double x);

// ln Gamma(a) + ln Gamma(b) - ln Gamma(a + b) with LnGamma; 0 when a < 0 or b < 0.
NUV_API double LnBeta(double a, double b);

// Binomial coefficient n over k: exp(LnGamma(n+1) - LnGamma(k+1) - LnGamma(n-k+1))
// rounded to the nearest integer (halves to even). 0 when n < 0, k < 0 or n < k.
// Results beyond the 32-bit range saturate at 2147483647.
NUV_API int BinomCoeff(int n, int k);

// The natural logarithm of the binomial coefficient (the exponent of BinomCoeff);
// -1 when n < 0, k < 0 or n < k.
NUV_API double LnBinomCoeff(int n, int k);

// Regularized lower incomplete gamma function P(a, x): a series for x < a + 1, else a
// continued fraction, each stopped at a relative change of 1e-8 or after 99 terms.
// 0 when x <= 0 or a <= 0; 1 for x = +infinity.
NUV_API double IncompleteGamma(double x, double a);

// Regularized incomplete beta function I_x(a, b) by a continued fraction (at most
// 100 steps, relative tolerance 1e-8). 0 for x < 0, 1 for x > 1; 0 when a <= 0 or
// b <= 0 (outside the function's domain).
NUV_API double IncompleteBeta(double x, double a, double b);

// Error function sign(x) * P(1/2, x^2) through IncompleteGamma (0 at 0).
NUV_API double Erf(double x);

// Error function by a fixed rational-exponential approximation of erfc (absolute
// error about 1.2e-7): 1 - erfc(|x|) for x >= 0, erfc(|x|) - 1 for x < 0.
NUV_API double ErfApprox(double x);
// The complementary error function of the same approximation, 1 - ErfApprox(x) formed
// without cancellation: erfc(|x|) for x >= 0 (relative error about 1.2e-7 all the way
// down to the smallest doubles, 0 beyond x of about 27), 2 - erfc(|x|) for x < 0.
NUV_API double ErfcApprox(double x);

// Fisher's separation quotient (m2 - m1)^2 / (s1^2 + s2^2); a denominator below
// 1e-6 is replaced by 1e-6. Means m1, m2, standard deviations s1, s2.
NUV_API double CalcFishQ(double m1, double m2, double s1, double s2);

// Fisher's z = 0.5 ln((1 + r)/(1 - r)) of a correlation coefficient -1 < r < 1; any
// other r raises ENUVStatisError "FisherTransform: argument out of range".
NUV_API double FisherTransform(double r);

// The inverse of Fisher's z: (e^(2z) - 1)/(e^(2z) + 1); +1 when e^(2z) overflows.
NUV_API double FisherTransformInv(double z);

}  // namespace nuv
