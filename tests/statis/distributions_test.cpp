// Accuracy of the chi-square, F and t distributions against 40-digit reference values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "nuv/Nuv_statis.h"
#include "statis/reference_tables.h"

namespace {

using namespace nuv;

// Relative error, with exact agreement of infinities and zeros.
double RelErr(double got, double want) {
  // Exact equality is tested first so that matching infinities or zeros give 0 rather than inf
  // minus inf or a division by zero.
  if (got == want) {
    return 0;
  }
  // With want equal to 0 and got not, this is infinite; a NaN on either side gives NaN.
  return std::fabs(got - want) / std::fabs(want);
}

// Collects the worst relative error of one function over a table.
struct TWorst {
  explicit TWorst(std::string Name) : name(std::move(Name)) {}
  std::string name;
  // Starts at 0, so entries that agree exactly never replace it and where stays empty.
  double err = 0;
  std::string where;
  void Add(double got, double want, const std::string& at) {
    const double e = RelErr(got, want);
    // Written as !(e <= err) so that a NaN error also counts as a new worst case.
    if (!(e <= err)) {
      err = e;
      where = at;
    }
  }
  // The report is printed when the collector leaves scope, after the test's loop, whether or not
  // its expectations passed.
  ~TWorst() { std::printf("[ accuracy ] %-20s worst relative error %.3g at %s\n", name.c_str(), err, where.c_str()); }
};

// Relative tolerance of about 4500 units in the last place of a double near 1.
constexpr double kTol = 1e-12;

// The quantile tests pass a probability here, so their label shows p after "x=".
std::string At(int df, double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "df=%d x=%.6g", df, x);
  return buf;
}
std::string At(int d1, int d2, double x) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "df1=%d df2=%d x=%.6g", d1, d2, x);
  return buf;
}

TEST(Chi2Distribution, IntegralAndDensityMatchReference) {
  TWorst wi("chi2DistriIntegral"), wd("Chi2DistriDensity");
  for (const auto& c : statis_ref::kChi2) {
    // Each reference row gives the distribution function and the density at the same point, so
    // both are checked in one pass.
    const double cdf = chi2DistriIntegral(c.x, c.df);
    const double pdf = Chi2DistriDensity(c.x, c.df);
    EXPECT_LE(RelErr(cdf, c.cdf), kTol) << At(c.df, c.x) << " cdf " << cdf;
    EXPECT_LE(RelErr(pdf, c.pdf), kTol) << At(c.df, c.x) << " pdf " << pdf;
    wi.Add(cdf, c.cdf, At(c.df, c.x));
    wd.Add(pdf, c.pdf, At(c.df, c.x));
  }
}

TEST(Chi2Distribution, QuantileMatchesReference) {
  TWorst w("chi2DistriQuantile");
  for (const auto& c : statis_ref::kChi2Quantile) {
    // Quantiles are compared by relative error in x, not by putting x back into the distribution
    // function.
    const double x = chi2DistriQuantile(c.p, c.df);
    EXPECT_LE(RelErr(x, c.x), kTol) << "df=" << c.df << " p=" << c.p << " got " << x;
    w.Add(x, c.x, At(c.df, c.p));
  }
}

TEST(FDistribution, IntegralAndDensityMatchReference) {
  TWorst wi("FDistriIntegral"), wd("FDistriDensity");
  for (const auto& c : statis_ref::kF) {
    const double cdf = FDistriIntegral(c.x, c.df1, c.df2);
    const double pdf = FDistriDensity(c.x, c.df1, c.df2);
    EXPECT_LE(RelErr(cdf, c.cdf), kTol) << At(c.df1, c.df2, c.x) << " cdf " << cdf;
    EXPECT_LE(RelErr(pdf, c.pdf), kTol) << At(c.df1, c.df2, c.x) << " pdf " << pdf;
    wi.Add(cdf, c.cdf, At(c.df1, c.df2, c.x));
    wd.Add(pdf, c.pdf, At(c.df1, c.df2, c.x));
  }
}

TEST(FDistribution, QuantileMatchesReference) {
  TWorst w("FDistriQuantile");
  for (const auto& c : statis_ref::kFQuantile) {
    const double x = FDistriQuantile(c.p, c.df1, c.df2);
    EXPECT_LE(RelErr(x, c.x), kTol) << At(c.df1, c.df2, c.p) << " got " << x;
    w.Add(x, c.x, At(c.df1, c.df2, c.p));
  }
}

TEST(TDistribution, IntegralAndDensityMatchReference) {
  TWorst wi("tDistriIntegral"), wd("tDistriDensity");
  for (const auto& c : statis_ref::kT) {
    const double cdf = tDistriIntegral(c.x, c.df);
    const double pdf = tDistriDensity(c.x, c.df);
    EXPECT_LE(RelErr(cdf, c.cdf), kTol) << At(c.df, c.x) << " cdf " << cdf;
    EXPECT_LE(RelErr(pdf, c.pdf), kTol) << At(c.df, c.x) << " pdf " << pdf;
    wi.Add(cdf, c.cdf, At(c.df, c.x));
    wd.Add(pdf, c.pdf, At(c.df, c.x));
  }
}

TEST(TDistribution, QuantileMatchesReference) {
  TWorst w("tDistriQuantile");
  for (const auto& c : statis_ref::kTQuantile) {
    const double x = tDistriQuantile(c.p, c.df);
    EXPECT_LE(RelErr(x, c.x), kTol) << "df=" << c.df << " p=" << c.p << " got " << x;
    w.Add(x, c.x, At(c.df, c.p));
  }
}

// Parameters and probabilities at the ends of their ranges: every iteration is bounded
// and the results stay finite and ordered.
TEST(Distributions, ExtremeParametersStayFinite) {
  // 2147483647 is the largest int; a chi-square quantile is near its df for large df, and the
  // round trip through the integral must return 0.3.
  const double chi = chi2DistriQuantile(0.3, 2147483647);
  EXPECT_NEAR(chi / 2147483647.0, 1, 1e-4);
  EXPECT_NEAR(chi2DistriIntegral(chi, 2147483647), 0.3, 1e-9);
  // With equal, very large degrees of freedom the F distribution gathers at 1, so its median is
  // near 1.
  EXPECT_NEAR(FDistriQuantile(0.5, 2147483647, 2147483647), 1, 1e-8);
  // For very large df, t approaches the standard normal, whose distribution function at -2 is
  // 0.02275.
  EXPECT_NEAR(tDistriIntegral(-2, 2147483647), 0.022750131948179207, 1e-9);
  // 5e-324 is the smallest subnormal double; the quantile must still come out finite.
  const double t = tDistriQuantile(5e-324, 3);
  EXPECT_TRUE(std::isfinite(t));
  EXPECT_LT(t, -1e107);
  // For df 1 the quantile is tan(pi(p - 1/2)), about -1/(pi p) for small p: 1/(pi 1e-300) gives
  // 3.183e299.
  EXPECT_NEAR(tDistriQuantile(1e-300, 1), -3.183098861837907e+299, 1e287);
  // 1 - 1e-16 rounds to 1 - 2^-53, not to 1, so the quantile is huge but must not be infinite.
  const double f = FDistriQuantile(1 - 1e-16, 1, 1);
  EXPECT_TRUE(std::isfinite(f));
  EXPECT_GT(f, 1e31);
  EXPECT_GT(chi2DistriQuantile(1e-300, 1), 0);
}

TEST(Distributions, InvalidArgumentsGiveNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Degrees of freedom of 0 or below, probabilities outside [0, 1] and NaN inputs each give NaN.
  EXPECT_TRUE(std::isnan(chi2DistriIntegral(1, 0)));
  EXPECT_TRUE(std::isnan(Chi2DistriDensity(1, -1)));
  EXPECT_TRUE(std::isnan(chi2DistriQuantile(1.5, 3)));
  EXPECT_TRUE(std::isnan(chi2DistriQuantile(nan, 3)));
  EXPECT_TRUE(std::isnan(FDistriIntegral(1, 0, 3)));
  EXPECT_TRUE(std::isnan(FDistriDensity(1, 3, 0)));
  EXPECT_TRUE(std::isnan(FDistriQuantile(-0.1, 3, 4)));
  EXPECT_TRUE(std::isnan(tDistriIntegral(nan, 3)));
  EXPECT_TRUE(std::isnan(tDistriDensity(1, 0)));
  EXPECT_TRUE(std::isnan(tDistriQuantile(0.5, -2)));
}

TEST(Distributions, EndsOfTheSupport) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(chi2DistriIntegral(0, 3), 0);
  EXPECT_EQ(chi2DistriIntegral(-1, 3), 0);
  EXPECT_EQ(chi2DistriIntegral(inf, 3), 1);
  // The density at 0 depends on df: a pole for df 1, 1/2 for df 2, 0 above.
  EXPECT_EQ(Chi2DistriDensity(0, 1), inf);
  EXPECT_EQ(Chi2DistriDensity(0, 2), 0.5);
  EXPECT_EQ(Chi2DistriDensity(0, 3), 0);
  EXPECT_EQ(Chi2DistriDensity(-2, 3), 0);
  EXPECT_EQ(chi2DistriQuantile(0, 3), 0);
  EXPECT_EQ(chi2DistriQuantile(1, 3), inf);
  EXPECT_EQ(FDistriIntegral(0, 3, 4), 0);
  EXPECT_EQ(FDistriIntegral(inf, 3, 4), 1);
  EXPECT_EQ(FDistriDensity(0, 1, 4), inf);
  EXPECT_EQ(FDistriDensity(0, 2, 4), 1);
  EXPECT_EQ(FDistriDensity(0, 3, 4), 0);
  EXPECT_EQ(FDistriQuantile(0, 3, 4), 0);
  EXPECT_EQ(FDistriQuantile(1, 3, 4), inf);
  // t is symmetric about 0, so the distribution function there is exactly one half.
  EXPECT_EQ(tDistriIntegral(0, 7), 0.5);
  EXPECT_EQ(tDistriIntegral(-inf, 7), 0);
  EXPECT_EQ(tDistriIntegral(inf, 7), 1);
  EXPECT_EQ(tDistriQuantile(0.5, 7), 0);
  EXPECT_EQ(tDistriQuantile(0, 7), -inf);
  EXPECT_EQ(tDistriQuantile(1, 7), inf);
  // Student's t with 1 and 2 degrees of freedom in closed form.
  EXPECT_NEAR(tDistriIntegral(1, 1), 0.75, 1e-16);
  EXPECT_NEAR(tDistriQuantile(0.75, 1), 1, 1e-15);
  // For df 2, F(x) = 1/2 + x / (2 sqrt(2 + x^2)); at x = -sqrt(2) this is 1/2 - sqrt(2)/4.
  EXPECT_NEAR(tDistriIntegral(-std::sqrt(2.0), 2), 0.5 - 0.5 / std::sqrt(2.0), 1e-16);
}

}  // namespace
