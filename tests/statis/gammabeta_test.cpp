// Special functions: log-gamma, binomial coefficients, incomplete gamma and beta, error
// functions, Fisher's z and separation quotient.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "nuv/Nuv_math2.h"
#include "nuv/Nuv_statis.h"

namespace {

using namespace nuv;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct TCase1 {
  double x;
  double expected;
  double relTol;
};

// ln Gamma by the Lanczos series: relative accuracy of the series about 2e-10
// (reference values: lgamma to 20 digits).
TEST(LnGamma, MatchesReferenceWithinSeriesAccuracy) {
  const TCase1 cases[] = {
      {1.0, 0.0, 0},  // absolute check below
      {0.5, 0.57236494292470008707, 1e-9},
      {2.5, 0.28468287047291915963, 1e-9},
      {10, 12.801827480081469611, 1e-10},
      {100.5, 361.43554046777762156, 1e-11},
      {1e-3, 6.9071788853838536617, 1e-9},
  };
  for (const auto& c : cases) {
    if (c.expected == 0) {
      EXPECT_NEAR(LnGamma(c.x), 0.0, 1e-9);
    } else {
      EXPECT_NEAR(LnGamma(c.x), c.expected, c.relTol * std::fabs(c.expected)) << c.x;
    }
  }
}

TEST(LnGamma, NonPositiveArgumentsGiveZero) {
  EXPECT_EQ(LnGamma(0), 0);
  EXPECT_EQ(LnGamma(-3.5), 0);
  EXPECT_EQ(LnBeta(-1, 2), 0);
  EXPECT_EQ(LnBeta(2, -1), 0);
  // ln B(2, 3) = ln(1/12)
  EXPECT_NEAR(LnBeta(2, 3), std::log(1.0 / 12), 1e-9);
}

TEST(BinomCoeff, ExamplesAndDomain) {
  struct {
    int n, k, expected;
  } const cases[] = {
      {5, 2, 10}, {2, 5, 0}, {0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {20, 10, 184756},
      {33, 16, 1166803110}, {-1, 0, 0}, {5, -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BinomCoeff(c.n, c.k), c.expected) << c.n << " " << c.k;
  }
  EXPECT_EQ(LnBinomCoeff(2, 5), -1);
  EXPECT_EQ(LnBinomCoeff(-2, 1), -1);
  EXPECT_NEAR(LnBinomCoeff(5, 2), std::log(10.0), 1e-9);
}

TEST(BinomCoeff, BeyondThe32BitRangeSaturates) {
  EXPECT_EQ(BinomCoeff(34, 17), INT_MAX);  // 2333606220
  EXPECT_EQ(BinomCoeff(1000, 500), INT_MAX);
  EXPECT_EQ(BinomCoeff(INT_MAX, INT_MAX / 2), INT_MAX);
  EXPECT_EQ(BinomCoeff(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(BinomCoeff(INT_MAX, 0), 1);
  EXPECT_GT(LnBinomCoeff(INT_MAX, INT_MAX / 2), 1e9);
}

// Reference values of P(a, x) from 40-digit arithmetic; the fixed tolerance of 1e-8
// on the series and fraction bounds the error.
TEST(IncompleteGamma, MatchesReferenceWithinTolerance) {
  struct {
    double x, a, expected;
  } const cases[] = {
      {0.5, 1.0, 0.39346934028736657640},   // 1 - e^-0.5
      {3.0, 1.0, 0.95021293163213605702},   // 1 - e^-3
      {0.25, 0.5, 0.52049987781304653768},  // erf(0.5)
      {4.0, 0.5, 0.99532226501895273416},   // erf(2)
      {10.0, 12.0, 0.30322385369689331181},
      {30.0, 12.0, 0.99993612297460072664},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(IncompleteGamma(c.x, c.a), c.expected, 5e-8 * c.expected) << c.x << " " << c.a;
  }
}

TEST(IncompleteGamma, DomainAndLimits) {
  EXPECT_EQ(IncompleteGamma(0, 2), 0);
  EXPECT_EQ(IncompleteGamma(-1, 2), 0);
  EXPECT_EQ(IncompleteGamma(1, 0), 0);
  EXPECT_EQ(IncompleteGamma(1, -2), 0);
  EXPECT_EQ(IncompleteGamma(kInf, 2), 1);
  // Prefactor underflow: the fraction's value cannot matter.
  EXPECT_EQ(IncompleteGamma(1e300, 2), 1);
  EXPECT_EQ(IncompleteGamma(1e-300, 50), 0);
  EXPECT_TRUE(std::isnan(IncompleteGamma(kNaN, 2)));
}

TEST(IncompleteGamma, BothBranchesStopAfter99Terms) {
  // x just below a + 1 with a large a: the series needs far more than 99 terms for
  // 1e-8, so the result stays well below the true P(a, x) = 0.5207...; the fraction
  // (x >= a + 1) likewise stops short: the results are finite and in [0, 1].
  const double p1 = IncompleteGamma(1e6, 1e6);
  EXPECT_TRUE(std::isfinite(p1));
  EXPECT_LT(p1, 0.1);
  const double p2 = IncompleteGamma(1e6 + 1.5, 1e6);
  EXPECT_TRUE(std::isfinite(p2));
}

TEST(IncompleteBeta, MatchesReferenceAndDomain) {
  struct {
    double x, a, b, expected;
  } const cases[] = {
      {0.3, 3, 4, 0.25569},                        // exact polynomial
      {0.5, 0.5, 0.5, 0.5},                        // symmetry
      {0.2, 0.5, 0.5, 0.29516723530086655719},     // (2/pi) asin(sqrt(0.2))
      {0.9, 10, 2, 0.6973568802},                  // 11 x^10 - 10 x^11
      {0.1, 2, 30, 0.83043536689913521026},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(IncompleteBeta(c.x, c.a, c.b), c.expected, 1e-7 * c.expected) << c.x;
  }
  EXPECT_EQ(IncompleteBeta(0, 2, 3), 0);
  EXPECT_EQ(IncompleteBeta(1, 2, 3), 1);
  EXPECT_EQ(IncompleteBeta(-0.5, 2, 3), 0);
  EXPECT_EQ(IncompleteBeta(1.5, 2, 3), 1);
  EXPECT_EQ(IncompleteBeta(0.5, 0, 3), 0);
  EXPECT_EQ(IncompleteBeta(0.5, 2, -3), 0);
}

TEST(Erf, ThroughIncompleteGammaAndApproximation) {
  struct {
    double x, expected;
  } const cases[] = {
      {0.5, 0.52049987781304653768}, {-0.5, -0.52049987781304653768},
      {1.0, 0.84270079294971486934}, {2.0, 0.99532226501895273416},
      {-3.0, -0.99997790950300141456},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Erf(c.x), c.expected, 1e-8) << c.x;
    EXPECT_NEAR(ErfApprox(c.x), c.expected, 1.3e-7) << c.x;
  }
  EXPECT_EQ(Erf(0), 0);
  EXPECT_NEAR(ErfApprox(0), 0, 1.3e-7);
  EXPECT_EQ(Erf(kInf), 1);
  EXPECT_EQ(Erf(-kInf), -1);
  EXPECT_EQ(ErfApprox(kInf), 1);
  EXPECT_EQ(ErfApprox(-kInf), -1);
}

// The approximation's complementary function keeps its relative accuracy (about 1.2e-7)
// into the far tail, where 1 - ErfApprox has none (reference: mpmath erfc at 60
// digits, tests/statis/tiny_p_references.py).
TEST(Erf, ComplementOfTheApproximationKeepsRelativeAccuracy) {
  struct {
    double x, erfc;
  } const cases[] = {
      {0.5, 0.47950012218695346}, {3.0, 2.2090496998585441e-5},
      {10.0, 2.0884875837625448e-45}, {26.0, 5.6631924088561428e-296},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ErfcApprox(c.x), c.erfc, 1.3e-7 * c.erfc) << c.x;
    EXPECT_NEAR(ErfcApprox(-c.x), 2 - c.erfc, 1.3e-7) << c.x;
    EXPECT_NEAR(ErfApprox(c.x) + ErfcApprox(c.x), 1.0, 2.3e-16) << c.x;
  }
  EXPECT_EQ(ErfcApprox(kInf), 0);
  EXPECT_EQ(ErfcApprox(-kInf), 2);
  EXPECT_EQ(ErfcApprox(40), 0);  // below the smallest double
}

TEST(Fisher, TransformAndInverse) {
  for (double r : {-0.999, -0.5, 0.0, 0.3, 0.9, 0.999999}) {
    EXPECT_NEAR(FisherTransformInv(FisherTransform(r)), r, 1e-14) << r;
  }
  EXPECT_NEAR(FisherTransform(0.5), 0.54930614433405484570, 1e-15);
  EXPECT_EQ(FisherTransformInv(400), 1);
  EXPECT_EQ(FisherTransformInv(-400), -1);
  for (double bad : {1.0, -1.0, 1.5, -7.0, kNaN}) {
    try {
      FisherTransform(bad);
      ADD_FAILURE() << "no exception for " << bad;
    } catch (const ENUVStatisError& e) {
      EXPECT_STREQ(e.what(), "FisherTransform: argument out of range");
    }
  }
}

TEST(CalcFishQ, QuotientAndFloorOfTheDenominator) {
  EXPECT_EQ(CalcFishQ(1, 1, 2, 3), 0);
  EXPECT_EQ(CalcFishQ(1, 3, 1, 1), 2);        // 4 / 2
  EXPECT_EQ(CalcFishQ(3, 1, 1, 1), 2);
  EXPECT_EQ(CalcFishQ(0, 1, 0, 0), 1e6);      // 1 / 1e-6
  EXPECT_EQ(CalcFishQ(0, 2, 1e-4, 1e-4), 4e6);  // 2e-8 < 1e-6
}

}  // namespace
