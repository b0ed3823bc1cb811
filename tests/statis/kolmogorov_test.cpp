// Kolmogorov-Smirnov and Lilliefors probabilities and critical values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nuv/Nuv_statis.h"

namespace {

using namespace nuv;

// Mirrors the asymptotic formula with s = n d^2, so that KSPValue can be compared with EXPECT_EQ.
// Any difference in coefficients or evaluation shows up as a mismatch.
double Asymptotic(int n, double d) {
  const double s = d * d * n;
  return 2 * std::exp(-(2.000071 + 0.331 / std::sqrt(n) + 1.409 / n) * s);
}

// Exact upper tails: scipy.stats.kstwo (exact for n <= 140), and for larger n the
// matrix formula evaluated in 30-digit arithmetic.
TEST(KSPValue, ExactMethodMatchesReference) {
  struct {
    int n;
    double d, p;
  } const cases[] = {
      {1, 0.5, 1.0},
      {1, 0.9, 0.19999999999999996},
      {3, 0.7, 0.05400000000000003},
      {5, 0.3, 0.664},
      {10, 0.274, 0.3715203845434957},
      {20, 0.294, 0.05009394623107688},
      {50, 0.15, 0.19026366518248072},
      {100, 0.1, 0.2526927570063874},
      {200, 0.08, 0.14639631657428625292},
      {1000, 0.03, 0.32269024641329994272},
  };
  // Tracks the largest relative error over the cases; it is printed with the results.
  double worst = 0;
  for (const auto& c : cases) {
    const double p = KSPValue(c.n, c.d);
    EXPECT_NEAR(p, c.p, 1e-11 * c.p) << c.n << " " << c.d;
    worst = std::max(worst, std::fabs(p - c.p) / c.p);
  }
  std::printf("[ accuracy ] KSPValue (exact)     worst relative error %.3g\n", worst);
}

TEST(KSPValue, SwitchesToTheAsymptoticFormulaExactly) {
  // n = 4: d^2 n = 7.24 at d = 1.3453624...
  const double dAbove = std::sqrt(7.2401 / 4);
  const double dBelow = std::sqrt(7.2399 / 4);
  EXPECT_EQ(KSPValue(4, dAbove), Asymptotic(4, dAbove));
  EXPECT_NE(KSPValue(4, dBelow), Asymptotic(4, dBelow));
  // n >= 100: already beyond 3.76.
  const double d100 = std::sqrt(3.7601 / 100);
  EXPECT_EQ(KSPValue(100, d100), Asymptotic(100, d100));
  EXPECT_NE(KSPValue(99, std::sqrt(3.7601 / 99)), Asymptotic(99, std::sqrt(3.7601 / 99)));
  EXPECT_NE(KSPValue(100, std::sqrt(3.7599 / 100)), Asymptotic(100, std::sqrt(3.7599 / 100)));
}

// Large samples: the matrix would be too large, so the limiting distribution with
// Stephens' correction is used; time and memory stay bounded.
TEST(KSPValue, LargeSamplesStayBounded) {
  EXPECT_NEAR(KSPValue(100000, 0.004), 0.08130148920222469, 2e-4);
  // The largest matrix (order 201) against scipy's Pelz-Good asymptotic series.
  EXPECT_NEAR(KSPValue(5000, 0.02), 0.03613941395325637, 1e-6 * 0.036);
  // n = INT_MAX must still return a probability in [0, 1], and at d = 1e-9 it is exactly 1.
  const double p = KSPValue(2147483647, 1e-5);
  EXPECT_GE(p, 0);
  EXPECT_LE(p, 1);
  EXPECT_EQ(KSPValue(2147483647, 1e-9), 1);
}

TEST(KSPValue, Domain) {
  // d <= 0 gives 1, while n <= 0 or a NaN d give NaN.
  EXPECT_EQ(KSPValue(10, 0), 1);
  EXPECT_EQ(KSPValue(10, -0.5), 1);
  EXPECT_TRUE(std::isnan(KSPValue(0, 0.3)));
  EXPECT_TRUE(std::isnan(KSPValue(-5, 0.3)));
  EXPECT_TRUE(std::isnan(KSPValue(10, std::numeric_limits<double>::quiet_NaN())));
  EXPECT_NEAR(KSPValue(3, 1.0), 0, 1e-12);
}

TEST(KolmogSmir1SampleTestStat, TableAndAsymptote) {
  EXPECT_EQ(KolmogSmir1SampleTestStat(10, TSignifLevel::Dot05), 0.410);
  EXPECT_EQ(KolmogSmir1SampleTestStat(1, TSignifLevel::Dot20), 0.900);
  EXPECT_EQ(KolmogSmir1SampleTestStat(20, TSignifLevel::Dot01), 0.356);
  EXPECT_EQ(KolmogSmir1SampleTestStat(13, TSignifLevel::Dot15), 0.302);
  // Beyond n = 20 the value is a coefficient over sqrt(n), so n = 400 gives 1.073 / 20.
  EXPECT_EQ(KolmogSmir1SampleTestStat(21, TSignifLevel::Dot05), 1.358 / std::sqrt(21.0));
  EXPECT_EQ(KolmogSmir1SampleTestStat(400, TSignifLevel::Dot20), 1.073 / 20);
  // Levels cast from 5 or 255, and any n <= 0, give -1.
  EXPECT_EQ(KolmogSmir1SampleTestStat(10, static_cast<TSignifLevel>(5)), -1);
  EXPECT_EQ(KolmogSmir1SampleTestStat(10, static_cast<TSignifLevel>(255)), -1);
  EXPECT_EQ(KolmogSmir1SampleTestStat(0, TSignifLevel::Dot05), -1);
  EXPECT_EQ(KolmogSmir1SampleTestStat(-3, TSignifLevel::Dot05), -1);
}

TEST(KSQuantile, RefinesToTheLevelAndTerminates) {
  const TSignifLevel levels[] = {TSignifLevel::Dot20, TSignifLevel::Dot15, TSignifLevel::Dot10,
                                 TSignifLevel::Dot05, TSignifLevel::Dot01};
  const double alpha[] = {0.20, 0.15, 0.10, 0.05, 0.01};
  for (int n : {1, 2, 5, 10, 20, 21, 50, 99, 100, 500, 1000}) {
    for (int l = 0; l < 5; ++l) {
      const double d = KSQuantile(n, levels[l]);
      // Each quantile fed back into KSPValue must reproduce its level within 1e-4, for sizes on
      // both sides of n = 100.
      EXPECT_NEAR(KSPValue(n, d), alpha[l], 1e-4) << n << " " << l;
    }
  }
  // Exact for n = 1: P(D >= d) = 2 (1 - d).
  EXPECT_NEAR(KSQuantile(1, TSignifLevel::Dot05), 0.975, 1e-4);
  EXPECT_EQ(KSQuantile(0, TSignifLevel::Dot05), -1);
  EXPECT_EQ(KSQuantile(10, static_cast<TSignifLevel>(9)), -1);
}

TEST(Lilliefors, PValue) {
  for (double d : {0.0, 0.1, 0.5, 2.0}) {
    // n = 5, and n = 3 below, are rejected with -1 for every d. For n = 20 a very small or zero d
    // gives 1.
    EXPECT_EQ(LillieforsPValue(5, d), -1) << d;
  }
  EXPECT_EQ(LillieforsPValue(3, 0.2), -1);
  EXPECT_EQ(LillieforsPValue(20, 1e-6), 1);
  EXPECT_EQ(LillieforsPValue(20, 0.0), 1);
  // Dallal-Wilkinson formula in 30-digit arithmetic.
  EXPECT_NEAR(LillieforsPValue(20, 0.2), 0.03507318944480685456, 1e-15);
  EXPECT_NEAR(LillieforsPValue(200, 0.07), 0.018535775652947925247, 1e-15);
}

TEST(Lilliefors, Quantile) {
  EXPECT_NEAR(LillieforsQuantile(20, 0.05), 0.1934176758428456449, 1e-14);
  EXPECT_NEAR(LillieforsQuantile(50, 0.01), 0.14178230584889718951, 1e-14);
  // Lilliefors' published table: 0.190 for n = 20 at 5 %.
  EXPECT_NEAR(LillieforsQuantile(20, 0.05), 0.190, 0.005);
}

}  // namespace
