// Special functions with the library's fixed-tolerance algorithms.
#include "nuv/statis/gammabeta.h"

#include <cmath>
#include <limits>

#include "nuv/platform/Runtime.h"

namespace nuv {

// !(x > 0) also sends NaN to the 0 result. The sum below is ser = 1 + sum of kCoef[j]/(x + j) for
// j = 0..5, and the result is (x - 1/2) ln(x + 4.5) - (x + 4.5) + ln(sqrt(2 pi) ser).
double LnGamma(double x) {
  if (!(x > 0)) {
    return 0;
  }
  static constexpr double kCoef[6] = {76.18009173,    -86.50532033,  24.01409822,
                                      -1.231739516,   0.00120858003, -5.36382e-6};
  double ser = 1;
  for (int j = 0; j < 6; ++j) {
    ser += kCoef[j] / (x + j);
  }
  const double tmp = x + 4.5;
  return (x - 0.5) * std::log(tmp) - tmp + std::log(2.5066282746310005 * ser);
}

double LnBeta(double a, double b) {
  if (a < 0 || b < 0) {
    return 0;
  }
  return LnGamma(a) + LnGamma(b) - LnGamma(a + b);
}

double LnBinomCoeff(int n, int k) {
  if (n < 0 || k < 0 || n < k) {
    // The -1 is a flag, not a logarithm; BinomCoeff tests the same conditions first, so it never
    // takes exp(-1).
    return -1;
  }
  // n + 1 in double: n may be the largest 32-bit integer.
  return LnGamma(static_cast<double>(n) + 1) - LnGamma(static_cast<double>(k) + 1) -
         LnGamma(static_cast<double>(n - k) + 1);
}

int BinomCoeff(int n, int k) {
  if (n < 0 || k < 0 || n < k) {
    return 0;
  }
  // RoundToInt rounds halves to even and saturates beyond the 32-bit range.
  return RoundToInt(std::exp(LnBinomCoeff(n, k)));
}

double IncompleteGamma(double x, double a) {
  if (x <= 0 || a <= 0) {
    return 0;
  }
  if (std::isinf(x)) {
    return 1;
  }
  // The prefactor g = x^a e^(-x) / Gamma(a) is shared by both branches and is formed in
  // logarithms, so x^a and Gamma(a) cannot overflow on their own.
  const double g = std::exp(a * std::log(x) - x - LnGamma(a));
  // The series converges quickly below a + 1 and the continued fraction above it. For a = 0.5, x =
  // 0.3 takes the series and x = 2 takes the fraction.
  if (x < a + 1) {
    // Series: P = g * sum_{n>=0} x^n / (a (a+1) ... (a+n)).
    double ap = a;
    double term = 1 / a;
    double sum = term;
    for (int n = 1; n <= 99; ++n) {
      ap += 1;
      term = term * x / ap;
      sum += term;
      if (std::fabs(term) < 1e-8 * std::fabs(sum)) {
        break;
      }
    }
    if (g == 0) {
      return 0;  // the prefactor underflowed: P is below the smallest double
    }
    return g * sum;
  }
  // Continued fraction for Q = 1 - P by the scaled three-term recurrence.
  double a0 = 1;
  double a1 = x;
  double b0 = 0;
  double b1 = 1;
  double f = 1;
  double previous = 0;
  double value = 0;
  for (int n = 1; n <= 99; ++n) {
    const double na = n - a;
    // f = 1/a1 from the previous step rescales both recurrences, so a1 and b1 stay near 1 instead
    // of growing without bound.
    a0 = f * (a1 + na * a0);
    b0 = f * (b1 + na * b0);
    const double nf = n * f;
    a1 = x * a0 + nf * a1;
    b1 = x * b0 + nf * b1;
    // A zero a1 skips the rescale and the convergence test for that step, which avoids a division
    // by zero.
    if (a1 != 0) {
      f = 1 / a1;
      value = b1 * f;
      if (std::fabs((value - previous) / value) < 1e-8) {
        break;
      }
      previous = value;
    }
  }
  if (g == 0) {
    return 1;  // Q underflowed: P is 1 to double precision
  }
  return 1 - g * value;
}

namespace {

// Continued fraction of the incomplete beta function (even and odd steps combined).
double BetaContFrac(double a, double b, double x) {
  double am = 1;
  double bm = 1;
  double az = 1;
  // Scaling so that bz is 1 after each step keeps the convergents finite; am and bm carry the
  // previous convergent.
  double bz = 1 - (a + b) * x / (a + 1);
  for (int m = 1; m <= 100; ++m) {
    const double em = m;
    double d = em * (b - em) * x / ((a + 2 * em - 1) * (a + 2 * em));
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    d = -(a + em) * (a + b + em) * x / ((a + 2 * em) * (a + 2 * em + 1));
    const double app = ap + d * az;
    const double bpp = bp + d * bz;
    const double old = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1;
    if (std::fabs(az - old) < 1e-8 * std::fabs(az)) {
      break;
    }
  }
  return az;
}

}  // namespace

double IncompleteBeta(double x, double a, double b) {
  if (x < 0) {
    return 0;
  }
  if (x > 1) {
    return 1;
  }
  if (a <= 0 || b <= 0) {
    return 0;
  }
  double bt = 0;
  // At x = 0 or x = 1, bt stays 0, which gives 0 or 1 - 0 = 1 without calling log(0).
  if (x != 0 && x != 1) {
    bt = std::exp(LnGamma(a + b) - LnGamma(a) - LnGamma(b) + a * std::log(x) +
                  b * std::log(1 - x));
  }
  // This uses the symmetry I_x(a, b) = 1 - I_(1-x)(b, a) so that the fraction is always evaluated
  // where it converges fast. For example, a = 2, b = 3 switches at x = 3/7, about 0.43.
  if (x < (a + 1) / (a + b + 2)) {
    return bt * BetaContFrac(a, b, x) / a;
  }
  return 1 - bt * BetaContFrac(b, a, 1 - x) / b;
}

double Erf(double x) {
  if (x == 0) {
    return 0;
  }
  // erf(|x|) = P(1/2, x^2), and the sign comes from erf being odd.
  const double p = IncompleteGamma(x * x, 0.5);
  return x < 0 ? -p : p;
}

namespace {

// erfc(|x|) by the rational-exponential approximation (Numerical Recipes' erfcc).
double ErfcApproxAbs(double x) {
  const double z = std::fabs(x);
  const double t = 1 / (1 + 0.5 * z);
  const double c =
      t * std::exp(-z * z - 1.26551223 +
                   t * (1.00002368 +
                        t * (0.37409196 +
                             t * (0.09678418 +
                                  t * (-0.18628806 +
                                       t * (0.27886807 +
                                            t * (-1.13520398 +
                                                 t * (1.48851587 +
                                                      t * (-0.82215223 + t * 0.17087277)))))))));
  return c;
}

}  // namespace

double ErfApprox(double x) {
  const double c = ErfcApproxAbs(x);
  // For x < 0 this is -(1 - erfc(|x|)), because erf is odd.
  return x >= 0 ? 1 - c : c - 1;
}

double ErfcApprox(double x) {
  const double c = ErfcApproxAbs(x);
  return x >= 0 ? c : 2 - c;
}

double CalcFishQ(double m1, double m2, double s1, double s2) {
  double d = s1 * s1 + s2 * s2;
  // The floor keeps the quotient finite when both spreads are 0.
  if (d < 1e-6) {
    d = 1e-6;
  }
  const double diff = m2 - m1;
  return diff * diff / d;
}

double FisherTransform(double r) {
  if (!(r > -1 && r < 1)) {
    throw ENUVStatisError("FisherTransform: argument out of range");
  }
  return 0.5 * std::log((1 + r) / (1 - r));
}

double FisherTransformInv(double z) {
  const double e = std::exp(2 * z);
  // e^(2z) overflows near z = 355, and inf/inf would give NaN. A large negative z gives e = 0, so
  // the result is -1/1 = -1 with no special case.
  if (std::isinf(e)) {
    return 1;
  }
  return (e - 1) / (e + 1);
}

}  // namespace nuv
