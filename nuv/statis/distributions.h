// File: nuv/statis/distributions.h
// Probability distributions: normal, Weibull, hypergeometric, chi-square, F, Student
// t, the Mann-Whitney U statistic and the Shapiro-Wilk W statistic; confidence
// interval of a mean.
//
// Conventions of the chi2, F, t, U and W functions: "Integral" is the distribution
// function P(X <= x) (the lower tail), "Density" the density (the probability
// P(U = u) for the discrete U), "Quantile" the inverse of the distribution function.
// They are accurate to about 1e-14 relative (including the lower tails down to the
// smallest normal doubles); invalid parameters (degrees of freedom or sample sizes
// below 1, probabilities outside [0, 1], NaN) give a quiet NaN, so that a test on a
// p-value (p < alpha) is never passed by mistake.
#pragma once

#include "nuv/statis/StatisTypes.h"

namespace nuv {

// ---- normal distribution (fixed-tolerance algorithms) ----

// Standard normal density exp(-x^2/2) / sqrt(2 pi).
NUV_API double nDistriDensity(double x);

// Standard normal distribution function 0.5 (1 +- IncompleteGamma(x^2/2, 1/2));
// relative accuracy about 1e-8 in the body, coarser beyond |x| of about 6.
NUV_API double nDistriIntegral(double x);

// Standard normal quantile: the approximation 26.2.23 of Abramowitz and Stegun refined
// by bisection on nDistriIntegral until |F - p|/p < 1e-8. 0 for p <= 0, p >= 1 and
// NaN. The bisection is bounded: where its tolerance cannot be met (p below about
// 1e-8, where nDistriIntegral is too coarse) the accurately computed quantile is
// returned instead.
NUV_API double nDistriQuantile(double p);

// Half width nDistriQuantile(1 - alpha/2) * sigma / sqrt(n) of the two-sided
// confidence interval of a mean of n values with standard deviation sigma at error
// level alpha; 0 for n < 1.
NUV_API double ConfidenceInterval(double alpha, double sigma, int n);

// ---- Weibull and hypergeometric ----

// Weibull density (shape/scale) (x/scale)^(shape-1) exp(-(x/scale)^shape);
// 0 when x <= 0, scale <= 0 or shape <= 0.
NUV_API double WeibullDensity(double x, double shape, double scale);

// Probability of k successes in a sample of nsample drawn without replacement from a
// population of npop that holds K = round(p npop) successes. Raises ENUVStatisError
// (checked in this order) "HyperGeoDistriDensity: probability p must be between 0.0
// and 1.0", "HyperGeoDistriDensity: npop must be greater than 0",
// "HyperGeoDistriDensity: nsample must not be greater than npop",
// "HyperGeoDistriDensity: nsample must not be less than 1". 0 for impossible k.
NUV_API double HyperGeoDistriDensity(double p, int npop, int nsample, int k);

// ---- chi-square distribution with df degrees of freedom ----

// P(X <= x); 0 for x <= 0.
NUV_API double chi2DistriIntegral(double x, int df);
// Density; 0 for x < 0 (at x = 0: +inf for df = 1, 0.5 for df = 2, else 0).
NUV_API double Chi2DistriDensity(double x, int df);
// x with P(X <= x) = p: 0 for p = 0, +inf for p = 1.
NUV_API double chi2DistriQuantile(double p, int df);

// ---- F distribution with df1 (numerator) and df2 (denominator) degrees of freedom ----

// P(X <= x); 0 for x <= 0.
NUV_API double FDistriIntegral(double x, int df1, int df2);
// Density; 0 for x < 0 (at x = 0: +inf for df1 = 1, 1 for df1 = 2, else 0).
NUV_API double FDistriDensity(double x, int df1, int df2);
// x with P(X <= x) = p: 0 for p = 0, +inf for p = 1.
NUV_API double FDistriQuantile(double p, int df1, int df2);

// ---- Student t distribution with df degrees of freedom ----

// P(T <= t).
NUV_API double tDistriIntegral(double t, int df);
// Density.
NUV_API double tDistriDensity(double t, int df);
// t with P(T <= t) = p: -inf for p = 0, +inf for p = 1 (tDistriQuantile(0.975, 10)
// is the two-sided 5 % critical value).
NUV_API double tDistriQuantile(double p, int df);

// ---- Mann-Whitney U statistic ----
// U counts the pairs (x_i, y_j) of two independent samples of sizes n1 and n2 with
// x_i > y_j (no ties); under the null hypothesis it takes the values 0 .. n1*n2 with
// a distribution symmetric about n1*n2/2 that does not change when n1 and n2 are
// exchanged. Exact (counting recursion) while n1*n2 <= 10000; beyond that the normal
// approximation with continuity correction, mean n1 n2 / 2 and the tie-free variance
// n1 n2 (n1 + n2 + 1) / 12.

// P(U <= u): 0 for u < 0, 1 for u >= n1*n2.
NUV_API double UDistriIntegral(int u, int n1, int n2);
// P(U = u): 0 outside 0 .. n1*n2 (normal approximation: P(u-1/2 < U < u+1/2)).
NUV_API double UDistriDensity(int u, int n1, int n2);
// The smallest u in 0 .. n1*n2 with P(U <= u) >= p (an integer value, as a double so
// that n1*n2 beyond the 32-bit range fits): 0 for p <= 0, n1*n2 for p >= 1.
NUV_API double UDistriQuantile(int n1, int n2, double p);

// ---- Shapiro-Wilk W statistic ----

// P(W <= w) for a normal sample of n values of which the n1 smallest are observed
// (n1 = n: a complete sample; n1 < n: censored on the right, allowed for n >= 20
// and n1 >= n/5): the p-value of the W test by Royston's 1995 approximation (exact
// for n = 3). Valid for 3 <= n1 <= n <= 5000; w <= 0 gives 0, w >= 1 gives 1.
NUV_API double ShapiroWilkIntegral(double w, int n, int n1);

}  // namespace nuv
