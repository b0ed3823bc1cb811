// Mann-Whitney U distribution and the Shapiro-Wilk p-value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nuv/Nuv_statis.h"

namespace {

using namespace nuv;

// Relative error of got against want. An exact match returns 0 before any division, so a reference
// of 0 hit exactly passes. A nonzero result against a zero reference gives infinity and fails
// every EXPECT_LE bound.
double RelErr(double got, double want) {
  return got == want ? 0 : std::fabs(got - want) / std::fabs(want);
}

// Exact values from the generating function prod_i (1 - q^(n2+i)) / (1 - q^i) in
// integer arithmetic (Python), as 20-digit decimals.
struct TUCase {
  // u is the Mann-Whitney statistic; n1 and n2 are the two sample sizes.
  int u, n1, n2;
  // cdf is P(U <= u) and pmf is P(U = u). For n1 = 2, n2 = 3 the pmf at 0, 1 and 2 is 0.1, 0.1 and
  // 0.2, so the cdf at 2 is 0.4.
  double cdf, pmf;
};
// For each size pair the table includes both ends of the support, 0 and n1 n2. At u = 0 the cdf
// and pmf are equal: for 5 and 5 both are 1/C(10,5) = 1/252 = 0.003968. The pmf at the top, 25,
// repeats that value, and the cdf there is 1.
const TUCase kUCases[] = {
    {0, 1, 1, 0.5, 0.5},
    {1, 1, 1, 1.0, 0.5},
    {0, 2, 3, 0.1, 0.1},
    {1, 2, 3, 0.2, 0.1},
    {2, 2, 3, 0.4, 0.2},
    {3, 2, 3, 0.6, 0.2},
    {5, 2, 3, 0.9, 0.1},
    {6, 2, 3, 1.0, 0.1},
    {0, 5, 5, 0.003968253968253968254, 0.003968253968253968254},
    {1, 5, 5, 0.0079365079365079365079, 0.003968253968253968254},
    {4, 5, 5, 0.047619047619047619048, 0.01984126984126984127},
    {12, 5, 5, 0.5, 0.079365079365079365079},
    {13, 5, 5, 0.57936507936507936508, 0.079365079365079365079},
    {24, 5, 5, 0.99603174603174603175, 0.003968253968253968254},
    {25, 5, 5, 1.0, 0.003968253968253968254},
    {0, 7, 13, 0.000012899896800825593395, 0.000012899896800825593395},
    {3, 7, 13, 0.000090299277605779153767, 0.000038699690402476780186},
    {20, 7, 13, 0.022781217750257997936, 0.004308565531475748194},
    {45, 7, 13, 0.5, 0.030766253869969040248},
    {46, 7, 13, 0.53076625386996904025, 0.030766253869969040248},
    {90, 7, 13, 0.99998710010319917441, 0.000012899896800825593395},
    {0, 10, 10, 5.4125441122345147113e-6, 5.4125441122345147113e-6},
    {1, 10, 10, 0.000010825088224469029423, 5.4125441122345147113e-6},
    {5, 10, 10, 0.00010283833813245577951, 0.000037887808785641602979},
    {23, 10, 10, 0.021628526272489120786, 0.0038970317608088505921},
    {49, 10, 10, 0.48525622983827318193, 0.029357639264760007794},
    {50, 10, 10, 0.51474377016172681807, 0.029487540323453636147},
    {99, 10, 10, 0.99999458745588776549, 5.4125441122345147113e-6},
    {0, 20, 30, 2.1218262567674432239e-14, 2.1218262567674432239e-14},
    {2, 20, 30, 8.4873050270697728958e-14, 4.2436525135348864479e-14},
    {50, 20, 30, 2.5006507511719322348e-8, 3.8020368147138784897e-9},
    {200, 20, 30, 0.024064731658852434548, 0.0011312074000522360247},
    {299, 20, 30, 0.49608781866311314008, 0.0078228858390530435923},
    {300, 20, 30, 0.50391218133688685992, 0.0078243626737737198344},
    {599, 20, 30, 0.99999999999997878174, 2.1218262567674432239e-14},
    {0, 100, 100, 1.1043803465997512774e-59, 1.1043803465997512774e-59},
    {1, 100, 100, 2.2087606931995025549e-59, 1.1043803465997512774e-59},
    {10, 100, 100, 1.5350886817736542756e-57, 4.6383974557189553652e-58},
    {2000, 100, 100, 9.1961943171501573215e-15, 2.0082749858718751126e-16},
    {4999, 100, 100, 0.499513714132708118, 0.00097256885749266879224},
    {5000, 100, 100, 0.500486285867291882, 0.00097257173458376400421},
    {9999, 100, 100, 1.0, 1.1043803465997512774e-59},
};

// Tolerances are relative, so tail values such as 1e-59 are checked to 12 significant digits
// rather than being lost under an absolute bound.
TEST(UDistri, ExactDistributionMatchesReference) {
  // The worst errors only feed the accuracy line printed at the end; pass or fail rests on the
  // EXPECT_LE checks.
  double worstCdf = 0;
  double worstPmf = 0;
  for (const auto& c : kUCases) {
    const double cdf = UDistriIntegral(c.u, c.n1, c.n2);
    const double pmf = UDistriDensity(c.u, c.n1, c.n2);
    EXPECT_LE(RelErr(cdf, c.cdf), 1e-12) << c.u << " " << c.n1 << " " << c.n2 << " cdf " << cdf;
    EXPECT_LE(RelErr(pmf, c.pmf), 1e-12) << c.u << " " << c.n1 << " " << c.n2 << " pmf " << pmf;
    // The distribution does not change when the samples are exchanged.
    EXPECT_EQ(UDistriIntegral(c.u, c.n2, c.n1), cdf);
    worstCdf = std::max(worstCdf, RelErr(cdf, c.cdf));
    worstPmf = std::max(worstPmf, RelErr(pmf, c.pmf));
  }
  std::printf("[ accuracy ] UDistriIntegral      worst relative error %.3g\n", worstCdf);
  std::printf("[ accuracy ] UDistriDensity       worst relative error %.3g\n", worstPmf);
}

// Below the support the cdf is 0, and from u = n1 n2 (25 here) upward it is 1, even at 1000. The
// pmf outside 0..25 is 0.
TEST(UDistri, RangeAndInvalidSizes) {
  EXPECT_EQ(UDistriIntegral(-1, 5, 5), 0);
  EXPECT_EQ(UDistriIntegral(25, 5, 5), 1);
  EXPECT_EQ(UDistriIntegral(1000, 5, 5), 1);
  EXPECT_EQ(UDistriDensity(-1, 5, 5), 0);
  EXPECT_EQ(UDistriDensity(26, 5, 5), 0);
  // A sample size below 1 makes every function return NaN instead of a probability.
  EXPECT_TRUE(std::isnan(UDistriIntegral(3, 0, 5)));
  EXPECT_TRUE(std::isnan(UDistriDensity(3, 5, -1)));
  // UDistriQuantile takes (n1, n2, p), unlike the (u, n1, n2) order of UDistriIntegral and
  // UDistriDensity.
  EXPECT_TRUE(std::isnan(UDistriQuantile(0, 5, 0.5)));
  // A NaN p gives NaN, whereas p outside [0, 1] is clamped (see the end of the quantile test).
  EXPECT_TRUE(std::isnan(UDistriQuantile(5, 5, std::numeric_limits<double>::quiet_NaN())));
  double sum = 0;
  // 0..35 is the whole support for 5 and 7 (5 x 7 = 35), so the pmf must add up to 1.
  for (int u = 0; u <= 35; ++u) {
    sum += UDistriDensity(u, 5, 7);
  }
  EXPECT_NEAR(sum, 1, 1e-14);
}

// Example with 5 and 5, p = 0.05: cdf(4) = 0.0476 is below p, so the answer is 5. For p = 0.5,
// cdf(12) is exactly 0.5, so 12 qualifies. For 10 and 10, p = 0.5: cdf(49) = 0.485, so the answer
// is 50.
TEST(UDistri, QuantileIsTheSmallestUReachingP) {
  struct {
    int n1, n2;
    double p, u;
  } const cases[] = {
      {5, 5, 0.001, 0},   {5, 5, 0.05, 5},     {5, 5, 0.5, 12},     {5, 5, 0.95, 20},
      {10, 10, 0.025, 24}, {10, 10, 0.5, 50},  {10, 10, 0.975, 76}, {20, 30, 1e-10, 23},
      {20, 30, 0.01, 183}, {20, 30, 0.99, 417},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UDistriQuantile(c.n1, c.n2, c.p), c.u) << c.n1 << " " << c.n2 << " " << c.p;
  }
  // p <= 0 returns 0, and p >= 1 returns the top of the support, n1 n2 = 25.
  EXPECT_EQ(UDistriQuantile(5, 5, 0), 0);
  EXPECT_EQ(UDistriQuantile(5, 5, -1), 0);
  EXPECT_EQ(UDistriQuantile(5, 5, 1), 25);
  EXPECT_EQ(UDistriQuantile(5, 5, 2), 25);
}

// Beyond n1 n2 = 10000: the normal approximation with continuity correction, mean
// n1 n2 / 2 and variance n1 n2 (n1 + n2 + 1) / 12 (reference: 30-digit arithmetic).
TEST(UDistri, NormalApproximationForLargeSamples) {
  // 101 x 100 = 10100 exceeds 10000, so these values come from the approximation. The mean is
  // 5050, and with the half-step correction F(5049) + F(5050) = 1, as the two middle rows show.
  struct {
    int u;
    double cdf, pmf;
  } const cases[] = {
      {3000, 3.3386099676465128467e-7, 4.1513135337534954756e-9},
      {5049, 0.49951623525528795218, 0.00096752664403366578645},
      {5050, 0.50048376474471204782, 0.0009675294894240956354},
      {6000, 0.98942198001695008216, 0.000068074020616228689096},
  };
  for (const auto& c : cases) {
    EXPECT_LE(RelErr(UDistriIntegral(c.u, 101, 100), c.cdf), 1e-12) << c.u;
    // The density tolerance is looser than the cdf's.
    EXPECT_LE(RelErr(UDistriDensity(c.u, 101, 100), c.pmf), 1e-10) << c.u;
  }
  // The quantile inverts the approximation.
  for (double p : {1e-6, 0.05, 0.5, 0.975}) {
    // The quantile returns a double, so it is cast to int before the cdf is evaluated at it and at
    // one step below.
    const double u = UDistriQuantile(101, 100, p);
    EXPECT_GE(UDistriIntegral(static_cast<int>(u), 101, 100), p) << p;
    EXPECT_LT(UDistriIntegral(static_cast<int>(u) - 1, 101, 100), p) << p;
  }
  // Sizes whose product exceeds the 32-bit range.
  EXPECT_NEAR(UDistriIntegral(2147483647, 100000, 100000), 0.0, 1e-300);
  // p = 1 gives the top of the support, n1 n2 = 1e10, which is exact as a double.
  EXPECT_EQ(UDistriQuantile(100000, 100000, 1), 1e10);
}

// Royston's approximation evaluated in 30-digit arithmetic; n = 3 is exact.
TEST(ShapiroWilkIntegral, MatchesRoystonsApproximation) {
  // n is the sample size and n1 the number observed; n1 < n means a censored sample.
  struct {
    double w;
    int n, n1;
    double p;
  } const cases[] = {
      {0.8, 3, 3, 0.11449829409740046097},
      {0.9, 3, 3, 0.38550170590259971573},
      {0.99, 3, 3, 0.80869431742444037101},
      {0.7, 5, 5, 0.0095766020479050600054},
      {0.9, 5, 5, 0.40988552257735859576},
      {0.85, 10, 10, 0.058089130646298553792},
      {0.95, 10, 10, 0.66850054167502038147},
      {0.9, 11, 11, 0.18485110730279437},
      {0.9, 12, 12, 0.15861938953237469876},
      {0.95, 50, 50, 0.034114950424794956105},
      {0.98, 50, 50, 0.5519638795739426057},
      {0.99, 1000, 1000, 2.5494150095407566481e-6},
      {0.998, 1000, 1000, 0.28263270668541602799},
      {0.999, 5000, 5000, 0.0044561494355695351973},
      {0.95, 50, 40, 0.073607948018795726854},   // censored: 40 of 50 observed
      {0.9, 100, 30, 0.030343027235705027562},
  };
  double worst = 0;
  for (const auto& c : cases) {
    const double p = ShapiroWilkIntegral(c.w, c.n, c.n1);
    // Arguments are (W, n, n1).
    EXPECT_LE(RelErr(p, c.p), 1e-12) << c.w << " " << c.n << " " << c.n1 << " got " << p;
    worst = std::max(worst, RelErr(p, c.p));
  }
  std::printf("[ accuracy ] ShapiroWilkIntegral  worst relative error %.3g\n", worst);
}

// W and p of scipy.stats.shapiro (single-precision AS R94) for four samples.
TEST(ShapiroWilkIntegral, AgreesWithAnIndependentImplementation) {
  // The reference is single precision, hence the 2e-5 relative bound in place of 1e-12.
  struct {
    double w;
    int n;
    double p;
  } const cases[] = {
      {0.9642857313156128, 3, 0.6368856430053711},
      {0.7977051734924316, 8, 0.027049977332353592},
      {0.6884242296218872, 20, 2.826439231284894e-05},
      {0.7675737142562866, 200, 1.691230981113259e-16},
  };
  for (const auto& c : cases) {
    // Uncensored: n1 equals n.
    EXPECT_LE(RelErr(ShapiroWilkIntegral(c.w, c.n, c.n), c.p), 2e-5) << c.n;
  }
}

TEST(ShapiroWilkIntegral, DomainAndLimits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // n = 2 and n = 5001 lie outside the supported sizes 3..5000 and give NaN.
  EXPECT_TRUE(std::isnan(ShapiroWilkIntegral(0.9, 2, 2)));
  EXPECT_TRUE(std::isnan(ShapiroWilkIntegral(0.9, 5001, 5001)));
  EXPECT_TRUE(std::isnan(ShapiroWilkIntegral(0.9, 10, 11)));   // n1 > n
  EXPECT_TRUE(std::isnan(ShapiroWilkIntegral(0.9, 10, 8)));    // censoring needs n >= 20
  // 19 observed of 100 means 81 % censored.
  EXPECT_TRUE(std::isnan(ShapiroWilkIntegral(0.9, 100, 19)));  // more than 80 % censored
  EXPECT_TRUE(std::isnan(ShapiroWilkIntegral(nan, 10, 10)));
  // W <= 0 gives 0 and W = 1 gives 1, without NaN.
  EXPECT_EQ(ShapiroWilkIntegral(0, 10, 10), 0);
  EXPECT_EQ(ShapiroWilkIntegral(-1, 10, 10), 0);
  EXPECT_EQ(ShapiroWilkIntegral(1, 10, 10), 1);
  EXPECT_EQ(ShapiroWilkIntegral(0.5, 3, 3), 0);   // below 3/4: impossible for n = 3
  EXPECT_EQ(ShapiroWilkIntegral(0.3, 4, 4), 0);   // below the support of W for n = 4
  // Increasing in W.
  double prev = 0;
  // Because prev starts at 0, the p at W = 0.80 must also be positive. Every later p must exceed
  // the one before.
  for (double w = 0.80; w < 0.999; w += 0.01) {
    const double p = ShapiroWilkIntegral(w, 30, 30);
    EXPECT_GT(p, prev) << w;
    prev = p;
  }
}

}  // namespace
