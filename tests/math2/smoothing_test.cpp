// Smoothing and derivatives: the Savitzky-Golay tables against an exact least-squares
// derivation, reproduction of polynomials, derivatives of polynomials, medians and
// spikes, the range and edge rules, aliasing and short destinations, messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "nuv/Nuv_math2.h"

namespace nuv {
namespace {

using TFilterFunc = void (*)(const TVector*, int, int, TVector*, int);

// ---- exact rational arithmetic for the least-squares derivation ----

__extension__ typedef __int128 i128;

// Euclid's algorithm on absolute values, so the result is never negative. Gcd128(0, b) returns |b|
// and Gcd128(0, 0) returns 0.
i128 Gcd128(i128 a, i128 b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    const i128 t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Exact fraction kept with a positive denominator and in lowest terms, so two equal values always
// have equal Num and Den. ExpectRowMatches relies on that when it compares fields directly.
struct TFrac {
  i128 Num = 0, Den = 1;
  TFrac() = default;
  // Sign is moved to the numerator before reducing, e.g. TFrac(4, -6) becomes -4/6, then -2/3. A
  // zero numerator gives g = |Den|, so TFrac(0, 5) becomes 0/1. The g > 1 test skips the division
  // when g is 1, or 0 for 0/0.
  TFrac(i128 N, i128 D = 1) : Num(N), Den(D) {
    if (Den < 0) {
      Num = -Num;
      Den = -Den;
    }
    const i128 g = Gcd128(Num, Den);
    if (g > 1) {
      Num /= g;
      Den /= g;
    }
  }
};

// Each operator builds its result through the reducing constructor, so results stay normalised.
// The unreduced cross products are formed first in i128.
TFrac operator-(TFrac a, TFrac b) { return TFrac(a.Num * b.Den - b.Num * a.Den, a.Den * b.Den); }
TFrac operator*(TFrac a, TFrac b) { return TFrac(a.Num * b.Num, a.Den * b.Den); }
TFrac operator/(TFrac a, TFrac b) { return TFrac(a.Num * b.Den, a.Den * b.Num); }

// Least-squares fit of a polynomial of degree Deg to the points j = -h..h: returns Z with
// Z[k][j + h] the weight of y_j in the fitted coefficient a_k (y ~ sum a_k j^k), by
// Gauss-Jordan elimination of the normal equations (X^T X) Z = X^T.
std::vector<std::vector<TFrac>> LeastSquaresWeights(int h, int Deg) {
  // W sample points j = -h..h and P unknown coefficients a_0..a_Deg.
  const int W = 2 * h + 1, P = Deg + 1;
  // Pow(j, 0) is 1 for every j, including j = 0, so row 0 of X^T is all ones.
  auto Pow = [](int j, int k) {
    i128 r = 1;
    for (int q = 0; q < k; ++q) r *= j;
    return r;
  };
  // M starts as the normal matrix X^T X (P by P), and Z starts as X^T (P rows by W columns).
  std::vector<std::vector<TFrac>> M(P, std::vector<TFrac>(P)), Z(P, std::vector<TFrac>(W));
  // M[a][b] is the sum of j^(a+b) over the window, e.g. for h = 2 and a + b = 2 it is 4 + 1 + 0 +
  // 1 + 4 = 10. Odd powers sum to zero on the symmetric window.
  for (int a = 0; a < P; ++a) {
    for (int b = 0; b < P; ++b) {
      i128 s = 0;
      for (int j = -h; j <= h; ++j) s += Pow(j, a + b);
      M[a][b] = TFrac(s);
    }
    for (int j = -h; j <= h; ++j) Z[a][j + h] = TFrac(Pow(j, a));
  }
  // Gauss-Jordan: for each column, find a row at or below c with a non-zero entry (the while
  // loop), swap it into place in both M and Z so rows stay paired, scale it to a pivot of 1, then
  // clear column c from every other row. Afterwards M is the identity and Z holds (X^T X)^-1 X^T.
  for (int c = 0; c < P; ++c) {
    int Piv = c;
    while (M[Piv][c].Num == 0) ++Piv;
    std::swap(M[Piv], M[c]);
    std::swap(Z[Piv], Z[c]);
    // The pivot is copied before the row is scaled. Dividing by M[c][c] in place would change the
    // divisor partway through the row.
    const TFrac d = M[c][c];
    for (int b = 0; b < P; ++b) M[c][b] = M[c][b] / d;
    for (int j = 0; j < W; ++j) Z[c][j] = Z[c][j] / d;
    for (int r = 0; r < P; ++r) {
      // Rows that already have a zero in column c need no elimination step.
      if (r == c || M[r][c].Num == 0) continue;
      const TFrac f = M[r][c];
      for (int b = 0; b < P; ++b) M[r][b] = M[r][b] - f * M[c][b];
      for (int j = 0; j < W; ++j) Z[r][j] = Z[r][j] - f * Z[c][j];
    }
  }
  // Row k holds the weights of a_k: a_0 is the fitted value at the centre, a_1 the first
  // derivative and 2 a_2 the second derivative.
  return Z;
}

// Checks one reduced integer table row against exact weights w_0..w_h (w_{-i} = w_i):
// row[1 + i] / row[0] == w_i, unused columns 0, normaliser positive, entries coprime.
void ExpectRowMatches(const std::array<int, 14>& Row, int h, const std::vector<TFrac>& Weights) {
  // Row[0] is the normaliser and Row[1 + i] the integer weight for offsets +i and -i. A gcd of 1
  // over all 14 columns means the row is fully reduced, and zero columns leave the gcd unchanged.
  EXPECT_GT(Row[0], 0);
  int g = 0;
  for (int c = 0; c < 14; ++c) g = std::gcd(g, Row[static_cast<size_t>(c)]);
  EXPECT_EQ(g, 1) << "h = " << h;
  for (int i = 0; i <= h; ++i) {
    const TFrac& w = Weights[static_cast<size_t>(h + i)];
    // The table stores only one side, so the exact weights must be symmetric for that to be valid.
    EXPECT_TRUE(Weights[static_cast<size_t>(h - i)].Num == w.Num && Weights[static_cast<size_t>(h - i)].Den == w.Den);
    // Cross-multiplied in i128 instead of dividing. For example, for h = 2 the smoothing row {35,
    // 17, 12, -3} requires w_0 = 17/35.
    EXPECT_TRUE(i128(Row[static_cast<size_t>(1 + i)]) * w.Den == w.Num * Row[0]) << "h = " << h << ", i = " << i;
  }
  // Columns from h + 2 on are unused. For h = 12 this loop is empty.
  for (int c = h + 2; c < 14; ++c) EXPECT_EQ(Row[static_cast<size_t>(c)], 0) << "h = " << h << ", column " << c;
}

// Table row h - 2 covers window 2h + 1. Checking both degrees asserts that the quadratic and cubic
// fits give the same centre weights.
TEST(GolayTables, SmoothingRowsAreQuadraticAndCubicLeastSquares) {
  for (int h = 2; h <= 12; ++h) {
    for (int Deg : {2, 3}) {
      SCOPED_TRACE("degree " + std::to_string(Deg));
      ExpectRowMatches(GolayPoly[static_cast<size_t>(h - 2)], h, LeastSquaresWeights(h, Deg)[0]);
    }
  }
}

// The same check on the a_2 weights scaled by 2, for degrees 2 and 3.
TEST(GolayTables, SecondDerivRowsAreQuadraticAndCubicLeastSquares) {
  for (int h = 2; h <= 12; ++h) {
    for (int Deg : {2, 3}) {
      SCOPED_TRACE("degree " + std::to_string(Deg));
      std::vector<TFrac> w = LeastSquaresWeights(h, Deg)[2];
      for (TFrac& f : w) f = f * TFrac(2);  // y'' = 2 a_2
      ExpectRowMatches(Golay2ndDeriv[static_cast<size_t>(h - 2)], h, w);
    }
  }
}

// Rows as tabulated in the Savitzky-Golay literature (convolution integers with the
// normalising factor), written out by hand.
TEST(GolayTables, TabulatedRows) {
  // Row gives only the published columns. Missing trailing columns are expected to be 0.
  struct TRowCase {
    const std::array<std::array<int, 14>, 11>* Table;
    int W;
    std::vector<int> Row;  // normaliser, c_0, c_1, ..., c_h
  };
  const TRowCase Cases[] = {
      {&GolayPoly, 5, {35, 17, 12, -3}},
      {&GolayPoly, 7, {21, 7, 6, 3, -2}},
      {&GolayPoly, 9, {231, 59, 54, 39, 14, -21}},
      {&GolayPoly, 11, {429, 89, 84, 69, 44, 9, -36}},
      {&GolayPoly, 13, {143, 25, 24, 21, 16, 9, 0, -11}},
      {&GolayPoly, 23, {805, 79, 78, 75, 70, 63, 54, 43, 30, 15, -2, -21, -42}},
      {&GolayPoly, 25, {5175, 467, 462, 447, 422, 387, 342, 287, 222, 147, 62, -33, -138, -253}},
      {&Golay2ndDeriv, 5, {7, -2, -1, 2}},
      {&Golay2ndDeriv, 7, {42, -4, -3, 0, 5}},
      {&Golay2ndDeriv, 9, {462, -20, -17, -8, 7, 28}},
      {&Golay2ndDeriv, 11, {429, -10, -9, -6, -1, 6, 15}},
      {&Golay2ndDeriv, 25, {26910, -52, -51, -48, -43, -36, -27, -16, -3, 12, 29, 48, 69, 92}},
  };
  for (const TRowCase& C : Cases) {
    // Row index (W - 5) / 2 equals h - 2, e.g. W = 25 selects row 10, the last of 11.
    const std::array<int, 14>& Row = (*C.Table)[static_cast<size_t>((C.W - 5) / 2)];
    for (size_t c = 0; c < 14; ++c) EXPECT_EQ(Row[c], c < C.Row.size() ? C.Row[c] : 0) << "W = " << C.W << ", " << c;
  }
}

// ---- helpers ----

void Assign(TVector& V, const std::vector<double>& Values) {
  // V is resized first so Data() has room for every copied value.
  V.Resize(static_cast<int>(Values.size()));
  std::copy(Values.begin(), Values.end(), V.Data());
}

std::vector<double> Values(const TVector& V) { return std::vector<double>(V.Data(), V.Data() + V.NrOfElem()); }

// Elements are numbered from 1, as the filters number them: v[0] = f(1).
std::vector<double> Poly(int N, const std::function<double(double)>& f) {
  std::vector<double> v(static_cast<size_t>(N));
  for (int e = 1; e <= N; ++e) v[static_cast<size_t>(e - 1)] = f(e);
  return v;
}

// Runs a filter over the whole of Src into a fresh destination of the same size.
std::vector<double> Filtered(TFilterFunc F, const std::vector<double>& Src, int W) {
  // The range is the whole source (1..N), and D is exactly as long.
  TVector S, D;
  Assign(S, Src);
  D.Resize(S.NrOfElem());
  F(&S, 1, S.NrOfElem(), &D, W);
  return Values(D);
}

// Expected full output from interior values f(e), e = h+1..n-h, with the edge rule.
std::vector<double> WithEdges(int N, int W, const std::function<double(int)>& Interior) {
  // Edge rule: positions within h of either end take the value of the nearest position whose whole
  // window fits. For example, with N = 10 and W = 5 (h = 2), positions 1 and 2 get Interior(3) and
  // positions 9 and 10 get Interior(8).
  const int h = (W - 1) / 2;
  std::vector<double> v(static_cast<size_t>(N));
  for (int e = 1; e <= N; ++e) v[static_cast<size_t>(e - 1)] = Interior(std::clamp(e, 1 + h, N - h));
  return v;
}

// One row per filter; MinW, MaxW, RangeText and LengthWord give the accepted window lengths and
// the expected error texts.
struct TFilterEntry {
  const char* Name;
  TFilterFunc Func;
  int MinW, MaxW;  // MaxW 0: no upper limit
  const char* RangeText;
  const char* LengthWord;
};

// FirstDeriv is the only entry whose range text says "calculation" rather than "smoothing".
const TFilterEntry kFilters[] = {
    {"MovingAverageSmooth", &MovingAverageSmooth, 3, 0,
     "specified range for smoothing is smaller than the length of the smoothing windows", "smoothing window"},
    {"MovingMedianSmooth", &MovingMedianSmooth, 3, 0,
     "specified range for smoothing is smaller than the length of the smoothing windows", "smoothing window"},
    {"WeightedAverageSmooth", &WeightedAverageSmooth, 3, 0,
     "specified range for smoothing is smaller than the length of the smoothing windows", "smoothing window"},
    {"PolynomialSmooth", &PolynomialSmooth, 5, 25,
     "specified range for smoothing is smaller than the length of the polynomial", "polynomial"},
    {"FirstDeriv", &FirstDeriv, 5, 25,
     "specified range for calculation is smaller than the length of the polynomial", "polynomial"},
    {"SecondDeriv", &SecondDeriv, 5, 25,
     "specified range for smoothing is smaller than the length of the polynomial", "polynomial"},
};
// Unknown names throw, so a misspelt name fails the test instead of matching nothing.
const TFilterEntry& Entry(const char* Name) {
  for (const TFilterEntry& E : kFilters)
    if (std::string(E.Name) == Name) return E;
  throw std::logic_error(Name);
}

// ---- filter values ----

TEST(Smoothing, ConstantIsReproducedAndHasZeroDerivatives) {
  // 40 elements, so every window up to 25 fits with the range rule satisfied.
  const std::vector<double> c(40, 3.25);
  for (const TFilterEntry& E : kFilters) {
    // Derivatives of a constant are expected to be exactly 0, while the smoothers must return the
    // constant exactly.
    const bool Deriv = E.Func == &FirstDeriv || E.Func == &SecondDeriv;
    for (int W = E.MinW; W <= 25; W += 2) {
      const std::vector<double> r = Filtered(E.Func, c, W);
      for (double v : r) ASSERT_EQ(v, Deriv ? 0.0 : 3.25) << E.Name << " W = " << W;
    }
  }
}

TEST(Smoothing, DerivativesOfSquares) {
  // x_e = e^2: second derivative 2, first derivative 2e.
  const int N = 40;
  const std::vector<double> x = Poly(N, [](double e) { return e * e; });
  for (int W = 5; W <= 25; W += 2) {
    // The second derivative of e^2 is constant, so the edge rule copies the same value and the
    // whole output is 2.
    EXPECT_EQ(Filtered(&SecondDeriv, x, W), std::vector<double>(N, 2.0)) << "W = " << W;
    // The first derivative 2e varies, so edge positions repeat the nearest interior value.
    EXPECT_EQ(Filtered(&FirstDeriv, x, W), WithEdges(N, W, [](int e) { return 2.0 * e; })) << "W = " << W;
  }
}

TEST(Smoothing, SavitzkyGolayIsExactForLowDegreePolynomials) {
  const int N = 45;
  // Expanding the Horner forms gives the polynomials in the trailing comments. Their derivatives
  // are 3e^2 - 8e + 7 and 6e - 5, and 6e - 8 is the second derivative of the cubic.
  const auto Cubic = [](double e) { return ((e - 4) * e + 7) * e - 2; };     // e^3 - 4e^2 + 7e - 2
  const auto Quadratic = [](double e) { return (3 * e - 5) * e + 1; };      // 3e^2 - 5e + 1
  const std::vector<double> xc = Poly(N, Cubic), xq = Poly(N, Quadratic);
  for (int W = 5; W <= 25; W += 2) {
    // Smoothing reproduces the cubic, the second derivative of the cubic is 6e - 8, the
    // first derivative of the quadratic 6e - 5.
    EXPECT_EQ(Filtered(&PolynomialSmooth, xc, W), WithEdges(N, W, [&](int e) { return Cubic(e); })) << "W = " << W;
    EXPECT_EQ(Filtered(&SecondDeriv, xc, W), WithEdges(N, W, [](int e) { return 6.0 * e - 8; })) << "W = " << W;
    EXPECT_EQ(Filtered(&FirstDeriv, xq, W), WithEdges(N, W, [](int e) { return 6.0 * e - 5; })) << "W = " << W;
  }
}

// The response to a unit impulse is the row of exact least-squares weights (the
// division c_i / N rounds to the same double as the exact fraction).
TEST(Smoothing, ImpulseResponseEqualsLeastSquaresWeights) {
  struct TCase {
    TFilterFunc Func;
    int Coefficient;  // 0 smoothing, 1 first derivative, 2 second derivative (2 a_2)
  };
  for (const TCase& C : {TCase{&PolynomialSmooth, 0}, TCase{&FirstDeriv, 1}, TCase{&SecondDeriv, 2}}) {
    for (int h = 2; h <= 12; ++h) {
      // N = 4h + 3 and p = 2h + 2 put every centre p - h..p + h between h + 1 and N - h, so no
      // edge copying is involved. For h = 2: N = 11, p = 6, and centres 4..8 lie inside 3..9.
      const int W = 2 * h + 1, N = 4 * h + 3, p = 2 * h + 2;  // impulse at p, window centres p-h..p+h inside
      std::vector<double> x(static_cast<size_t>(N), 0.0);
      // Position p is index p - 1.
      x[static_cast<size_t>(p - 1)] = 1.0;
      const std::vector<double> r = Filtered(C.Func, x, W);
      // Degree-2 weights are used for all three filters, with the second derivative scaled by 2
      // below.
      const std::vector<TFrac> w = LeastSquaresWeights(h, 2)[static_cast<size_t>(C.Coefficient)];
      for (int i = -h; i <= h; ++i) {
        // Output at e = p - i sees the impulse at offset i from its centre.
        TFrac f = w[static_cast<size_t>(i + h)];
        if (C.Coefficient == 2) f = f * TFrac(2);
        EXPECT_EQ(r[static_cast<size_t>(p - i - 1)], static_cast<double>(f.Num) / static_cast<double>(f.Den))
            << "h = " << h << ", i = " << i << ", coefficient " << C.Coefficient;
      }
    }
  }
}

TEST(Smoothing, MovingAverageExamples) {
  // W = 3 on 1..6: interior positions 2..5 average to 2..5, and positions 1 and 6 copy 2 and 5.
  EXPECT_EQ(Filtered(&MovingAverageSmooth, {1, 2, 3, 4, 5, 6}, 3), (std::vector<double>{2, 2, 3, 4, 5, 5}));
  // (4 + 8 + 0 + 2 + 6) / 5 = 4, (8 + 0 + 2 + 6 + 9) / 5 = 5
  EXPECT_EQ(Filtered(&MovingAverageSmooth, {4, 8, 0, 2, 6, 9}, 5), (std::vector<double>{4, 4, 4, 5, 5, 5}));
  // A straight line is reproduced in the interior.
  const std::vector<double> Line = Poly(30, [](double e) { return 2 * e + 1; });
  // W = 27 on 30 elements gives h = 13, leaving interior positions 14..17.
  for (int W = 3; W <= 27; W += 2)
    EXPECT_EQ(Filtered(&MovingAverageSmooth, Line, W), WithEdges(30, W, [](int e) { return 2.0 * e + 1; }));
}

TEST(Smoothing, WeightedAverageExamples) {
  // Weights 1 2 3 2 1 / 9.
  EXPECT_EQ(Filtered(&WeightedAverageSmooth, {0, 0, 0, 9, 0, 0, 0}, 5), (std::vector<double>{2, 2, 2, 3, 2, 2, 2}));
  // Weights 1 2 1 / 4: (1 + 2*3 + 5) / 4 = 3, (3 + 10 + 7) / 4 = 5, (5 + 14 + 3) / 4 = 5.5
  EXPECT_EQ(Filtered(&WeightedAverageSmooth, {1, 3, 5, 7, 3}, 3), (std::vector<double>{3, 3, 5, 5.5, 5.5}));
  const std::vector<double> Line = Poly(30, [](double e) { return 3 * e - 7; });
  for (int W = 3; W <= 27; W += 2)
    EXPECT_EQ(Filtered(&WeightedAverageSmooth, Line, W), WithEdges(30, W, [](int e) { return 3.0 * e - 7; }));
}

TEST(Smoothing, MedianRemovesSpikesAndKeepsSteps) {
  struct TCase {
    std::vector<double> In;
    int W;
    std::vector<double> Out;
  };
  // For the W = 3 case with adjacent spikes, position 4 takes the median of {2, 50, 60} = 50 and
  // position 5 the median of {50, 60, 2} = 50. On the ramp, position 5 takes the median of {4,
  // 100, 6} = 6 and position 8 copies position 7's value of 7.
  const TCase Cases[] = {
      // isolated spikes up and down
      {{1, 1, 1, 9, 1, 1, 1, 1, -7, 1, 1}, 3, std::vector<double>(11, 1.0)},
      // two adjacent spikes need W = 5
      {{2, 2, 2, 50, 60, 2, 2, 2, 2}, 5, std::vector<double>(9, 2.0)},
      {{2, 2, 2, 50, 60, 2, 2, 2, 2}, 3, {2, 2, 2, 50, 50, 2, 2, 2, 2}},
      // a step survives unchanged
      {{0, 0, 0, 0, 0, 10, 10, 10, 10, 10}, 5, {0, 0, 0, 0, 0, 10, 10, 10, 10, 10}},
      // spike on a ramp: the ramp survives
      {{1, 2, 3, 4, 100, 6, 7, 8}, 3, {2, 2, 3, 4, 6, 7, 7, 7}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Filtered(&MovingMedianSmooth, C.In, C.W), C.Out);
}

TEST(Smoothing, MedianOfRandomWindows) {
  // A fixed seed keeps the random input, and so any failure, reproducible.
  std::mt19937 Gen(12345);
  std::uniform_real_distribution<double> U(-1, 1);
  const int N = 300;
  std::vector<double> x(N);
  // round(U * 50) is an integer in -50..50. Dividing by 4 gives quarter steps in -12.5..12.5, so
  // 300 samples over at most 101 values produce many ties.
  for (double& v : x) v = std::round(U(Gen) * 50) / 4;  // many ties
  for (int W : {3, 7, 15, 51}) {
    const std::vector<double> r = Filtered(&MovingMedianSmooth, x, W);
    const int h = (W - 1) / 2;
    const std::vector<double> Expected = WithEdges(N, W, [&](int e) {
      // The window for 1-based position e covers indices e - 1 - h .. e + h - 1. After sorting,
      // index h is its median.
      std::vector<double> w(x.begin() + (e - 1 - h), x.begin() + (e + h));
      std::sort(w.begin(), w.end());
      return w[static_cast<size_t>(h)];
    });
    EXPECT_EQ(r, Expected) << "W = " << W;
  }
}

TEST(Smoothing, MedianReportsProgress) {
  // ProcStat is read before and after the call; only growth is required. Six elements with W = 3
  // have four full windows.
  const double Before = ProcStat;
  Filtered(&MovingMedianSmooth, {3, 1, 2, 5, 4, 6}, 3);
  EXPECT_GE(ProcStat, Before + 4);  // at least one sort pass per window
}

// ---- range, edges and destination ----

struct TRangeCase {
  const char* Name;
  // The stretch First..Last handed to the filter.
  int First, Last;      // as passed
  // The stretch the filter is expected to use, given in each case below.
  int EffFirst, EffLast;  // after the range rule
};

// Each TRangeCase runs every filter in kFilters.
class SmoothingRange : public ::testing::TestWithParam<TRangeCase> {};

TEST_P(SmoothingRange, MapsSourceElementsToDestPositions) {
  const TRangeCase& C = GetParam();
  // D is longer than the source and pre-filled with -1, so any write beyond the expected output
  // shows up.
  const int N = 30, W = 5;
  TVector S, D;
  Assign(S, Poly(N, [](double e) { return e * e * e; }));
  Assign(D, std::vector<double>(40, -1.0));
  for (const TFilterEntry& E : kFilters) {
    // Refilled for each filter so results from the previous one cannot mask a missing write.
    std::fill(D.Data(), D.Data() + 40, -1.0);
    E.Func(&S, C.First, C.Last, &D, W);
    // Reference: the same filter on a vector holding just the effective stretch.
    std::vector<double> Sub(S.Data() + C.EffFirst - 1, S.Data() + C.EffLast);
    const std::vector<double> Expected = Filtered(E.Func, Sub, W);
    const int L = C.EffLast - C.EffFirst + 1;
    // Results land at D positions 1..L, not at the source positions. Everything past L must stay
    // -1.
    for (int k = 1; k <= 40; ++k)
      EXPECT_EQ(D.Elem(k), k <= L ? Expected[static_cast<size_t>(k - 1)] : -1.0) << E.Name << " position " << k;
  }
}

// Reversed bounds are swapped, and bounds outside 1..30 are moved to the nearer end.
// ShortestAccepted is 6 elements, i.e. W + 1 for W = 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothingRange,
    ::testing::Values(TRangeCase{"Whole", 1, 30, 1, 30}, TRangeCase{"Inner", 4, 17, 4, 17},
                      TRangeCase{"Reversed", 17, 4, 4, 17}, TRangeCase{"FirstBelowOne", -5, 12, 1, 12},
                      TRangeCase{"FirstZero", 0, 12, 1, 12}, TRangeCase{"LastBeyond", 20, 1000, 20, 30},
                      TRangeCase{"BothOutside", 1000, -3, 1, 30}, TRangeCase{"ShortestAccepted", 9, 14, 9, 14}),
    [](const ::testing::TestParamInfo<TRangeCase>& Info) { return std::string(Info.param.Name); });

// Output position k comes from source position First - 1 + k. Writing into the source therefore
// overwrites inputs that later windows still read, and the result must match a separate
// destination anyway.
TEST(Smoothing, InPlaceEqualsSeparateDestination) {
  std::mt19937 Gen(7);
  std::uniform_real_distribution<double> U(-10, 10);
  std::vector<double> x(60);
  for (double& v : x) v = U(Gen);
  for (const TFilterEntry& E : kFilters) {
    for (int First : {1, 5}) {
      TVector S, D;
      Assign(S, x);
      // D starts as a copy of x, so positions past the output keep the same values in both runs.
      Assign(D, x);
      E.Func(&S, First, 50, &D, 7);
      int Events = 0;
      // The handler is attached only now, so it counts events from the in-place call alone.
      S.SetOnChange([&](TObject*) { ++Events; });
      E.Func(&S, First, 50, &S, 7);
      EXPECT_EQ(Values(S), Values(D)) << E.Name << " first " << First;
      EXPECT_EQ(Events, 1) << E.Name;
    }
  }
}

TEST(Smoothing, ShortDestinationKeepsWhatFits) {
  std::vector<double> x(30);
  std::iota(x.begin(), x.end(), 1.0);
  for (double& v : x) v = v * v;
  for (const TFilterEntry& E : kFilters) {
    const std::vector<double> Full = Filtered(E.Func, x, 9);  // h = 4
    TVector S, D;
    Assign(S, x);
    // With h = 4, NDest of 1, 3 or 4 holds only edge positions, 5 reaches the first interior
    // value, and 29 is one short of the full output.
    for (int NDest : {1, 3, 4, 5, 10, 29}) {
      // The comparison with a prefix of length NDest also requires that D is not resized.
      Assign(D, std::vector<double>(static_cast<size_t>(NDest), -1.0));
      E.Func(&S, 1, 30, &D, 9);
      // The edge positions take the first filter value even when DestVec cannot hold it.
      EXPECT_EQ(Values(D), std::vector<double>(Full.begin(), Full.begin() + NDest)) << E.Name << " " << NDest;
    }
  }
}

TEST(Smoothing, SourceUntouchedAndOneChangeEvent) {
  const std::vector<double> x = Poly(20, [](double e) { return e * 0.5 - 3; });
  for (const TFilterEntry& E : kFilters) {
    TVector S, D;
    Assign(S, x);
    D.Resize(20);
    int SrcEvents = 0, DestEvents = 0;
    S.SetOnChange([&](TObject*) { ++SrcEvents; });
    D.SetOnChange([&](TObject* Sender) {
      EXPECT_EQ(Sender, &D);
      ++DestEvents;
    });
    // Range 2..19 yields 18 values written to positions 1..18. D must keep its 20 elements.
    E.Func(&S, 2, 19, &D, 5);
    EXPECT_EQ(Values(S), x) << E.Name;
    EXPECT_EQ(SrcEvents, 0) << E.Name;
    EXPECT_EQ(DestEvents, 1) << E.Name;
    EXPECT_EQ(D.NrOfElem(), 20) << E.Name;
  }
}

// ---- errors ----

std::string ErrorOf(const std::function<void()>& Call) {
  // Only ENUVMath2Error is caught; any other exception escapes and fails the test. A fixed
  // sentinel text stands for a normal return.
  try {
    Call();
  } catch (const ENUVMath2Error& Ex) {
    return Ex.Message();
  }
  return "<no exception>";
}

TEST(SmoothingErrors, MessagesInTheOrderOfTheChecks) {
  for (const TFilterEntry& E : kFilters) {
    SCOPED_TRACE(E.Name);
    const std::string Name = E.Name;
    const std::string Missing = Name + ": either SourceVec or DestVec is undefined";
    const std::string Range = Name + ": " + E.RangeText;
    const std::string OutOfRange = Name + ": length of " + E.LengthWord + " is out of range";
    const std::string Even = Name + ": length of " + E.LengthWord + " must be odd";

    TVector S, D;
    Assign(S, Poly(40, [](double e) { return e; }));
    Assign(D, std::vector<double>(40, -1.0));
    int Events = 0;
    D.SetOnChange([&](TObject*) { ++Events; });
    // Wraps one call and returns its message, so each expectation reads as a single comparison.
    auto Call = [&](const TVector* Src, int First, int Last, TVector* Dst, int W) {
      return ErrorOf([&] { E.Func(Src, First, Last, Dst, W); });
    };

    EXPECT_EQ(Call(nullptr, 1, 40, &D, 5), Missing);
    EXPECT_EQ(Call(&S, 1, 40, nullptr, 5), Missing);
    EXPECT_EQ(Call(nullptr, 1, 40, nullptr, 5), Missing);
    // A bad range and an even W still report the missing vector, so that check comes first.
    EXPECT_EQ(Call(nullptr, 0, 0, &D, 6), Missing);  // checked first

    // A stretch of W elements is refused, W + 1 accepted (below).
    EXPECT_EQ(Call(&S, 3, 9, &D, 7), Range);
    // Both bounds are moved to 1, leaving one element.
    EXPECT_EQ(Call(&S, 0, 0, &D, 5), Range);      // both become 1
    EXPECT_EQ(Call(&S, 50, 60, &D, 5), Range);    // both become 40
    EXPECT_EQ(Call(&S, 1, 40, &D, 41), Range);    // window longer than the vector
    // Even the largest int is reported as a range error, because the range is checked before the
    // length.
    EXPECT_EQ(Call(&S, 1, 40, &D, 2147483647), Range);
    // 20 elements with W = 27 or W = 30 report the range, although 27 is above the polynomial
    // limit and 30 is even.
    EXPECT_EQ(Call(&S, 1, 20, &D, 27), Range);    // range before length
    EXPECT_EQ(Call(&S, 1, 20, &D, 30), Range);

    EXPECT_EQ(Call(&S, 1, 40, &D, E.MinW - 2), OutOfRange);
    // MinW - 1 is even and too small, and it reports the length, so length is checked before
    // parity.
    EXPECT_EQ(Call(&S, 1, 40, &D, E.MinW - 1), OutOfRange);  // length before parity
    EXPECT_EQ(Call(&S, 1, 40, &D, 1), OutOfRange);
    EXPECT_EQ(Call(&S, 1, 40, &D, 0), OutOfRange);
    EXPECT_EQ(Call(&S, 1, 40, &D, -5), OutOfRange);
    // W = 27 on 40 elements is accepted by the averaging filters (no upper limit) but exceeds the
    // polynomial limit of 25.
    EXPECT_EQ(Call(&S, 1, 40, &D, 27), E.MaxW == 0 ? "<no exception>" : OutOfRange);
    // 26 is even, yet the polynomial filters report the length first because 26 exceeds 25.
    EXPECT_EQ(Call(&S, 1, 40, &D, 26), E.MaxW == 0 ? Even : OutOfRange);
    EXPECT_EQ(Call(&S, 1, 40, &D, 6), Even);
    EXPECT_EQ(Call(&S, 1, 40, &D, 24), Even);

    if (E.MaxW == 0) {
      // The successful W = 27 call above wrote once.
      EXPECT_EQ(Events, 1);
    } else {
      EXPECT_EQ(Events, 0);
      // Failing calls leave the destination unchanged and raise no change event.
      EXPECT_EQ(Values(D), std::vector<double>(40, -1.0));  // nothing written
    }
    Events = 0;
    // W + 1 elements is the shortest accepted stretch, and it produces exactly one change event.
    EXPECT_EQ(Call(&S, 3, 10, &D, 7), "<no exception>");  // W + 1 elements
    EXPECT_EQ(Events, 1);
  }
}

TEST(SmoothingErrors, PolynomialWindowLimits) {
  // 60 elements, so only the window limits, not the range rule, decide these results.
  TVector S, D;
  Assign(S, std::vector<double>(60, 1.0));
  D.Resize(60);
  for (const char* Name : {"PolynomialSmooth", "FirstDeriv", "SecondDeriv"}) {
    const TFilterEntry& E = Entry(Name);
    // 3 and 27 lie just outside the accepted polynomial windows, and 5 and 25 are the accepted
    // ends.
    EXPECT_EQ(ErrorOf([&] { E.Func(&S, 1, 60, &D, 3); }), std::string(Name) + ": length of polynomial is out of range");
    EXPECT_EQ(ErrorOf([&] { E.Func(&S, 1, 60, &D, 27); }), std::string(Name) + ": length of polynomial is out of range");
    EXPECT_EQ(ErrorOf([&] { E.Func(&S, 1, 60, &D, 6); }), std::string(Name) + ": length of polynomial must be odd");
    EXPECT_EQ(ErrorOf([&] { E.Func(&S, 1, 60, &D, 5); }), "<no exception>");
    EXPECT_EQ(ErrorOf([&] { E.Func(&S, 1, 60, &D, 25); }), "<no exception>");
  }
}

}  // namespace
}  // namespace nuv
