// Full-precision kernels of the distribution functions: Stirling-based prefixes that
// avoid the cancellation of log-gamma differences for large parameters, Lentz
// continued fractions, and the normal distribution.
#include "nuv/statis/kernels.h"

#include <cmath>
#include <limits>

namespace nuv::detail {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt2Pi = 2.50662827463100050242;     // sqrt(2 pi)
constexpr double kInvSqrt2Pi = 0.39894228040143267794;  // 1 / sqrt(2 pi)
constexpr double kSqrtHalf = 0.70710678118654752440;    // 1 / sqrt(2)
// Stop a continued fraction when a factor is within about one ulp of 1.
constexpr double kCfEps = 2.5e-16;
constexpr double kTiny = 1e-300;

// Iteration cap of the series and continued fractions: they need O(sqrt(parameter))
// terms near the centre of the distribution.
int IterationCap(double parameter) {
  const double cap = 2000 + 40 * std::sqrt(parameter);
  return cap > 2.0e7 ? 20000000 : static_cast<int>(cap);
}

// Part of the exponent of the Stirling-based prefixes: log(r) - (r - 1) with r = 1 + u
// (u from an accurate difference, r from a direct quotient); both are non-positive.
double LogTerm(double u, double r) {
  if (u < -0.5) {
    return std::log(r) - u;
  }
  return Log1pmx(u);
}

// Sets the lower and upper tail of an incomplete function at once, for its edge cases.
void SetTails(double& Lower, double& Upper, double LowerValue, double UpperValue) {
  Lower = LowerValue;
  Upper = UpperValue;
}

}  // namespace

double Log1pmx(double t) {
  if (!(t > -1)) {
    return t == -1 ? -std::numeric_limits<double>::infinity()
                   : std::numeric_limits<double>::quiet_NaN();
  }
  if (std::fabs(t) > 0.3) {
    return std::log1p(t) - t;
  }
  // log(1 + t) = 2 atanh(r), r = t / (2 + t): log(1 + t) - t = -t^2/(2 + t) + 2 r^3 S
  // with S = sum_k r^(2k) / (2k + 3).
  const double r = t / (2 + t);
  const double r2 = r * r;
  double s = 0;
  double p = 1;
  for (int k = 0; k < 40; ++k) {
    const double term = p / (2 * k + 3);
    s += term;
    if (term < 1e-18 * s) {
      break;
    }
    p *= r2;
  }
  return -t * t / (2 + t) + 2 * r * r2 * s;
}

double GammaStar(double z) {
  if (z >= 10) {
    // Stirling series of ln Gamma*(z), remainder below 1e-18 for z >= 10.
    const double iz = 1 / z;
    const double iz2 = iz * iz;
    const double s =
        iz * (1.0 / 12 +
              iz2 * (-1.0 / 360 +
                     iz2 * (1.0 / 1260 +
                            iz2 * (-1.0 / 1680 +
                                   iz2 * (1.0 / 1188 +
                                          iz2 * (-691.0 / 360360 +
                                                 iz2 * (1.0 / 156 + iz2 * (-3617.0 / 122400))))))));
    return std::exp(s);
  }
  return std::tgamma(z) * std::exp(z) / (kSqrt2Pi * std::pow(z, z - 0.5));
}

double GammaPrefix(double a, double x) {
  if (!(x > 0)) {
    return x == 0 ? 0 : std::numeric_limits<double>::quiet_NaN();
  }
  if (std::isinf(x)) {
    return 0;
  }
  // x^a e^-x / Gamma(a) = sqrt(a / (2 pi)) exp(a (log(x/a) - (x/a - 1))) / Gamma*(a).
  const double u = (x - a) / a;
  const double e = a * LogTerm(u, x / a);
  return std::sqrt(a / (2 * kPi)) * std::exp(e) / GammaStar(a);
}

void IncGamma(double a, double x, double& P, double& Q) {
  if (std::isnan(a) || std::isnan(x) || !(a > 0)) return SetTails(P, Q, kNaN, kNaN);
  if (x <= 0) return SetTails(P, Q, 0, 1);
  if (std::isinf(x)) return SetTails(P, Q, 1, 0);
  const double prefix = GammaPrefix(a, x);
  const int cap = IterationCap(a + x);
  if (x < a + 1) {
    // P = prefix / a * sum_{n>=0} x^n / ((a+1) ... (a+n)).
    double sum = 1;
    double term = 1;
    for (int n = 1; n <= cap; ++n) {
      term *= x / (a + n);
      sum += term;
      if (term <= 1e-17 * sum) {
        break;
      }
    }
    P = prefix / a * sum;
    Q = 1 - P;
    return;
  }
  // Q = prefix * 1/(x+1-a- 1(1-a)/(x+3-a- 2(2-a)/(x+5-a- ...))) by modified Lentz.
  double b = (x - a) + 1;
  double c = 1 / kTiny;
  double d = 1 / b;
  double h = d;
  for (int i = 1; i <= cap; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < kTiny) {
      d = kTiny;
    }
    c = b + an / c;
    if (std::fabs(c) < kTiny) {
      c = kTiny;
    }
    d = 1 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) <= kCfEps) {
      break;
    }
  }
  Q = prefix * h;
  P = 1 - Q;
}

double BetaPowerTerms(double a, double b, double x, double y) {
  if (std::isnan(x) || std::isnan(y) || std::isnan(a) || std::isnan(b)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (x <= 0 || y <= 0) {
    return 0;
  }
  // With x0 = a/(a+b), y0 = b/(a+b) and Stirling's formula:
  // x^a y^b / B(a,b) = sqrt(ab / (2 pi (a+b))) (x/x0)^a (y/y0)^b
  //                    * Gamma*(a+b) / (Gamma*(a) Gamma*(b)),
  // where a ln(x/x0) + b ln(y/y0) = a L(x/x0 - 1) + b L(y/y0 - 1), L(u) = ln(1+u) - u,
  // because a (x/x0 - 1) + b (y/y0 - 1) = 0. Both terms are <= 0: no cancellation.
  const double apb = a + b;
  // delta = (a+b) x - a = b - (a+b) y, from the smaller of x and y.
  const double delta = x <= y ? std::fma(x, apb, -a) : -std::fma(y, apb, -b);
  const double e = a * LogTerm(delta / a, x * apb / a) + b * LogTerm(-delta / b, y * apb / b);
  return std::sqrt(a * b / (2 * kPi * apb)) * std::exp(e) *
         (GammaStar(apb) / (GammaStar(a) * GammaStar(b)));
}

namespace {

// The continued fraction of I_x(a, b) = x^a y^b / (a B(a,b)) * CF by modified Lentz,
// with y = 1 - x and delta = (a+b) x - a from the caller.
// Next to x = 1 the odd coefficients approach -1 and the Lentz denominators
// 1 + aa d cancel; they are formed from accurate parts instead:
//   1 + aa_odd = (P_m + (a+m)(a+b+m) y) / ((a+2m)(a+1+2m)),
//   P_m = (a+2m)(a+1+2m) - (a+m)(a+b+m) = a(1-b) + 2am + m(2-b) + 3m^2,
// (used where |P_m| + (a+m)(a+b+m) y < (a+2m)(a+1+2m), so that it is the more
// accurate form), and 1 + aa d = (1 + aa) + aa (d - 1), 1 + aa/c = ((1 + aa) + (c - 1))/c, with d - 1 and
// c - 1 carried from the preceding even step, where they are small and exact in
// relative terms. The first denominator is 1 - (a+b)x/(a+1) = (1 - delta)/(a+1).
double IncBetaCF(double a, double b, double x, double y, double delta) {
  const double qab = a + b;
  const double qap = a + 1;
  const double qam = a - 1;
  double c = 1;
  double cm1 = 0;
  double d = (1 - delta) / qap;
  if (std::fabs(d) < kTiny) {
    d = kTiny;
  }
  d = 1 / d;
  double dm1 = d - 1;
  double h = d;
  const int cap = IterationCap(qab);
  for (int m = 1; m <= cap; ++m) {
    const double m2 = 2.0 * m;
    // Even step: aa = m (b - m) x / ((a - 1 + 2m)(a + 2m)).
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    double den = 1 + aa * d;
    if (std::fabs(den) < kTiny) {
      den = kTiny;
    }
    const double dNew = 1 / den;
    dm1 = -aa * d * dNew;
    d = dNew;
    cm1 = aa / c;
    c = 1 + cm1;
    if (std::fabs(c) < kTiny) {
      c = kTiny;
      cm1 = c - 1;
    }
    h *= d * c;
    // Odd step: aa = -(a + m)(a + b + m) x / ((a + 2m)(a + 1 + 2m)).
    const double am = a + m;
    const double abm = qab + m;
    const double q = (a + m2) * (qap + m2);
    aa = -am * abm * x / q;
    const double pm = a * (1 - b) + 2 * a * m + m * (2 - b) + 3.0 * m * m;
    const double py = am * abm * y;
    // The accurate form where its parts are smaller than the plain 1 + aa's.
    const double onePlusAa = std::fabs(pm) + py < q ? (pm + py) / q : 1 + aa;
    den = onePlusAa + aa * dm1;
    if (std::fabs(den) < kTiny) {
      den = kTiny;
    }
    d = 1 / den;
    double cn = (onePlusAa + cm1) / c;
    if (std::fabs(cn) < kTiny) {
      cn = kTiny;
    }
    c = cn;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) <= kCfEps) {
      break;
    }
  }
  return h;
}

}  // namespace

void IncBeta(double a, double b, double x, double y, double& I, double& Ic) {
  if (std::isnan(a) || std::isnan(b) || std::isnan(x) || std::isnan(y) || !(a > 0) ||
      !(b > 0)) {
    return SetTails(I, Ic, kNaN, kNaN);
  }
  if (x <= 0) return SetTails(I, Ic, 0, 1);
  if (y <= 0) return SetTails(I, Ic, 1, 0);
  const double apb = a + b;
  const double delta = x <= y ? std::fma(x, apb, -a) : -std::fma(y, apb, -b);
  const double pt = BetaPowerTerms(a, b, x, y);
  // The fraction converges quickly for x below (a+1)/(a+b+2): delta < 1 - 2x.
  if (delta < 1 - 2 * x) {
    I = pt * IncBetaCF(a, b, x, y, delta) / a;
    Ic = 1 - I;
  } else {
    Ic = pt * IncBetaCF(b, a, y, x, -delta) / b;
    I = 1 - Ic;
  }
}

namespace {

// Phi(-z) for z >= 5: the density (exponent split so that z^2 is exact) times Mills'
// ratio from Laplace's continued fraction R = 1/(z+ 1/(z+ 2/(z+ 3/(z+ ...)))).
double NormalUpperTail(double z) {
  if (z > 40) {
    return 0;
  }
  const double zs = std::trunc(z * 16) / 16;
  const double phi =
      kInvSqrt2Pi * std::exp(-0.5 * zs * zs) * std::exp(-0.5 * (z - zs) * (z + zs));
  double f = kTiny;
  double c = f;
  double d = 0;
  for (int j = 1; j <= 1000; ++j) {
    const double aj = j == 1 ? 1.0 : j - 1.0;
    d = z + aj * d;
    c = z + aj / c;
    d = 1 / d;
    const double del = c * d;
    f *= del;
    if (std::fabs(del - 1) <= kCfEps) {
      break;
    }
  }
  return phi * f;
}

double NormalDensitySplit(double x) {
  const double z = std::fabs(x);
  const double zs = std::trunc(z * 16) / 16;
  return kInvSqrt2Pi * std::exp(-0.5 * zs * zs) * std::exp(-0.5 * (z - zs) * (z + zs));
}

}  // namespace

double NormalCdf(double x) {
  if (std::isnan(x)) {
    return x;
  }
  if (x < -5) {
    return NormalUpperTail(-x);
  }
  if (x > 5) {
    return 1 - NormalUpperTail(x);
  }
  return 0.5 * std::erfc(-x * kSqrtHalf);
}

double NormalQuantile(double p) {
  if (std::isnan(p) || p < 0 || p > 1) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (p == 0) {
    return -std::numeric_limits<double>::infinity();
  }
  if (p == 1) {
    return std::numeric_limits<double>::infinity();
  }
  // Work in the lower half with q exact (1 - p is exact for p >= 1/2).
  const double q = p < 0.5 ? p : 1 - p;
  // Start: Acklam's rational approximation (relative error about 1e-9).
  static constexpr double A[6] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                  -2.759285104469687e+02, 1.383577518672690e+02,
                                  -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double B[5] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                  -1.556989798598866e+02, 6.680131188771972e+01,
                                  -1.328068155288572e+01};
  static constexpr double C[6] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                  -2.400758277161838e+00, -2.549732539343734e+00,
                                  4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double D[4] = {7.784695709041462e-03, 3.224671290700398e-01,
                                  2.445134137142996e+00, 3.754408661907416e+00};
  double x;
  if (q < 0.02425) {
    const double s = std::sqrt(-2 * std::log(q));
    x = (((((C[0] * s + C[1]) * s + C[2]) * s + C[3]) * s + C[4]) * s + C[5]) /
        ((((D[0] * s + D[1]) * s + D[2]) * s + D[3]) * s + 1);
  } else {
    const double t = q - 0.5;
    const double r = t * t;
    x = (((((A[0] * r + A[1]) * r + A[2]) * r + A[3]) * r + A[4]) * r + A[5]) * t /
        (((((B[0] * r + B[1]) * r + B[2]) * r + B[3]) * r + B[4]) * r + 1);
  }
  // Halley refinement on Phi(x) = q; near the centre the residual is formed as
  // (Phi(x) - 1/2) - (q - 1/2) with an accurate erf, so tiny quantiles stay accurate.
  for (int it = 0; it < 4; ++it) {
    double e;
    if (x > -1) {
      e = 0.5 * std::erf(x * kSqrtHalf) - (q - 0.5);
    } else {
      e = NormalCdf(x) - q;
    }
    const double phi = NormalDensitySplit(x);
    if (!(phi > 0)) {
      break;
    }
    const double u = e / phi;
    const double step = u / (1 + x * u / 2);
    x -= step;
    if (std::fabs(step) <= 1e-17 * std::fabs(x)) {
      break;
    }
  }
  return p < 0.5 ? x : -x;
}

}  // namespace nuv::detail
