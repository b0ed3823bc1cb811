// Hypothesis tests: Dean-Dixon and Grubbs outliers, Kolmogorov-Smirnov, Lilliefors and
// Shapiro-Wilk normality, Wilcoxon signed-rank critical values, runs tests, one-way
// ANOVA, two-sample t and Mann-Whitney tests, kernel density. References: the tables
// and examples printed with the tests, exact counts (Python fractions) and scipy 1.10
// (values computed once and pasted).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nuv/Nuv_statis.h"

namespace nuv {
namespace {

// Sizes V to the list and copies the values in with indices starting at 1, as the SetElem(i + 1,
// ...) calls show TVector counts. Every element is written, so nothing left in V by an earlier
// VecFrom leaks into the next check.
void VecFrom(TVector& V, const std::vector<double>& Values) {
  V.Resize(static_cast<int>(Values.size()));
  for (size_t i = 0; i < Values.size(); ++i) V.SetElem(static_cast<int>(i + 1), Values[i]);
}

// Passes only when f throws ENUVStatisError whose what() equals Message exactly. A normal return
// is recorded as a failure, and any other exception type is not caught here, so it goes on to the
// test framework.
template <class Fn>
void ExpectStatisError(Fn f, const char* Message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected " << Message;
  } catch (const ENUVStatisError& E) {
    EXPECT_STREQ(E.what(), Message);
  }
}

TEST(SignifLevels, NumericValues) {
  const double Expected[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5};
  // The array is read both by position 0 to 8 and by the enumerators, so Dot050 must land on the
  // sixth entry and Dot500 on the last. Reordering the enumerators would break these lookups.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(NumericSigLevel[static_cast<size_t>(i)], Expected[i]);
  EXPECT_EQ(NumericSigLevel[TSignifLevelEx::Dot050], 0.05);
  EXPECT_EQ(NumericSigLevel[TSignifLevelEx::Dot500], 0.5);
  EXPECT_EQ(NumericSigLevel.size(), 9u);
}

// ---- Dean-Dixon ----

TEST(DeanDixon, TableValuesAndRange) {
  struct Case {
    int n;
    TSignifLevelEx Level;
    double Value;
  } const Cases[] = {{3, TSignifLevelEx::Dot001, 0.999}, {5, TSignifLevelEx::Dot050, 0.643},
                     {10, TSignifLevelEx::Dot010, 0.597}, {13, TSignifLevelEx::Dot500, 0.269},
                     {30, TSignifLevelEx::Dot100, 0.332}, {40, TSignifLevelEx::Dot050, 0.337},
                     {100, TSignifLevelEx::Dot500, 0.111}, {70, TSignifLevelEx::Dot002, 0.403}};
  // Table entries are compared exactly, so a change to any stored digit shows up here.
  for (const Case& C : Cases) EXPECT_EQ(DeanDixonCriticalValues(C.n, C.Level), C.Value) << C.n;
  // -1.0 marks every request outside the table: fewer than 3 points, more than 100, or a level
  // cast from 9, one past the nine levels.
  EXPECT_EQ(DeanDixonCriticalValues(2, TSignifLevelEx::Dot050), -1.0);
  EXPECT_EQ(DeanDixonCriticalValues(101, TSignifLevelEx::Dot050), -1.0);
  EXPECT_EQ(DeanDixonCriticalValues(20, static_cast<TSignifLevelEx>(9)), -1.0);
  // the rows between the tens follow the trend: strictly between their neighbours
  for (int n = 31; n <= 99; ++n) {
    if (n % 10 == 0) continue;
    const int Lo = n / 10 * 10;
    for (int L = 0; L < 9; ++L) {
      const auto Level = static_cast<TSignifLevelEx>(L);
      EXPECT_LE(DeanDixonCriticalValues(n, Level), DeanDixonCriticalValues(Lo, Level)) << n;
      EXPECT_GE(DeanDixonCriticalValues(n, Level), DeanDixonCriticalValues(Lo + 10, Level)) << n;
      EXPECT_LE(DeanDixonCriticalValues(n + 1, Level), DeanDixonCriticalValues(n, Level)) << n;
    }
  }
}

TEST(DeanDixon, TestOutliersAndErrors) {
  TVector V;
  double r = -1;
  VecFrom(V, {1, 2, 100, 3, 4});
  // The result is the 1-based position of the outlier in the unsorted input, so 100 is reported as
  // 3. r is the gap ratio over the sorted data 1 2 3 4 100, (100 - 4) / (100 - 1).
  EXPECT_EQ(DeanDixonTest(&V, TSignifLevelEx::Dot050, r), 3);
  EXPECT_DOUBLE_EQ(r, 96.0 / 99.0);
  VecFrom(V, {5, 5, 5});
  // A constant sample yields r = 0 and result 0, so a zero range does not flag any point.
  EXPECT_EQ(DeanDixonTest(&V, TSignifLevelEx::Dot050, r), 0);
  EXPECT_EQ(r, 0.0);
  // low outlier, n = 9 (r11): L = (x2 - x1)/(x8 - x1) = 9 / 13.2
  VecFrom(V, {20.1, 20.5, 21.0, 20.3, 11.0, 20.8, 20.2, 20.4, 20.6});
  // The low value 11.0 is reported at its input position 5.
  EXPECT_EQ(DeanDixonTest(&V, TSignifLevelEx::Dot010, r), 5);
  EXPECT_DOUBLE_EQ(r, (20.1 - 11.0) / (20.8 - 11.0));
  // n = 15 (r22), no outlier at 0.05
  VecFrom(V, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25});
  // Sorted, the high-end ratio is (25 - 22) / (25 - 12) = 3/13 and the low-end ratio (12 - 10) /
  // (23 - 10) = 2/13. r reports 3/13, which does not flag any point at 0.05.
  EXPECT_EQ(DeanDixonTest(&V, TSignifLevelEx::Dot050, r), 0);
  EXPECT_DOUBLE_EQ(r, 3.0 / 13.0);
  VecFrom(V, {1, 2});
  ExpectStatisError([&] { DeanDixonTest(&V, TSignifLevelEx::Dot050, r); },
                    "DeanDixonTest: number of data points is too low");
  // Only the size matters here: 101 elements exceed the upper limit of 100, so the error is raised
  // whatever the values are.
  V.Resize(101);
  ExpectStatisError([&] { DeanDixonTest(&V, TSignifLevelEx::Dot050, r); },
                    "DeanDixonTest: number of data points is too high");
}

// ---- Grubbs ----

TEST(Grubbs, CriticalValuesAgainstScipy) {
  struct Case {
    int n;
    double Alpha;
    bool TwoSided;
    double G;
  } const Cases[] = {{10, 0.05, true, 2.2899540844796004},  // 40-digit t quantiles (mpmath)
                     {20, 0.01, true, 3.0008041573404599},
                     {8, 0.05, false, 2.0316520015499436},
                     {50, 0.10, true, 2.9569748471494872}};
  // Arbitrary combinations such as n = 50 with alpha 0.10 are accepted and must match to 1e-12.
  for (const Case& C : Cases) EXPECT_NEAR(GrubbsCriticalValues(C.n, C.Alpha, C.TwoSided), C.G, 1e-12) << C.n;
  // -1.0 for n = 2 and for alpha at either end of (0, 1).
  EXPECT_EQ(GrubbsCriticalValues(2, 0.05, true), -1.0);
  EXPECT_EQ(GrubbsCriticalValues(10, 0.0, true), -1.0);
  EXPECT_EQ(GrubbsCriticalValues(10, 1.0, true), -1.0);
}

TEST(Grubbs, TestOutliersAndErrors) {
  TVector V;
  double G = -1;
  VecFrom(V, {199.31, 199.53, 200.19, 200.82, 201.92, 201.95, 202.18, 245.57});
  // The returned 8 is the position of 245.57, the point farthest from the mean, and G is its
  // standardised distance.
  EXPECT_EQ(GrubbsTest(&V, 0.05, G), 8);
  EXPECT_NEAR(G, 2.46876461121245, 1e-12);
  VecFrom(V, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(GrubbsTest(&V, 0.05, G), 0);  // critical value 2.1266
  // The mean is 4.5 and the squared deviations sum to 42, so the sample variance is 42 / 7 = 6
  // with n - 1 in the denominator. The largest deviation 3.5 then gives G = 3.5 / sqrt(6) = 1.43,
  // which is below the critical value.
  EXPECT_DOUBLE_EQ(G, 3.5 / std::sqrt(6.0));
  VecFrom(V, {3, 3, 3, 3});
  // A constant sample gives G = 0 and no outlier.
  EXPECT_EQ(GrubbsTest(&V, 0.05, G), 0);
  EXPECT_EQ(G, 0.0);
  // The level is checked even on four points, a size the test otherwise accepts. Three points are
  // rejected.
  ExpectStatisError([&] { GrubbsTest(&V, 1.5, G); }, "GrubbsTest: invalid level of significance");
  VecFrom(V, {1, 2, 3});
  ExpectStatisError([&] { GrubbsTest(&V, 0.05, G); }, "GrubbsTest: number of data points is too low");
}

// ---- normality ----

const std::vector<double> kNormalish = {0.61, -1.2, 0.33, 2.1, -0.4, 0.05, 1.3, -0.77, 0.9, -2.2, 0.15, 0.48};

TEST(Normality, KolmogorovSmirnovAndLilliefors) {
  TVector V;
  VecFrom(V, kNormalish);
  // scipy.stats.kstest(x, 'norm'); nDistriIntegral is good to about 1e-8
  EXPECT_NEAR(PerformKSNormalityTest(&V, false), 0.18660547250503917, 1e-8);
  EXPECT_EQ(V.Elem(1), -2.2);  // sorted in place
  EXPECT_EQ(V.Elem(12), 2.1);
  EXPECT_NEAR(PerformKSNormalityTest(&V, true), 0.18660547250503917, 1e-8);
  VecFrom(V, kNormalish);
  // Lilliefors overwrites V with standardised values, so V is reloaded before the call and its
  // mean and spread are checked after it.
  EXPECT_NEAR(PerformLillieforsTest(&V, false), 0.1449807364170766, 1e-8);
  double m, s;
  V.MeanVar(0, 0, m, s);
  EXPECT_NEAR(m, 0.0, 1e-15);  // standardised in place
  EXPECT_NEAR(s, 1.0, 1e-14);
  // A null vector yields 0 rather than an error.
  EXPECT_EQ(PerformKSNormalityTest(nullptr, false), 0.0);
}

TEST(Normality, ShapiroWilkAgainstScipy) {
  // scipy.stats.shapiro (single-precision AS R94): W to about 1e-7
  struct Case {
    std::vector<double> x;
    double W, p;
  } const Cases[] = {
      {{148, 154, 158, 160, 161, 162, 166, 170, 182, 195, 236}, 0.7888147830963135, 0.006703833118081093},
      {{2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 4.9, 3.7, 4.1, 2.5, 3.9, 5.2, 1.4, 3.0, 4.6, 2.2, 3.5, 4.0, 3.1, 2.7, 6.3,
        3.8},
       0.9881545305252075, 0.9914053082466125},
      {{1, 2, 4}, 0.9642857313156128, 0.6368856430053711},
      {{1, 2, 4, 4.5, 7}, 0.9669471979141235, 0.8553226590156555},
  };
  for (const Case& C : Cases) {
    TVector V;
    VecFrom(V, C.x);
    double W = 0, p = 0;
    // W and p are compared only when the return code is 0; ASSERT stops this case on any other
    // code.
    ASSERT_EQ(ShapiroWilkTest(&V, 0, W, p), 0);
    EXPECT_NEAR(W, C.W, 3e-7) << C.x.size();
    // The tolerance on p is relative (2e-5) plus a small absolute floor of 1e-7.
    EXPECT_NEAR(p, C.p, 2e-5 * C.p + 1e-7) << C.x.size();
  }
  TVector V;
  double W, p;
  VecFrom(V, {1, 2});
  // Return codes: -1 for too few points (2 here), -3 for zero spread, -2 for a censoring count the
  // sample size does not allow, and -4 for a NaN in the data.
  EXPECT_EQ(ShapiroWilkTest(&V, 0, W, p), -1);
  VecFrom(V, {4, 4, 4, 4});
  EXPECT_EQ(ShapiroWilkTest(&V, 0, W, p), -3);
  VecFrom(V, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(ShapiroWilkTest(&V, 5, W, p), -2);  // censoring needs n >= 20
  VecFrom(V, {1, 2, std::nan(""), 4});
  EXPECT_EQ(ShapiroWilkTest(&V, 0, W, p), -4);
}

// ---- Wilcoxon signed-rank critical values ----

TEST(WilcoxonSR, QuantilesAgainstParabolaAndNormal) {
  struct Case {
    int n;
    double Alpha;
    bool TwoSided;
    double T;
  } const Cases[] = {
      // numpy.polyfit of the exact table at ln p, rounded
      {8, 0.05, true, 3},     {10, 0.02, true, 5},     {20, 0.05, true, 52},  {20, 0.03, true, 47},
      {35, 0.025, false, 195}, {100, 0.001, true, 1578}, {60, 0.2, true, 733},
      // normal approximation
      {101, 0.05, true, 1997}, {1000, 0.01, false, 228998},
  };
  // Up to n = 100 the quantile comes from a fitted parabola, and from 101 on from the normal
  // approximation. Results are held in doubles, which lets n = 1000000 go beyond 32 bits.
  for (const Case& C : Cases) EXPECT_EQ(WilcoxonSRQuantile(C.n, C.Alpha, C.TwoSided), C.T) << C.n << " " << C.Alpha;
  EXPECT_NEAR(WilcoxonSRQuantile(1000000, 0.001, true), 249050356040.0, 2.0);  // beyond 32 bits
  // -1.0 outside the supported domain: n below 8, alpha above 0.2 (0.25 here) or below 0.0005
  // (0.0004 here), and n above 1000000. Alpha of exactly 0.0005 is still accepted.
  EXPECT_EQ(WilcoxonSRQuantile(7, 0.05, true), -1.0);
  EXPECT_EQ(WilcoxonSRQuantile(8, 0.25, true), -1.0);
  EXPECT_EQ(WilcoxonSRQuantile(20, 0.0004, true), -1.0);
  EXPECT_EQ(WilcoxonSRQuantile(1000001, 0.05, true), -1.0);
  // Small parabola results that come out negative or below one half end up as 0, never as a
  // negative count.
  EXPECT_EQ(WilcoxonSRQuantile(10, 0.0005, true), 0.0);  // the parabola gives -6.24
  EXPECT_EQ(WilcoxonSRQuantile(8, 0.0005, true), 0.0);   // 0.365 rounds to 0
}

// ---- runs ----

TEST(Runs, ExactDistribution) {
  struct Case {
    int n1, n2, R;
    double p;
  } const Cases[] = {
      // exact fractions
      {10, 10, 6, 0.018521725952066508}, {5, 7, 3, 0.015151515151515152},  {12, 8, 9, 0.29661824243867585},
      {25, 25, 20, 0.057895008556072776}, {40, 45, 38, 0.14415483395864614}, {200, 300, 230, 0.16331691697804607},
      {1000, 1500, 1150, 0.01769951893954689},
  };
  for (const Case& C : Cases) {
    // Swapping n1 and n2 must give the same p, since the runs distribution is symmetric in the two
    // group sizes.
    EXPECT_NEAR(ExactRunsTest(C.n1, C.n2, C.R), C.p, 1e-14 + 1e-12 * C.p) << C.n1 << " " << C.n2;
    EXPECT_NEAR(ExactRunsTest(C.n2, C.n1, C.R), C.p, 1e-14 + 1e-12 * C.p);
  }
  // The value is the cumulative P(runs <= R). One run is impossible when both groups are present,
  // giving 0. The largest possible count gives 1: that is 2 min(n1, n2) + 1, or 2a when the groups
  // are equal.
  for (const int a : {1, 3, 7, 20, 33, 60}) {
    EXPECT_EQ(ExactRunsTest(a, 9, 1), 0.0);
    EXPECT_EQ(ExactRunsTest(a, 9, 2 * std::min(a, 9) + 1), 1.0) << a;
    EXPECT_EQ(ExactRunsTest(a, a, 2 * a), 1.0) << a;
  }
  // A group size of zero or below gives 0.
  EXPECT_EQ(ExactRunsTest(0, 5, 3), 0.0);
  EXPECT_EQ(ExactRunsTest(-1, 5, 3), 0.0);
}

TEST(Runs, BitFieldsAndSerial) {
  TBitFld B;
  double p = 0;
  // 36 ones, 24 zeros, 24 runs: normal approximation, z = -1.5745
  B.SetSize(59);
  for (int i = 0; i < 60; ++i) B.SetBit(i, i % 5 < 3);
  // RunsTest returns true for the small p-values in this test and false for larger ones such as
  // this 0.058.
  EXPECT_FALSE(RunsTest(&B, p));
  EXPECT_NEAR(p, 0.057689010751113205, 1e-8);
  // 30 ones, 25 zeros, 41 runs: z = 3.4939 (upper tail)
  B.SetSize(54);
  for (int i = 0; i < 55; ++i) B.SetBit(i, (i * 7) % 11 < 6);
  EXPECT_TRUE(RunsTest(&B, p));
  EXPECT_NEAR(p, 0.00023797453027383828, 1e-8);
  // small: 1 1 1 0 0 0 1 1 1 0 0 0 -> n1 = n0 = 6, 4 runs
  B.SetSize(11);
  for (int i = 0; i < 12; ++i) B.SetBit(i, (i / 3) % 2 == 0);
  EXPECT_FALSE(RunsTest(&B, p));
  // Twelve bits go through the exact distribution: P(R <= 4) adds 2 two-run, 10 three-run and 50
  // four-run arrangements.
  EXPECT_DOUBLE_EQ(p, ExactRunsTest(6, 6, 4));
  EXPECT_DOUBLE_EQ(p, 62.0 / 924.0);  // (2 + 10 + 50) / C(12, 6)
  // all ones beyond 25: zero deviation
  B.SetSize(29);
  for (int i = 0; i < 30; ++i) B.SetBit(i, true);
  // With no zeros p is 0 and the result is true, while a null field returns false.
  EXPECT_TRUE(RunsTest(&B, p));
  EXPECT_EQ(p, 0.0);
  EXPECT_FALSE(RunsTest(nullptr, p));
  // serial: 1 5 2 6 3 7 4 8 about the median 4.5 alternates: 8 runs of 4 + 4
  TVector V;
  VecFrom(V, {1, 5, 2, 6, 3, 7, 4, 8});
  // Values are split at the median 4.5. Alternating below and above gives the maximum of 8 runs
  // for 4 + 4, whose cumulative probability is 1.
  EXPECT_FALSE(RunsTestSerial(&V, p));
  EXPECT_DOUBLE_EQ(p, ExactRunsTest(4, 4, 8));
  EXPECT_EQ(p, 1.0);
  VecFrom(V, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // Ascending values put 6 below the median 6.5 and then 6 above, so there are 2 runs and P(R <=
  // 2) = 2/924.
  EXPECT_TRUE(RunsTestSerial(&V, p));  // two runs of 6
  EXPECT_DOUBLE_EQ(p, 2.0 / 924.0);
}

// Far tails: every p-value keeps its relative accuracy down to about 1e-300
// (reference values: mpmath at 60 digits from the same double inputs,
// tests/statis/tiny_p_references.py).
TEST(Runs, NormalTailsAreFormedDirectly) {
  struct {
    int N;         // bits, n1 = n0 = N / 2
    double p;      // Phi(-|z|) for N runs (alternating) and for 2 runs (two blocks)
  } const cases[] = {{60, 2.142436737899401e-14}, {1000, 4.0261876681951413e-219}};
  // For n1 = n0 = N/2 the expected run count is N/2 + 1, so N runs and 2 runs lie N/2 - 1 above
  // and below it and share |z|. For N = 60 the expectation is 31, with deviations of 29 each way.
  for (const auto& c : cases) {
    TBitFld B;
    B.SetSize(c.N - 1);
    double p = -1;
    for (int i = 0; i < c.N; ++i) B.SetBit(i, i % 2 == 0);
    EXPECT_TRUE(RunsTest(&B, p));
    // The tolerance is relative, so near 4e-219 the tail has to be formed directly rather than as
    // 1 minus a probability close to 1.
    EXPECT_NEAR(p, c.p, 1e-12 * c.p) << c.N << " alternating (upper tail)";
    for (int i = 0; i < c.N; ++i) B.SetBit(i, i < c.N / 2);
    EXPECT_TRUE(RunsTest(&B, p));
    EXPECT_NEAR(p, c.p, 1e-12 * c.p) << c.N << " two blocks (lower tail)";
  }
}

TEST(Anova, TinyPValues) {
  struct {
    int m;        // group 1: m times 0, 1; group 2: m times a, a + 1
    double a, F;  // F is exact in doubles for these data
    double p;
  } const cases[] = {
      {5, 6.0, 648.0, 1.4448002109590619e-15},
      {50, 4.0, 3168.0, 8.9463267817317458e-124},
      {50, 30.0, 178200.0, 1.7200597692742354e-294},
  };
  // Worked case m = 5, a = 6: 20 values with group means 0.5 and 6.5 around a grand mean of 3.5.
  // That gives SSB = 20 * 9 = 180, SSW = 20 * 0.25 = 5, dfB = 1 and dfW = 18, so F = 180 / (5 /
  // 18) = 648.
  for (const auto& c : cases) {
    std::vector<double> X;
    TIntVector G;
    G.Resize(4 * c.m);
    for (int k = 0; k < c.m; ++k) {
      X.push_back(0.0);
      X.push_back(1.0);
    }
    for (int k = 0; k < c.m; ++k) {
      X.push_back(c.a);
      X.push_back(c.a + 1);
    }
    // The first 2m values form group 1 and the rest group 2, matching the order in which X was
    // filled.
    for (int i = 1; i <= 4 * c.m; ++i) G.SetElem(i, i <= 2 * c.m ? 1 : 2);
    TVector V;
    VecFrom(V, X);
    double SSB, SSW, SST, F;
    int dfB, dfW, dfT;
    const double p = Anova1F(&V, &G, SSB, SSW, SST, dfB, dfW, dfT, F);
    EXPECT_EQ(F, c.F);
    EXPECT_NEAR(p, c.p, 1e-12 * c.p) << c.m << " " << c.a;
  }
}

// ---- analysis of variance ----

TEST(Anova, AgainstScipyAndCodes) {
  TVector V;
  TIntVector G;
  // Group labels are arbitrary integers, negative and unsorted here. Groups are found by value,
  // giving three groups of five.
  VecFrom(V, {6.9, 5.4, 5.8, 4.6, 4.0, 8.3, 6.8, 7.8, 9.2, 6.5, 8.0, 10.5, 8.1, 6.9, 9.3});
  const int Labels[] = {7, 7, 7, 7, 7, -2, -2, -2, -2, -2, 3, 3, 3, 3, 3};
  G.Resize(15);
  for (int i = 0; i < 15; ++i) G.SetElem(i + 1, Labels[i]);
  double SSB, SSW, SST, F;
  int dfB, dfW, dfT;
  const double p = Anova1F(&V, &G, SSB, SSW, SST, dfB, dfW, dfT, F);
  EXPECT_NEAR(p, 0.0032482226008593005, 1e-12);
  EXPECT_NEAR(F, 9.591107036442812, 1e-11);
  EXPECT_NEAR(SSB, 27.89733333333345, 1e-11);
  EXPECT_NEAR(SSW, 17.451999999999998, 1e-11);
  // SSB + SSW equals SST, and the degrees of freedom are groups - 1, n - groups and n - 1.
  EXPECT_NEAR(SST, 45.34933333333345, 1e-11);
  EXPECT_EQ(dfB, 2);
  EXPECT_EQ(dfW, 12);
  EXPECT_EQ(dfT, 14);
  // codes: one group, as many groups as values, zero within-group variation
  SSB = F = 77;
  dfB = 77;
  G.Resize(15);
  for (int i = 1; i <= 15; ++i) G.SetElem(i, 1);
  // -1 when all values share one group.
  EXPECT_EQ(Anova1F(&V, &G, SSB, SSW, SST, dfB, dfW, dfT, F), -1.0);
  for (int i = 1; i <= 15; ++i) G.SetElem(i, i);
  // -2 when every value is its own group, which leaves no within-group degrees of freedom.
  EXPECT_EQ(Anova1F(&V, &G, SSB, SSW, SST, dfB, dfW, dfT, F), -2.0);
  EXPECT_EQ(SSB, 77.0);  // not set
  EXPECT_EQ(dfB, 77);
  VecFrom(V, {2, 2, 5, 5});
  G.Resize(4);
  const int Two[] = {1, 1, 2, 2};
  for (int i = 0; i < 4; ++i) G.SetElem(i + 1, Two[i]);
  // Groups {2, 2} and {5, 5} have no within-group variation, so p is 0 and F is reported as
  // uc_MaxReal.
  EXPECT_EQ(Anova1F(&V, &G, SSB, SSW, SST, dfB, dfW, dfT, F), 0.0);
  EXPECT_EQ(F, uc_MaxReal);
  VecFrom(V, {3, 3, 3, 3});
  // Constant data also makes the total variation zero, giving code -3 with F = 0.
  EXPECT_EQ(Anova1F(&V, &G, SSB, SSW, SST, dfB, dfW, dfT, F), -3.0);
  EXPECT_EQ(F, 0.0);
}

// ---- two-sample tests ----

const std::vector<double> kA = {19.1, 22.3, 18.4, 25.0, 21.7, 20.9, 23.3, 19.8};
const std::vector<double> kB = {17.2, 20.5, 18.0, 21.1, 19.3, 18.8, 22.0, 16.9, 17.7, 20.1};

TEST(TwoSample, TTestsAgainstScipy) {
  TVector A, B, B8;
  VecFrom(A, kA);
  VecFrom(B, kB);
  // Paired tests need equal sizes, so B8 takes the first eight values of kB.
  VecFrom(B8, std::vector<double>(kB.begin(), kB.begin() + 8));
  double t, m1, m2, s1, s2, se;
  int df;
  struct Case {
    const TVector* Second;
    TtTestVersion Version;
    bool TwoSided;
    double t, p;
    int df;
  } const Cases[] = {
      {&B, TtTestVersion::ttHomoScedastic, true, 2.312848015856128, 0.034365665935621584, 16},
      {&B, TtTestVersion::ttHomoScedastic, false, 2.312848015856128, 0.017182832967810792, 16},
      // Welch: df 13.08 rounded down to 13
      {&B, TtTestVersion::ttHeteroScedastic, true, 2.2476069571928243, 0.04259519431575715, 13},
      {&B, TtTestVersion::ttHeteroScedastic, false, 2.2476069571928243, 0.021297597157878576, 13},
      {&B8, TtTestVersion::ttPaired, true, 5.65579690843888, 0.0007698270154400843, 7},
      {&B8, TtTestVersion::ttPaired, false, 5.65579690843888, 0.00038491350772004214, 7},
  };
  for (const Case& C : Cases) {
    const double p = Perform2SampleTTest(&A, C.Second, C.Version, C.TwoSided, t, m1, m2, s1, s2, se, df);
    EXPECT_NEAR(t, C.t, 1e-12) << static_cast<int>(C.Version);
    EXPECT_NEAR(p, C.p, 1e-12 * (1 + C.p)) << static_cast<int>(C.Version);
    EXPECT_EQ(df, C.df);
    // The short overload must return exactly the same p (tolerance 0).
    EXPECT_NEAR(Perform2SampleTTest(&A, C.Second, C.Version, C.TwoSided), p, 0.0);
  }
  // m1 holds the mean of A from the last call: 170.5 / 8 = 21.3125.
  EXPECT_NEAR(m1, 21.3125, 1e-13);
  // reversed samples: one-sided p of the other tail
  const double pRev = Perform2SampleTTest(&B, &A, TtTestVersion::ttHomoScedastic, false);
  // The one-sided p is small when the first sample's mean is larger, so swapping the samples turns
  // 0.0172 into 1 - 0.0172.
  EXPECT_NEAR(pRev, 1 - 0.017182832967810792, 1e-12);
  EXPECT_EQ(Perform2SampleTTest(&A, &B, TtTestVersion::ttPaired, true), -1.0);  // sizes differ
  TVector One, C1, C2;
  VecFrom(One, {1});
  // A sample with a single value yields -1.0.
  EXPECT_EQ(Perform2SampleTTest(&One, &B, TtTestVersion::ttHomoScedastic, true), -1.0);
  VecFrom(C1, {2, 2, 2});
  VecFrom(C2, {2, 2});
  // Equal constant samples have zero difference and zero error, giving t = 0 and p = 1.
  EXPECT_EQ(Perform2SampleTTest(&C1, &C2, TtTestVersion::ttHeteroScedastic, true, t, m1, m2, s1, s2, se, df), 1.0);
  EXPECT_EQ(t, 0.0);
  VecFrom(C2, {1, 1});
  // Constant samples with different means have zero standard error, giving t = uc_MaxReal and p =
  // 0.
  EXPECT_EQ(Perform2SampleTTest(&C1, &C2, TtTestVersion::ttHomoScedastic, true, t, m1, m2, s1, s2, se, df), 0.0);
  EXPECT_EQ(t, uc_MaxReal);
}

// The t tests' and the rank tests' normal tails far out (mpmath, as above).
TEST(TwoSample, TinyPValues) {
  struct {
    double t;
    int df;
    double p;  // P(T <= -t)
  } const tcases[] = {{40.0, 10, 1.1404288715428773e-12}, {25.0, 200, 9.2695480537462621e-64},
                      {1e10, 30, 1.0364534652562067e-279}};
  // tDistriIntegral(-t, df) is the lower tail. Even t = 1e10 with 30 degrees of freedom must keep
  // 1e-12 relative accuracy near 1e-279.
  for (const auto& c : tcases) EXPECT_NEAR(tDistriIntegral(-c.t, c.df), c.p, 1e-12 * c.p) << c.t;
  // Mann-Whitney, 200 values each, the first sample entirely above the second: the
  // normal approximation (no ties) with z = (40000 - 0.5 - 20000) / sqrt(40000 * 401 / 12).
  std::vector<double> A, B;
  for (int i = 0; i < 200; ++i) {
    A.push_back(1000 + i);
    B.push_back(i);
  }
  TVector VA, VB;
  VecFrom(VA, A);
  VecFrom(VB, B);
  double U = 0;
  const double p = PerformMannWhitneyUTest(&VA, &VB, true, U);
  // Each of the 200 x 200 pairs favours the first sample, so U is the maximum, 40000.
  EXPECT_EQ(U, 40000.0);
  EXPECT_NEAR(p, 4.8308563903976076e-67, 1e-12 * 4.8308563903976076e-67);
}

TEST(TwoSample, MannWhitneyAgainstScipy) {
  TVector X, Y;
  double U = 0;
  VecFrom(X, {1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30});
  VecFrom(Y, {0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.07, 3.14, 1.28});  // no ties: exact
  // With no ties, U is 58 and the two-sided p is twice the one-sided one.
  EXPECT_NEAR(PerformMannWhitneyUTest(&X, &Y, true, U), 0.13591114767585355, 1e-13);
  EXPECT_EQ(U, 58.0);
  EXPECT_NEAR(PerformMannWhitneyUTest(&X, &Y, false, U), 0.06795557383792677, 1e-13);
  VecFrom(X, {3, 4, 2, 6, 2, 5, 5, 7, 8});
  VecFrom(Y, {1, 2, 2, 3, 4, 1, 0, 5, 2, 3});
  // Ties give a half count, U = 73.5, and the two-sided p is again twice the one-sided one.
  EXPECT_NEAR(PerformMannWhitneyUTest(&X, &Y, true, U), 0.02051032840068364, 1e-13);
  EXPECT_EQ(U, 73.5);
  EXPECT_NEAR(PerformMannWhitneyUTest(&X, &Y, false, U), 0.01025516420034182, 1e-13);
  // A null sample returns -1.0.
  EXPECT_EQ(PerformMannWhitneyUTest(nullptr, &Y, true, U), -1.0);
}

// ---- kernel density ----

TEST(Density, TwoPointsByHand) {
  TVector Data, D;
  VecFrom(Data, {1.0, 0.0});
  int IxMin = -5, IxMax = -5;
  std::vector<std::pair<double, double>> Calls;
  // The arguments are data, output, range -1 to 2, smoothing 0.5, window 2.0 and 5 steps. The
  // callback records every progress report.
  EstimateProbDensity(&Data, &D, -1, 2, 0.5, 2.0, 5, IxMin, IxMax,
                      [&](TObject* Sender, double Step, double Percent) {
                        EXPECT_EQ(Sender, nullptr);
                        Calls.emplace_back(Step, Percent);
                      });
  EXPECT_EQ(Data.Elem(1), 0.0);  // sorted in place
  // 10 steps over -1 to 2 give 11 points spaced 0.3 apart.
  ASSERT_EQ(D.NrOfElem(), 11);   // 5 steps are raised to 10
  // widths: both gaps counted twice -> w = 1, sigma = 0.5
  const double Expected[] = {0.05412479673895294, 0.1509596848042179, 0.2976070043444627, 0.4265172868216874,
                             0.47919097498277885, 0.48394144903828673, 0.47919097498277885, 0.42651728682168727,
                             0.2976070043444628,  0.1509596848042178,  0.05412479673895294};
  // Each point is the mean of two normal densities with sigma 0.5 centred at 0 and 1. At x = -1
  // that is (0.10798 + 0.00027) / 2 = 0.05412.
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(D.Elem(i + 1), Expected[i], 2e-16) << i;
  // The curve is symmetric about 0.5, the sixth point, which is the maximum. The two equal end
  // values give IxMin = 1, the first of them.
  EXPECT_EQ(IxMax, 6);
  EXPECT_EQ(IxMin, 1);
  // There are thirteen reports: Step runs from 1 to 13 and Percent is Step * 100 / 12.
  ASSERT_EQ(Calls.size(), 13u);
  EXPECT_EQ(Calls[0].first, 1.0);
  EXPECT_DOUBLE_EQ(Calls[0].second, 100.0 / 12);
  EXPECT_EQ(Calls[12].first, 13.0);
  EXPECT_DOUBLE_EQ(Calls[12].second, 1300.0 / 12);
}

TEST(Density, IsolatedValueUsesWindowAndZerosKeepMaximumIndex) {
  TVector Data, D;
  VecFrom(Data, {0.0});
  int IxMin = 0, IxMax = 0;
  // no neighbour: width = Window = 2, smoothing 0.5 -> sigma 1: the standard normal density
  EstimateProbDensity(&Data, &D, -2, 2, 0.5, 2.0, 20, IxMin, IxMax, nullptr);
  ASSERT_EQ(D.NrOfElem(), 21);
  for (int s = 0; s <= 20; ++s) {
    // Twenty steps over -2 to 2 put point s at -2 + 0.2 s, so point 11 is x = 0, the peak.
    const double x = -2 + s * 0.2;
    EXPECT_NEAR(D.Elem(s + 1), std::exp(-0.5 * x * x) / std::sqrt(2 * M_PI), 1e-15);
  }
  EXPECT_EQ(IxMax, 11);
  // far from the data every density is 0: the maximum index stays as it was
  IxMax = 42;
  // All densities between 1e6 and 2e6 are 0. IxMax keeps 42, while IxMin is set to 1, the first of
  // the equal zeros.
  EstimateProbDensity(&Data, &D, 1e6, 2e6, 1.0, 1.0, 10, IxMin, IxMax, nullptr);
  EXPECT_EQ(IxMax, 42);
  EXPECT_EQ(IxMin, 1);
}

}  // namespace
}  // namespace nuv
