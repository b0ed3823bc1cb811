// Kolmogorov-Smirnov and Lilliefors probabilities and critical values.
#include "nuv/statis/kolmogorov.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "nuv/math1/scalar.h"

namespace nuv {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Critical values indexed by 5 n + level; the entries for n = 0 are the levels.
constexpr double kKSTable[105] = {
    0.20,  0.15,  0.10,  0.05,  0.01,   // levels
    0.900, 0.925, 0.950, 0.975, 0.995,  // n = 1
    0.684, 0.726, 0.776, 0.842, 0.929,  // 2
    0.565, 0.597, 0.642, 0.708, 0.828,  // 3
    0.494, 0.525, 0.564, 0.624, 0.733,  // 4
    0.446, 0.474, 0.510, 0.565, 0.669,  // 5
    0.410, 0.436, 0.470, 0.521, 0.618,  // 6
    0.381, 0.405, 0.438, 0.486, 0.577,  // 7
    0.358, 0.381, 0.411, 0.457, 0.543,  // 8
    0.339, 0.360, 0.388, 0.432, 0.514,  // 9
    0.322, 0.342, 0.368, 0.410, 0.490,  // 10
    0.307, 0.326, 0.352, 0.391, 0.468,  // 11
    0.295, 0.313, 0.338, 0.375, 0.450,  // 12
    0.284, 0.302, 0.325, 0.361, 0.433,  // 13
    0.274, 0.292, 0.314, 0.349, 0.418,  // 14
    0.266, 0.283, 0.304, 0.338, 0.404,  // 15
    0.258, 0.274, 0.295, 0.328, 0.392,  // 16
    0.250, 0.266, 0.286, 0.318, 0.381,  // 17
    0.244, 0.259, 0.278, 0.309, 0.371,  // 18
    0.237, 0.252, 0.272, 0.301, 0.363,  // 19
    0.231, 0.246, 0.264, 0.294, 0.356,  // 20
};

constexpr double kKSAsymptotic[5] = {1.073, 1.138, 1.224, 1.358, 1.628};

// Limits of the exact matrix method (order of the matrix, sample size).
constexpr int kMaxOrder = 201;
constexpr int kMaxExactN = 100000;

// C = A B for m x m matrices stored row by row; each element sums over k in order.
void MatMul(const std::vector<double>& A, const std::vector<double>& B, std::vector<double>& C,
            int m) {
  // The i-k-j loop order makes the inner loop walk contiguous rows of B and C. C is cleared by
  // assign before any product is read, so it must be a different vector from A and B.
  const size_t mm = static_cast<size_t>(m);
  C.assign(mm * mm, 0.0);
  for (size_t i = 0; i < mm; ++i) {
    double* ci = &C[i * mm];
    for (size_t k = 0; k < mm; ++k) {
      const double a = A[i * mm + k];
      const double* bk = &B[k * mm];
      for (size_t j = 0; j < mm; ++j) {
        ci[j] += a * bk[j];
      }
    }
  }
}

// V = H^n with a decimal exponent e (the value is V * 10^e), by recursive squaring;
// after each step V is scaled by 1e-140 when its element (m div 2, m div 2) (1-based)
// exceeds 1e140.
void MatPower(const std::vector<double>& H, int m, int n, std::vector<double>& V, int& e) {
  // Base of the recursion. n must be at least 1, because n = 0 would recurse forever on n / 2 = 0.
  // Example for n = 5: H gives H^2 and then H^4, and since 5 is odd it is multiplied once more by
  // H to give H^5.
  if (n == 1) {
    V = H;
    e = 0;
    return;
  }
  MatPower(H, m, n / 2, V, e);
  std::vector<double> B;
  MatMul(V, V, B, m);
  // Squaring V * 10^e gives B * 10^(2e), and the extra factor H carries exponent 0, so both
  // branches end with exponent 2e.
  const int eB = 2 * e;
  if (n % 2 == 0) {
    V.swap(B);
  } else {
    MatMul(H, B, V, m);
  }
  e = eB;
  const int c = m / 2;
  if (c >= 1) {
    const size_t cc = static_cast<size_t>(c - 1);
    // Scaling by 1e-140 while adding 140 to e leaves V * 10^e unchanged. For m = 1, c is 0 and no
    // rescaling is done.
    if (V[cc * static_cast<size_t>(m) + cc] > 1e140) {
      for (double& v : V) {
        v *= 1e-140;
      }
      e += 140;
    }
  }
}

// Upper tail of the limiting Kolmogorov distribution, P(K > lambda).
double KolmogorovUpper(double lambda) {
  if (lambda <= 0) {
    return 1;
  }
  constexpr double kPi = 3.14159265358979323846;
  // Below 1 the theta-function form converges in a few terms, while the alternating series would
  // need many. The constant at 526 is sqrt(2 pi).
  if (lambda < 1) {
    // 1 - sqrt(2 pi)/lambda sum_j exp(-(2j-1)^2 pi^2 / (8 lambda^2))
    double s = 0;
    const double c = kPi * kPi / (8 * lambda * lambda);
    for (int j = 1; j <= 50; ++j) {
      const double t = std::exp(-(2.0 * j - 1) * (2.0 * j - 1) * c);
      s += t;
      if (t < 1e-18 * s) {
        break;
      }
    }
    return 1 - 2.50662827463100050242 / lambda * s;
  }
  // 2 sum_j (-1)^(j-1) exp(-2 j^2 lambda^2)
  double s = 0;
  for (int j = 1; j <= 50; ++j) {
    const double t = std::exp(-2.0 * j * j * lambda * lambda);
    s += (j % 2 == 1) ? t : -t;
    if (t < 1e-18 * std::fabs(s)) {
      break;
    }
  }
  return 2 * s;
}

// Only underlying values 0 to 4 pass. These match the five columns of kKSTable and kKSAsymptotic.
bool ValidLevel(TSignifLevel level) { return static_cast<unsigned>(level) <= 4u; }

}  // namespace

double KSPValue(int n, double d) {
  if (n < 1 || std::isnan(d)) {
    return kNaN;
  }
  if (d <= 0) {
    return 1;
  }
  const double nd = static_cast<double>(n);
  const double s = d * d * nd;
  // Above these thresholds the asymptotic formula replaces the matrix method.
  if (s > 7.24 || (s > 3.76 && n >= 100)) {
    return 2 * std::exp(-(2.000071 + 0.331 / std::sqrt(nd) + 1.409 / nd) * s);
  }
  // Here n d = sqrt(s n) <= sqrt(7.24 n): far inside the integer range.
  const double ndd = nd * d;
  // Sets k = trunc(n d) + 1, so h = k - n d lies in (0, 1]. Example: n = 10, d = 0.274 gives n d =
  // 2.74, k = 3, m = 5 and h = 0.26.
  const double kd = std::trunc(ndd) + 1;
  // Orders above kMaxOrder, or n above kMaxExactN, fall back to the limiting distribution with
  // Stephens' scaling.
  if (2 * kd - 1 > kMaxOrder || n > kMaxExactN) {
    const double sq = std::sqrt(nd);
    return KolmogorovUpper(d * (sq + 0.12 + 0.11 / sq));
  }
  const int k = static_cast<int>(kd);
  const int m = 2 * k - 1;
  const double h = k - ndd;
  const size_t mm = static_cast<size_t>(m);
  std::vector<double> H(mm * mm);
  // H starts with 1 where j <= i + 1 and 0 elsewhere.
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      H[i * mm + j] = (i - j + 1 >= 0) ? 1.0 : 0.0;
    }
  }
  // Corrects the first column by h^(i+1) and the last row by h^(m-i). The bottom-left corner gets
  // both corrections.
  for (int i = 0; i < m; ++i) {
    H[i * mm] -= std::pow(h, i + 1);
    H[(mm - 1) * mm + i] -= std::pow(h, m - i);
  }
  // The (2h - 1)^m term is added only when h > 1/2.
  if (2 * h - 1 > 0) {
    H[(mm - 1) * mm] += std::pow(2 * h - 1, m);
  }
  std::vector<double> fact(mm + 1, 1.0);
  for (int g = 1; g <= m; ++g) {
    fact[g] = fact[g - 1] * g;
  }
  // Divides the lower triangle (j <= i) by (i - j + 1)!. The superdiagonal stays 1.
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j <= i; ++j) {
      H[i * mm + j] /= fact[i - j + 1];
    }
  }
  std::vector<double> Q;
  int e = 0;
  MatPower(H, m, n, Q, e);
  const size_t kk = static_cast<size_t>(k - 1);
  double v = Q[kk * mm + kk];
  // Multiplies the centre element of H^n by n!/n^n one factor i/n at a time. Whenever v falls
  // below 1e-140 it is scaled up and e is lowered to match.
  for (int i = 1; i <= n; ++i) {
    v = v * i / nd;
    if (v < 1e-140) {
      v *= 1e140;
      e -= 140;
    }
  }
  if (v == 0) {
    return 1;
  }
  // v * 10^e is P(D_n < d), so its complement is returned. When v underflows to 0, the check
  // before this returns 1.
  return 1 - v * std::pow(10.0, e);
}

double KolmogSmir1SampleTestStat(int n, TSignifLevel level) {
  if (!ValidLevel(level) || n < 1) {
    return -1;
  }
  const int lv = static_cast<int>(level);
  if (n <= 20) {
    // For 1 <= n <= 20 the index 5n + lv runs from 5 to 104, skipping the level row.
    return kKSTable[5 * n + lv];
  }
  return kKSAsymptotic[lv] / std::sqrt(static_cast<double>(n));
}

double KSQuantile(int n, TSignifLevel level) {
  double d = KolmogSmir1SampleTestStat(n, level);
  if (d < 0) {
    return d;
  }
  // Row 0 of the table holds the target significance level.
  const double alpha = kKSTable[static_cast<int>(level)];
  double best = d;
  double bestDev = std::numeric_limits<double>::infinity();
  for (int it = 0; it < 1000; ++it) {
    const double v = KSPValue(n, d) - alpha;
    if (std::fabs(v) < bestDev) {
      bestDev = std::fabs(v);
      best = d;
    }
    if (std::fabs(v) <= 1e-4) {
      return d;
    }
    // A p-value above alpha means d is too small, so d grows by the relative excess. A p-value
    // below alpha shrinks d.
    d = d * (1 + v);
  }
  return best;
}

double LillieforsPValue(int n, double d) {
  if (n < 6) {
    return -1;
  }
  double nn = n;
  // For n > 100, d is scaled by (n/100)^0.49 and the formula is then evaluated at n = 100.
  if (n > 100) {
    d = d * std::pow(nn / 100, 0.49);
    nn = 100;
  }
  const double e = -7.01256 * (d * d) * (nn + 2.78019) + 2.99587 * d * std::sqrt(nn + 2.78019) -
                   0.122119 + 0.974598 / std::sqrt(nn) + 1.67997 / nn;
  // Clamping the exponent at 0 keeps the result at most 1.
  return std::exp(std::min(e, 0.0));
}

double LillieforsQuantile(int n, double alpha) {
  static constexpr double kP1[7] = {6.32207539843126,   -17.1398870006148, 38.42812675101057,
                                    -45.93241384693391, 7.88697700041829,  29.79317711037858,
                                    -18.48090137098585};
  static constexpr double kP2[7] = {12.940399038404,   -53.458334259532, 186.923866119699,
                                    -410.582178349305, 517.377862566267, -343.581476222384,
                                    92.123451358715};
  // Both polynomials are evaluated at 1 - alpha. Neither n nor alpha is checked here.
  const double x = 1 - alpha;
  return 1 / std::sqrt(n * Polynomial(kP1, 6, x) + Polynomial(kP2, 6, x));
}

}  // namespace nuv
