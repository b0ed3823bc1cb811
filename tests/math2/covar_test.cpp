// CalcCovar: the five modes against independent values, ranges, the too-small
// result, constant columns, progress and abort, and agreement with the plain
// pair-by-pair loop; MahalanobisDistance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/math2/multivariate.h"
#include "nuv/platform/Random.h"

namespace nuv {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// Six observations of three variables (columns).
const double kData[3][6] = {{2, 4, 4, 5, 7, 9}, {1, 3, 2, 6, 5, 8}, {9, 7, 8, 4, 3, 1}};

void FillData(TMatrix& M) {
  M.Resize(3, 6);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 6; ++r) M.SetElem(c, r, kData[c - 1][r - 1]);
}

// Resets the hooks around a test.
class CovarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
  }
  void TearDown() override {
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
  }
};

struct ModeCase {
  int Mode;
  double Expected[3][3];  // row i, column j
  double Tol;             // relative, in multiples of epsilon
};

// numpy: D.T @ D / 5, np.cov, np.corrcoef, its square and sum((xi - xj)^2) / 5.
const ModeCase kModeCases[] = {
    {0, {{38.2, 31.8, 25.6}, {31.8, 27.8, 18.6}, {25.6, 18.6, 44.0}}, 4},
    {1,
     {{6.166666666666668, 5.966666666666668, -7.466666666666666},
      {5.966666666666668, 6.966666666666668, -8.066666666666666},
      {-7.466666666666666, -8.066666666666666, 9.866666666666667}},
     16},
    {2, {{1.0, 0.9103198727851293, -0.957229994429347}, {0.9103198727851293, 1.0, -0.9729630946234746},
         {-0.957229994429347, -0.9729630946234746, 1.0}},
     16},
    {3, {{1.0, 0.828682270787534, 0.9162892622352077}, {0.828682270787534, 1.0, 0.9466571834992884},
         {0.9162892622352077, 0.9466571834992884, 1.0}},
     32},
    {4, {{0.0, 2.4, 31.0}, {2.4, 0.0, 34.6}, {31.0, 34.6, 0.0}}, 4},
};

TEST_F(CovarTest, ModesAgainstIndependentValues) {
  TMatrix Data;
  FillData(Data);
  for (const ModeCase& C : kModeCases) {
    SCOPED_TRACE("mode " + std::to_string(C.Mode));
    TMatrix Res;
    Res.Resize(3, 3);
    ASSERT_TRUE(CalcCovar(&Data, &Res, 0, 0, 0, 0, C.Mode));
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        const double e = C.Expected[i - 1][j - 1];
        EXPECT_NEAR(Res.Elem(j, i), e, C.Tol * kEps * std::max(1.0, std::fabs(e))) << i << "," << j;
        EXPECT_EQ(Res.Elem(j, i), Res.Elem(i, j));  // stored symmetric
      }
    if (C.Mode == 2) {
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(Res.Elem(i, i), 1.0);  // exactly
    }
  }
}

TEST_F(CovarTest, OtherModesGiveZeros) {
  TMatrix Data;
  FillData(Data);
  for (int Mode : {-1, 5, 99}) {
    TMatrix Res;
    Res.Resize(3, 3);
    Res.Fill(7.0);
    EXPECT_TRUE(CalcCovar(&Data, &Res, 1, 3, 0, 0, Mode));
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(Res.Elem(i, j), 0.0) << Mode;
  }
}

TEST_F(CovarTest, RangesSelectColumnsAndRows) {
  TMatrix Data;
  FillData(Data);
  // Columns 2..3, rows 2..5 (reversed and clamped bounds are put in order).
  TMatrix Res;
  Res.Resize(4, 4);
  Res.Fill(-5.0);
  ASSERT_TRUE(CalcCovar(&Data, &Res, 3, 2, 5, 2, 1));
  // x2 = 3, 2, 6, 5 and x3 = 7, 8, 4, 3 (by hand): var 10 / 3 and 17 / 3, cov -12 / 3.
  EXPECT_NEAR(Res.Elem(1, 1), 10.0 / 3.0, 4 * kEps * 4);
  EXPECT_NEAR(Res.Elem(2, 2), 17.0 / 3.0, 4 * kEps * 6);
  EXPECT_NEAR(Res.Elem(1, 2), -4.0, 4 * kEps * 4);
  EXPECT_NEAR(Res.Elem(2, 1), -4.0, 4 * kEps * 4);
  // Only the top-left 2 x 2 block is written.
  EXPECT_EQ(Res.Elem(3, 1), -5.0);
  EXPECT_EQ(Res.Elem(1, 3), -5.0);
  EXPECT_EQ(Res.Elem(4, 4), -5.0);
  // A bound beyond the matrix is clamped: columns 3..3 (one variable).
  TMatrix One;
  One.Resize(1, 1);
  ASSERT_TRUE(CalcCovar(&Data, &One, 3, 50, 0, 0, 1));
  EXPECT_NEAR(One.Elem(1, 1), 9.866666666666667, 16 * kEps * 10);
}

TEST_F(CovarTest, TooSmallResultIsRefusedUntouched) {
  TMatrix Data;
  FillData(Data);
  for (auto [Nc, Nr] : {std::pair{3, 2}, std::pair{2, 3}}) {
    TMatrix Res;
    Res.Resize(Nc, Nr);
    Res.Fill(4.5);
    int Changes = 0;
    Res.SetOnChange([&](TObject*) { ++Changes; });
    EXPECT_FALSE(CalcCovar(&Data, &Res, 0, 0, 0, 0, 1));
    EXPECT_EQ(Changes, 0);
    for (int c = 1; c <= Nc; ++c)
      for (int r = 1; r <= Nr; ++r) EXPECT_EQ(Res.Elem(c, r), 4.5);
  }
  TMatrix Res;
  EXPECT_FALSE(CalcCovar(nullptr, &Res, 0, 0, 0, 0, 1));
  EXPECT_FALSE(CalcCovar(&Data, nullptr, 0, 0, 0, 0, 1));
}

TEST_F(CovarTest, ConstantColumnCorrelatesToZero) {
  // Column 2 constant; 0.1 does not average back to itself in floating point, so
  // the deviations would otherwise be rounding residues divided by 1e-38.
  for (double Const : {5.0, 0.1, -3.3}) {
    TMatrix Data;
    Data.Resize(3, 7);
    for (int r = 1; r <= 7; ++r) {
      Data.SetElem(1, r, r * 1.5);
      Data.SetElem(2, r, Const);
      Data.SetElem(3, r, 10.0 - r * r);
    }
    for (int Mode : {1, 2, 3}) {
      TMatrix Res;
      Res.Resize(3, 3);
      ASSERT_TRUE(CalcCovar(&Data, &Res, 0, 0, 0, 0, Mode));
      EXPECT_EQ(Res.Elem(1, 2), 0.0) << Const << " mode " << Mode;
      EXPECT_EQ(Res.Elem(2, 3), 0.0) << Const << " mode " << Mode;
      EXPECT_EQ(Res.Elem(3, 2), 0.0) << Const << " mode " << Mode;
      if (Mode == 2) {
        EXPECT_EQ(Res.Elem(2, 2), 1.0);
      }
      if (Mode != 2) {
        EXPECT_EQ(Res.Elem(2, 2), 0.0);
      }
    }
  }
}

TEST_F(CovarTest, SquaredCorrelationIsSquareOfCorrelation) {
  TMatrix Data;
  FillData(Data);
  TMatrix R2, R3;
  R2.Resize(3, 3);
  R3.Resize(3, 3);
  ASSERT_TRUE(CalcCovar(&Data, &R2, 0, 0, 0, 0, 2));
  ASSERT_TRUE(CalcCovar(&Data, &R3, 0, 0, 0, 0, 3));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j < i; ++j) EXPECT_EQ(R3.Elem(j, i), R2.Elem(j, i) * R2.Elem(j, i));
}

// The plain loop of the definition: for each pair, a double sum over the rows in order.
double PlainCovar(const TMatrix& D, int i, int j, int Mode, const std::vector<double>& Mean,
                  const std::vector<double>& Var) {
  const int n = D.NrOfRows();
  double f = std::sqrt(Var[i - 1] * Var[j - 1]);
  if (f == 0.0) f = 1e-38;
  double s = 0.0;
  for (int r = 1; r <= n; ++r) {
    const double xi = D.Elem(i, r);
    const double xj = D.Elem(j, r);
    switch (Mode) {
      case 0: s += xi * xj; break;
      case 1: s += (xi - Mean[i - 1]) * (xj - Mean[j - 1]); break;
      case 2:
      case 3: s += (xi - Mean[i - 1]) * (xj - Mean[j - 1]) / f; break;
      default: s += (xi - xj) * (xi - xj); break;
    }
  }
  double v = s / (n - 1.0);
  if (Mode == 3) v = v * v;
  if (Mode == 2 && i == j) v = 1.0;
  return v;
}

TEST_F(CovarTest, BlockedSumsEqualThePlainLoopBitForBit) {
  // 70 variables (more than one group of pairs) and 2101 rows (several row chunks, a
  // last row on its own).
  RandSeed(77);
  TMatrix Data;
  Data.Resize(70, 2101);
  Data.FillRandomGauss(3.0, 2.0);
  const int NV = 70, NR = 2101;
  std::vector<double> Mean(NV), Var(NV);
  for (int v = 1; v <= NV; ++v) {
    double s = 0, q = 0;
    for (int r = 1; r <= NR; ++r) {
      s += Data.Elem(v, r);
      q += Data.Elem(v, r) * Data.Elem(v, r);
    }
    Var[v - 1] = (q - s * s / NR) / (NR - 1.0);
    Mean[v - 1] = s / NR;
  }
  for (int Mode = 0; Mode <= 4; ++Mode) {
    TMatrix Res;
    Res.Resize(NV, NV);
    ASSERT_TRUE(CalcCovar(&Data, &Res, 0, 0, 0, 0, Mode));
    int Mismatches = 0;
    for (int i = 1; i <= NV; ++i)
      for (int j = 1; j <= i; ++j) {
        const double e = PlainCovar(Data, i, j, Mode, Mean, Var);
        if (Res.Elem(j, i) != e || Res.Elem(i, j) != e) ++Mismatches;
      }
    EXPECT_EQ(Mismatches, 0) << "mode " << Mode;
  }
}

TEST_F(CovarTest, ResultMayBeTheDataMatrix) {
  TMatrix Data;
  FillData(Data);
  TMatrix Expected;
  Expected.Resize(3, 3);
  ASSERT_TRUE(CalcCovar(&Data, &Expected, 0, 0, 0, 0, 1));
  ASSERT_TRUE(CalcCovar(&Data, &Data, 0, 0, 0, 0, 1));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(Data.Elem(i, j), Expected.Elem(i, j));
}

TEST_F(CovarTest, ProgressPerRowAndPerPair) {
  TMatrix Data;
  FillData(Data);
  TMatrix Res;
  Res.Resize(3, 3);
  std::vector<double> Reports;
  MathFeedBackProc = [&](double p) { Reports.push_back(p); };
  // Mode 1: 6 rows (1 each), then 6 pairs (6 observations each).
  ProcStat = 100;
  ASSERT_TRUE(CalcCovar(&Data, &Res, 0, 0, 0, 0, 1));
  EXPECT_EQ(ProcStat, 100 + 6 + 6 * 6);
  ASSERT_EQ(Reports.size(), 12u);
  EXPECT_EQ(Reports[0], 101);
  EXPECT_EQ(Reports[5], 106);
  EXPECT_EQ(Reports[6], 112);
  EXPECT_EQ(Reports[11], 142);
  // Mode 0 has no pass over the sums.
  Reports.clear();
  ProcStat = 0;
  ASSERT_TRUE(CalcCovar(&Data, &Res, 0, 0, 0, 0, 0));
  EXPECT_EQ(ProcStat, 36);
  EXPECT_EQ(Reports.size(), 6u);
}

TEST_F(CovarTest, AbortStopsWithPartialResultAndIsClearedOnNextCall) {
  TMatrix Data;
  FillData(Data);
  TMatrix Res;
  Res.Resize(3, 3);
  Res.Fill(-1.0);
  int Pairs = 0;
  // Abort after the second pair (the feedback of the rows comes first in mode 1).
  ProcStat = 0;
  MathFeedBackProc = [&](double p) {
    if (p > 6 && ++Pairs == 2) AbortMathProc = true;
  };
  EXPECT_FALSE(CalcCovar(&Data, &Res, 0, 0, 0, 0, 1));
  // Pairs (1,1) and (2,1) were stored, (2,2) and later were not.
  EXPECT_NEAR(Res.Elem(1, 1), 6.166666666666668, 16 * kEps * 8);
  EXPECT_NEAR(Res.Elem(1, 2), 5.966666666666668, 16 * kEps * 8);
  EXPECT_EQ(Res.Elem(2, 2), -1.0);
  EXPECT_EQ(Res.Elem(3, 3), -1.0);
  EXPECT_EQ(Pairs, 2);
  // The flag is cleared by the next call.
  MathFeedBackProc = nullptr;
  EXPECT_TRUE(AbortMathProc);
  EXPECT_TRUE(CalcCovar(&Data, &Res, 0, 0, 0, 0, 1));
  EXPECT_NEAR(Res.Elem(3, 3), 9.866666666666667, 16 * kEps * 10);
}

// ---- MahalanobisDistance ----

TEST(MahalanobisTest, IdentityGivesEuclideanDistance) {
  TVector x, y;
  x.Resize(4);
  y.Resize(4);
  const double xs[4] = {1.0, -2.0, 3.5, 0.25}, ys[4] = {4.0, 2.0, 3.5, -0.75};
  for (int k = 1; k <= 4; ++k) {
    x.SetElem(k, xs[k - 1]);
    y.SetElem(k, ys[k - 1]);
  }
  TMatrix I;
  I.Resize(4, 4);
  I.FillDiag(1.0);
  // sqrt(9 + 16 + 0 + 1) = sqrt(26)
  EXPECT_NEAR(MahalanobisDistance(&x, &y, &I), std::sqrt(26.0), 2 * kEps * 6);
  EXPECT_EQ(MahalanobisDistance(&x, &x, &I), 0.0);
}

TEST(MahalanobisTest, GeneralMatrixByHand) {
  // S = [[2, 1], [1, 3]] (row-wise), x - y = (1, -2): 2 - 2 - 2 + 12 = 10.
  TVector x, y;
  x.Resize(2);
  y.Resize(2);
  x.SetElem(1, 3.0);
  x.SetElem(2, 0.0);
  y.SetElem(1, 2.0);
  y.SetElem(2, 2.0);
  TMatrix S;
  S.Resize(2, 2);
  S.SetElem(1, 1, 2.0);
  S.SetElem(2, 1, 1.0);
  S.SetElem(1, 2, 1.0);
  S.SetElem(2, 2, 3.0);
  EXPECT_DOUBLE_EQ(MahalanobisDistance(&x, &y, &S), std::sqrt(10.0));
  // A non-symmetric S is used as given: row 1 = (2, 4), row 2 = (0, 3):
  // (1)(2 - 8) + (-2)(0 - 6) = -6 + 12 = 6.
  S.SetElem(2, 1, 4.0);  // column 2, row 1
  S.SetElem(1, 2, 0.0);  // column 1, row 2
  EXPECT_DOUBLE_EQ(MahalanobisDistance(&x, &y, &S), std::sqrt(6.0));
}

TEST(MahalanobisTest, Errors) {
  struct Case {
    int Nx, Ny, Nc, Nr;
    double Diag;
    const char* Message;
  };
  const Case Cases[] = {
      {3, 2, 3, 3, 1.0, "MahalanobisDistance: dimensions of vectors do not match"},
      {3, 3, 3, 2, 1.0, "MahalanobisDistance: inverse covariance matrix is not quadratric"},
      {3, 3, 2, 2, 1.0, "MahalanobisDistance: dimension of vectors and inverse covariance matrix do not match"},
      {3, 3, 3, 3, -1.0, "MahalanobisDistance: the inverse covariance matrix must be symmetric and positive definite"},
      // The order of the checks: vector lengths first, then squareness.
      {3, 2, 3, 2, 1.0, "MahalanobisDistance: dimensions of vectors do not match"},
      {2, 2, 3, 2, 1.0, "MahalanobisDistance: inverse covariance matrix is not quadratric"},
  };
  for (const Case& C : Cases) {
    TVector x, y;
    x.Resize(C.Nx);
    y.Resize(C.Ny);
    x.Fill(1.0);
    TMatrix S;
    S.Resize(C.Nc, C.Nr);
    S.FillDiag(C.Diag);
    try {
      MahalanobisDistance(&x, &y, &S);
      ADD_FAILURE() << "no exception for " << C.Message;
    } catch (const ENUVVectorError& e) {
      EXPECT_EQ(e.Message(), C.Message);
    }
  }
  TVector x;
  TMatrix S;
  EXPECT_THROW(MahalanobisDistance(nullptr, &x, &S), ENUVVectorError);
  EXPECT_THROW(MahalanobisDistance(&x, &x, nullptr), ENUVVectorError);
}

}  // namespace
}  // namespace nuv
