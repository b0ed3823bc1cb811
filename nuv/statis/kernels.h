// File: nuv/statis/kernels.h
// Internal numerical kernels of the distribution functions (full double precision):
// not part of the public API and not exported from the library.
#pragma once

namespace nuv::detail {

// log(1 + t) - t for t > -1, with full relative accuracy near 0.
double Log1pmx(double t);

// Gamma*(z) = Gamma(z) / (sqrt(2 pi) z^(z - 1/2) e^(-z)), z > 0 (Stirling's correction).
double GammaStar(double z);

// x^a e^(-x) / Gamma(a) for a > 0, x >= 0, without cancellation for large a.
double GammaPrefix(double a, double x);

// Regularized incomplete gamma functions P(a, x) and Q(a, x) = 1 - P(a, x), a > 0,
// x >= 0: a power series for x < a + 1, else a Lentz continued fraction for Q.
void IncGamma(double a, double x, double& P, double& Q);

// x^a y^b / B(a, b) for a, b > 0, 0 <= x <= 1, y = 1 - x supplied by the caller (each
// of x and y should carry full relative precision).
double BetaPowerTerms(double a, double b, double x, double y);

// Regularized incomplete beta function I = I_x(a, b) and its complement Ic = 1 - I,
// with y = 1 - x supplied by the caller; Lentz continued fractions.
void IncBeta(double a, double b, double x, double y, double& I, double& Ic);

// The standard normal distribution function and its quantile, full precision.
double NormalCdf(double x);
double NormalQuantile(double p);

// Upper tail P(X > x) of the F distribution with df1 and df2 degrees of freedom, from
// the complementary incomplete beta function (full relative precision where it is
// tiny); 1 for x <= 0, NaN for invalid parameters (defined in distributions.cpp).
double FDistriUpper(double x, int df1, int df2);

}  // namespace nuv::detail
