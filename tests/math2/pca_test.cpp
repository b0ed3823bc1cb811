// CalcPrincComp: eigenvalues of known data against an independent solver, the
// normalisation, the descending selection sort and its rule for non-positive
// eigenvalues, the column range rules, abort.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/math2/multivariate.h"

namespace nuv {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

class PcaTest : public ::testing::Test {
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

void FillColumns(TMatrix& M, const std::vector<std::vector<double>>& Cols) {
  M.Resize(static_cast<int>(Cols.size()), static_cast<int>(Cols[0].size()));
  for (size_t c = 0; c < Cols.size(); ++c)
    for (size_t r = 0; r < Cols[c].size(); ++r) M.SetElem(static_cast<int>(c + 1), static_cast<int>(r + 1), Cols[c][r]);
}

const std::vector<std::vector<double>> kData = {{2, 4, 4, 5, 7, 9}, {1, 3, 2, 6, 5, 8}, {9, 7, 8, 4, 3, 1}};

struct PcaCase {
  int Mode;
  bool Normalise;
  double Expected[3];  // numpy.linalg.eigh of np.cov / np.corrcoef, descending
};

TEST_F(PcaTest, EigenvaluesOfKnownDataDescending) {
  const PcaCase Cases[] = {
      {1, false, {22.27991378859729, 0.5904552329279287, 0.12963097847478583}},
      {1, true, {0.9686919038520558, 0.02567196664904037, 0.00563612949890373}},
      {2, true, {0.9646407111285377, 0.03025356376679448, 0.00510572510466785}},
  };
  TMatrix Data;
  FillColumns(Data, kData);
  for (const PcaCase& C : Cases) {
    SCOPED_TRACE(C.Mode * 10 + C.Normalise);
    ASSERT_TRUE(CalcPrincComp(&Data, 1, 3, 0, 0, C.Mode, C.Normalise));
    ASSERT_EQ(GetEigenSize(), 3);
    double AbsSum = 0.0;
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(GetEigenResult(i, 0), C.Expected[i - 1], 64 * kEps * C.Expected[0]);
      AbsSum += std::fabs(GetEigenResult(i, 0));
    }
    if (C.Normalise) {
      EXPECT_NEAR(AbsSum, 1.0, 4 * kEps);
    }
  }
}

TEST_F(PcaTest, EigenvectorsMoveWithTheirEigenvalues) {
  // numpy.linalg.eigh(np.cov(data)), columns in descending order of the eigenvalues.
  const double Ref[3][3] = {{-0.5101158562957229, -0.7698683172621905, 0.38351608471036086},
                            {-0.5479853098898104, 0.6345862310555732, 0.5449884544645426},
                            {0.6629433711114775, -0.06784607159272871, 0.7455890270576573}};
  TMatrix Data;
  FillColumns(Data, kData);
  ASSERT_TRUE(CalcPrincComp(&Data, 1, 3, 0, 0, 1));  // the overload normalises
  double AbsSum = 0.0;
  for (int i = 1; i <= 3; ++i) {
    AbsSum += std::fabs(GetEigenResult(i, 0));
    double Dot = 0.0;
    for (int k = 1; k <= 3; ++k) Dot += GetEigenResult(i, k) * Ref[k - 1][i - 1];
    EXPECT_NEAR(std::fabs(Dot), 1.0, 64 * kEps) << i;
  }
  EXPECT_NEAR(AbsSum, 1.0, 4 * kEps);
}

TEST_F(PcaTest, NonPositiveEigenvaluesAreNeverMovedForward) {
  // Covariance diag(0, 4/3, 0, 16/3): Jacobi leaves the order 0, 4/3, 0, 16/3. The
  // sort exchanges positions 1 and 4, keeps 4/3 and then finds nothing positive, so
  // the zero of variable 3 stays third and that of variable 1 ends last.
  TMatrix Data;
  FillColumns(Data, {{5, 5, 5, 5}, {1, -1, 1, -1}, {-2, -2, -2, -2}, {2, 2, -2, -2}});
  ASSERT_TRUE(CalcPrincComp(&Data, 1, 4, 0, 0, 1, false));
  EXPECT_DOUBLE_EQ(GetEigenResult(1, 0), 16.0 / 3.0);
  EXPECT_DOUBLE_EQ(GetEigenResult(2, 0), 4.0 / 3.0);
  EXPECT_EQ(GetEigenResult(3, 0), 0.0);
  EXPECT_EQ(GetEigenResult(4, 0), 0.0);
  const int Unit[4] = {4, 2, 3, 1};  // eigenvector i is the unit vector of this variable
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(GetEigenResult(i, k), k == Unit[i - 1] ? 1.0 : 0.0) << i << "," << k;
}

TEST_F(PcaTest, IndefiniteMatrixPutsThePositiveEigenvalueFirst) {
  // Mode 4 (mean squared differences) has a zero diagonal: eigenvalues (numpy)
  // 47.664811689247514, -2.385511081711606, -45.27930060753592.
  TMatrix Data;
  FillColumns(Data, kData);
  ASSERT_TRUE(CalcPrincComp(&Data, 1, 3, 0, 0, 4, false));
  EXPECT_NEAR(GetEigenResult(1, 0), 47.664811689247514, 64 * kEps * 48);
  const double a = GetEigenResult(2, 0), b = GetEigenResult(3, 0);
  EXPECT_NEAR(std::min(a, b), -45.27930060753592, 64 * kEps * 48);
  EXPECT_NEAR(std::max(a, b), -2.385511081711606, 64 * kEps * 48);
  ASSERT_TRUE(CalcPrincComp(&Data, 1, 3, 0, 0, 4, true));
  EXPECT_NEAR(std::fabs(GetEigenResult(1, 0)) + std::fabs(GetEigenResult(2, 0)) + std::fabs(GetEigenResult(3, 0)), 1.0,
              4 * kEps);
}

TEST_F(PcaTest, ColumnRangeRules) {
  TMatrix Data;
  FillColumns(Data, kData);
  // Both column bounds 0: a 1 x 1 covariance matrix against three variables.
  EXPECT_FALSE(CalcPrincComp(&Data, 0, 0, 0, 0, 1));
  TMatrix Single;
  FillColumns(Single, {{1, 2, 4}});
  ASSERT_TRUE(CalcPrincComp(&Single, 0, 0, 0, 0, 1, false));
  EXPECT_EQ(GetEigenSize(), 1);
  EXPECT_DOUBLE_EQ(GetEigenResult(1, 0), 7.0 / 3.0);  // variance of 1, 2, 4
  // A range wider than the data: the extra variables are zero rows and columns.
  ASSERT_TRUE(CalcPrincComp(&Data, 1, 5, 0, 0, 1, false));
  EXPECT_EQ(GetEigenSize(), 5);
  EXPECT_NEAR(GetEigenResult(1, 0), 22.27991378859729, 64 * kEps * 22);
  EXPECT_EQ(GetEigenResult(4, 0), 0.0);
  EXPECT_EQ(GetEigenResult(5, 0), 0.0);
  // Sub-ranges of rows and columns.
  ASSERT_TRUE(CalcPrincComp(&Data, 2, 3, 2, 5, 1, false));
  EXPECT_EQ(GetEigenSize(), 2);
  // [[10/3, -4], [-4, 17/3]]: (27 +- sqrt(49 + 576)) / 6 = (27 +- 25) / 6.
  EXPECT_NEAR(GetEigenResult(1, 0), 52.0 / 6.0, 64 * kEps * 9);
  EXPECT_NEAR(GetEigenResult(2, 0), 2.0 / 6.0, 64 * kEps * 9);
  // A range beyond the eigen solver's limit allocates nothing and fails.
  const int Before = GetEigenSize();
  EXPECT_FALSE(CalcPrincComp(&Data, 1, 2000000000, 0, 0, 1));
  EXPECT_FALSE(CalcPrincComp(&Data, -2000000000, 2000000000, 0, 0, 1));
  EXPECT_EQ(GetEigenSize(), Before);
  EXPECT_FALSE(CalcPrincComp(nullptr, 1, 3, 0, 0, 1));
}

TEST_F(PcaTest, AbortFromTheFeedbackFails) {
  TMatrix Data;
  FillColumns(Data, kData);
  MathFeedBackProc = [](double) { AbortMathProc = true; };
  EXPECT_FALSE(CalcPrincComp(&Data, 1, 3, 0, 0, 1));
  MathFeedBackProc = nullptr;
  EXPECT_TRUE(CalcPrincComp(&Data, 1, 3, 0, 0, 1));
}

}  // namespace
}  // namespace nuv
