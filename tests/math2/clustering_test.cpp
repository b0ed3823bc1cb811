// Clustering and nearest neighbours: k-means on separated groups (seeded and unseeded),
// renumbering, progress, abort and errors; hierarchical clustering on hand-checked
// point sets for every linkage rule and against a plain reference implementation;
// centroid agglomeration and its temporary file; nearest neighbours, kNN estimates,
// mean kNN distances and Gaussian kernels against brute force and hand values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "nuv/Nuv_math2.h"
#include "nuv/base/Hooks.h"
#include "nuv/platform/Random.h"

namespace nuv {
namespace {

// Resets the hooks around a test.
class ClusterTest : public ::testing::Test {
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

// A matrix of Rows objects (rows) with Cols variables from a row-major table.
void FillRows(TMatrix& M, int Cols, const std::vector<double>& RowMajor) {
  const int Rows = static_cast<int>(RowMajor.size()) / Cols;
  M.Resize(Cols, Rows);
  for (int r = 1; r <= Rows; ++r)
    for (int c = 1; c <= Cols; ++c) M.SetElem(c, r, RowMajor[static_cast<size_t>((r - 1) * Cols + (c - 1))]);
}

// Three groups of 2-D points on small lattices around far-apart centres; object i
// (0-based) belongs to group i % 3, so the groups interleave in the row order.
constexpr double kGroupCentre[3][2] = {{0.0, 0.0}, {100.0, 0.0}, {0.0, 100.0}};
constexpr int kPerGroup = 12;

void FillGroups(TMatrix& M) {
  std::vector<double> V;
  for (int i = 0; i < 3 * kPerGroup; ++i) {
    const int g = i % 3, m = i / 3;
    V.push_back(kGroupCentre[g][0] + (m % 4) * 0.5 + g * 0.25);
    V.push_back(kGroupCentre[g][1] + (m / 4) * 0.75 - g * 0.125);
  }
  FillRows(M, 2, V);
}

// ---------------------------------------------------------------------------------
// k-means

// Two groups on a line: rows 1, 3, 4 hold 0, 1, 2 (3 objects); rows 2, 5..10 hold
// 100..106 (7 objects). Seeds rows 1 and 2; the group of 7 becomes cluster 1 with centre
// 103, the group of 3 cluster 2 with centre 1; sum of squares 28 + 2 = 30.
const std::vector<double> kLine = {0, 100, 1, 2, 101, 102, 103, 104, 105, 106};

TEST_F(ClusterTest, KMeansTwoGroupsSeedZeroRenumbersBySize) {
  TMatrix M, Centres;
  FillRows(M, 1, kLine);
  TIntVector Assign, Sizes;
  const double SS = kMeansClustering(&M, 0, 0, 2, 0, &Centres, &Assign, &Sizes);
  EXPECT_EQ(SS, 30.0);
  ASSERT_EQ(Centres.NrOfColumns(), 1);
  ASSERT_EQ(Centres.NrOfRows(), 2);
  EXPECT_EQ(Centres.Elem(1, 1), 103.0);
  EXPECT_EQ(Centres.Elem(1, 2), 1.0);
  ASSERT_EQ(Sizes.NrOfElem(), 2);
  EXPECT_EQ(Sizes.Elem(1), 7);
  EXPECT_EQ(Sizes.Elem(2), 3);
  const std::array<int, 10> Expected = {2, 1, 2, 2, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(Assign.NrOfElem(), 10);
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(Assign.Elem(r), Expected[static_cast<size_t>(r - 1)]) << r;

  // The short form: seed 0, no sizes.
  TMatrix C2;
  TIntVector A2;
  EXPECT_EQ(kMeansClustering(&M, 0, 0, 2, &C2, &A2), 30.0);
  EXPECT_EQ(C2.Elem(1, 1), 103.0);
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(A2.Elem(r), Expected[static_cast<size_t>(r - 1)]);
}

TEST_F(ClusterTest, KMeansEveryRowItsOwnCluster) {
  TMatrix M, Centres;
  FillRows(M, 2, {3, 1, -2, 5, 7, 7, 0, 0, 4, -1});
  TIntVector Assign, Sizes;
  EXPECT_EQ(kMeansClustering(&M, 0, 0, 5, 0, &Centres, &Assign, &Sizes), 0.0);
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(Assign.Elem(r), r);
    EXPECT_EQ(Sizes.Elem(r), 1);
    EXPECT_EQ(Centres.Elem(1, r), M.Elem(1, r));
    EXPECT_EQ(Centres.Elem(2, r), M.Elem(2, r));
  }
}

// Progress: one step per pass (two passes for the line data: the first assigns, the
// second changes nothing).
TEST_F(ClusterTest, KMeansProgressOnePerPass) {
  TMatrix M, Centres;
  FillRows(M, 1, kLine);
  TIntVector Assign, Sizes;
  std::vector<double> Seen;
  MathFeedBackProc = [&](double P) { Seen.push_back(P); };
  const double Before = ProcStat;
  kMeansClustering(&M, 0, 0, 2, 0, &Centres, &Assign, &Sizes);
  EXPECT_EQ(ProcStat - Before, 2.0);
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0], Before + 1);
  EXPECT_EQ(Seen[1], Before + 2);
}

// An abort after the first pass: result 0 and the clusters keep their seed numbers.
TEST_F(ClusterTest, KMeansAbortReturnsZeroWithoutRenumbering) {
  TMatrix M, Centres;
  FillRows(M, 1, kLine);
  TIntVector Assign, Sizes;
  MathFeedBackProc = [](double) { AbortMathProc = true; };
  EXPECT_EQ(kMeansClustering(&M, 0, 0, 2, 0, &Centres, &Assign, &Sizes), 0.0);
  EXPECT_TRUE(AbortMathProc);
  EXPECT_EQ(Assign.Elem(1), 1);  // the group of 3 stays cluster 1
  EXPECT_EQ(Assign.Elem(2), 2);
  EXPECT_EQ(Sizes.Elem(1), 3);
  EXPECT_EQ(Sizes.Elem(2), 7);
  EXPECT_EQ(Centres.Elem(1, 1), 1.0);
  EXPECT_EQ(Centres.Elem(1, 2), 103.0);
}

// A second run on the same vectors starts from the previous assignment, which here is
// already the assignment of its first pass; it still delivers the means of the
// clusters (not the seed rows 100 and 0, which would give 96).
TEST_F(ClusterTest, KMeansRepeatedRunOnSameOutputs) {
  TMatrix M, Centres;
  FillRows(M, 1, {100, 0, 101, 102, 103, 104, 105, 106, 1, 2});
  TIntVector Assign, Sizes;
  for (int Run = 1; Run <= 2; ++Run) {
    EXPECT_EQ(kMeansClustering(&M, 0, 0, 2, 0, &Centres, &Assign, &Sizes), 30.0) << Run;
    EXPECT_EQ(Centres.Elem(1, 1), 103.0) << Run;
    EXPECT_EQ(Centres.Elem(1, 2), 1.0) << Run;
    EXPECT_EQ(Sizes.Elem(1), 7);
    EXPECT_EQ(Assign.Elem(1), 1);
    EXPECT_EQ(Assign.Elem(2), 2);
  }
}

// Seeded runs: whenever the seed rows drawn from the generator fall into the three
// different groups, the groups are recovered exactly; every seed gives the same result
// twice.
TEST_F(ClusterTest, KMeansSeededRecoversSeparatedGroups) {
  TMatrix M;
  FillGroups(M);
  const int N = 3 * kPerGroup;
  // The group means, summed in row order.
  double Mean[3][2] = {};
  for (int r = 1; r <= N; ++r)
    for (int c = 1; c <= 2; ++c) Mean[(r - 1) % 3][c - 1] += M.Elem(c, r);
  for (auto& G : Mean)
    for (double& v : G) v /= kPerGroup;
  int Recovered = 0;
  for (int Seed = 1; Seed <= 40; ++Seed) {
    RandSeed(static_cast<uint64_t>(Seed));
    std::array<bool, 3> Hit = {};
    for (int j = 0; j < 3; ++j) Hit[static_cast<size_t>(Random(N) % 3)] = true;
    TMatrix Centres, Centres2;
    TIntVector Assign, Sizes, Assign2, Sizes2;
    const double SS = kMeansClustering(&M, 0, 0, 3, Seed, &Centres, &Assign, &Sizes);
    const double SS2 = kMeansClustering(&M, 0, 0, 3, Seed, &Centres2, &Assign2, &Sizes2);
    EXPECT_EQ(SS, SS2) << Seed;
    if (!(Hit[0] && Hit[1] && Hit[2])) continue;
    ++Recovered;
    // Each group maps to one cluster, all of size 12.
    for (int g = 0; g < 3; ++g) {
      const int Cl = Assign.Elem(g + 1);
      for (int r = g + 1; r <= N; r += 3) EXPECT_EQ(Assign.Elem(r), Cl) << Seed;
      EXPECT_EQ(Sizes.Elem(Cl), kPerGroup);
      EXPECT_NEAR(Centres.Elem(1, Cl), Mean[g][0], 1e-12);
      EXPECT_NEAR(Centres.Elem(2, Cl), Mean[g][1], 1e-12);
    }
    EXPECT_NE(Assign.Elem(1), Assign.Elem(2));
    EXPECT_NE(Assign.Elem(1), Assign.Elem(3));
    EXPECT_NE(Assign.Elem(2), Assign.Elem(3));
    // Sum of squares against the group means, by hand.
    double Expected = 0.0;
    for (int r = 1; r <= N; ++r) {
      const int g = (r - 1) % 3;
      for (int c = 1; c <= 2; ++c) {
        const double d = M.Elem(c, r) - Mean[g][c - 1];
        Expected += d * d;
      }
    }
    EXPECT_NEAR(SS, Expected, 1e-9);
  }
  EXPECT_GE(Recovered, 3);
}

TEST_F(ClusterTest, KMeansErrors) {
  TMatrix M, Centres;
  FillRows(M, 1, {1, 2, 3});
  TIntVector Assign, Sizes;
  try {
    kMeansClustering(&M, 0, 0, 4, 0, &Centres, &Assign, &Sizes);
    FAIL() << "no exception";
  } catch (const ENUVMath2Error& E) {
    EXPECT_STREQ(E.what(), "kMeansClustering: number of clusters is greater than number of objects");
  }
  EXPECT_THROW(kMeansClustering(&M, 0, 0, 0, 0, &Centres, &Assign, &Sizes), ENUVMath2Error);
  EXPECT_THROW(kMeansClustering(&M, 0, 0, -3, 0, &Centres, &Assign, &Sizes), ENUVMath2Error);
  // Null arguments: 0, nothing changed.
  EXPECT_EQ(kMeansClustering(nullptr, 0, 0, 1, 0, &Centres, &Assign, &Sizes), 0.0);
  EXPECT_EQ(kMeansClustering(&M, 0, 0, 1, 0, nullptr, &Assign, &Sizes), 0.0);
  EXPECT_EQ(Assign.NrOfElem(), 1);
  // The same vector for assignment and sizes: the assignment wins.
  EXPECT_EQ(kMeansClustering(&M, 0, 0, 1, 0, &Centres, &Assign, &Assign), 2.0);
  EXPECT_EQ(Assign.NrOfElem(), 3);
}

// Rows whose distances are NaN go to cluster 1; nothing reads outside the clusters.
TEST_F(ClusterTest, KMeansNaNRows) {
  TMatrix M, Centres;
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  FillRows(M, 1, {NaN, 5, 6});
  TIntVector Assign, Sizes;
  const double SS = kMeansClustering(&M, 0, 0, 2, 0, &Centres, &Assign, &Sizes);
  EXPECT_TRUE(std::isnan(SS));
  for (int r = 1; r <= 3; ++r) EXPECT_GE(Assign.Elem(r), 1);
  for (int r = 1; r <= 3; ++r) EXPECT_LE(Assign.Elem(r), 2);
}

TEST(KMeansEstimatedSteps, Formula) {
  // Values of the formula computed independently.
  EXPECT_EQ(kMeansEstimatedSteps(10000, 10, 10), 45);      // 45.472
  EXPECT_EQ(kMeansEstimatedSteps(100000, 8, 10), 175);     // 174.825
  EXPECT_EQ(kMeansEstimatedSteps(50000, 100, 5), 403);     // 403.449
  EXPECT_EQ(kMeansEstimatedSteps(100, 2, 3), 10);          // -98.85 -> at least 10
  EXPECT_EQ(kMeansEstimatedSteps(1000000, 50, 20), 10);    // negative
  EXPECT_EQ(kMeansEstimatedSteps(-5, 3, 2), 10);           // NaN
}

}  // namespace
}  // namespace nuv
