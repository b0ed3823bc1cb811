// TRandGen: resolution and shape rules, cell geometry, the density fillers, and the
// distribution of draws (Kolmogorov-Smirnov distance to the target distribution
// function, with fixed seeds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "nuv/Nuv_statis.h"
#include "nuv/platform/Random.h"

namespace {

using namespace nuv;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Kolmogorov-Smirnov distance sup |F_n(x) - F(x)| of a sample to a distribution function.
double KSDistance(std::vector<double> Sample, const std::function<double(double)>& Cdf) {
  std::sort(Sample.begin(), Sample.end());
  const double n = static_cast<double>(Sample.size());
  double D = 0;
  for (size_t i = 0; i < Sample.size(); ++i) {
    const double F = Cdf(Sample[i]);
    D = std::max({D, (i + 1) / n - F, F - i / n});
  }
  return D;
}

// Critical value of the KS distance at error level 0.001 for a sample of n (asymptotic).
double KSCritical(size_t n) { return 1.95 / std::sqrt(static_cast<double>(n)); }

std::vector<double> Draw(const TRandGen& Gen, size_t n) {
  std::vector<double> Sample(n);
  for (double& x : Sample) x = Gen.Random();
  return Sample;
}

// Distribution function of the piecewise-linear density that a shape p_1..p_R over
// [Low, High] defines: linear from p_k to p_(k+1) across cell k, falling from p_R to 0
// across the last cell. Integrated cell by cell, in closed form.
std::function<double(double)> ShapeCdf(std::vector<double> p, double Low, double High) {
  const size_t R = p.size();
  const double w = (High - Low) / R;
  auto CellIntegral = [p, R, w](size_t k, double t) {  // 0-based cell k, 0 <= t <= w
    const double Next = (k + 1 < R) ? p[k + 1] : 0.0;
    return p[k] * t + (Next - p[k]) * t * t / (2 * w);
  };
  std::vector<double> Cum(R + 1, 0.0);
  for (size_t k = 0; k < R; ++k) Cum[k + 1] = Cum[k] + CellIntegral(k, w);
  const double Total = Cum[R];
  return [=](double x) {
    if (x <= Low) return 0.0;
    if (x >= High) return 1.0;
    const size_t k = std::min(R - 1, static_cast<size_t>((x - Low) / w));
    return (Cum[k] + CellIntegral(k, x - Low - k * w)) / Total;
  };
}

// F truncated to [Low, High].
std::function<double(double)> Truncated(std::function<double(double)> F, double Low, double High) {
  const double FL = F(Low);
  const double FH = F(High);
  return [=](double x) { return std::clamp((F(x) - FL) / (FH - FL), 0.0, 1.0); };
}

double NormalCdf(double x, double m, double s) { return 0.5 * std::erfc(-(x - m) / (s * std::numbers::sqrt2)); }

// ---- construction and properties ----

TEST(TRandGen, StartsUniformWithResolution500) {
  TRandGen Gen;
  EXPECT_EQ(Gen.ClassName(), "TRandGen");
  EXPECT_EQ(Gen.Resolution(), 500);
  EXPECT_EQ(Gen.LowBorder(), 0.0);
  EXPECT_EQ(Gen.HighBorder(), 0.0);
  for (int i = 1; i <= 500; ++i) ASSERT_EQ(Gen.Probability(i), 1.0) << i;
  EXPECT_EQ(Gen.Probability(0), 0.0);
  EXPECT_EQ(Gen.Probability(501), 0.0);
}

TEST(TRandGen, ResolutionIsClampedAndResetsTheShape) {
  struct {
    int Set, Expected;
  } const Cases[] = {{5, 10}, {-3, 10}, {10, 10}, {11, 11}, {777, 777}, {4000, 4000}, {5000, 4000}, {500, 500}};
  TRandGen Gen;
  for (const auto& c : Cases) {
    for (int i = 1; i <= Gen.Resolution(); ++i) Gen.SetProbability(i, 0.25);
    Gen.SetResolution(c.Set);
    ASSERT_EQ(Gen.Resolution(), c.Expected) << c.Set;
    for (int i = 1; i <= c.Expected; ++i) ASSERT_EQ(Gen.Probability(i), 1.0) << c.Set << " cell " << i;
    EXPECT_EQ(Gen.Probability(c.Expected + 1), 0.0);
  }
}

TEST(TRandGen, SetProbabilityClampsToUnitInterval) {
  struct {
    double Value, Stored;
  } const Cases[] = {{1.7, 1.0}, {-2.0, 0.0}, {0.25, 0.25}, {0.0, 0.0}, {1.0, 1.0},
                     {kNaN, 0.0}, {std::numeric_limits<double>::infinity(), 1.0}};
  TRandGen Gen;
  for (const auto& c : Cases) {
    Gen.SetProbability(3, c.Value);
    EXPECT_EQ(Gen.Probability(3), c.Stored) << c.Value;
    EXPECT_EQ(Gen.GetProbability(3), c.Stored);
  }
  // Outside 1..Resolution nothing is stored and nothing else changes.
  Gen.SetProbability(0, 0.5);
  Gen.SetProbability(501, 0.5);
  Gen.SetProbability(-7, 0.5);
  EXPECT_EQ(Gen.Probability(0), 0.0);
  EXPECT_EQ(Gen.Probability(501), 0.0);
  EXPECT_EQ(Gen.Probability(1), 1.0);
  EXPECT_EQ(Gen.Probability(500), 1.0);
}

TEST(TRandGen, LambdaIsTheStartOfACell) {
  TRandGen Gen;
  Gen.SetLowBorder(2);
  Gen.SetHighBorder(12);
  Gen.SetResolution(20);  // cells of width 0.5
  struct {
    int ix;
    double Lambda;
  } const Cases[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2.5}, {3, 3}, {11, 7}, {20, 11.5}, {21, 12}, {1000, 12}};
  for (const auto& c : Cases) {
    EXPECT_EQ(Gen.Lambda(c.ix), c.Lambda) << c.ix;
    EXPECT_EQ(Gen.GetLambda(c.ix), c.Lambda) << c.ix;
  }
}

TEST(TRandGen, IndexOfLambda) {
  TRandGen Gen;
  Gen.SetLowBorder(2);
  Gen.SetHighBorder(12);
  Gen.SetResolution(20);
  struct {
    double Lambda;
    int Index;
  } const Cases[] = {{2, 1},     {12, 21},     {1.999, 0}, {-1e300, 0}, {12.001, 21}, {1e300, 21},
                     {2.49, 1},  {2.5, 2},     {7.2, 11},  {11.99, 20}, {11.5, 20},   {kNaN, 0},
                     {-std::numeric_limits<double>::infinity(), 0}, {std::numeric_limits<double>::infinity(), 21}};
  for (const auto& c : Cases) EXPECT_EQ(Gen.IndexOfLambda(c.Lambda), c.Index) << c.Lambda;
  // Every cell start maps to its own cell.
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(Gen.IndexOfLambda(Gen.Lambda(i)), i) << i;
}

TEST(TRandGen, IndexOfLambdaOnAnIntervalOfZeroWidth) {
  TRandGen Gen;  // borders 0 and 0
  EXPECT_EQ(Gen.IndexOfLambda(0), 1);
  EXPECT_EQ(Gen.IndexOfLambda(-0.1), 0);
  EXPECT_EQ(Gen.IndexOfLambda(0.1), 501);
}

// ---- shape operations ----

TEST(TRandGen, NormalizeMapsMinimumToZeroAndMaximumToOne) {
  TRandGen Gen;
  Gen.SetResolution(10);
  const double Levels[10] = {0.2, 0.5, 1.0, 0.8, 0.6, 0.6, 0.3, 0.6, 0.4, 0.9};
  for (int i = 1; i <= 10; ++i) Gen.SetProbability(i, Levels[i - 1]);
  Gen.Normalize();
  for (int i = 1; i <= 10; ++i) EXPECT_DOUBLE_EQ(Gen.Probability(i), (Levels[i - 1] - 0.2) / 0.8) << i;
  // A constant shape stays as it is.
  for (int i = 1; i <= 10; ++i) Gen.SetProbability(i, 0.3);
  Gen.Normalize();
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Gen.Probability(i), 0.3) << i;
}

TEST(TRandGen, StandardizeDividesByTheMaximum) {
  TRandGen Gen;
  Gen.SetResolution(10);
  for (int i = 1; i <= 10; ++i) Gen.SetProbability(i, 0.0);
  EXPECT_FALSE(Gen.Standardize());
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Gen.Probability(i), 0.0);

  for (int i = 1; i <= 10; ++i) Gen.SetProbability(i, 0.05 * i);
  EXPECT_TRUE(Gen.Standardize());
  for (int i = 1; i <= 10; ++i) EXPECT_DOUBLE_EQ(Gen.Probability(i), i / 10.0) << i;
}

// Each filler stores the function value at the start of every cell, unscaled.
TEST(TRandGen, FillersStoreTheDensityAtTheCellStarts) {
  TRandGen Gen;
  Gen.SetResolution(10);
  Gen.SetLowBorder(-5);
  Gen.SetHighBorder(5);  // lambda_i = i - 6
  Gen.NormalDistri(0, 1);
  EXPECT_EQ(Gen.Probability(6), 1.0);
  EXPECT_NEAR(Gen.Probability(7), 0.60653065971263342, 4e-16);  // exp(-1/2)
  EXPECT_NEAR(Gen.Probability(5), 0.60653065971263342, 4e-16);
  EXPECT_NEAR(Gen.Probability(1), 3.7266531720786709e-06, 1e-20);  // exp(-12.5)
  Gen.NormalDistri(1, 2);
  EXPECT_NEAR(Gen.Probability(9), 0.60653065971263342, 4e-16);  // lambda 3: exp(-(2/2)^2/2)

  Gen.tDistri(1);  // Cauchy density 1 / (pi (1 + t^2))
  EXPECT_NEAR(Gen.Probability(6), 1 / std::numbers::pi, 1e-14);
  EXPECT_NEAR(Gen.Probability(8), 1 / (5 * std::numbers::pi), 1e-14);
  EXPECT_NEAR(Gen.Probability(1), 1 / (26 * std::numbers::pi), 1e-14);

  Gen.SetLowBorder(-2);
  Gen.SetHighBorder(8);  // lambda_i = i - 3
  Gen.Chi2Distri(3);     // sqrt(x) exp(-x/2) / sqrt(2 pi)
  EXPECT_EQ(Gen.Probability(1), 0.0);
  EXPECT_EQ(Gen.Probability(2), 0.0);
  EXPECT_EQ(Gen.Probability(3), 0.0);
  EXPECT_NEAR(Gen.Probability(5), std::sqrt(2.0) * std::exp(-1.0) / std::sqrt(2 * std::numbers::pi), 1e-14);

  Gen.FDistri(2, 4);  // (1 + x/2)^-3 for x > 0
  EXPECT_EQ(Gen.Probability(3), 0.0);  // x = 0
  EXPECT_NEAR(Gen.Probability(4), 1 / 3.375, 1e-14);
  EXPECT_NEAR(Gen.Probability(5), 0.125, 1e-14);

  Gen.WeibullDistri(2, 1.5);  // (2/1.5) (x/1.5) exp(-(x/1.5)^2)
  EXPECT_EQ(Gen.Probability(2), 0.0);
  EXPECT_NEAR(Gen.Probability(6), (4.0 / 3.0) * 2 * std::exp(-4.0), 1e-14);  // x = 3

  Gen.UniformDistri();
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Gen.Probability(i), 1.0);
}

// Non-finite density values never enter the shape: invalid parameters give 0, the
// pole of the chi-square density with one degree of freedom becomes uc_MaxReal,
// which Standardize maps to 1.
TEST(TRandGen, NonFiniteDensitiesAreStoredFinite) {
  TRandGen Gen;
  Gen.SetResolution(10);
  Gen.SetLowBorder(0);
  Gen.SetHighBorder(10);
  auto AllFiniteAndNonNegative = [&Gen] {
    for (int i = 1; i <= Gen.Resolution(); ++i)
      if (!std::isfinite(Gen.Probability(i)) || Gen.Probability(i) < 0) return false;
    return true;
  };
  Gen.Chi2Distri(1);
  EXPECT_EQ(Gen.Probability(1), uc_MaxReal);
  EXPECT_TRUE(AllFiniteAndNonNegative());
  EXPECT_TRUE(Gen.Standardize());
  EXPECT_EQ(Gen.Probability(1), 1.0);
  EXPECT_LT(Gen.Probability(2), 1e-299);

  Gen.NormalDistri(3, 0);  // 0/0 at lambda = 3
  EXPECT_TRUE(AllFiniteAndNonNegative());
  Gen.NormalDistri(kNaN, 1);
  EXPECT_TRUE(AllFiniteAndNonNegative());
  Gen.tDistri(0);
  EXPECT_TRUE(AllFiniteAndNonNegative());
  Gen.FDistri(-1, 3);
  EXPECT_TRUE(AllFiniteAndNonNegative());
  Gen.WeibullDistri(kNaN, -1);
  EXPECT_TRUE(AllFiniteAndNonNegative());
}

// ---- draws ----

// The default shape on [0, 10]: uniform except the last cell, where the density
// falls linearly to 0.
TEST(TRandGenDraws, DefaultShapeIsUniformWithFallingLastCell) {
  RandSeed(20240611);
  TRandGen Gen;
  Gen.SetHighBorder(10);
  const std::vector<double> Sample = Draw(Gen, 40000);
  EXPECT_GE(*std::min_element(Sample.begin(), Sample.end()), 0.0);
  EXPECT_LT(*std::max_element(Sample.begin(), Sample.end()), 10.0);
  const double D = KSDistance(Sample, ShapeCdf(std::vector<double>(500, 1.0), 0, 10));
  EXPECT_LT(D, KSCritical(Sample.size()));
  // The last cell [9.98, 10) holds half the mass of a full cell: 1/999 of all draws.
  const auto InLast = std::count_if(Sample.begin(), Sample.end(), [](double x) { return x >= 9.98; });
  EXPECT_NEAR(InLast / 40000.0, 1 / 999.0, 4 * std::sqrt(1 / 999.0 / 40000));
}

// A tabulated shape on ten cells: the draws follow the interpolated density.
TEST(TRandGenDraws, TabulatedShapeFollowsTheInterpolatedDensity) {
  const std::vector<double> Levels = {0.2, 0.5, 1.0, 0.8, 0.0, 0.0, 0.3, 0.6, 0.4, 0.9};
  RandSeed(7);
  TRandGen Gen;
  Gen.SetLowBorder(-1);
  Gen.SetHighBorder(4);
  Gen.SetResolution(10);
  for (int i = 1; i <= 10; ++i) Gen.SetProbability(i, Levels[static_cast<size_t>(i) - 1]);
  const std::vector<double> Sample = Draw(Gen, 40000);
  const double D = KSDistance(Sample, ShapeCdf(Levels, -1, 4));
  EXPECT_LT(D, KSCritical(Sample.size()));
  // The same shape read one cell off would be far away.
  std::vector<double> Shifted(Levels.begin() + 1, Levels.end());
  Shifted.push_back(0);
  EXPECT_GT(KSDistance(Sample, ShapeCdf(Shifted, -1, 4)), 5 * KSCritical(Sample.size()));
  // Cell 5, [1, 1.5), runs from level 0 to level 0 and gets nothing.
  EXPECT_EQ(std::count_if(Sample.begin(), Sample.end(), [](double x) { return x >= 1.0 && x < 1.5; }), 0);
}

TEST(TRandGenDraws, SingleCellShapeStaysInThatCellAndItsLeftNeighbour) {
  RandSeed(99);
  TRandGen Gen;
  Gen.SetHighBorder(10);
  Gen.SetResolution(10);
  for (int i = 1; i <= 10; ++i) Gen.SetProbability(i, i == 5 ? 1.0 : 0.0);
  int Left = 0;
  int Own = 0;
  for (int j = 0; j < 5000; ++j) {
    const double x = Gen.Random();
    ASSERT_GE(x, 3.0);
    ASSERT_LT(x, 5.0);
    (x < 4.0 ? Left : Own) += 1;
  }
  // Rising ramp in cell 4, falling ramp in cell 5: equal masses.
  EXPECT_NEAR(Left / 5000.0, 0.5, 0.03);
  EXPECT_GT(Own, 0);
}

// A shape of zeros accepts no candidate; the draw still ends (with the last
// candidate) inside the interval.
TEST(TRandGenDraws, ZeroShapeStillReturns) {
  RandSeed(3);
  TRandGen Gen;
  Gen.SetLowBorder(1);
  Gen.SetHighBorder(2);
  Gen.SetResolution(10);
  for (int i = 1; i <= 10; ++i) Gen.SetProbability(i, 0);
  const double x = Gen.GetRandNum();
  EXPECT_GE(x, 1.0);
  EXPECT_LT(x, 2.0);
}

TEST(TRandGenDraws, DegenerateIntervalGivesItsBorder) {
  TRandGen Gen;
  Gen.SetLowBorder(2.5);
  Gen.SetHighBorder(2.5);
  for (int j = 0; j < 10; ++j) EXPECT_EQ(Gen.Random(), 2.5);
}

TEST(TRandGenDraws, SameSeedSameSequence) {
  TRandGen Gen;
  Gen.SetHighBorder(1);
  Gen.NormalDistri(0.5, 0.1);
  RandSeed(42);
  const std::vector<double> A = Draw(Gen, 100);
  RandSeed(42);
  const std::vector<double> B = Draw(Gen, 100);
  EXPECT_EQ(A, B);
}

// The built-in shapes at high resolution: the draws follow the distribution truncated
// to the interval (the linear interpolation between 4000 cell starts is far below the
// resolution of the test), and not a nearby alternative.
struct ShapeCase {
  const char* Name;
  double Low, High;
  std::function<void(TRandGen&)> Fill;
  std::function<double(double)> Cdf;
  std::function<double(double)> Alternative;
};

class TRandGenShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(TRandGenShapes, DrawsFollowTheDistribution) {
  const ShapeCase& c = GetParam();
  RandSeed(12345);
  TRandGen Gen;
  Gen.SetLowBorder(c.Low);
  Gen.SetHighBorder(c.High);
  Gen.SetResolution(4000);
  c.Fill(Gen);
  ASSERT_TRUE(Gen.Standardize());
  const std::vector<double> Sample = Draw(Gen, 20000);
  EXPECT_GE(*std::min_element(Sample.begin(), Sample.end()), c.Low);
  EXPECT_LT(*std::max_element(Sample.begin(), Sample.end()), c.High);
  const double Crit = KSCritical(Sample.size());
  const double D = KSDistance(Sample, Truncated(c.Cdf, c.Low, c.High));
  EXPECT_LT(D, Crit) << c.Name;
  EXPECT_GT(KSDistance(Sample, Truncated(c.Alternative, c.Low, c.High)), 1.5 * Crit) << c.Name;
}

double Chi2Cdf2(double x) { return x <= 0 ? 0 : 1 - std::exp(-x / 2); }
double Chi2Cdf4(double x) { return x <= 0 ? 0 : 1 - std::exp(-x / 2) * (1 + x / 2); }
double WeibullCdf(double x, double beta, double eta) { return x <= 0 ? 0 : 1 - std::exp(-std::pow(x / eta, beta)); }

INSTANTIATE_TEST_SUITE_P(
    BuiltIn, TRandGenShapes,
    ::testing::Values(
        ShapeCase{"normal", -6, 10, [](TRandGen& G) { G.NormalDistri(2, 1.5); },
                  [](double x) { return NormalCdf(x, 2, 1.5); }, [](double x) { return NormalCdf(x, 2.15, 1.5); }},
        ShapeCase{"t5", -10, 10, [](TRandGen& G) { G.tDistri(5); }, [](double x) { return tDistriIntegral(x, 5); },
                  [](double x) { return tDistriIntegral(x, 2); }},
        ShapeCase{"chi2 df 4", 0, 30, [](TRandGen& G) { G.Chi2Distri(4); }, Chi2Cdf4,
                  [](double x) { return chi2DistriIntegral(x, 5); }},
        ShapeCase{"chi2 df 2", -1, 25, [](TRandGen& G) { G.Chi2Distri(2); }, Chi2Cdf2, Chi2Cdf4},
        ShapeCase{"F 5 10", 0, 12, [](TRandGen& G) { G.FDistri(5, 10); },
                  [](double x) { return FDistriIntegral(x, 5, 10); },
                  [](double x) { return FDistriIntegral(x, 7, 10); }},
        ShapeCase{"Weibull 2 1.5", 0, 6, [](TRandGen& G) { G.WeibullDistri(2, 1.5); },
                  [](double x) { return WeibullCdf(x, 2, 1.5); }, [](double x) { return WeibullCdf(x, 2.5, 1.5); }},
        ShapeCase{"uniform", -3, 5, [](TRandGen& G) { G.NormalDistri(0, 1); G.UniformDistri(); },
                  [](double x) { return std::clamp((x + 3) / 8, 0.0, 1.0); },
                  [](double x) { return std::clamp((x + 2.7) / 8, 0.0, 1.0); }}),
    [](const ::testing::TestParamInfo<ShapeCase>& Info) {
      std::string Name = Info.param.Name;
      for (char& ch : Name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return Name;
    });

}  // namespace
