// Normal, Weibull, hypergeometric, chi-square, F and t distributions.
#include "nuv/statis/distributions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "nuv/platform/Runtime.h"
#include "nuv/statis/kernels.h"
#include "nuv/statis/gammabeta.h"

namespace nuv {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;

// ln h and d(ln h)/d(ln x) of a monotone function of x > 0 in the quantile solver.
struct TLogEval {
  double h;   // ln(tail(x)) - ln(target), increasing in x
  double dh;  // its derivative with respect to ln x (> 0)
};

// Solves h(x) = 0 for x > 0 by Newton's method on ln x with a bracket safeguard: a
// step that leaves the bracket is replaced by a geometric bisection. At most 300
// evaluations; the iterate closest to convergence is returned.
template <class Fn>
double SolveLogIncreasing(Fn fn, double x0) {
  double lo = 0;
  double hi = kInf;
  double x = x0;
  for (int it = 0; it < 300; ++it) {
    const TLogEval e = fn(x);
    if (e.h == 0) {
      return x;
    }
    if (std::isnan(e.h)) {
      return x;
    }
    if (e.h < 0) {
      lo = x;
    } else {
      hi = x;
    }
    double xn = 0;
    bool ok = false;
    if (std::isfinite(e.h) && e.dh > 0 && std::isfinite(e.dh)) {
      const double ds = std::clamp(-e.h / e.dh, -20.0, 20.0);
      xn = x * std::exp(ds);
      ok = xn > lo && xn < hi;
      if (ok && std::fabs(ds) < 1e-14) {
        return xn;  // quadratic convergence: this step leaves an error of about ds^2
      }
    }
    if (!ok) {
      if (lo > 0 && std::isfinite(hi)) {
        xn = std::sqrt(lo) * std::sqrt(hi);
      } else if (lo > 0) {
        xn = lo * 1e10;
      } else {
        xn = hi * 1e-10;
      }
    }
    if (xn == x || !(xn > 0) || std::isinf(xn)) {
      return x;
    }
    x = xn;
  }
  return x;
}

// Picks the start value with the smallest |h| among the candidates (> 0).
template <class Fn>
double BestStart(Fn fn, std::initializer_list<double> candidates) {
  double best = 1;
  double bestH = kInf;
  for (double c : candidates) {
    if (!(c > 0) || std::isinf(c)) {
      continue;
    }
    const double h = std::fabs(fn(c).h);
    if (h < bestH) {
      bestH = h;
      best = c;
    }
  }
  return best;
}

// The quantile at p (in 0..1, checked by the caller) of a law on [0, inf):
// 0 at p = 0, infinity at p = 1, else the root of the log of the nearer tail, solved
// from Start(fn). Tails(x, Lower, Upper) sets both tails at x and returns x times the
// density.
template <class FTails, class FStart>
double HalfLineQuantile(double p, FTails&& Tails, FStart&& Start) {
  if (p == 0) return 0;
  if (p == 1) return kInf;
  const bool lower = p < 0.5;
  const double lnTarget = std::log(lower ? p : 1 - p);
  auto fn = [&](double x) {
    double Lower, Upper;
    const double xf = Tails(x, Lower, Upper);
    if (lower) {
      return TLogEval{std::log(Lower) - lnTarget, xf / Lower};
    }
    return TLogEval{lnTarget - std::log(Upper), xf / Upper};
  };
  return SolveLogIncreasing(fn, Start(fn));
}

// u = r/(1+r), v = 1/(1+r) for r >= 0, each with full relative precision.
void SplitRatio(double r, double& u, double& v) {
  if (std::isinf(r)) {
    u = 1;
    v = 0;
    return;
  }
  u = r / (1 + r);
  v = 1 / (1 + r);
}

// The density of a law on [0, inf) at x, Inner(x) inside: 0 below 0 and at infinity;
// at 0 infinite when the degrees of freedom df that shape it there are 1, AtZeroOf2
// when they are 2, else 0. NaN for a NaN x.
template <class F>
double HalfLineDensity(double x, int df, double AtZeroOf2, F&& Inner) {
  if (std::isnan(x)) return kNaN;
  if (x < 0 || std::isinf(x)) return 0;
  if (x == 0) return df == 1 ? kInf : (df == 2 ? AtZeroOf2 : 0.0);
  return Inner(x);
}

}  // namespace

// ---------------------------------------------------------------- normal

double nDistriDensity(double x) { return std::exp(-x * x / 2) * 0.3989422804014327; }

double nDistriIntegral(double x) {
  if (x > 0) {
    return 0.5 * (1 + IncompleteGamma(x * x / 2, 0.5));
  }
  return 0.5 * (1 - IncompleteGamma(x * x / 2, 0.5));
}

double nDistriQuantile(double p) {
  if (!(p > 0 && p < 1)) {
    return 0;
  }
  // Abramowitz and Stegun 26.2.23.
  const double q = std::min(p, 1 - p);
  const double t = std::sqrt(-2 * std::log(q));
  double z = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                     (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
  if (p < 0.5) {
    z = -z;
  }
  const double w = 0.1 * std::max(std::fabs(z), 0.1);
  double lo = z - w;
  double hi = z + w;
  // Bisection; 200 halvings exhaust the resolution of any bracket.
  for (int it = 0; it < 200; ++it) {
    const double mid = (lo + hi) / 2;
    const double f = nDistriIntegral(mid);
    if (std::fabs(f - p) / p < 1e-8) {
      return mid;
    }
    if (mid == lo || mid == hi) {
      break;
    }
    if (f > p) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return detail::NormalQuantile(p);
}

double ConfidenceInterval(double alpha, double sigma, int n) {
  if (n < 1) {
    return 0;
  }
  return nDistriQuantile(1 - alpha / 2) * sigma / std::sqrt(static_cast<double>(n));
}

// ---------------------------------------------------------------- Weibull, hypergeometric

double WeibullDensity(double x, double shape, double scale) {
  if (x <= 0 || scale <= 0 || shape <= 0) {
    return 0;
  }
  return shape * std::pow(x, shape - 1) / std::pow(scale, shape) *
         std::exp(-std::pow(x / scale, shape));
}

double HyperGeoDistriDensity(double p, int npop, int nsample, int k) {
  if (!(p >= 0 && p <= 1)) {
    throw ENUVStatisError("HyperGeoDistriDensity: probability p must be between 0.0 and 1.0");
  }
  if (npop <= 0) {
    throw ENUVStatisError("HyperGeoDistriDensity: npop must be greater than 0");
  }
  const int K = static_cast<int>(Round(p * npop));
  if (nsample > npop) {
    throw ENUVStatisError("HyperGeoDistriDensity: nsample must not be greater than npop");
  }
  if (nsample < 1) {
    throw ENUVStatisError("HyperGeoDistriDensity: nsample must not be less than 1");
  }
  // All operands are in 0 .. npop, so these differences cannot overflow.
  if (k < 0 || k > K || k > nsample || k < nsample - (npop - K)) {
    return 0;
  }
  auto lnf = [](int m) { return LnGamma(static_cast<double>(m) + 1); };
  return std::exp(lnf(K) - lnf(k) - lnf(K - k) + lnf(npop - K) - lnf(nsample - k) -
                  lnf((npop - K) - (nsample - k)) - lnf(npop) + lnf(nsample) + lnf(npop - nsample));
}

// ---------------------------------------------------------------- chi-square

double chi2DistriIntegral(double x, int df) {
  if (df < 1 || std::isnan(x)) {
    return kNaN;
  }
  if (x <= 0) {
    return 0;
  }
  double P, Q;
  detail::IncGamma(df / 2.0, x / 2, P, Q);
  return P;
}

double Chi2DistriDensity(double x, int df) {
  if (df < 1) {
    return kNaN;
  }
  // f(x) = (x/2)^a e^(-x/2) / (x Gamma(a)), a = df/2.
  return HalfLineDensity(x, df, 0.5, [df](double y) { return detail::GammaPrefix(df / 2.0, y / 2) / y; });
}

double chi2DistriQuantile(double p, int df) {
  if (df < 1 || !(p >= 0 && p <= 1)) {
    return kNaN;
  }
  const double a = df / 2.0;
  auto Tails = [a](double x, double& P, double& Q) {
    detail::IncGamma(a, x / 2, P, Q);
    return detail::GammaPrefix(a, x / 2);
  };
  // Start values: Wilson-Hilferty, and the lower-tail power law P ~ (x/2)^a / Gamma(a+1).
  return HalfLineQuantile(p, Tails, [&](const auto& fn) {
    const double z = detail::NormalQuantile(p);
    const double c = 2 / (9.0 * df);
    const double w = 1 - c + z * std::sqrt(c);
    const double wh = w > 0 ? df * w * w * w : 0;
    const double low = 2 * std::exp((std::log(p) + LogAbsGamma(a + 1)) / a);
    return BestStart(fn, {wh, low, static_cast<double>(df)});
  });
}

// ---------------------------------------------------------------- F

namespace {

// u = d1 x / (d1 x + d2) and v = d2 / (d1 x + d2).
void FSplit(double x, int df1, int df2, double& u, double& v) {
  SplitRatio(static_cast<double>(df1) * x / df2, u, v);
}

}  // namespace

namespace {

// Both tails of the F distribution: I = P(X <= x), Ic = P(X > x); false (tails NaN)
// for invalid parameters.
bool FTails(double x, int df1, int df2, double& I, double& Ic) {
  if (df1 < 1 || df2 < 1 || std::isnan(x)) {
    I = Ic = kNaN;
    return false;
  }
  if (x <= 0) {
    I = 0;
    Ic = 1;
    return true;
  }
  double u, v;
  FSplit(x, df1, df2, u, v);
  detail::IncBeta(df1 / 2.0, df2 / 2.0, u, v, I, Ic);
  return true;
}

}  // namespace

double FDistriIntegral(double x, int df1, int df2) {
  double I, Ic;
  FTails(x, df1, df2, I, Ic);
  return I;
}

double detail::FDistriUpper(double x, int df1, int df2) {
  double I, Ic;
  FTails(x, df1, df2, I, Ic);
  return Ic;
}

double FDistriDensity(double x, int df1, int df2) {
  if (df1 < 1 || df2 < 1) {
    return kNaN;
  }
  return HalfLineDensity(x, df1, 1.0, [df1, df2](double y) {
    double u, v;
    FSplit(y, df1, df2, u, v);
    // x f(x) = u^a v^b / B(a, b).
    return detail::BetaPowerTerms(df1 / 2.0, df2 / 2.0, u, v) / y;
  });
}

double FDistriQuantile(double p, int df1, int df2) {
  if (df1 < 1 || df2 < 1 || !(p >= 0 && p <= 1)) {
    return kNaN;
  }
  const double a = df1 / 2.0;
  const double b = df2 / 2.0;
  auto Tails = [=](double x, double& I, double& Ic) {
    double u, v;
    FSplit(x, df1, df2, u, v);
    detail::IncBeta(a, b, u, v, I, Ic);
    return detail::BetaPowerTerms(a, b, u, v);
  };
  // Start values: the power laws of both tails (I ~ u^a / (a B), 1 - I ~ v^b / (b B))
  // and the median region.
  return HalfLineQuantile(p, Tails, [&](const auto& fn) {
    const double lnB = LogAbsGamma(a) + LogAbsGamma(b) - LogAbsGamma(a + b);
    const double ratio = static_cast<double>(df2) / df1;
    const double xLow = ratio * std::exp((std::log(p * a) + lnB) / a);
    const double xHigh = ratio / std::exp((std::log((1 - p) * b) + lnB) / b);
    return BestStart(fn, {1.0, xLow, xHigh});
  });
}

// ---------------------------------------------------------------- t

namespace {

// P(T > |t|) = I_x(n/2, 1/2) / 2 with x = n/(n+t^2), y = t^2/(n+t^2); also returns the
// complement (1 - I)/2 = P(0 < T < |t|) and |t| times the density.
void TTails(double at, int df, double& upper, double& inner, double& tf) {
  const double n = df;
  double x, y;
  const double w = at / std::sqrt(n);
  if (w > 1e150) {
    x = 1 / w / w;
    y = 1;
  } else {
    SplitRatio(w * w, y, x);
  }
  double I, Ic;
  detail::IncBeta(n / 2, 0.5, x, y, I, Ic);
  upper = I / 2;
  inner = Ic / 2;
  tf = detail::BetaPowerTerms(n / 2, 0.5, x, y);
}

// Upper tail P(T > at) for at >= 0 with the closed forms of 1 and 2 degrees of freedom.
double TUpper(double at, int df) {
  if (df == 1) {
    return std::atan2(1.0, at) / kPi;
  }
  if (df == 2) {
    const double s = std::sqrt(2 + at * at);
    return 1 / (s * (s + at));
  }
  double upper, inner, tf;
  TTails(at, df, upper, inner, tf);
  return upper;
}

}  // namespace

double tDistriIntegral(double t, int df) {
  if (df < 1 || std::isnan(t)) {
    return kNaN;
  }
  const double upper = TUpper(std::fabs(t), df);
  return t < 0 ? upper : 1 - upper;
}

double tDistriDensity(double t, int df) {
  if (df < 1 || std::isnan(t)) {
    return kNaN;
  }
  if (std::isinf(t)) {
    return 0;
  }
  const double a = df / 2.0;
  // f(t) = C_n (1 + t^2/n)^(-(n+1)/2) with C_n = Gamma(a + 1/2) / (Gamma(a) sqrt(2 a pi))
  //      = exp(a log1p(1/(2a)) - 1/2) Gamma*(a + 1/2) / (Gamma*(a) sqrt(2 pi)).
  const double cn = std::exp(a * std::log1p(0.5 / a) - 0.5) *
                    (detail::GammaStar(a + 0.5) / detail::GammaStar(a)) * 0.39894228040143267794;
  const double w = std::fabs(t) / std::sqrt(static_cast<double>(df));
  const double l = w > 1e100 ? 2 * std::log(w) + std::log1p(1 / w / w) : std::log1p(w * w);
  return cn * std::exp(-(a + 0.5) * l);
}

double tDistriQuantile(double p, int df) {
  if (df < 1 || !(p >= 0 && p <= 1)) {
    return kNaN;
  }
  if (p == 0) {
    return -kInf;
  }
  if (p == 1) {
    return kInf;
  }
  if (p == 0.5) {
    return 0;
  }
  const double q = p < 0.5 ? p : 1 - p;  // exact
  double at;
  if (df == 1) {
    at = 1 / std::tan(kPi * q);
  } else if (df == 2) {
    at = (1 - 2 * q) / std::sqrt(2 * q * (1 - q));
  } else {
    // Solve P(T > at) = q, or near the centre P(0 < T < at) = 1/2 - q (exact).
    const double r = 0.5 - q;
    const bool inner = q > 0.25;
    const double lnTarget = std::log(inner ? r : q);
    auto fn = [&](double x) {
      double upper, innerP, tf;
      TTails(x, df, upper, innerP, tf);
      // d/d(ln t) of either tail is t f(t) = tf in magnitude.
      if (inner) {
        return TLogEval{std::log(innerP) - lnTarget, tf / innerP};
      }
      return TLogEval{lnTarget - std::log(upper), tf / upper};
    };
    // Start values: the normal quantile with the first Cornish-Fisher terms, and the
    // power-law tail P(T > t) ~ C_n n^((n-1)/2) t^(-n).
    const double n = df;
    const double z = -detail::NormalQuantile(q);
    const double z3 = z * z * z;
    const double cf = z + (z3 + z) / (4 * n) + (5 * z3 * z * z + 16 * z3 + 3 * z) / (96 * n * n);
    const double lnCn = LogAbsGamma((n + 1) / 2) - LogAbsGamma(n / 2) - 0.5 * std::log(n * kPi);
    const double tail = std::exp((lnCn + (n - 1) / 2 * std::log(n) - std::log(q)) / n);
    const double x0 = BestStart(fn, {cf, tail, z});
    at = SolveLogIncreasing(fn, x0);
  }
  return p < 0.5 ? -at : at;
}

}  // namespace nuv
