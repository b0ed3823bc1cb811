// File: nuv/statis/hypotests.h
// Hypothesis tests on TVector samples: outliers (Dean-Dixon, Grubbs), normality
// (Kolmogorov-Smirnov, Lilliefors, Shapiro-Wilk), Wilcoxon signed-rank critical values,
// one-way analysis of variance, runs tests, two-sample t and Mann-Whitney U tests, and
// an adaptive kernel estimate of a probability density.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "nuv/base/TBitFld.h"
#include "nuv/statis/StatisTypes.h"
#include "nuv/vector/TIntVector.h"
#include "nuv/vector/TVector.h"

namespace nuv {

// Significance levels 0.001 .. 0.5 of the outlier tables, in this order.
enum class TSignifLevelEx : uint8_t { Dot001, Dot002, Dot005, Dot010, Dot020, Dot050, Dot100, Dot200, Dot500 };

// The numeric values of TSignifLevelEx, indexed by the level or by its ordinal:
// 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5.
struct TNumericSigLevels {
  std::array<double, 9> Values;
  constexpr double operator[](TSignifLevelEx Level) const { return Values[static_cast<size_t>(Level)]; }
  constexpr double operator[](size_t Ordinal) const { return Values[Ordinal]; }
  static constexpr size_t size() { return 9; }
  constexpr const double* begin() const { return Values.data(); }
  constexpr const double* end() const { return Values.data() + 9; }
};
NUV_API extern const TNumericSigLevels NumericSigLevel;

// Variants of the two-sample t-test: paired samples, independent samples of equal
// variances (pooled), independent samples of unequal variances (Welch).
enum class TtTestVersion : uint8_t { ttPaired, ttHomoScedastic, ttHeteroScedastic };

// Progress callback of EstimateProbDensity: (sender, running step, percent done).
using TProbDensityFeedback = std::function<void(TObject* Sender, double Step, double Percent)>;

// ---- outliers ----

// Critical value of Dean and Dixon's ratio for n values (3..100) at the given level
// (two-sided table: r10 for n = 3..7, r11 for 8..10, r21 for 11..13, r22 for 14..100;
// rows between the tabulated tens interpolated in 1/sqrt(n)). -1 for n outside 3..100
// or a level outside the enumeration.
NUV_API double DeanDixonCriticalValues(int n, TSignifLevelEx Level);

// Dean-Dixon test of the smallest and the largest value: the larger of the two ratios
// (the low one on a tie) in Statistic, and the 1-based index in Data of the first
// element equal to the suspect value when the ratio exceeds the critical value, else
// 0. ENUVStatisError "DeanDixonTest: number of data points is too low" (n < 3) or "...
// is too high" (n > 100). A null Data counts as no data.
NUV_API int DeanDixonTest(const TVector* Data, TSignifLevelEx Level, double& Statistic);

// Critical value of Grubbs' statistic: t = tDistriQuantile(1 - alpha / (k n), n - 2)
// (k = 2 two-sided, else 1), G = (n - 1) / sqrt(n) * sqrt(t^2 / (n - 2 + t^2)).
// -1 for alpha outside (0, 1) or n <= 2.
NUV_API double GrubbsCriticalValues(int n, double Alpha, bool TwoSided);

// Two-sided Grubbs test: G = max |x_i - mean| / s (TVector::MeanVar, first index wins
// ties); returns that index when G exceeds GrubbsCriticalValues(n, Alpha, true), else 0
// (also for s = 0, with G = 0). ENUVStatisError "GrubbsTest: invalid level of
// significance" (alpha outside (0, 1)) or "GrubbsTest: number of data points is too
// low" (n <= 3; a null Data counts as no data).
NUV_API int GrubbsTest(const TVector* Data, double Alpha, double& G);

// ---- normality ----

// Kolmogorov-Smirnov statistic D of Data against the standard normal distribution:
// max over i of max(|i/n - Phi(x_i)|, |(i - 1)/n - Phi(x_i)|) on the ascending values.
// Unless Sorted, Data is sorted ascending in place (SortElems). Null Data: 0.
NUV_API double PerformKSNormalityTest(TVector* Data, bool Sorted);

// Lilliefors statistic: Data is standardised in place (TVector::Standardize), then
// PerformKSNormalityTest. Null Data: 0.
NUV_API double PerformLillieforsTest(TVector* Data, bool Sorted);

// Shapiro-Wilk test (Royston's algorithm AS R94). The values are sorted in a copy;
// N1 = the number of smallest values observed (0 or >= n: the complete sample; a
// censored sample needs n >= 20 and N1 >= n/5). W receives the statistic, p its
// p-value P(W' <= W) by ShapiroWilkIntegral (small p: not normal). Returns 0 on
// success; -1 for n outside 3..5000 (or a null Data), -2 for an invalid N1, -3 when
// the observed values are all equal, -4 for a value that is not finite. On failure
// W = p = 1.
NUV_API int ShapiroWilkTest(const TVector* Data, int N1, double& W, double& p);

// ---- signed-rank, runs ----

// Critical value T of Wilcoxon's signed-rank sum for n pairs at level Alpha (two-sided,
// or one-sided when not TwoSided: the two-sided level 2 Alpha): reject when W <= T.
// n <= 100: a parabola in ln p through the exact table values at the levels 0.10,
// 0.05, 0.02, 0.01, 0.001 (the first 3 for n = 8, the first 4 for n = 9 and 10),
// evaluated at ln Alpha and rounded (halves to even), 0 when negative; n > 100: the
// normal approximation n(n + 1)/4 - z sqrt(n(n + 1)(2n + 1)/24) rounded. An integer
// value (beyond the 32-bit range for large n). -1 when n < 8, n > 1000000, Alpha <
// 4.99999e-4 or Alpha > 0.20000001.
NUV_API double WilcoxonSRQuantile(int n, double Alpha, bool TwoSided);

// P(number of runs <= Runs) for a random arrangement of n1 and n2 items of two kinds
// (exact: arrangements counted in 64-bit integers up to n1 + n2 = 66, beyond that in
// extended precision through logarithms). 0 for Runs < 2 and, by this sum, whenever
// one kind is absent; 1 from the largest possible number of runs on. 0 for negative
// sizes.
NUV_API double ExactRunsTest(int n1, int n2, int Runs);

// Runs test of the bits 0..Size() of Bits: normal approximation when either kind
// counts more than 25 (p = 0 when its deviation is 0), else ExactRunsTest; p is the
// one-sided probability of at most (z <= 0) or at least (z > 0) the observed number
// of runs, the normal tail Phi(-|z|) formed directly (relative accuracy about 1e-15
// down to the smallest doubles). Returns p < 0.05. Null Bits: false with p = -1.
NUV_API bool RunsTest(const TBitFld* Bits, double& p);

// Runs test on the signs of Data about its median (TVector::Quartiles): bit i - 1 is
// set when x_i > median. p starts at -1; false when the quartiles fail (or null Data).
NUV_API bool RunsTestSerial(const TVector* Data, double& p);

// ---- analysis of variance ----

// One-way analysis of variance of Data with group labels Groups (element i of Data in
// group Groups[i]; labels outside Groups' size read as 0; groups numbered in order of
// first appearance). Returns the p-value P(X > F) of the F distribution with (dfB, dfW)
// degrees of freedom, the complementary incomplete beta function formed directly (not
// as 1 - FDistriIntegral, so tiny p-values keep their relative accuracy); -1 for
// fewer than 2 groups and -2 for as many groups as values (results not set); with a
// zero within-group mean square: F = uc_MaxReal and 0 when the between-group mean
// square is not 0, else F = 0 and -3. Null arguments: -1.
NUV_API double Anova1F(const TVector* Data, const TIntVector* Groups, double& SSB, double& SSW, double& SST, int& dfB,
                       int& dfW, int& dfT, double& F);

// ---- two-sample tests ----

// Two-sample t-test of the means of Data1 and Data2. ttPaired: the differences x_i -
// y_i (equal sizes required), df = n - 1; ttHomoScedastic: pooled variance, df = n1 +
// n2 - 2; ttHeteroScedastic: Welch's standard error and the Welch-Satterthwaite df
// rounded down (at least 1). t = (mean1 - mean2) / StdErrDiff. Returns the p-value:
// two-sided P(|T| >= |t|), else one-sided P(T >= t) (alternative: mean1 > mean2).
// Standard error 0: t = 0 and p = 1 for equal means, else t = +-uc_MaxReal and p = 0
// (two-sided; one-sided 0 or 1 by the sign). -1 with every output 0 for null data,
// fewer than 2 values in a sample (pairs), or paired samples of different sizes.
NUV_API double Perform2SampleTTest(const TVector* Data1, const TVector* Data2, TtTestVersion Version, bool TwoSided,
                                   double& t, double& Mean1, double& Mean2, double& StdDev1, double& StdDev2,
                                   double& StdErrDiff, int& df);
NUV_API double Perform2SampleTTest(const TVector* Data1, const TVector* Data2, TtTestVersion Version, bool TwoSided);

// Mann-Whitney U test: U = R1 - n1 (n1 + 1)/2 from the mid-ranks of the pooled sample
// (the pairs with x > y plus half the ties). Without ties and with n1 n2 <= 10000 the
// exact distribution (UDistriIntegral), otherwise the normal approximation with tie-
// corrected variance and continuity correction 0.5. Returns the p-value: two-sided
// min(1, 2 min(P(U' <= U), P(U' >= U))), else one-sided P(U' >= U) (alternative:
// Data1 larger). -1 (U = 0) for null data.
NUV_API double PerformMannWhitneyUTest(const TVector* Data1, const TVector* Data2, bool TwoSided, double& U);

// ---- density ----

// Adaptive Gaussian kernel estimate of the density of Data (sorted ascending in place)
// at NumSteps + 1 equidistant points from Low to High (NumSteps clamped to 10..10000,
// Smoothing <= 0 taken as 1). Each value x_i gets the kernel width Smoothing * w_i,
// w_i the mean gap between the neighbours within Window of x_i (Window when none;
// Smoothing itself when that width is 0). Density is resized to NumSteps + 1. IxMax
// receives the 1-based index of the first greatest density value (unchanged when all
// are 0), IxMin that of the first smallest. Feedback (may be empty) is called with no
// sender after each value and each point: (step, 100 step / (n + NumSteps)). Null
// Data or Density: nothing.
NUV_API void EstimateProbDensity(TVector* Data, TVector* Density, double Low, double High, double Smoothing,
                                 double Window, int NumSteps, int& IxMin, int& IxMax,
                                 const TProbDensityFeedback& Feedback);

}  // namespace nuv
