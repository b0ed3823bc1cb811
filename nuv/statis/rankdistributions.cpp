// The Mann-Whitney U distribution and the Shapiro-Wilk W p-value.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "nuv/statis/distributions.h"
#include "nuv/statis/kernels.h"

namespace nuv {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Largest n1 * n2 with the exact distribution; its cost grows as (n1 n2)^2 / 8.
constexpr int64_t kUExactLimit = 10000;

// P(U = u) for u = 0 .. maxU (maxU <= n1 n2) by the counting recursion in
// probabilities: with m values of the first and n of the second sample, the largest
// value belongs to the first sample with probability m/(m+n) and then exceeds all n
// values of the second, so
//   P(u; m, n) = n/(m+n) P(u; m, n-1) + m/(m+n) P(u - n; m-1, n).
// Every step adds non-negative terms: the small tail probabilities keep full relative
// precision.
std::vector<double> UExactPmf(int n1, int n2, int64_t maxU) {
  const int a = std::min(n1, n2);
  const int b = std::max(n1, n2);
  std::vector<std::vector<double>> P(a + 1, std::vector<double>(1, 1.0));  // n = 0: U = 0
  for (int n = 1; n <= b; ++n) {
    for (int m = 1; m <= a; ++m) {
      std::vector<double>& cur = P[m];
      const std::vector<double>& prev = P[m - 1];  // already at n
      const int64_t len = std::min<int64_t>(static_cast<int64_t>(m) * n, maxU) + 1;
      const size_t oldLen = cur.size();
      cur.resize(static_cast<size_t>(len), 0.0);
      const double w1 = static_cast<double>(n) / (m + n);
      const double w2 = static_cast<double>(m) / (m + n);
      for (int64_t u = len - 1; u >= 0; --u) {
        const double keep = static_cast<size_t>(u) < oldLen ? cur[u] : 0.0;
        const int64_t v = u - n;
        const double shift =
            (v >= 0 && static_cast<size_t>(v) < prev.size()) ? prev[static_cast<size_t>(v)] : 0.0;
        cur[static_cast<size_t>(u)] = w1 * keep + w2 * shift;
      }
    }
  }
  std::vector<double> result = std::move(P[a]);
  result.resize(static_cast<size_t>(maxU) + 1, 0.0);
  return result;
}

// Parameters of the normal approximation.
void UNormal(int n1, int n2, double& mu, double& sigma) {
  const double mn = static_cast<double>(n1) * n2;
  mu = mn / 2;
  sigma = std::sqrt(mn * (static_cast<double>(n1) + n2 + 1) / 12);
}

// P(U <= u) for 0 <= u, 2u + 1 <= n1 n2 (the lower half).
double ULowerCdf(int64_t u, int n1, int n2) {
  const int64_t mn = static_cast<int64_t>(n1) * n2;
  if (mn <= kUExactLimit) {
    const std::vector<double> pmf = UExactPmf(n1, n2, u);
    double s = 0;
    for (double v : pmf) {
      s += v;
    }
    return s;
  }
  double mu, sigma;
  UNormal(n1, n2, mu, sigma);
  return detail::NormalCdf((static_cast<double>(u) + 0.5 - mu) / sigma);
}

}  // namespace

double UDistriIntegral(int u, int n1, int n2) {
  if (n1 < 1 || n2 < 1) {
    return kNaN;
  }
  const int64_t mn = static_cast<int64_t>(n1) * n2;
  if (u < 0) {
    return 0;
  }
  if (u >= mn) {
    return 1;
  }
  // Symmetry: P(U <= u) = 1 - P(U <= mn - u - 1).
  if (2 * static_cast<int64_t>(u) + 1 <= mn) {
    return ULowerCdf(u, n1, n2);
  }
  return 1 - ULowerCdf(mn - u - 1, n1, n2);
}

double UDistriDensity(int u, int n1, int n2) {
  if (n1 < 1 || n2 < 1) {
    return kNaN;
  }
  const int64_t mn = static_cast<int64_t>(n1) * n2;
  if (u < 0 || u > mn) {
    return 0;
  }
  const int64_t v = std::min<int64_t>(u, mn - u);  // symmetry about mn/2
  if (mn <= kUExactLimit) {
    return UExactPmf(n1, n2, v)[static_cast<size_t>(v)];
  }
  double mu, sigma;
  UNormal(n1, n2, mu, sigma);
  const double vv = static_cast<double>(v);
  return detail::NormalCdf((vv + 0.5 - mu) / sigma) - detail::NormalCdf((vv - 0.5 - mu) / sigma);
}

double UDistriQuantile(int n1, int n2, double p) {
  if (n1 < 1 || n2 < 1 || std::isnan(p)) {
    return kNaN;
  }
  const int64_t mn = static_cast<int64_t>(n1) * n2;
  if (p <= 0) {
    return 0;
  }
  if (p >= 1) {
    return static_cast<double>(mn);
  }
  if (mn <= kUExactLimit) {
    // Cumulative probabilities of the lower half; the upper half by symmetry.
    const int64_t half = (mn - 1) / 2;  // largest u with 2u + 1 <= mn
    const std::vector<double> pmf = UExactPmf(n1, n2, half);
    std::vector<double> cdf(pmf.size());
    double s = 0;
    for (size_t i = 0; i < pmf.size(); ++i) {
      s += pmf[i];
      cdf[i] = s;
    }
    auto Cdf = [&](int64_t u) {
      if (u >= mn) {
        return 1.0;
      }
      if (u <= half) {
        return cdf[static_cast<size_t>(u)];
      }
      return 1 - cdf[static_cast<size_t>(mn - u - 1)];
    };
    // Smallest u with Cdf(u) >= p: Cdf is non-decreasing, so bisect.
    int64_t lo = 0;
    int64_t hi = mn;
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (Cdf(mid) >= p) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return static_cast<double>(lo);
  }
  double mu, sigma;
  UNormal(n1, n2, mu, sigma);
  auto Cdf = [&](double u) { return detail::NormalCdf((u + 0.5 - mu) / sigma); };
  double u = std::ceil(mu - 0.5 + sigma * detail::NormalQuantile(p));
  const double top = static_cast<double>(mn);
  u = std::clamp(u, 0.0, top);
  // Correct the rounding of the closed form against the distribution function.
  for (int i = 0; i < 4 && u > 0 && Cdf(u - 1) >= p; ++i) {
    u -= 1;
  }
  for (int i = 0; i < 4 && u < top && Cdf(u) < p; ++i) {
    u += 1;
  }
  return u;
}

// ---------------------------------------------------------------- Shapiro-Wilk

namespace {

// c[0] + c[1] x + ... + c[n-1] x^(n-1) by Horner's scheme.
double Poly(const double* c, int n, double x) {
  double r = c[n - 1];
  for (int i = n - 2; i >= 0; --i) {
    r = r * x + c[i];
  }
  return r;
}

}  // namespace

double ShapiroWilkIntegral(double w, int n, int n1) {
  if (std::isnan(w) || n < 3 || n1 < 3 || n1 > n || n > 5000) {
    return kNaN;
  }
  const int ncens = n - n1;
  const double an = n;
  if (ncens > 0 && (n < 20 || ncens / an > 0.8)) {
    return kNaN;
  }
  if (w <= 0) {
    return 0;
  }
  if (w >= 1) {
    return 1;
  }
  if (n == 3) {
    // Exact: P(W <= w) = (6/pi) (asin(sqrt(w)) - asin(sqrt(3/4))) on [3/4, 1].
    const double p = 1.90985931710274403 * (std::asin(std::sqrt(w)) - 1.04719755119659775);
    return std::clamp(p, 0.0, 1.0);
  }
  // Royston's normalising transformations of W: small samples (4..11) use
  // -ln(gamma - ln(1 - W)), larger ones ln(1 - W); mean and standard deviation are
  // polynomials in n or ln n.
  static constexpr double g[2] = {-2.273, 0.459};
  static constexpr double c3[4] = {0.5440, -0.39978, 0.025054, -6.714e-4};
  static constexpr double c4[4] = {1.3822, -0.77857, 0.062767, -0.0020322};
  static constexpr double c5[4] = {-1.5861, -0.31082, -0.083751, 0.0038915};
  static constexpr double c6[3] = {-0.4803, -0.082676, 0.0030302};
  double y = std::log1p(-w);
  const double xx = std::log(an);
  double m, s;
  if (n <= 11) {
    const double gamma = Poly(g, 2, an);
    if (y >= gamma) {
      return 0;  // below the support of W for this n
    }
    y = -std::log(gamma - y);
    m = Poly(c3, 4, an);
    s = std::exp(Poly(c4, 4, an));
  } else {
    m = Poly(c5, 4, xx);
    s = std::exp(Poly(c6, 3, xx));
  }
  if (ncens > 0) {
    // Censoring by the proportion delta = ncens/n: pseudo-mean and pseudo-standard
    // deviation of the normal equivalent deviate from its 90, 95 and 99 % points.
    static constexpr double c7[2] = {0.164, 0.533};
    static constexpr double c8[2] = {0.1736, 0.315};
    static constexpr double c9[2] = {0.256, -0.00635};
    constexpr double z90 = 1.2816, z95 = 1.6449, z99 = 2.3263;
    constexpr double zm = 1.7509, zss = 0.56268, bf1 = 0.8378;
    constexpr double xx90 = 0.556, xx95 = 0.622;
    const double delta = ncens / an;
    const double ld = -std::log(delta);
    const double bf = 1 + xx * bf1;
    const double z90f = z90 + bf * std::pow(Poly(c7, 2, std::pow(xx90, xx)), ld);
    const double z95f = z95 + bf * std::pow(Poly(c8, 2, std::pow(xx95, xx)), ld);
    const double z99f = z99 + bf * std::pow(Poly(c9, 2, xx), ld);
    const double zfm = (z90f + z95f + z99f) / 3;
    const double zsd = (z90 * (z90f - zfm) + z95 * (z95f - zfm) + z99 * (z99f - zfm)) / zss;
    const double zbar = zfm - zsd * zm;
    m += zbar * s;
    s *= zsd;
  }
  // Upper tail of N(m, s) at y.
  return detail::NormalCdf(-(y - m) / s);
}

}  // namespace nuv
