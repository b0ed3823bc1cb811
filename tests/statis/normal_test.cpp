// Normal distribution (fixed-tolerance algorithms), confidence interval, Weibull and
// hypergeometric densities.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "nuv/Nuv_statis.h"

namespace {

using namespace nuv;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(nDistri, DensityAndIntegralMatchReference) {
  // Phi from 30-digit arithmetic; the 1e-8 tolerance of IncompleteGamma bounds the
  // relative error in the body of the distribution.
  struct {
    double x, phi;
  } const cases[] = {
      {-5, 2.8665157187919391167e-7}, {-2, 0.0227501319481792072},  {-0.5, 0.30853753872598689636},
      {0.3, 0.61791142218895263307},  {1.5, 0.933192798731141934}, {4, 0.99996832875816688008},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(nDistriIntegral(c.x), c.phi, 2e-8 * c.phi) << c.x;
  }
  EXPECT_EQ(nDistriIntegral(0), 0.5);
  EXPECT_EQ(nDistriIntegral(std::numeric_limits<double>::infinity()), 1);
  EXPECT_EQ(nDistriIntegral(-std::numeric_limits<double>::infinity()), 0);
  EXPECT_DOUBLE_EQ(nDistriDensity(0), 0.3989422804014327);
  EXPECT_NEAR(nDistriDensity(1.5), 0.12951759566589174, 1e-16);
  EXPECT_EQ(nDistriDensity(-1.5), nDistriDensity(1.5));
}

TEST(nDistri, QuantileWithinTheBisectionTolerance) {
  EXPECT_NEAR(nDistriQuantile(0.5), 0, 2e-8);
  EXPECT_NEAR(nDistriQuantile(0.025), -1.9599639845400542355, 1e-7);
  EXPECT_NEAR(nDistriQuantile(0.975), 1.9599639845400542355, 1e-7);
  // The tolerance is relative to p: F(q) within 1e-8 p of p.
  for (double p : {1e-6, 0.01, 0.2, 0.7, 0.99}) {
    const double q = nDistriQuantile(p);
    EXPECT_LT(std::fabs(nDistriIntegral(q) - p) / p, 1e-8) << p;
  }
}

TEST(nDistri, QuantileOutsideTheOpenIntervalIsZero) {
  for (double p : {0.0, 1.0, -0.5, 1.5, kNaN}) {
    EXPECT_EQ(nDistriQuantile(p), 0) << p;
  }
}

// Below about 1e-8 the distribution function is too coarse for the bisection's
// tolerance: the bounded search then returns the accurate quantile.
TEST(nDistri, QuantileIsBoundedAndSensibleInTheFarTail) {
  struct {
    double p, z;
  } const cases[] = {
      {1e-12, -7.0344838253011319298},
      {1e-100, -21.273453560965324295},
      {1e-300, -37.047096299361199237},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(nDistriQuantile(c.p), c.z, 1e-13 * std::fabs(c.z)) << c.p;
  }
  // Next to 1 the relative tolerance is met at once.
  const double z = nDistriQuantile(1 - 1e-15);
  EXPECT_GT(z, 7.5);
  EXPECT_LT(z, 8.5);
}

TEST(ConfidenceInterval, HalfWidthOfTheMean) {
  EXPECT_NEAR(ConfidenceInterval(0.05, 2, 16), 0.9799819922700269278, 1e-7);
  EXPECT_NEAR(ConfidenceInterval(0.05, 2, 64), 0.9799819922700269278 / 2, 1e-7);
  EXPECT_EQ(ConfidenceInterval(0.05, 2, 0), 0);
  EXPECT_EQ(ConfidenceInterval(0.05, 2, -4), 0);
}

TEST(WeibullDensity, FormulaAndDomain) {
  EXPECT_NEAR(WeibullDensity(1, 2, 1), 0.73575888234288464320, 1e-15);
  EXPECT_NEAR(WeibullDensity(3, 1, 2), 0.11156508007421491, 1e-16);   // exponential, mean 2
  EXPECT_NEAR(WeibullDensity(0.5, 3, 2), 0.092296540969257038061, 1e-16);
  EXPECT_EQ(WeibullDensity(0, 2, 1), 0);
  EXPECT_EQ(WeibullDensity(-1, 2, 1), 0);
  EXPECT_EQ(WeibullDensity(1, 2, 0), 0);
  EXPECT_EQ(WeibullDensity(1, 2, -1), 0);
  EXPECT_EQ(WeibullDensity(1, 0, 1), 0);
  EXPECT_EQ(WeibullDensity(1, -2, 1), 0);
}

std::string HyperGeoMessage(double p, int npop, int nsample, int k) {
  try {
    HyperGeoDistriDensity(p, npop, nsample, k);
  } catch (const ENUVStatisError& e) {
    return e.what();
  }
  return "no exception";
}

TEST(HyperGeoDistriDensity, ChecksInOrder) {
  const std::string pMsg = "HyperGeoDistriDensity: probability p must be between 0.0 and 1.0";
  const std::string npopMsg = "HyperGeoDistriDensity: npop must be greater than 0";
  const std::string bigMsg = "HyperGeoDistriDensity: nsample must not be greater than npop";
  const std::string smallMsg = "HyperGeoDistriDensity: nsample must not be less than 1";
  EXPECT_EQ(HyperGeoMessage(1.5, 0, 0, 0), pMsg);
  EXPECT_EQ(HyperGeoMessage(-0.1, 10, 5, 1), pMsg);
  EXPECT_EQ(HyperGeoMessage(kNaN, 10, 5, 1), pMsg);
  EXPECT_EQ(HyperGeoMessage(0.5, 0, 20, 0), npopMsg);
  EXPECT_EQ(HyperGeoMessage(0.5, -3, 0, 0), npopMsg);
  EXPECT_EQ(HyperGeoMessage(0.5, 10, 11, 1), bigMsg);
  EXPECT_EQ(HyperGeoMessage(0.5, 10, 0, 1), smallMsg);
  EXPECT_EQ(HyperGeoMessage(0.5, 10, -5, 1), smallMsg);
}

TEST(HyperGeoDistriDensity, ProbabilitiesAndImpossibleCounts) {
  // K = 5 of 10, sample 4: C(5,2) C(5,2) / C(10,4) = 100/210.
  EXPECT_NEAR(HyperGeoDistriDensity(0.5, 10, 4, 2), 100.0 / 210, 1e-9);
  // K = round(2.5) = 2 (halves to even): C(2,2) C(8,3) / C(10,5) = 56/252, and 3 is impossible.
  EXPECT_NEAR(HyperGeoDistriDensity(0.25, 10, 5, 2), 56.0 / 252, 1e-9);
  EXPECT_EQ(HyperGeoDistriDensity(0.25, 10, 5, 3), 0);
  EXPECT_EQ(HyperGeoDistriDensity(0.5, 10, 4, -1), 0);
  EXPECT_EQ(HyperGeoDistriDensity(0.5, 10, 4, 5), 0);   // k > nsample
  EXPECT_EQ(HyperGeoDistriDensity(0.5, 10, 8, 2), 0);   // k < nsample + K - npop = 3
  double sum = 0;
  for (int k = 0; k <= 30; ++k) {
    sum += HyperGeoDistriDensity(0.3, 100, 30, k);
  }
  EXPECT_NEAR(sum, 1, 1e-8);
  // Extreme sizes: no overflow in the bounds.
  EXPECT_EQ(HyperGeoDistriDensity(1, 2147483647, 2147483647, 0), 0);
}

}  // namespace
