// TCurveFit: data entry and removal, error flags, running-sum statistics, line,
// parabola, polynomial and circle fits on exact data, transformed fits, rank
// correlations (hand counts and scipy references), mean angles, splines (scipy
// references), regression ANOVA, and the ASC export/import with hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "nuv/Nuv_math2.h"
#include "nuv/base/AscHeader.h"
#include "nuv/platform/Random.h"
#include "platform/TempDir.h"

namespace nuv {
namespace {

// Tolerances below are small multiples of the spacing between doubles near 1.
constexpr double kEps = std::numeric_limits<double>::epsilon();

// Enters the pairs X[i], Y[i] in order; Y must be at least as long as X.
void Enter(TCurveFit& F, const std::vector<double>& X, const std::vector<double>& Y) {
  for (size_t i = 0; i < X.size(); ++i) F.EnterStatValue(X[i], Y[i]);
}

// Enters each x with y = f(x), for exact-model checks.
template <class Fn>
void Fill(TCurveFit& F, const std::vector<double>& X, Fn f) {
  for (const double x : X) F.EnterStatValue(x, f(x));
}

// ---- data entry ----

TEST(TCurveFitData, EntryGrowsByThousandRowsAndCounts) {
  // Expected behaviour: storage starts at 1000 rows and grows by 1000 only when pair 1001 arrives.
  // EnterStatValue returns the new 1-based count.
  TCurveFit F;
  EXPECT_EQ(F.NumData(), 0);
  EXPECT_EQ(F.DataMatrix().NrOfRows(), 1000);
  for (int i = 1; i <= 1000; ++i) EXPECT_EQ(F.EnterStatValue(i, -i), i);
  EXPECT_EQ(F.DataMatrix().NrOfRows(), 1000);
  EXPECT_EQ(F.EnterStatValue(1001, -1001), 1001);
  EXPECT_EQ(F.DataMatrix().NrOfRows(), 2000);
  EXPECT_EQ(F.DataX(1001), 1001.0);
  EXPECT_EQ(F.DataY(1001), -1001.0);
  // Indexes are 1-based; index 0 and any index past the count read as 0.
  EXPECT_EQ(F.DataX(0), 0.0);
  EXPECT_EQ(F.DataY(1002), 0.0);
  EXPECT_EQ(F.MinX(), 1.0);
  EXPECT_EQ(F.MaxX(), 1001.0);
  EXPECT_EQ(F.MinY(), -1001.0);
  EXPECT_EQ(F.MaxY(), -1.0);
  // Init empties the pairs, zeroes the stored entries and resets the extremes to the opposite
  // limits, so the first new pair sets both extremes. The grown storage is kept.
  F.Init();
  EXPECT_EQ(F.NumData(), 0);
  EXPECT_EQ(F.DataMatrix().NrOfRows(), 2000);  // not shrunk
  // Elem takes column then row, and column 1 holds x, so this reads the x of former pair 5.
  EXPECT_EQ(F.DataMatrix().Elem(1, 5), 0.0);
  EXPECT_EQ(F.MinX(), std::numeric_limits<double>::max());
  EXPECT_EQ(F.MaxY(), -std::numeric_limits<double>::max());
}

TEST(TCurveFitData, RemoveKeepsOrderAndRestoresSums) {
  TCurveFit F;
  // y = 2i + (i mod 7) keeps every sum integer-valued, so removal can be checked for exact
  // equality.
  for (int i = 1; i <= 300; ++i) F.EnterStatValue(i, 2.0 * i + (i % 7));
  // Removing pair 1 shifts every later pair down one index.
  F.RemoveStatValue(1);
  ASSERT_EQ(F.NumData(), 299);
  for (int i = 1; i <= 299; ++i) {
    ASSERT_EQ(F.DataX(i), i + 1.0);
    ASSERT_EQ(F.DataY(i), 2.0 * (i + 1) + ((i + 1) % 7));
  }
  EXPECT_EQ(F.DataX(300), 0.0);
  // Index 0 and index 300, one past the new count of 299, are ignored.
  F.RemoveStatValue(0);    // outside: nothing
  F.RemoveStatValue(300);  // outside: nothing
  EXPECT_EQ(F.NumData(), 299);
  // The sums equal those of a fit that never saw the pair (integer data: exact).
  TCurveFit G;
  for (int i = 2; i <= 300; ++i) G.EnterStatValue(i, 2.0 * i + (i % 7));
  EXPECT_EQ(F.MeanX(), G.MeanX());
  EXPECT_EQ(F.MeanY(), G.MeanY());
  EXPECT_EQ(F.StdDevX(), G.StdDevX());
  EXPECT_EQ(F.CorrCoeff(), G.CorrCoeff());
  double k1 = 0, k2 = 0, a = 0, b = 0;
  // k2 and a are scratch outputs. Only the first coefficient is compared, and with a tolerance,
  // because logarithm sums are not exact.
  F.CalcLogFit(k1, k2, a);
  G.CalcLogFit(b, k2, a);
  EXPECT_NEAR(k1, b, 1e-12);
  // The removed pair held the smallest x, yet MinX still reports it.
  EXPECT_EQ(F.MinX(), 1.0);  // extremes are not recomputed
}

TEST(TCurveFitData, ErrorFlagsAreSetAndSurviveRemoval) {
  TCurveFit F;
  F.EnterStatValue(1, 1);
  EXPECT_TRUE(F.ErrIndic().Empty());
  // Flags accumulate as pairs arrive. x = 0 sets both x flags, y = -2 sets only the less-or-equal
  // y flag, and y = 1e-31 already counts as zero.
  F.EnterStatValue(0, 2);
  EXPECT_TRUE(F.ErrIndic().Contains(TCurveFitError::cfeXLE0));
  EXPECT_TRUE(F.ErrIndic().Contains(TCurveFitError::cfeXEQ0));
  EXPECT_FALSE(F.ErrIndic().Contains(TCurveFitError::cfeYLE0));
  EXPECT_FALSE(F.ErrIndic().Contains(TCurveFitError::cfeYEQ0));
  F.EnterStatValue(3, -2);
  EXPECT_TRUE(F.ErrIndic().Contains(TCurveFitError::cfeYLE0));
  EXPECT_FALSE(F.ErrIndic().Contains(TCurveFitError::cfeYEQ0));
  F.EnterStatValue(4, 1e-31);
  EXPECT_TRUE(F.ErrIndic().Contains(TCurveFitError::cfeYEQ0));
  // Removing the pairs that raised flags leaves the flags set; only Init clears them.
  F.RemoveStatValue(4);
  F.RemoveStatValue(3);
  F.RemoveStatValue(2);
  EXPECT_TRUE(F.ErrIndic().Contains(TCurveFitError::cfeXLE0));
  EXPECT_TRUE(F.ErrIndic().Contains(TCurveFitError::cfeYEQ0));
  F.Init();
  EXPECT_TRUE(F.ErrIndic().Empty());
}

TEST(TCurveFitData, FlipXYExchangesEverything) {
  TCurveFit F, G;
  const std::vector<double> X = {1, 2, 4, 5, 7}, Y = {3, 1, 6, 2, 9};
  Enter(F, X, Y);
  // G gets the same pairs with the columns swapped, so every statistic and fit of the flipped F
  // must match G.
  Enter(G, Y, X);
  F.FlipXY();
  EXPECT_EQ(F.MinX(), G.MinX());
  EXPECT_EQ(F.MaxY(), G.MaxY());
  EXPECT_EQ(F.MeanX(), G.MeanX());
  EXPECT_EQ(F.MeanDiff(), G.MeanDiff());
  EXPECT_EQ(F.StdDevY(), G.StdDevY());
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(F.DataX(i), Y[i - 1]);
    EXPECT_EQ(F.DataY(i), X[i - 1]);
  }
  double a1, b1, q1, a2, b2, q2;
  F.CalcPowerFit(a1, b1, q1);
  G.CalcPowerFit(a2, b2, q2);
  EXPECT_NEAR(a1, a2, 1e-14);
  EXPECT_NEAR(b1, b2, 1e-14);
  F.CalcHyperbolFit(a1, b1, q1);
  G.CalcHyperbolFit(a2, b2, q2);
  EXPECT_NEAR(a1, a2, 1e-13);
  EXPECT_NEAR(b1, b2, 1e-13);
  double p = 0;
  EXPECT_DOUBLE_EQ(F.KendallsTau(p), G.KendallsTau(p));
}

// ---- running-sum statistics ----

TEST(TCurveFitStats, HandComputedMomentsAndCorrelation) {
  TCurveFit F;
  Enter(F, {1, 2, 3, 4, 5}, {2, 4, 5, 4, 5});
  int n = 0;
  double mx, my, sx, sy, md, sd, r;
  // Hand values: means are 3 and 4. Sxx = 10, Syy = 6 (y deviations -2, 0, 1, 0, 1) and Sxy = 6.
  // Dividing by n - 1 = 4 gives variances 2.5 and 1.5, and r = 6 / sqrt(10 * 6).
  F.CalcStatistics(n, mx, my, sx, sy, md, sd, r);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(mx, 3.0);
  EXPECT_EQ(my, 4.0);
  EXPECT_NEAR(sx, std::sqrt(2.5), 4 * kEps);
  EXPECT_NEAR(sy, std::sqrt(1.5), 4 * kEps);
  EXPECT_EQ(md, -1.0);
  EXPECT_EQ(sd, 1.0);  // differences -1 -2 -2 0 0
  EXPECT_NEAR(r, 6 / std::sqrt(60.0), 4 * kEps);
  EXPECT_NEAR(F.CorrCoeff(), 6 / std::sqrt(60.0), 4 * kEps);
  double q1, q2, q3;
  // For x 1..5 the median is 3, and the outer quartiles are the medians of 1, 2 and of 4, 5. The
  // middle value belongs to neither half.
  EXPECT_TRUE(F.QuartilesX(q1, q2, q3));
  EXPECT_EQ(q1, 1.5);
  EXPECT_EQ(q2, 3.0);
  EXPECT_EQ(q3, 4.5);
}

TEST(TCurveFitStats, DegenerateCases) {
  TCurveFit F;
  double q1 = 9, q2 = 9, q3 = 9;
  // With no pairs QuartilesY returns false and still overwrites q2 with 0.
  EXPECT_FALSE(F.QuartilesY(q1, q2, q3));  // no pairs
  EXPECT_EQ(q2, 0.0);
  EXPECT_EQ(F.MeanX(), 0.0);
  int n = -1;
  double mx, my, sx, sy, md, sd, r;
  F.EnterStatValue(1, 5);
  F.EnterStatValue(3, 9);
  F.CalcStatistics(n, mx, my, sx, sy, md, sd, r);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(mx, 2.0);
  // The spreads and r come back as 0 rather than divisions by a zero or too small count.
  EXPECT_EQ(sx, 0.0);  // fewer than 3 pairs
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(F.StdDevX(), 0.0);
  TCurveFit G;
  Enter(G, {2, 2, 2, 2}, {1, 2, 3, 4});
  EXPECT_EQ(G.CorrCoeff(), 0.0);  // all x equal
}

TEST(TCurveFitStats, SampleSkewnessAndKurtosis) {
  // scipy.stats.skew / kurtosis with bias=False
  TCurveFit F;
  // y is constant, so only the x moments matter. After flipping, x is the constant column, and its
  // skewness is reported as 0.
  Enter(F, {2.0, 3.5, 1.0, 7.25, 4.0, 9.5, 3.0, 5.5}, {1, 1, 1, 1, 1, 1, 1, 1});
  EXPECT_NEAR(F.SkewnessX(), 0.7582683140258074, 1e-13);
  EXPECT_NEAR(F.KurtosisX(), -0.059529108316975776, 1e-13);
  F.FlipXY();
  EXPECT_NEAR(F.SkewnessY(), 0.7582683140258074, 1e-13);
  EXPECT_EQ(F.SkewnessX(), 0.0);  // constant
}

// ---- line, parabola, polynomial, circle ----

TEST(TCurveFitFits, LineByHandAndExact) {
  TCurveFit F;
  Enter(F, {1, 2, 3, 4, 5}, {2, 4, 5, 4, 5});
  double k, d, q;
  // Hand values: slope Sxy / Sxx = 6 / 10 = 0.6, intercept 4 - 0.6 * 3 = 2.2, and q is r squared,
  // 36 / 60 = 0.6.
  F.CalcLinFit(k, d, q);
  EXPECT_NEAR(k, 0.6, 8 * kEps);
  EXPECT_NEAR(d, 2.2, 8 * kEps);
  EXPECT_NEAR(q, 0.6, 8 * kEps);
  TCurveFit G;
  Fill(G, {-3, -1, 0.5, 2, 7}, [](double x) { return 2 * x + 1; });
  G.CalcLinFit(k, d, q);
  EXPECT_NEAR(k, 2.0, 8 * kEps);
  EXPECT_NEAR(d, 1.0, 16 * kEps);
  EXPECT_NEAR(q, 1.0, 8 * kEps);
  TCurveFit H;
  // All x equal leaves the slope undefined; every output is expected to be 0.
  Enter(H, {3, 3, 3}, {1, 2, 3});
  H.CalcLinFit(k, d, q);
  EXPECT_EQ(k, 0.0);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(q, 0.0);
  TCurveFit C;
  Enter(C, {1, 2, 3}, {4, 4, 4});
  C.CalcLinFit(k, d, q);
  EXPECT_EQ(q, 1.0);  // constant y
  TCurveFit One;
  One.EnterStatValue(1, 1);
  // One pair throws before any fit; FAIL catches reaching the next line.
  try {
    One.CalcLinFit(k, d, q);
    FAIL();
  } catch (const ENUVMath2Error& E) {
    EXPECT_STREQ(E.what(), "CalcLinFit: not enough data points");
  }
}

TEST(TCurveFitFits, ParabolaExact) {
  TCurveFit F;
  // Seven exact points must give the coefficients in ascending powers, with q = 1.
  Fill(F, {-2, -1, 0, 1, 3, 4, 6}, [](double x) { return 1 - 2 * x + 0.5 * x * x; });
  double k0, k1, k2, q;
  F.CalcParabolFit(k0, k1, k2, q);
  EXPECT_NEAR(k0, 1.0, 1e-13);
  EXPECT_NEAR(k1, -2.0, 1e-13);
  EXPECT_NEAR(k2, 0.5, 1e-14);
  EXPECT_NEAR(q, 1.0, 1e-14);
  TCurveFit G;
  Enter(G, {1, 2}, {1, 2});
  // Two pairs are too few for a parabola. The repeated call checks the message of the same throw.
  EXPECT_THROW(G.CalcParabolFit(k0, k1, k2, q), ENUVMath2Error);
  try {
    G.CalcParabolFit(k0, k1, k2, q);
  } catch (const ENUVMath2Error& E) {
    EXPECT_STREQ(E.what(), "CalcParabolFit: not enough data points");
  }
}

TEST(TCurveFitFits, PolynomialExactAndGuards) {
  TCurveFit F;
  auto Cubic = [](double x) { return 2 - x + 0.25 * x * x * x; };
  Fill(F, {-3, -2, -1, 0, 1, 2, 3, 4, 5}, Cubic);
  // k is filled with 99 so that unwritten entries would show. It receives the coefficients in
  // ascending powers, one more than the order.
  std::vector<double> k(4, 99.0);
  double q = 0;
  bool Sing = true;
  ASSERT_TRUE(F.CalcPolyFit(3, k, q, Sing));
  EXPECT_FALSE(Sing);
  EXPECT_NEAR(k[0], 2.0, 1e-12);
  EXPECT_NEAR(k[1], -1.0, 1e-12);
  EXPECT_NEAR(k[2], 0.0, 1e-12);
  EXPECT_NEAR(k[3], 0.25, 1e-13);
  EXPECT_NEAR(q, 1.0, 1e-14);
  // order 1 equals the line fit
  double sl, ic, lq;
  F.CalcLinFit(sl, ic, lq);
  // Order 1 on the same data must agree with CalcLinFit: k[1] is the slope and k[0] the intercept.
  ASSERT_TRUE(F.CalcPolyFit(1, k, q, Sing));
  EXPECT_NEAR(k[1], sl, 1e-12);
  EXPECT_NEAR(k[0], ic, 1e-12);
  EXPECT_NEAR(q, lq, 1e-12);
  // too short a coefficient array, no data
  std::vector<double> Short(3, 7.0);
  // An array of 3 cannot hold an order-3 fit. The call returns false, leaves the array alone and
  // sets q to 0.
  EXPECT_FALSE(F.CalcPolyFit(3, Short, q, Sing));
  EXPECT_EQ(Short[0], 7.0);
  EXPECT_EQ(q, 0.0);
  TCurveFit Empty;
  EXPECT_FALSE(Empty.CalcPolyFit(2, k, q, Sing));
  // two distinct x cannot determine a parabola: near-singular
  TCurveFit Two;
  Enter(Two, {1, 1, 2, 2}, {1, 2, 3, 4});
  // Only x = 1 and x = 2 occur, so the order-2 fit is still computed but flagged through Sing.
  EXPECT_TRUE(Two.CalcPolyFit(2, k, q, Sing));
  EXPECT_TRUE(Sing);
}

TEST(TCurveFitFits, CenteredPolynomial) {
  TCurveFit F;
  // f is a quadratic in powers of x - 10, so with Shift 10 the coefficients come back as 3, 2 and
  // -1.
  auto f = [](double x) { return 3 + 2 * (x - 10) - (x - 10) * (x - 10); };
  Fill(F, {6, 7, 8, 9, 10, 11, 12, 13, 15}, f);
  std::vector<double> k(3);
  double Shift = 10, q;
  bool Sing;
  ASSERT_TRUE(F.CalcCenteredPolyFit(2, k, Shift, q, Sing));
  EXPECT_EQ(Shift, 10.0);
  EXPECT_NEAR(k[0], 3.0, 1e-12);
  EXPECT_NEAR(k[1], 2.0, 1e-12);
  EXPECT_NEAR(k[2], -1.0, 1e-12);
  EXPECT_NEAR(q, 1.0, 1e-13);
  Shift = 0;  // the mean of x is chosen and written back
  ASSERT_TRUE(F.CalcCenteredPolyFit(2, k, Shift, q, Sing));
  // The x values sum to 76 + 15 = 91 over 9 pairs, so Shift becomes 91 / 9. The value at 12.5
  // shows the new coefficients still describe f about that centre.
  EXPECT_DOUBLE_EQ(Shift, 91.0 / 9);
  const double x = 12.5;
  EXPECT_NEAR(k[0] + k[1] * (x - Shift) + k[2] * (x - Shift) * (x - Shift), f(x), 1e-11);
}

TEST(TCurveFitFits, CircleExactAndFailures) {
  TCurveFit F;
  // Four points at distance 2 from (1, -1), one in each axis direction; exact equality is
  // expected.
  Enter(F, {3, 1, -1, 1}, {-1, 1, -1, -3});  // radius 2 about (1, -1)
  double r, cx, cy;
  F.CalcCircleFit(r, cx, cy);
  EXPECT_EQ(r, 2.0);
  EXPECT_EQ(cx, 1.0);
  EXPECT_EQ(cy, -1.0);
  TCurveFit G;  // points at 30 degree steps on radius 5 about (-2, 7)
  // Twelve points spaced 30 degrees apart.
  for (int a = 0; a < 360; a += 30)
    G.EnterStatValue(-2 + 5 * std::cos(a * M_PI / 180), 7 + 5 * std::sin(a * M_PI / 180));
  G.CalcCircleFit(r, cx, cy);
  EXPECT_NEAR(r, 5.0, 1e-13);
  EXPECT_NEAR(cx, -2.0, 1e-13);
  EXPECT_NEAR(cy, 7.0, 1e-13);
  TCurveFit Line;
  // Collinear points have no finite circle.
  Enter(Line, {0, 1, 2, 3}, {1, 3, 5, 7});
  try {
    Line.CalcCircleFit(r, cx, cy);
    FAIL();
  } catch (const ENUVMath2Error& E) {
    EXPECT_STREQ(E.what(), "CalcCircleFit: radius is infinite");
  }
  TCurveFit Two;
  Enter(Two, {0, 1}, {1, 3});
  // Outputs are preset to 5 to show that the failing call sets r, cx and cy to 0 before throwing.
  r = cx = cy = 5;
  try {
    Two.CalcCircleFit(r, cx, cy);
    FAIL();
  } catch (const ENUVMath2Error& E) {
    EXPECT_STREQ(E.what(), "CalcCircleFit: not enough data points");
  }
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(cx, 0.0);
}

// ---- transformed fits on exact data ----

struct TransformCase {
  // Name labels failures and Fit points to the const fit method. k0 and k1 are the true
  // parameters, and f evaluates the model from them at x.
  const char* Name;
  void (TCurveFit::*Fit)(double&, double&, double&) const;
  double k0, k1;
  double (*f)(double, double, double);
};

const TransformCase kTransforms[] = {
    {"Hyperbol", &TCurveFit::CalcHyperbolFit, 2, 3, [](double a, double b, double x) { return a + b / x; }},
    {"ReciLin", &TCurveFit::CalcReciLinFit, 1, 0.5, [](double a, double b, double x) { return 1 / (a + b * x); }},
    {"ReciHyperbol", &TCurveFit::CalcReciHyperbolFit, 2, 3,
     [](double a, double b, double x) { return x / (a * x + b); }},
    {"Log", &TCurveFit::CalcLogFit, 1, 2, [](double a, double b, double x) { return a + b * std::log(x); }},
    {"ReciLog", &TCurveFit::CalcReciLogFit, 1, 0.5,
     [](double a, double b, double x) { return 1 / (a + b * std::log(x)); }},
    {"Power", &TCurveFit::CalcPowerFit, 2, 1.5, [](double a, double b, double x) { return a * std::pow(x, b); }},
    {"Exponential", &TCurveFit::CalcExponentialFit, 3, 0.2,
     [](double a, double b, double x) { return a * std::exp(b * x); }},
};

TEST(TCurveFitTransformed, ExactModelsAreRecovered) {
  for (const TransformCase& C : kTransforms) {
    TCurveFit F;
    // Steps of 0.5 are exact in binary, so the loop enters twelve points, x = 0.5 to 6, all
    // positive as the log and power models need.
    for (double x = 0.5; x <= 6; x += 0.5) F.EnterStatValue(x, C.f(C.k0, C.k1, x));
    double k0 = 0, k1 = 0, q = 0;
    (F.*C.Fit)(k0, k1, q);
    // The tolerance is relative to each true parameter.
    EXPECT_NEAR(k0, C.k0, 1e-12 * std::fabs(C.k0)) << C.Name;
    EXPECT_NEAR(k1, C.k1, 1e-12 * std::fabs(C.k1)) << C.Name;
    EXPECT_NEAR(q, 1.0, 1e-13) << C.Name;
  }
}

TEST(TCurveFitTransformed, HoerlAndGauss) {
  TCurveFit F;
  // y = a b^x x^c with a = 2, b = 1.1 and c = 0.5.
  for (double x = 0.5; x <= 8; x += 0.5) F.EnterStatValue(x, 2 * std::pow(1.1, x) * std::sqrt(x));
  double a, b, c, q;
  F.CalcHoerlFit(a, b, c, q);
  EXPECT_NEAR(a, 2.0, 1e-12);
  EXPECT_NEAR(b, 1.1, 1e-13);
  EXPECT_NEAR(c, 0.5, 1e-12);
  EXPECT_NEAR(q, 1.0, 1e-13);
  TCurveFit G;
  // A Gaussian with height 5, centre 2 and width 1.5.
  for (double x = -2; x <= 6; x += 0.5) G.EnterStatValue(x, 5 * std::exp(-(x - 2) * (x - 2) / (2 * 1.5 * 1.5)));
  double h, m, w;
  G.CalcGaussFit(h, m, w, q);
  EXPECT_NEAR(h, 5.0, 1e-11);
  EXPECT_NEAR(m, 2.0, 1e-11);
  EXPECT_NEAR(w, 1.5, 1e-11);
  EXPECT_NEAR(q, 1.0, 1e-13);
  TCurveFit Valley;  // a parabola opening upwards in ln y is no peak
  // ln y = x^2 opens upwards, so no width exists, and height, width and q come back as 0.
  for (double x = -2; x <= 2; x += 0.5) Valley.EnterStatValue(x, std::exp(x * x));
  Valley.CalcGaussFit(h, m, w, q);
  EXPECT_EQ(h, 0.0);
  EXPECT_EQ(w, 0.0);
  EXPECT_EQ(q, 0.0);
}

TEST(TCurveFitTransformed, DomainAndSizeErrors) {
  TCurveFit F;
  // x = -1 puts the log, power and Hoerl transforms out of range. The exponential fit only needs y
  // > 0, and the hyperbola only x away from 0.
  Enter(F, {-1, 2, 3}, {1, 2, 3});
  double a, b, c, d;
  try {
    F.CalcLogFit(a, b, c);
    FAIL();
  } catch (const ENUVMath2Error& E) {
    EXPECT_STREQ(E.what(), "CalcLogFit: data are out of range for this transformation");
  }
  EXPECT_THROW(F.CalcPowerFit(a, b, c), ENUVMath2Error);
  EXPECT_THROW(F.CalcHoerlFit(a, b, c, d), ENUVMath2Error);
  EXPECT_NO_THROW(F.CalcExponentialFit(a, b, c));  // y > 0
  EXPECT_NO_THROW(F.CalcHyperbolFit(a, b, c));     // no x near 0
  TCurveFit Z;
  // y = 0 has no reciprocal and no logarithm, so the reciprocal-linear and Gauss fits throw.
  Enter(Z, {1, 2, 3}, {1, 0, 3});
  EXPECT_THROW(Z.CalcReciLinFit(a, b, c), ENUVMath2Error);
  EXPECT_THROW(Z.CalcGaussFit(a, b, c, d), ENUVMath2Error);
  TCurveFit One;
  One.EnterStatValue(1, 1);
  try {
    One.CalcExponentialFit(a, b, c);
    FAIL();
  } catch (const ENUVMath2Error& E) {
    EXPECT_STREQ(E.what(), "CalcExponentialFit: not enough data points");
  }
  TCurveFit Same;  // all x equal: singular, outputs 0
  Enter(Same, {2, 2, 2}, {1, 2, 3});
  // All x equal leaves the transformed line undefined, and the log fit returns zeros instead of
  // throwing.
  Same.CalcLogFit(a, b, c);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);
  EXPECT_EQ(c, 0.0);
}

// ---- regression ANOVA ----

TEST(TCurveFitAnova, PerfectAndHandComputed) {
  TCurveFit F;
  Enter(F, {1, 2, 3, 4}, {1, 2, 3, 4});
  int dfReg, dfRes, dfTot;
  double SSRes, SSReg, SSTot, MSRes, MSReg, Fv;
  // Here the x column holds the observed values and the y column the estimates. The first argument
  // becomes dfReg, and true makes totals centred: SSTot = 2.25 + 0.25 + 0.25 + 2.25 = 5, dfTot = n
  // - 1. With SSRes 0, F is capped at 1e10.
  F.CalcAnovaReg(1, true, dfReg, dfRes, dfTot, SSRes, SSReg, SSTot, MSRes, MSReg, Fv);
  EXPECT_EQ(dfReg, 1);
  EXPECT_EQ(dfTot, 3);
  EXPECT_EQ(dfRes, 2);
  EXPECT_EQ(SSRes, 0.0);
  EXPECT_EQ(SSReg, 5.0);
  EXPECT_EQ(SSTot, 5.0);
  EXPECT_EQ(Fv, 1e10);
  // observed 1 2 3 4, estimated 1.5 1.5 3.5 3.5: SSRes = 1, m = 2.5,
  // SSReg = 29 - 2 * 2.5 * 10 + 4 * 6.25 = 4, F = (4 / 1) / (1 / 2) = 8
  TCurveFit G;
  Enter(G, {1, 2, 3, 4}, {1.5, 1.5, 3.5, 3.5});
  G.CalcAnovaReg(1, true, dfReg, dfRes, dfTot, SSRes, SSReg, SSTot, MSRes, MSReg, Fv);
  EXPECT_EQ(SSRes, 1.0);
  EXPECT_EQ(SSReg, 4.0);
  EXPECT_EQ(MSRes, 0.5);
  EXPECT_EQ(Fv, 8.0);
  // Uncentred totals: SSTot = 1 + 4 + 9 + 16 = 30 and SSReg = 2 * 1.5^2 + 2 * 3.5^2 = 29, over the
  // full count 4.
  G.CalcAnovaReg(1, false, dfReg, dfRes, dfTot, SSRes, SSReg, SSTot, MSRes, MSReg, Fv);
  EXPECT_EQ(dfTot, 4);
  EXPECT_EQ(dfRes, 3);
  EXPECT_EQ(SSReg, 29.0);
  EXPECT_EQ(SSTot, 30.0);
  // Three terms with centring use all three degrees of freedom, leaving none for the residual.
  G.CalcAnovaReg(3, true, dfReg, dfRes, dfTot, SSRes, SSReg, SSTot, MSRes, MSReg, Fv);
  EXPECT_EQ(dfRes, 0);
  EXPECT_EQ(MSRes, 0.0);  // no residual degrees of freedom: no division by zero
  EXPECT_TRUE(std::isfinite(Fv));
}

// ---- rank statistics and angles ----

// Perfectly (anti-)correlated samples: tau = +-1, p = erfc(1 / (sigma sqrt 2)) within
// the approximation's relative error, also where it is far below 1e-16 (mpmath erfc at
// 60 digits, tests/statis/tiny_p_references.py).
TEST(TCurveFitRanks, KendallTinyPValues) {
  struct {
    int n;
    double p;
  } const cases[] = {{30, 8.4363054578506833e-15}, {200, 3.5547392958753652e-98}, {569, 1.1196564811247004e-278}};
  for (const auto& c : cases)
    for (const double Sign : {1.0, -1.0}) {
      TCurveFit F;
      // y = ±i^2 is strictly monotone for i ≥ 1, so every pair agrees in direction and tau is
      // exactly the sign. The p value must keep its relative accuracy even near the bottom of the
      // double range.
      for (int i = 1; i <= c.n; ++i) F.EnterStatValue(i, Sign * i * i);
      double p = -1;
      EXPECT_EQ(F.KendallsTau(p), Sign);
      EXPECT_NEAR(p, c.p, 1.3e-7 * c.p) << c.n << " " << Sign;
    }
}

TEST(TCurveFitRanks, KendallGammaAndSpearman) {
  TCurveFit F;
  // Strictly increasing y gives 1 for all three rank measures.
  Enter(F, {1, 2, 3, 4, 5, 6}, {2, 3, 5, 8, 13, 21});
  double p = 0;
  EXPECT_EQ(F.KendallsTau(p), 1.0);
  EXPECT_EQ(F.KruskalGamma(), 1.0);
  EXPECT_EQ(F.SpearmanRankCorr(), 1.0);
  // With ties (scipy.stats.kendalltau tau-b, spearmanr; counts C 38, D 1, T1 2, T2 3)
  TCurveFit G;
  Enter(G, {1, 2, 2, 3, 4, 4, 4, 5, 6, 7}, {2, 1, 3, 3, 5, 4, 4, 6, 6, 8});
  EXPECT_NEAR(G.KendallsTau(p), 0.8916309815169777, 1e-15);
  EXPECT_NEAR(p, 0.0003322730420128872, 2e-7);  // error-function approximation
  // From the counts in the comment: (38 - 1) / (38 + 1) = 37 / 39.
  EXPECT_NEAR(G.KruskalGamma(), 37.0 / 39.0, 1e-15);
  EXPECT_NEAR(G.SpearmanRankCorr(), 0.9596458403436596, 1e-14);
  TCurveFit Cube;
  Fill(Cube, {-3, -1.5, 0, 0.5, 2, 4, 9}, [](double x) { return x * x * x; });
  EXPECT_EQ(Cube.SpearmanRankCorr(), 1.0);
  TCurveFit Two;
  Enter(Two, {1, 2}, {2, 1});
  // With two pairs, both measures and p are expected to be 0.
  EXPECT_EQ(Two.SpearmanRankCorr(), 0.0);
  EXPECT_EQ(Two.KendallsTau(p), 0.0);
  EXPECT_EQ(p, 0.0);
}

TEST(TCurveFitRanks, FastCountsEqualPairwiseCounts) {
  // Random data with many ties; the same data with one NaN pair visits every pair.
  RandSeed(12345);
  TCurveFit F, G;
  std::vector<double> X, Y;
  for (int i = 0; i < 400; ++i) {
    X.push_back(Random(20));
    Y.push_back(Random(15) + 0.5 * Random(3));
  }
  Enter(F, X, Y);
  Enter(G, X, Y);
  // The NaN pair adds no concordant, discordant or tied pair, so G must match F.
  G.EnterStatValue(std::nan(""), 1.0);
  long long C = 0, D = 0, T1 = 0, T2 = 0;
  // Brute force over all pairs. h > 0 is concordant and h < 0 discordant. h == 0 with x differing
  // (so y is tied) adds to T1, and with y differing adds to T2. A pair tied in both adds to
  // neither.
  for (size_t i = 0; i < X.size(); ++i)
    for (size_t j = i + 1; j < X.size(); ++j) {
      const double h = (X[i] - X[j]) * (Y[i] - Y[j]);
      if (h > 0) ++C;
      if (h < 0) ++D;
      if (h == 0 && X[i] != X[j]) ++T1;
      if (h == 0 && Y[i] != Y[j]) ++T2;
    }
  double p = 0, pG = 0;
  // C + D + T1 counts the pairs untied in x and C + D + T2 those untied in y; tau-b divides C - D
  // by their geometric mean.
  const double Expected = (C - D) / std::sqrt(double(C + D + T1) * double(C + D + T2));
  EXPECT_NEAR(F.KendallsTau(p), Expected, 1e-15);
  EXPECT_NEAR(G.KendallsTau(pG), Expected, 1e-15);
  EXPECT_NEAR(F.KruskalGamma(), double(C - D) / double(C + D), 1e-15);
  EXPECT_NEAR(G.KruskalGamma(), double(C - D) / double(C + D), 1e-15);
}

TEST(TCurveFitRanks, UnderflowingProductsCountAsTies) {
  // dx * dy rounds to 0 for every pair: the pairwise rule counts each as tied in x only
  // and in y only, so tau is 0 (and the counting does not take a shortcut).
  TCurveFit F;
  // The differences, about 1e-200 each, multiply to about 1e-400, below the smallest double. So
  // every h is 0 although both differences are nonzero.
  Enter(F, {1e-200, 2e-200, 3e-200}, {1e-200, 3e-200, 2e-200});
  double p = 1;
  EXPECT_EQ(F.KendallsTau(p), 0.0);
  EXPECT_EQ(F.KruskalGamma(), 0.0);
  F.Init();
  // Pairs (1, 2) and (1, 3) are concordant and (2, 3) discordant, with no ties, so tau = (2 - 1) /
  // 3.
  Enter(F, {1e-100, 2e-100, 3e-100}, {1e-100, 3e-100, 2e-100});  // products 1e-200: fine
  EXPECT_NEAR(F.KendallsTau(p), 1.0 / 3.0, 1e-15);
}

TEST(TCurveFitRanks, MeanAngles) {
  struct Case {
    double a, b, Mean;
  } const Cases[] = {{10, 30, 20}, {90, 180, 135}, {200, 220, 210}, {350, 20, 5}, {-45, -45, 315}};
  for (const Case& C : Cases) {
    TCurveFit F;
    Enter(F, {C.a, C.b}, {0, 0});
    EXPECT_NEAR(F.MeanAngleX(), C.Mean, 1e-12) << C.a << " " << C.b;
    F.FlipXY();
    EXPECT_NEAR(F.MeanAngleY(), C.Mean, 1e-12);
  }
  TCurveFit Empty;
  EXPECT_EQ(Empty.MeanAngleX(), 0.0);
  TCurveFit Up;
  // The cosines 1 and -1 cancel, leaving the sine of the 90 to set the direction.
  Enter(Up, {0, 180, 90}, {0, 0, 0});  // cosines cancel to about 0: 90 degrees
  EXPECT_NEAR(Up.MeanAngleX(), 90.0, 1e-9);
  EXPECT_EQ(Up.CalcMeanDegrees(3), 0.0);
}

// ---- splines ----

const std::vector<double> kKnotX = {0, 1, 2.5, 3, 4.5, 6.0};
const std::vector<double> kKnotY = {1, 3, 2, -1, 0.5, 2.0};
const std::vector<double> kAt = {0.5, 1.7, 2.75, 4.0, 5.9};

TEST(TCurveFitSplines, CubicSplineAgainstScipy) {
  TCurveFit F;
  // entered out of order, with a duplicate x whose mean y is the knot value
  Enter(F, {3, 0, 6, 1, 4.5, 2.5, 1}, {-1, 1, 2, 2, 0.5, 2, 4});
  const double Natural[] = {2.0222882615156017, 3.8817958285179683, 0.44663199603764236, -0.9849210280116669,
                            1.9802262946453144};
  for (size_t i = 0; i < kAt.size(); ++i) EXPECT_NEAR(F.CubicSpline(kAt[i]), Natural[i], 1e-14);
  // The spline passes through every knot.
  for (size_t i = 0; i < kKnotX.size(); ++i) EXPECT_NEAR(F.CubicSpline(kKnotX[i]), kKnotY[i], 1e-14);
  // Clamped ends: slope 0.5 at the first knot and -1 at the last.
  F.SetSplineNatural1(false);
  F.SetSplineDerivY1(0.5);
  F.SetSplineNaturalN(false);
  F.SetSplineDerivYN(-1.0);
  const double Clamped[] = {1.7675534499514092, 3.986303854875284, 0.4444393828960156, -1.054259799157759,
                            2.086136054421769};
  for (size_t i = 0; i < kAt.size(); ++i) EXPECT_NEAR(F.CubicSpline(kAt[i]), Clamped[i], 1e-14);
  // beyond the ends: the straight line with the end slope
  EXPECT_NEAR(F.CubicSpline(-2), 1 - 2 * 0.5, 1e-14);
  EXPECT_NEAR(F.CubicSpline(8), 2 + 2 * -1.0, 1e-14);
}

TEST(TCurveFitSplines, CubicSplineReproducesCubicAndLine) {
  auto Cubic = [](double x) { return 1 + x - 0.5 * x * x + 0.1 * x * x * x; };
  auto Slope = [](double x) { return 1 - x + 0.3 * x * x; };
  TCurveFit F;
  Fill(F, {-2, -1, 0.5, 1, 2.5, 4}, Cubic);
  // With the true end slopes, a clamped spline reproduces a cubic exactly on a grid inside the
  // knots.
  F.SetSplineNatural1(false);
  F.SetSplineDerivY1(Slope(-2));
  F.SetSplineNaturalN(false);
  F.SetSplineDerivYN(Slope(4));
  for (double x = -2; x <= 4; x += 0.37) EXPECT_NEAR(F.CubicSpline(x), Cubic(x), 1e-13) << x;
  TCurveFit L;
  Fill(L, {0, 1, 3, 7}, [](double x) { return 4 - 0.5 * x; });
  // Linear data with natural ends give the line itself, also outside the knots.
  for (double x = -3; x <= 10; x += 0.5) EXPECT_NEAR(L.CubicSpline(x), 4 - 0.5 * x, 1e-14);
  TCurveFit One, None;
  One.EnterStatValue(2, 7);
  // A single pair gives a constant, and no pairs give 0.
  EXPECT_EQ(One.CubicSpline(-5), 7.0);
  EXPECT_EQ(None.CubicSpline(1), 0.0);
  // the cache follows new data
  One.EnterStatValue(3, 9);
  // After the second pair the spline is the line through (2, 7) and (3, 9), which is 8 at 2.5.
  EXPECT_NEAR(One.CubicSpline(2.5), 8.0, 1e-15);
}

TEST(TCurveFitSplines, SmoothingSplineAgainstScipy) {
  // scipy.interpolate.make_smoothing_spline(x, y, lam): sum (y - f)^2 + lam int f''^2
  struct Case {
    // Lambda weights the curvature penalty.
    double Lambda;
    double Values[11];  // at the knots, then at kAt
  } const Cases[] = {
      {0.1,
       {1.252114444759406, 2.6568847468782724, 1.1790600197542878, 0.1277467649139966, 0.29529282211347263,
        1.9889012015805658, 2.1120711237934673, 2.4862986597094485, 0.6182871532916154, -0.16185298486916672,
        1.8718504248728378}},
      {2.0,
       {1.7549763325697103, 1.6291041972302542, 1.0001050750019391, 0.7917533687271465, 0.7993287664948252,
        1.5247322599761244, 1.7156332752927852, 1.378033561142929, 0.8869783394968888, 0.6930293515237014,
        1.4675003625969254}},
  };
  for (const Case& C : Cases) {
    TCurveFit F;
    Enter(F, kKnotX, kKnotY);
    F.SetSplineSmoothingFactor(C.Lambda);
    // At lists the knots, then kAt, matching the order of Values.
    std::vector<double> At(kKnotX);
    At.insert(At.end(), kAt.begin(), kAt.end());
    for (size_t i = 0; i < At.size(); ++i) {
      double q = -1;
      bool Valid = false;
      // Every point must report Valid and a q strictly between 0 and 1.
      EXPECT_NEAR(F.SmoothedSpline(At[i], q, Valid), C.Values[i], 1e-12) << C.Lambda << " " << At[i];
      EXPECT_TRUE(Valid);
      EXPECT_GT(q, 0.0);
      EXPECT_LT(q, 1.0);
    }
  }
  TCurveFit Two;
  Enter(Two, {1, 2}, {1, 2});
  double q = 5;
  bool Valid = true;
  // Two pairs are too few: the call returns 0, clears Valid and sets q to 0.
  EXPECT_EQ(Two.SmoothedSpline(1.5, q, Valid), 0.0);
  EXPECT_FALSE(Valid);
  EXPECT_EQ(q, 0.0);
}

TEST(PenalizedCubicSplineTest, WeightsInterpolationAndArguments) {
  // weights w = 1/sigma^2 (scipy w = [1, 2, 1, 4, 1, 0.5], lam = 0.7)
  const std::vector<double> W = {1, 2, 1, 4, 1, 0.5};
  std::vector<double> Sigma;
  // sigma = 1 / sqrt(w), so that 1 / sigma^2 reproduces scipy's weights.
  for (const double w : W) Sigma.push_back(1 / std::sqrt(w));
  std::vector<double> A(6), B(6), C(6), D(6);
  // Arguments are the first and last index, lambda, x, y, sigma and four coefficient arrays. A
  // receives the smoothed value at each knot.
  ASSERT_TRUE(PenalizedCubicSpline(0, 5, 0.7, kKnotX, kKnotY, Sigma, A, B, C, D));
  const double Expected[] = {2.038778149468067, 2.0908270186133477, 0.38388946818639447, -0.2293357356128671,
                             0.011651070506768252, 1.6027404341270892};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(A[i], Expected[i], 1e-12);
  const double h = 1.7 - 1.0;  // inside [1, 2.5]
  // Interval i's coefficients apply to h = x - x[i] in Horner form; 1.7 lies in the interval
  // starting at x = 1.
  EXPECT_NEAR(A[1] + h * (B[1] + h * (C[1] + h * D[1])), 1.4810941962984594, 1e-12);
  // Lambda 0: the natural interpolating spline
  ASSERT_TRUE(PenalizedCubicSpline(0, 5, 0.0, kKnotX, kKnotY, Sigma, A, B, C, D));
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(A[i], kKnotY[i], 1e-14);
  EXPECT_NEAR(A[0] + 0.5 * (B[0] + 0.5 * (C[0] + 0.5 * D[0])), 2.0222882615156017, 1e-14);
  // The natural end shows as a zero second-order coefficient at the first knot.
  EXPECT_EQ(C[0], 0.0);
  // a sub-range of longer arrays
  std::vector<double> X2 = {-9, 0, 1, 2, 9}, Y2 = {5, 0, 1, 0, 5}, S2(5, 1.0), A2(5, 77), B2(5), C2(5), D2(5);
  // Indexes 1..3 select x = 0, 1, 2. Entries outside stay 77, and at x = 1 the interpolated value
  // is its y.
  ASSERT_TRUE(PenalizedCubicSpline(1, 3, 0.0, X2, Y2, S2, A2, B2, C2, D2));
  EXPECT_EQ(A2[0], 77.0);
  EXPECT_EQ(A2[4], 77.0);
  EXPECT_NEAR(A2[2], 1.0, 1e-15);
  // refused arguments
  EXPECT_FALSE(PenalizedCubicSpline(0, 1, 1.0, kKnotX, kKnotY, Sigma, A, B, C, D));   // 2 points
  EXPECT_FALSE(PenalizedCubicSpline(0, 5, -1.0, kKnotX, kKnotY, Sigma, A, B, C, D));  // negative lambda
  // Index 6 lies past the six-element arrays.
  EXPECT_FALSE(PenalizedCubicSpline(0, 6, 1.0, kKnotX, kKnotY, Sigma, A, B, C, D));   // arrays too short
  std::vector<double> Xd = {0, 1, 1, 2};
  EXPECT_FALSE(PenalizedCubicSpline(0, 3, 1.0, Xd, Xd, Xd, A, B, C, D));  // not increasing
  std::vector<double> S0 = {1, 0, 1, 1, 1, 1};
  EXPECT_FALSE(PenalizedCubicSpline(0, 5, 1.0, kKnotX, kKnotY, S0, A, B, C, D));  // sigma 0
}

// ---- ASC export and import ----

class TCurveFitAsc : public ::testing::Test {
 protected:
  nuvtest::TempDir Dir;
  // Binary mode keeps CR LF and any byte sequence unchanged for the importer.
  std::string Write(const std::string& Name, const std::string& Bytes) {
    const std::string Path = Dir.File(Name);
    std::FILE* F = std::fopen(Path.c_str(), "wb");
    std::fwrite(Bytes.data(), 1, Bytes.size(), F);
    std::fclose(F);
    return Path;
  }
  // Binary mode lets the exported line ends be compared byte for byte.
  static std::string Read(const std::string& Path) {
    std::FILE* F = std::fopen(Path.c_str(), "rb");
    std::string S;
    char Buf[4096];
    size_t k;
    while ((k = std::fread(Buf, 1, sizeof Buf, F)) > 0) S.append(Buf, k);
    std::fclose(F);
    return S;
  }
};

TEST_F(TCurveFitAsc, ExportLayoutAndHeaderReader) {
  TCurveFit F;
  Enter(F, {1.5, -2.25}, {3, 0.125});
  const std::string Path = Dir.File("a.asc");
  // An empty return string means success. The newline in the comment becomes a space, and the last
  // argument gives two decimals.
  EXPECT_EQ(F.ExportAsASC(Path, "two\nlines", 2), "");
  EXPECT_EQ(Read(Path),
            "two lines\r\n2\t;nr. of columns\r\n2\t;nr. of rows\r\n"
            "FALSE TRUE FALSE\t;row attributes, column names, row names\r\nx   y\r\n"
            "1.50\t3.00\r\n-2.25\t0.12\r\n");
  std::string Comment;
  int Cols = 0, Rows = 0;
  // Outputs are preset opposite to the expected values, so each must be written.
  bool Ra = true, Cn = false, Rn = true, Ca = true;
  ASSERT_EQ(ReadHeaderOfASC(Path, Comment, Cols, Rows, Ra, Cn, Rn, Ca), 0);
  EXPECT_EQ(Comment, "two lines");
  EXPECT_EQ(Cols, 2);
  EXPECT_EQ(Rows, 2);
  EXPECT_FALSE(Ra);
  EXPECT_TRUE(Cn);
  EXPECT_FALSE(Rn);
  // The flags line has three flags only, so the column-attribute flag reads as false.
  EXPECT_FALSE(Ca);
  EXPECT_EQ(F.ExportAsASC(Path, "", 0).size(), 0u);
  // An empty comment is replaced by a fixed text ending in the path. Its first 37 characters plus
  // the path's first two make 39.
  EXPECT_EQ(Read(Path).substr(0, 39), "Exported by NUV TCurveFit component: " + Path.substr(0, 2));
  // A path under a missing directory returns a nonempty error text.
  EXPECT_NE(F.ExportAsASC(Dir.File("no/such/dir/b.asc"), "c", 3), "");
}

TEST_F(TCurveFitAsc, RoundTripRestoresPairsAndSums) {
  TCurveFit F;
  RandSeed(7);
  // 1500 pairs exceed the initial 1000 rows, so export and import both cover grown storage. x
  // spans negatives, and every y is at least 0.5.
  for (int i = 0; i < 1500; ++i) F.EnterStatValue(Random() * 100 - 50, Random() * 10 + 0.5);
  const std::string Path = Dir.File("r.asc");
  ASSERT_EQ(F.ExportAsASC(Path, "round trip", 17), "");
  TCurveFit G;
  // This pair must disappear: the import replaces the data rather than appending.
  G.EnterStatValue(1000, 1000);  // replaced by the import
  ASSERT_EQ(G.ImportASC(Path), 0);
  ASSERT_EQ(G.NumData(), 1500);
  for (int i = 1; i <= 1500; ++i) {
    ASSERT_NEAR(G.DataX(i), F.DataX(i), 1e-15 * 50);
    ASSERT_NEAR(G.DataY(i), F.DataY(i), 1e-15 * 10);
  }
  EXPECT_NEAR(G.MeanX(), F.MeanX(), 1e-14);
  EXPECT_NEAR(G.StdDevY(), F.StdDevY(), 1e-13);
  EXPECT_NEAR(G.MaxX(), F.MaxX(), 1e-13);
  // Flags are rebuilt from the imported pairs: a negative x sets XLE0, while no y is at or below
  // 0.
  EXPECT_TRUE(G.ErrIndic().Contains(TCurveFitError::cfeXLE0));
  EXPECT_FALSE(G.ErrIndic().Contains(TCurveFitError::cfeYLE0));
  G.EnterStatValue(1, 2);  // the matrix grows from the imported size
  EXPECT_EQ(G.NumData(), 1501);
  EXPECT_EQ(G.DataX(1501), 1.0);
}

TEST_F(TCurveFitAsc, VariantsWithRowAttributesAndNames) {
  // With all three flags set, each row carries an attribute, then a row name (quoted, bare or
  // empty), then x and y.
  const std::string Path = Write("v.asc",
                                 "c\r\n2\r\n3\r\nTRUE TRUE TRUE\r\n\"first col\" \"second\"\r\n"
                                 "7 \"row one\" 1.5 2.5\r\n8 r2 -1 4\r\n9 \"\" 0 0.25\r\n");
  TCurveFit F;
  ASSERT_EQ(F.ImportASC(Path), 0);
  ASSERT_EQ(F.NumData(), 3);
  EXPECT_EQ(F.DataX(1), 1.5);
  EXPECT_EQ(F.DataY(2), 4.0);
  EXPECT_EQ(F.DataY(3), 0.25);
  // (1.5 - 1 + 0) / 3.
  EXPECT_EQ(F.MeanX(), 0.5 / 3);
  // Zero declared rows import successfully and empty the fit.
  const std::string Bare = Write("b.asc", "c\n2\n0\nFALSE FALSE FALSE\n");
  ASSERT_EQ(F.ImportASC(Bare), 0);
  EXPECT_EQ(F.NumData(), 0);
}

TEST_F(TCurveFitAsc, HostileFiles) {
  struct Case {
    const char* Name;
    const char* Bytes;
    int Code;
  } const Cases[] = {
      {"truncated", "c\r\n2\r\n3\r\nFALSE TRUE FALSE\r\nx y\r\n1 2\r\n3 4\r\n5", -6},
      {"not a number", "c\r\n2\r\n2\r\nFALSE TRUE FALSE\r\nx y\r\n1 2\r\n3 abc\r\n", -6},
      {"bad row attribute", "c\r\n2\r\n1\r\nTRUE FALSE FALSE\r\nq 1 2\r\n", -5},
      {"unterminated name", "c\r\n2\r\n1\r\nFALSE FALSE TRUE\r\n\"open name 1 2 3 4 5 6 7\r\n", -6},
      {"names missing", "c\r\n2\r\n0\r\nFALSE TRUE FALSE\r\nx", -6},
      {"column attributes", "c\r\n2\r\n1\r\nFALSE FALSE FALSE TRUE\r\n1 1\r\n1 2\r\n", -7},
      {"bad flags", "c\r\n2\r\n1\r\nYES NO\r\n1 2\r\n", -4},
      {"short header", "c\r\n2\r\n", -2},
      {"rows beyond the file", "c\r\n2\r\n1000000000\r\nFALSE FALSE FALSE\r\n1 2\r\n", -3},
  };
  for (const Case& C : Cases) {
    TCurveFit F;
    Enter(F, {1, 2, 3}, {4, 5, 6});
    const double Mean = F.MeanY();
    // Every case overwrites the same file.
    EXPECT_EQ(F.ImportASC(Write("h.asc", C.Bytes)), C.Code) << C.Name;
    // a failed import keeps the pairs and sums
    EXPECT_EQ(F.NumData(), 3) << C.Name;
    EXPECT_EQ(F.DataY(3), 6.0) << C.Name;
    EXPECT_EQ(F.MeanY(), Mean) << C.Name;
  }
  TCurveFit F;
  EXPECT_EQ(F.ImportASC(Dir.File("missing.asc")), -1);
  try {
    // A column count other than 2 throws instead of returning a code.
    F.ImportASC(Write("three.asc", "c\r\n3\r\n1\r\nFALSE FALSE FALSE\r\n1 2 3\r\n"));
    FAIL();
  } catch (const ENUVMath2Error& E) {
    EXPECT_STREQ(E.what(), "TCurveFit.ImportASC: number of columns must be 2 (is actually 3).");
  }
}

TEST_F(TCurveFitAsc, RandomBodiesNeverCorruptTheFit) {
  // Valid headers with every flag combination and random bytes as the body.
  RandSeed(2024);
  const char* const Flags[] = {"FALSE FALSE FALSE", "TRUE TRUE TRUE", "FALSE TRUE TRUE", "TRUE FALSE FALSE"};
  // sizeof counts the terminating NUL, hence the - 1, so it is never drawn.
  const char Alphabet[] = "0123456789.-+eE \t\r\n\"xyz";
  for (int Round = 0; Round < 200; ++Round) {
    std::string Body;
    const int Len = Random(200);
    for (int i = 0; i < Len; ++i) Body += Alphabet[Random(static_cast<int>(sizeof Alphabet) - 1)];
    const std::string Text =
        "c\r\n2\r\n" + std::to_string(Random(6)) + "\r\n" + Flags[Round % 4] + "\r\n" + Body;
    TCurveFit F;
    F.EnterStatValue(1, 2);
    const int Code = F.ImportASC(Write("f.asc", Text));
    // Only these codes may occur. On failure the single original pair and its mean survive; on
    // success each DataX matches column 1 of the matrix.
    ASSERT_TRUE(Code == 0 || Code == -3 || Code == -5 || Code == -6) << Code;
    if (Code != 0) {
      EXPECT_EQ(F.NumData(), 1);
      EXPECT_EQ(F.MeanX(), 1.0);
    } else {
      for (int i = 1; i <= F.NumData(); ++i) EXPECT_EQ(F.DataX(i), F.DataMatrix().Elem(1, i));
    }
  }
}

// ---- regression functions ----

void FromRows(TMatrix& M, const std::vector<std::vector<double>>& R) {
  // Resize takes columns then rows. Each inner vector of R is one row as long as R[0], and R must
  // not be empty.
  M.Resize(static_cast<int>(R[0].size()), static_cast<int>(R.size()));
  for (size_t r = 0; r < R.size(); ++r)
    for (size_t c = 0; c < R[0].size(); ++c) M.SetElem(static_cast<int>(c + 1), static_cast<int>(r + 1), R[r][c]);
}

// Eight observations of three predictors.
const std::vector<std::vector<double>> kX = {{1, 2.0, 0.5}, {2, 1, 1.5}, {3, 4, -1}, {4, 3, 2},
                                             {5, 7, 0},     {6, 5, 1},   {7, 8, 3},  {8, 6, -2}};
// One y per row of kX; the sum is 63.2, so the mean is 7.9.
const std::vector<double> kY = {3.1, 2.9, 6.2, 6.8, 10.1, 9.4, 13.8, 10.9};

void VecFrom(TVector& V, const std::vector<double>& Values) {
  V.Resize(static_cast<int>(Values.size()));
  for (size_t i = 0; i < Values.size(); ++i) V.SetElem(static_cast<int>(i + 1), Values[i]);
}

TEST(RegressionTest, MultiLinRegAgainstNumpy) {
  TMatrix X;
  FromRows(X, kX);
  TVector y, b, se;
  VecFrom(y, kY);
  bool Sing = true;
  // Sing is preset true so the call must clear it.
  ASSERT_TRUE(MultiLinReg(&X, &y, &b, &se, Sing));
  EXPECT_FALSE(Sing);
  const double B[] = {0.6897605508490956, 0.9422536845769993, 0.3162740319523422, 0.3582646706123559};
  const double Se[] = {0.08222638858046853, 0.08179854105351908, 0.06876205258949084, 0.24258001743103888};
  // b has four entries for the three predictor columns.
  ASSERT_EQ(b.NrOfElem(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(b.Elem(i + 1), B[i], 1e-13);
    EXPECT_NEAR(se.Elem(i + 1), Se[i], 1e-13);
  }
  TVector Short;
  VecFrom(Short, {1, 2});
  // A y of length 2 does not match the 8 rows and is refused; so is a null X.
  EXPECT_FALSE(MultiLinReg(&X, &Short, &b, &se, Sing));
  EXPECT_FALSE(MultiLinReg(nullptr, &y, &b, &se, Sing));
}

TEST(RegressionTest, RidgeAgainstClosedForm) {
  TMatrix X;
  FromRows(X, kX);
  TVector y, b, Fit, Means, Sds, Bs;
  VecFrom(y, kY);
  bool Sing = true;
  ASSERT_TRUE(RidgeReg(&X, &y, 0.8, &b, &Fit, Sing));
  const double B[] = {0.6921857003717851, 0.9223345764119378, 0.30241938344340513, 0.4456466398211205};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(b.Elem(i + 1), B[i], 1e-13);
  EXPECT_NEAR(Fit.Elem(1), 3.133711184738484, 1e-13);
  EXPECT_NEAR(Fit.Elem(8), 10.912300934380216, 1e-13);
  // Means element 3 is the third predictor's mean, (0.5 + 1.5 - 1 + 2 + 0 + 1 + 3 - 2) / 8 =
  // 0.625. Element 4 is y's mean, 7.9.
  ASSERT_TRUE(RidgeRegStd(&X, &y, 0.8, &Means, &Sds, &Bs, &b, Sing));
  const double Bstd[] = {0.4399909280310431, 0.5396516681130553, 0.11782358126199662};
  const double Bo[] = {0.6891630777682916, 0.8452628925416077, 0.2790110928374352, 0.8207012005820564};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Bs.Elem(i + 1), Bstd[i], 1e-13);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(b.Elem(i + 1), Bo[i], 1e-13);
  EXPECT_NEAR(Means.Elem(3), 0.625, 1e-15);
  EXPECT_NEAR(Means.Elem(4), 7.9, 1e-14);
  EXPECT_NEAR(Sds.Elem(4), 3.8366652186501757, 1e-14);
  // RidgeFact 0 is ordinary least squares
  TVector Se, Ols;
  ASSERT_TRUE(RidgeReg(&X, &y, 0.0, &b, &Fit, Sing));
  ASSERT_TRUE(MultiLinReg(&X, &y, &Ols, &Se, Sing));
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(b.Elem(i), Ols.Elem(i), 1e-12);
  // Negative and NaN ridge factors are refused.
  EXPECT_FALSE(RidgeReg(&X, &y, -1.0, &b, &Fit, Sing));
  EXPECT_FALSE(RidgeRegStd(&X, &y, std::nan(""), &Means, &Sds, &Bs, &b, Sing));
}

TEST(RegressionTest, SimPLSFullRankIsLeastSquares) {
  TMatrix X, Y, R, T, P, Q, U, V, B;
  FromRows(X, kX);
  std::vector<std::vector<double>> Yr;
  for (size_t i = 0; i < kY.size(); ++i) Yr.push_back({kY[i], 2 * kX[i][0] - kX[i][2] + 0.1 * (i % 3)});
  FromRows(Y, Yr);
  TVector Mx, My;
  for (const bool Scale : {false, true}) {
    // Three components for three predictors is full rank, so B must equal each response's
    // least-squares coefficients.
    ASSERT_TRUE(SimPLS(&X, &Y, 3, Scale, &R, &T, &P, &Q, &U, &V, &Mx, &My, &B));
    // B has a column per response and a row per predictor. T has a column per component and a row
    // per observation.
    ASSERT_EQ(B.NrOfColumns(), 2);
    ASSERT_EQ(B.NrOfRows(), 3);
    ASSERT_EQ(T.NrOfColumns(), 3);
    ASSERT_EQ(T.NrOfRows(), 8);
    for (int c = 1; c <= 2; ++c) {
      TVector y, b, se;
      VecFrom(y, {Yr[0][c - 1], Yr[1][c - 1], Yr[2][c - 1], Yr[3][c - 1], Yr[4][c - 1], Yr[5][c - 1],
                  Yr[6][c - 1], Yr[7][c - 1]});
      bool Sing;
      ASSERT_TRUE(MultiLinReg(&X, &y, &b, &se, Sing));
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(B.Elem(c, j), b.Elem(j), 1e-11) << Scale << c << j;
      EXPECT_NEAR(My.Elem(c), y.Sum(0, 0) / 8, 1e-14);
    }
    // scores orthonormal, basis orthonormal
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) {
        double St = 0, Sv = 0;
        for (int i = 1; i <= 8; ++i) St += T.Elem(a, i) * T.Elem(b, i);
        for (int j = 1; j <= 3; ++j) Sv += V.Elem(a, j) * V.Elem(b, j);
        EXPECT_NEAR(St, a == b ? 1.0 : 0.0, 1e-12);
        EXPECT_NEAR(Sv, a == b ? 1.0 : 0.0, 1e-12);
      }
  }
  // The first predictor is 1..8, so its mean is 4.5.
  EXPECT_EQ(Mx.Elem(1), 4.5);
  // A fourth component exceeds the three predictor columns.
  EXPECT_FALSE(SimPLS(&X, &Y, 4, false, &R, &T, &P, &Q, &U, &V, &Mx, &My, &B));  // more than m components
  // one component, one response: the weight vector is X0' y0 normalised by |X0 X0' y0|
  TMatrix Y1;
  std::vector<std::vector<double>> Y1r;
  for (const double v : kY) Y1r.push_back({v});
  FromRows(Y1, Y1r);
  ASSERT_TRUE(SimPLS(&X, &Y1, 1, false, &R, &T, &P, &Q, &U, &V, &Mx, &My, &B));
  // s is the cross-product of the centred predictors with centred y (mean 7.9). Only ratios are
  // compared, since R's scale depends on its normalisation.
  double s[3] = {0, 0, 0};
  for (size_t i = 0; i < 8; ++i)
    for (int j = 0; j < 3; ++j) s[j] += (kX[i][static_cast<size_t>(j)] - Mx.Elem(j + 1)) * (kY[i] - 7.9);
  EXPECT_NEAR(R.Elem(1, 1) / R.Elem(1, 2), s[0] / s[1], 1e-12);
  EXPECT_NEAR(R.Elem(1, 3) / R.Elem(1, 2), s[2] / s[1], 1e-12);
}

TEST(RegressionTest, VertexComponentsFindThePurePixels) {
  // Three end members in five bands; pixels are mixtures, the pure ones at rows 4, 11, 17.
  const double E[3][5] = {{1, 0.2, 0.1, 0.5, 0.9}, {0.1, 1, 0.3, 0.2, 0.4}, {0.3, 0.2, 1, 0.8, 0.1}};
  RandSeed(99);
  TMatrix Data;
  Data.Resize(5, 20);
  for (int r = 1; r <= 20; ++r) {
    // Weights offset by 0.2 and divided by their sum make every other pixel a mixture of all three
    // members.
    double w[3] = {0.2 + Random(), 0.2 + Random(), 0.2 + Random()};
    if (r == 4) w[0] = 1, w[1] = w[2] = 0;
    if (r == 11) w[1] = 1, w[0] = w[2] = 0;
    if (r == 17) w[2] = 1, w[0] = w[1] = 0;
    const double S = w[0] + w[1] + w[2];
    for (int c = 1; c <= 5; ++c)
      Data.SetElem(c, r, (w[0] * E[0][c - 1] + w[1] * E[1][c - 1] + w[2] * E[2][c - 1]) / S);
  }
  for (const bool Projective : {true, false}) {
    TMatrix EM, Proj;
    TIntVector Ix;
    // Ix receives the chosen 1-based rows in no fixed order, so they are sorted before comparison.
    ASSERT_TRUE(VertexCompAnalysis(&Data, 3, Projective, &EM, &Ix, &Proj));
    ASSERT_EQ(Ix.NrOfElem(), 3);
    std::vector<int> Got = {Ix.Elem(1), Ix.Elem(2), Ix.Elem(3)};
    std::sort(Got.begin(), Got.end());
    EXPECT_EQ(Got, (std::vector<int>{4, 11, 17})) << Projective;
    ASSERT_EQ(EM.NrOfRows(), 3);
    ASSERT_EQ(EM.NrOfColumns(), 5);
    for (int e = 1; e <= 3; ++e)
      for (int c = 1; c <= 5; ++c) EXPECT_NEAR(EM.Elem(c, e), Data.Elem(c, Ix.Elem(e)), 1e-12);
    // Column 2 of the projection is expected to reproduce band 2 of every pixel.
    for (int r = 1; r <= 20; ++r) EXPECT_NEAR(Proj.Elem(2, r), Data.Elem(2, r), 1e-12);
  }
  TMatrix EM, Proj;
  TIntVector Ix;
  // Six end members exceed the five bands; one member and null data are refused too.
  EXPECT_FALSE(VertexCompAnalysis(&Data, 6, true, &EM, &Ix, &Proj));
  EXPECT_FALSE(VertexCompAnalysis(&Data, 1, false, &EM, &Ix, &Proj));
  EXPECT_FALSE(VertexCompAnalysis(nullptr, 3, true, &EM, &Ix, &Proj));
}

}  // namespace
}  // namespace nuv
