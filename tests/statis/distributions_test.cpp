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
  if (got == want) {
    return 0;
  }
  return std::fabs(got - want) / std::fabs(want);
}

// Collects the worst relative error of one function over a table.
struct TWorst {
  explicit TWorst(std::string Name) : name(std::move(Name)) {}
  std::string name;
  double err = 0;
  std::string where;
  void Add(double got, double want, const std::string& at) {
    const double e = RelErr(got, want);
    if (!(e <= err)) {
      err = e;
      where = at;
    }
  }
  ~TWorst() { std::printf("[ accuracy ] %-20s worst relative error %.3g at %s\n", name.c_str(), err, where.c_str()); }
};

constexpr double kTol = 1e-12;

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

}  // namespace
