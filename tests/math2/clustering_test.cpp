// Clustering and nearest neighbours: k-means on separated groups (seeded and unseeded),
// renumbering, progress, abort and errors; hierarchical clustering on hand-checked
// point sets for every linkage rule and against a plain reference implementation;
// centroid agglomeration and its temporary file; nearest neighbours, kNN estimates,
// mean kNN distances and Gaussian kernels against brute force and hand values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// ---------------------------------------------------------------------------------
// nearest neighbours

// Uniform values in [0, 1) from a fixed generator (the test's own).
std::vector<double> RandomTable(size_t Count, uint64_t Seed) {
  std::vector<double> V(Count);
  uint64_t x = Seed * 0x9E3779B97F4A7C15ull + 1;
  for (double& v : V) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    v = static_cast<double>(x >> 11) * 0x1.0p-53;
  }
  return V;
}

// ---------------------------------------------------------------------------------
// centroid agglomeration (the tests run in a fresh temporary working directory, to
// see that nothing is written there)

class FindCentersTest : public ClusterTest {
 protected:
  void SetUp() override {
    ClusterTest::SetUp();
    Saved = std::filesystem::current_path();
    Dir = std::filesystem::temp_directory_path() /
          ("nuv_findcenters_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(Dir);
    std::filesystem::current_path(Dir);
  }
  void TearDown() override {
    std::filesystem::current_path(Saved);
    std::filesystem::remove_all(Dir);
    ClusterTest::TearDown();
  }
  bool TempFileThere() const { return std::filesystem::exists(Dir / "MAT.$$$"); }
  std::filesystem::path Saved, Dir;
};

struct TCentersCase {
  std::vector<double> Points;  // 1-D objects
  int First, Last, m;
  std::vector<double> Centres;
  double MeanDist;
};

// 0, 1, 10, 12 -> 2: {0, 1} -> 0.5 (weight 2), 12 moves into slot 2; then {12, 10} ->
// 11: centres 0.5, 11, mean distance 10.5.
// 0, 1, 2, 100 -> 2: {0, 1} -> 0.5 (weight 2), then 0.5 with 2 -> (2*0.5 + 2)/3 = 1.
// Rows 2..4 of 50, 0, 1, 10, 60 -> 2: as the first case without its 12.
// Far apart (squared distances above 1e10): 0, 1e6, 3e6 -> 5e5, 3e6, mean 2.5e6.
const TCentersCase kCentersCases[] = {
    {{0, 1, 10, 12}, 1, 4, 2, {0.5, 11}, 10.5},
    {{0, 1, 2, 100}, 0, 0, 2, {1, 100}, 99},
    {{50, 0, 1, 10, 60}, 2, 4, 2, {0.5, 10}, 9.5},
    {{50, 0, 1, 10, 60}, 4, 2, 2, {0.5, 10}, 9.5},
    {{0, 1e6, 3e6}, 1, 3, 2, {5e5, 3e6}, 2.5e6},
    {{3, 8}, 1, 2, 1, {5.5}, 0.0},
    {{3, 8, 1}, 1, 3, 5, {3, 8, 1}, (2 + 5 + 2) / 3.0},  // more centres than objects
};

TEST_F(FindCentersTest, HandCheckedCentres) {
  for (const TCentersCase& C : kCentersCases) {
    TMatrix M, Centres;
    FillRows(M, 1, C.Points);
    M.SetDataID("data");
    Centres.Resize(1, C.m);
    Centres.Fill(-1.0);
    int Changes = 0;
    M.SetOnChange([&](TObject*) { ++Changes; });
    double MD = -1;
    const double Before = ProcStat;
    FindCenters(&M, C.First, C.Last, C.m, &Centres, MD);
    for (size_t i = 0; i < C.Centres.size(); ++i)
      EXPECT_DOUBLE_EQ(Centres.Elem(1, static_cast<int>(i) + 1), C.Centres[i]) << C.Points.size() << " " << i;
    EXPECT_DOUBLE_EQ(MD, C.MeanDist);
    int First = C.First, Last = C.Last;
    M.MakeValidRowRange(First, Last);
    EXPECT_EQ(ProcStat - Before, std::max(0, Last - First + 1 - C.m));
    // The data are as before, reloaded once; the file is gone.
    ASSERT_EQ(M.NrOfRows(), static_cast<int>(C.Points.size()));
    for (size_t i = 0; i < C.Points.size(); ++i) EXPECT_EQ(M.Elem(1, static_cast<int>(i) + 1), C.Points[i]);
    EXPECT_EQ(M.DataID(), "data");
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(TempFileThere());
  }
}

// Two dimensions, a centres matrix wider than the data (extra columns 0) and one row
// short (the last centre is dropped). (0, 0) and (0, 2) merge first (the first of two
// pairs at squared distance 4) and (30, 0) moves into the second slot; then (10, 10)
// and (10, 12).
TEST_F(FindCentersTest, CentresMatrixShape) {
  TMatrix M, Centres;
  FillRows(M, 2, {0, 0, 0, 2, 10, 10, 10, 12, 30, 0});
  Centres.Resize(3, 2);
  Centres.Fill(-1.0);
  double MD = 0;
  FindCenters(&M, 0, 0, 3, &Centres, MD);
  EXPECT_EQ(Centres.Elem(1, 1), 0.0);
  EXPECT_EQ(Centres.Elem(2, 1), 1.0);
  EXPECT_EQ(Centres.Elem(3, 1), 0.0);
  EXPECT_EQ(Centres.Elem(1, 2), 30.0);  // the last object moved into the merged slot
  EXPECT_EQ(Centres.Elem(2, 2), 0.0);
  // Centres (0, 1), (30, 0), (10, 11): nearest distances sqrt(200), sqrt(521), sqrt(200).
  EXPECT_DOUBLE_EQ(MD, (2 * std::sqrt(200.0) + std::sqrt(521.0)) / 3);
  EXPECT_FALSE(TempFileThere());
}

// Nothing in the working directory matters or is touched: a file of the name an
// earlier version used for its snapshot stays as it is, the result is computed all
// the same, and during the computation no file appears there.
TEST_F(FindCentersTest, WorkingDirectoryIsNeitherReadNorWritten) {
  {
    std::ofstream Out(Dir / "MAT.$$$", std::ios::binary);
    Out << "somebody else's file";
  }
  size_t MaxEntries = 0;
  int Steps = 0;
  MathFeedBackProc = [&](double) {
    ++Steps;
    MaxEntries = std::max<size_t>(MaxEntries, std::distance(std::filesystem::directory_iterator(Dir),
                                                            std::filesystem::directory_iterator()));
  };
  TMatrix M, Centres;
  FillRows(M, 1, {0, 1, 10, 12});
  Centres.Resize(1, 2);
  Centres.Fill(-1.0);
  double MD = -1;
  FindCenters(&M, 1, 4, 2, &Centres, MD);
  EXPECT_EQ(Centres.Elem(1, 1), 0.5);
  EXPECT_EQ(Centres.Elem(1, 2), 11.0);
  EXPECT_EQ(MD, 10.5);
  EXPECT_EQ(Steps, 2);
  EXPECT_EQ(MaxEntries, 1u);  // only the file that was there before
  std::ifstream In(Dir / "MAT.$$$", std::ios::binary);
  std::string Content((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Content, "somebody else's file");
}

// A working directory that cannot be written to does not matter either.
TEST_F(FindCentersTest, ReadOnlyWorkingDirectory) {
  std::filesystem::permissions(Dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  TMatrix M, Centres;
  FillRows(M, 1, {0, 1, 2, 100});
  Centres.Resize(1, 2);
  double MD = -1;
  FindCenters(&M, 0, 0, 2, &Centres, MD);
  std::filesystem::permissions(Dir, std::filesystem::perms::owner_all);
  EXPECT_EQ(Centres.Elem(1, 1), 1.0);
  EXPECT_EQ(Centres.Elem(1, 2), 100.0);
  EXPECT_EQ(MD, 99.0);
  EXPECT_TRUE(std::filesystem::is_empty(Dir));
}

// An exception from the data matrix's change handler during the reload still removes
// the file; degenerate arguments write no file.
TEST_F(FindCentersTest, FileRemovedOnEveryWayOut) {
  TMatrix M, Centres;
  FillRows(M, 1, {0, 1, 10, 12});
  Centres.Resize(1, 2);
  M.SetOnChange([](TObject*) { throw ENUVMath2Error("handler"); });
  double MD = 0;
  EXPECT_THROW(FindCenters(&M, 1, 4, 2, &Centres, MD), ENUVMath2Error);
  EXPECT_FALSE(TempFileThere());
  M.SetOnChange(nullptr);
  FindCenters(&M, 1, 4, 0, &Centres, MD);
  FindCenters(nullptr, 1, 4, 2, &Centres, MD);
  FindCenters(&M, 1, 4, 2, nullptr, MD);
  M.Resize(1, 0);
  FindCenters(&M, 0, 0, 2, &Centres, MD);
  EXPECT_EQ(MD, 0.0);
  EXPECT_FALSE(TempFileThere());
}

// ---------------------------------------------------------------------------------
// hierarchical clustering

struct TAgglomResult {
  int Ret = 0;
  std::vector<std::array<int, 3>> Dend;
  std::vector<double> Dist, Pos;
};

TAgglomResult RunAgglom(TMatrix& M, TClusterMethod Method, double Alpha, TDistMode Mode = TDistMode::dmEuclid) {
  TIntMatrix Dend;
  TVector MD, NP;
  TAgglomResult R;
  R.Ret = AgglomClustering(nullptr, &M, Mode, Method, Alpha, &Dend, &MD, &NP, nullptr, nullptr);
  for (int s = 1; s <= Dend.NrOfRows(); ++s) R.Dend.push_back({Dend.Elem(1, s), Dend.Elem(2, s), Dend.Elem(3, s)});
  for (int i = 1; i <= MD.NrOfElem(); ++i) R.Dist.push_back(MD.Elem(i));
  for (int i = 1; i <= NP.NrOfElem(); ++i) R.Pos.push_back(NP.Elem(i));
  return R;
}

struct TAgglomCase {
  const char* Name;
  std::vector<double> Points;  // 1-D objects
  TClusterMethod Method;
  double Alpha;
  std::vector<std::array<int, 3>> Dend;
  std::vector<double> Dist;
  std::vector<double> Pos;  // leaves 1..n, then inner nodes
};

// Hand-computed merges. Points 0, 1, 3, 7: D12 = 1, D13 = 3, D14 = 7, D23 = 2, D24 = 6,
// D34 = 4; every rule merges {1, 2} first, then adds 3, then 4, so the layout is that
// of single linkage: leaves 3, 2, 1, 4 at 1..4, nodes 2.5, 1.75, 2.875.
// Ward: step 2 distances (3*2 + 2*2 - 1)/3 = 3 and (7*2 + 6*2 - 1)/3 = 25/3; step 3
// (25/3 * 3 + 4 * 2 - 3 * 1) / 4 = 7.5. UPGMA step 3: 6.5 * 2/3 + 4/3 = 17/3.
// Flexible 0.75: 0.75 * 5 - 0.5 = 3.25, 0.75 * 13 - 0.5 = 9.25; then
// 0.75 * 13.25 - 0.5 * 3.25 = 8.3125. Flexible 1.5 (becomes 1): 4, 12, then a tie of
// D(5, 3) = D(3, 4) = 4 won by the first pair, and 16 - 4 = 12.
// Points 0, 4, 6, 10, 11 (single): (4, 5) at 1, (2, 3) at 2, then a tie at 4 between
// {1}-{2,3} and {2,3}-{4,5} won by the first slot pair, (1, 7) then (8, 6); leaf order
// 3, 2, 1, 5, 4.
const std::vector<double> kLayout4 = {3, 2, 1, 4, 2.5, 1.75, 2.875};
const std::vector<std::array<int, 3>> kDend4 = {{1, 2, 5}, {5, 3, 6}, {6, 4, 7}};

const TAgglomCase kAgglomCases[] = {
    {"single", {0, 1, 3, 7}, TClusterMethod::cmSingleLink, 0, kDend4, {1, 2, 4}, kLayout4},
    {"complete", {0, 1, 3, 7}, TClusterMethod::cmCompleteLink, 0, kDend4, {1, 3, 7}, kLayout4},
    {"ward", {0, 1, 3, 7}, TClusterMethod::cmWard, 0, kDend4, {1, 3, 7.5}, kLayout4},
    {"average", {0, 1, 3, 7}, TClusterMethod::cmAvgLink, 0, kDend4, {1, 2.5, 5.25}, kLayout4},
    {"upgma", {0, 1, 3, 7}, TClusterMethod::cmUpgma, 0, kDend4, {1, 2.5, 17.0 / 3}, kLayout4},
    {"flex 0.2 = average", {0, 1, 3, 7}, TClusterMethod::cmFlexLink, 0.2, kDend4, {1, 2.5, 5.25}, kLayout4},
    {"flex NaN = average", {0, 1, 3, 7}, TClusterMethod::cmFlexLink, std::numeric_limits<double>::quiet_NaN(),
     kDend4, {1, 2.5, 5.25}, kLayout4},
    {"flex 0.75", {0, 1, 3, 7}, TClusterMethod::cmFlexLink, 0.75, kDend4, {1, 3.25, 8.3125}, kLayout4},
    {"flex 1.5 = 1", {0, 1, 3, 7}, TClusterMethod::cmFlexLink, 1.5, kDend4, {1, 4, 12}, kLayout4},
    {"single 5",
     {0, 4, 6, 10, 11},
     TClusterMethod::cmSingleLink,
     0,
     {{4, 5, 6}, {2, 3, 7}, {1, 7, 8}, {8, 6, 9}},
     {1, 2, 4, 4},
     {3, 2, 1, 5, 4, 4.5, 1.5, 2.25, 3.375}},
    {"complete 5",
     {0, 4, 6, 10, 11},
     TClusterMethod::cmCompleteLink,
     0,
     {{4, 5, 6}, {2, 3, 7}, {1, 7, 8}, {8, 6, 9}},
     {1, 2, 6, 11},
     {3, 2, 1, 5, 4, 4.5, 1.5, 2.25, 3.375}},
};

TEST_F(ClusterTest, AgglomHandChecked) {
  for (const TAgglomCase& C : kAgglomCases) {
    TMatrix M;
    FillRows(M, 1, C.Points);
    const TAgglomResult R = RunAgglom(M, C.Method, C.Alpha);
    EXPECT_EQ(R.Ret, 0) << C.Name;
    EXPECT_EQ(R.Dend, C.Dend) << C.Name;
    ASSERT_EQ(R.Dist.size(), C.Dist.size()) << C.Name;
    for (size_t i = 0; i < C.Dist.size(); ++i) EXPECT_NEAR(R.Dist[i], C.Dist[i], 1e-14) << C.Name << " " << i;
    EXPECT_EQ(R.Pos, C.Pos) << C.Name;
  }
}

// A plain implementation: all pairs searched in row-major order every step, the
// Lance-Williams distances computed from the distances before the merge.
TAgglomResult ReferenceAgglom(std::vector<std::vector<double>> D, TClusterMethod Method, double Alpha) {
  const int n = static_cast<int>(D.size());
  std::vector<int> Id(static_cast<size_t>(n));
  std::vector<double> Sz(static_cast<size_t>(n), 1.0);
  for (int i = 0; i < n; ++i) Id[static_cast<size_t>(i)] = i + 1;
  TAgglomResult R;
  for (int s = 1; s < n; ++s) {
    double Best = uc_MaxReal;
    size_t f = 0, g = 0;
    for (size_t a = 0; a < Id.size(); ++a)
      for (size_t b = a + 1; b < Id.size(); ++b)
        if (Id[a] > 0 && Id[b] > 0 && D[a][b] < Best) {
          Best = D[a][b];
          f = a;
          g = b;
        }
    if (f == g) {  // no distance below uc_MaxReal: the first two active slots
      while (Id[f] == 0) ++f;
      g = f + 1;
      while (Id[g] == 0) ++g;
      Best = D[f][g];
    }
    R.Dend.push_back({Id[f], Id[g], n + s});
    R.Dist.push_back(Best);
    std::vector<double> New(static_cast<size_t>(n));
    for (size_t k = 0; k < Id.size(); ++k) {
      const double Fk = D[f][k], Gk = D[g][k], nf = Sz[f], ng = Sz[g], nk = Sz[k];
      switch (Method) {
        case TClusterMethod::cmSingleLink: New[k] = std::min(Fk, Gk); break;
        case TClusterMethod::cmCompleteLink: New[k] = std::max(Fk, Gk); break;
        case TClusterMethod::cmWard: New[k] = (Fk * (nf + nk) + Gk * (ng + nk) - Best * nk) / (nf + ng + nk); break;
        case TClusterMethod::cmAvgLink: New[k] = (Fk + Gk) / 2; break;
        case TClusterMethod::cmFlexLink: New[k] = Alpha * (Fk + Gk) + (1 - 2 * Alpha) * Best; break;
        default: New[k] = Fk * nf / (nf + ng) + Gk * ng / (nf + ng); break;
      }
    }
    for (size_t k = 0; k < Id.size(); ++k) {
      D[k][g] = New[k];
      D[g][k] = New[k];
    }
    Id[g] = n + s;
    Sz[g] += Sz[f];
    Id[f] = 0;
    Sz[f] = 0;
  }
  return R;
}

TAgglomResult ReferenceAgglom(const TMatrix& M, TClusterMethod Method, double Alpha) {
  const int n = M.NrOfRows();
  std::vector<std::vector<double>> D(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double S = 0.0;
      for (int c = 1; c <= M.NrOfColumns(); ++c) S += (M.Elem(c, i + 1) - M.Elem(c, j + 1)) * (M.Elem(c, i + 1) - M.Elem(c, j + 1));
      D[static_cast<size_t>(i)][static_cast<size_t>(j)] = std::sqrt(S);
    }
  return ReferenceAgglom(std::move(D), Method, Alpha);
}

TEST_F(ClusterTest, AgglomAgainstReference) {
  const TClusterMethod Methods[] = {TClusterMethod::cmSingleLink, TClusterMethod::cmCompleteLink,
                                    TClusterMethod::cmWard,       TClusterMethod::cmAvgLink,
                                    TClusterMethod::cmFlexLink,   TClusterMethod::cmUpgma};
  for (int Data = 0; Data < 3; ++Data) {
    TMatrix M;
    std::vector<double> V = RandomTable(70 * 2, static_cast<uint64_t>(40 + Data));
    if (Data == 1)  // coarse integer grid: many equal distances
      for (double& v : V) v = std::floor(v * 5);
    if (Data == 2)  // duplicates
      for (size_t i = 20; i < 40; ++i) V[i] = V[i - 20];
    FillRows(M, 2, V);
    for (TClusterMethod Method : Methods) {
      const TAgglomResult R = RunAgglom(M, Method, 0.6);
      const TAgglomResult Ref = ReferenceAgglom(M, Method, 0.6);
      EXPECT_EQ(R.Dend, Ref.Dend) << Data << " " << static_cast<int>(Method);
      EXPECT_EQ(R.Dist, Ref.Dist) << Data << " " << static_cast<int>(Method);
      // Inner node positions are the means of their children's.
      ASSERT_EQ(R.Pos.size(), 139u);
      std::vector<double> Leaves(R.Pos.begin(), R.Pos.begin() + 70);
      std::sort(Leaves.begin(), Leaves.end());
      for (int i = 0; i < 70; ++i) EXPECT_EQ(Leaves[static_cast<size_t>(i)], i + 1.0);
      for (int s = 1; s <= 69; ++s) {
        const auto& Row = R.Dend[static_cast<size_t>(s - 1)];
        EXPECT_EQ(R.Pos[static_cast<size_t>(70 + s - 1)],
                  (R.Pos[static_cast<size_t>(Row[0] - 1)] + R.Pos[static_cast<size_t>(Row[1] - 1)]) / 2);
      }
    }
  }
}

// Many equal distances: small integer coordinates under the Manhattan and squared
// Euclidean distances (exact integers), and a user distance with few values (not a
// metric), plus distances that the fast searches leave to the plain one (a NaN,
// -0.0, values at or beyond uc_MaxReal). Every rule must give the plain search's
// merges, ids and heights bit for bit, whatever way it finds them (the larger cases
// also pack the cached search's working array, some of them more than once).
TEST_F(ClusterTest, AgglomManyTiesAgainstReference) {
  const TClusterMethod Methods[] = {TClusterMethod::cmSingleLink, TClusterMethod::cmCompleteLink,
                                    TClusterMethod::cmWard,       TClusterMethod::cmAvgLink,
                                    TClusterMethod::cmFlexLink,   TClusterMethod::cmUpgma};
  struct TTieCase {
    int n, Cols, Range;  // objects, variables, coordinates 0..Range-1 (0: user distances)
    TDistMode Mode;
    int Odd;  // 0: none; user distances 1: a NaN, 2: -0.0, 3: 1e300 and infinity; data 4: a NaN, 5: infinity
  };
  const TTieCase Cases[] = {
      {3, 1, 2, TDistMode::dmManhattan, 0},    {9, 2, 2, TDistMode::dmManhattan, 0},
      {40, 2, 3, TDistMode::dmManhattan, 0},   {120, 3, 3, TDistMode::dmEuclidSqr, 0},
      {150, 2, 5, TDistMode::dmEuclidSqr, 0},  {150, 1, 4, TDistMode::dmManhattan, 0},
      {90, 0, 0, TDistMode::dmUserDef, 0},     {60, 0, 0, TDistMode::dmUserDef, 1},
      {60, 0, 0, TDistMode::dmUserDef, 2},     {60, 0, 0, TDistMode::dmUserDef, 3},
      {100, 4, 2, TDistMode::dmEuclid, 0},     {40, 2, 3, TDistMode::dmManhattan, 4},
      {40, 2, 3, TDistMode::dmEuclid, 5},      {300, 2, 4, TDistMode::dmManhattan, 0},
      {140, 0, 0, TDistMode::dmUserDef, 2},    {140, 0, 0, TDistMode::dmUserDef, 3},
  };
  uint64_t Seed = 7;
  for (const TTieCase& C : Cases) {
    for (int Rep = 0; Rep < 3; ++Rep) {
      ++Seed;
      TMatrix M;
      std::vector<double> V = RandomTable(static_cast<size_t>(C.n * std::max(C.Cols, 1)), Seed);
      for (double& v : V) v = std::floor(v * std::max(C.Range, 1));
      FillRows(M, std::max(C.Cols, 1), V);
      if (C.Odd == 4) M.SetElem(1, 5, std::numeric_limits<double>::quiet_NaN());
      if (C.Odd == 5) M.SetElem(2, 9, std::numeric_limits<double>::infinity());
      // User distances: a symmetric table of values 1..4 (odd entries placed below).
      std::vector<double> U = RandomTable(static_cast<size_t>(C.n * C.n), Seed + 1000);
      auto UserDist = [&](int i, int j) {
        const int a = std::min(i, j), b = std::max(i, j);
        double d = 1.0 + std::floor(U[static_cast<size_t>((a - 1) * C.n + (b - 1))] * 4);
        if (C.Odd == 1 && a == 3 && b == 7) d = std::numeric_limits<double>::quiet_NaN();
        if (C.Odd == 2 && (a == 2 || a == 5)) d = -0.0;
        if (C.Odd == 2 && a == 4) d = 0.0;
        if (C.Odd == 3 && a == 1) d = b % 2 ? 1e300 : std::numeric_limits<double>::infinity();
        return d;
      };
      const TOnCalcDistanceEvent Event = [&](TObject*, int r1, int r2, double& d) { d = UserDist(r1, r2); };
      TMatrix DM;
      DM.Resize(C.n, C.n);
      {
        TMatrix Copy;
        Copy.Assign(&M);
        Copy.SetOnCalcDistance(Event);
        ASSERT_EQ(Copy.CalcDistMat(C.Mode, &DM), 0);
      }
      std::vector<std::vector<double>> D(static_cast<size_t>(C.n), std::vector<double>(static_cast<size_t>(C.n)));
      for (int i = 0; i < C.n; ++i)
        for (int j = 0; j < C.n; ++j) D[static_cast<size_t>(i)][static_cast<size_t>(j)] = DM.Elem(j + 1, i + 1);
      for (TClusterMethod Method : Methods) {
        TIntMatrix Dend;
        TVector MD, NP;
        ASSERT_EQ(AgglomClustering(nullptr, &M, C.Mode, Method, 0.7, &Dend, &MD, &NP, nullptr, Event), 0);
        const TAgglomResult Ref = ReferenceAgglom(D, Method, 0.7);
        ASSERT_EQ(Dend.NrOfRows(), C.n - 1);
        int Bad = 0;
        for (int s = 1; s < C.n; ++s) {
          const auto& Row = Ref.Dend[static_cast<size_t>(s - 1)];
          for (int c = 1; c <= 3; ++c) Bad += Dend.Elem(c, s) != Row[static_cast<size_t>(c - 1)];
          const double a = MD.Elem(s), b = Ref.Dist[static_cast<size_t>(s - 1)];
          Bad += std::memcmp(&a, &b, sizeof a) != 0;
        }
        EXPECT_EQ(Bad, 0) << "n " << C.n << " mode " << static_cast<int>(C.Mode) << " odd " << C.Odd << " rep "
                          << Rep << " method " << static_cast<int>(Method);
      }
    }
  }
}

TEST_F(ClusterTest, AgglomFeedbackEventAndAbort) {
  TMatrix M;
  FillRows(M, 1, {0, 1, 3, 7, 20});
  // The data matrix's own distance handler is replaced during the call and restored.
  int OwnCalls = 0, GivenCalls = 0;
  M.SetOnCalcDistance([&](TObject*, int, int, double& d) {
    ++OwnCalls;
    d = 1.0;
  });
  TObject Sender;
  std::vector<std::pair<double, double>> Seen;
  TIntMatrix Dend;
  TVector MD, NP;
  AbortMathProc = true;  // cleared at the start
  const double Before = ProcStat;
  const int Ret = AgglomClustering(
      &Sender, &M, TDistMode::dmUserDef, TClusterMethod::cmSingleLink, 0.5, &Dend, &MD, &NP,
      [&](TObject* S, double Pct, double PS) {
        EXPECT_EQ(S, &Sender);
        Seen.emplace_back(Pct, PS);
      },
      [&](TObject* S, int r1, int r2, double& d) {
        EXPECT_EQ(S, &M);
        ++GivenCalls;
        d = std::fabs(M.Elem(1, r1) - M.Elem(1, r2)) * 2;
      });
  EXPECT_EQ(Ret, 0);
  EXPECT_EQ(OwnCalls, 0);
  EXPECT_EQ(GivenCalls, 10);
  EXPECT_EQ(MD.Elem(1), 2.0);
  EXPECT_EQ(MD.Elem(4), 26.0);
  ASSERT_EQ(Seen.size(), 5u);
  EXPECT_EQ(Seen[0], std::make_pair(0.0, Before));
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(Seen[static_cast<size_t>(s)], std::make_pair(100.0 * s / 5, Before + s));
  double d = 0;
  M.OnCalcDistance()(nullptr, 1, 2, d);
  EXPECT_EQ(d, 1.0);

  // Abort from the feedback at step 2: -1, outputs cleared.
  const int Ret2 = AgglomClustering(
      nullptr, &M, TDistMode::dmEuclid, TClusterMethod::cmWard, 0.5, &Dend, &MD, &NP,
      [](TObject*, double Pct, double) {
        if (Pct >= 40) AbortMathProc = true;
      },
      nullptr);
  EXPECT_EQ(Ret2, -1);
  EXPECT_EQ(Dend.NrOfRows(), 4);
  for (int s = 1; s <= 4; ++s)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(Dend.Elem(c, s), 0);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(MD.Elem(i), 0.0);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(NP.Elem(i), 0.0);
  EXPECT_TRUE(MD.IsEmpty());
}

TEST_F(ClusterTest, AgglomSmallAndOddInputs) {
  TMatrix M;
  TIntMatrix Dend;
  TVector MD, NP;
  // One object: one leaf at position 1, no merges.
  FillRows(M, 2, {4, 5});
  EXPECT_EQ(AgglomClustering(nullptr, &M, TDistMode::dmEuclid, TClusterMethod::cmWard, 0.5, &Dend, &MD, &NP,
                             nullptr, nullptr),
            0);
  EXPECT_EQ(Dend.NrOfRows(), 0);
  EXPECT_EQ(NP.NrOfElem(), 1);
  EXPECT_EQ(NP.Elem(1), 1.0);
  // No objects.
  M.Resize(2, 0);
  EXPECT_EQ(AgglomClustering(nullptr, &M, TDistMode::dmEuclid, TClusterMethod::cmWard, 0.5, &Dend, &MD, &NP,
                             nullptr, nullptr),
            0);
  EXPECT_EQ(Dend.NrOfColumns(), 3);
  EXPECT_EQ(Dend.NrOfRows(), 0);
  // Null data or outputs.
  EXPECT_EQ(AgglomClustering(nullptr, nullptr, TDistMode::dmEuclid, TClusterMethod::cmWard, 0.5, &Dend, &MD, &NP,
                             nullptr, nullptr),
            0);
  FillRows(M, 1, {0, 1, 3, 7});
  EXPECT_EQ(AgglomClustering(nullptr, &M, TDistMode::dmEuclid, TClusterMethod::cmSingleLink, 0.5, nullptr, nullptr,
                             &NP, nullptr, nullptr),
            0);
  EXPECT_EQ(NP.Elem(7), 2.875);
  // NaN objects: every merge names two live nodes.
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  FillRows(M, 1, {NaN, 1, NaN, 2, 5});
  for (int Method = 0; Method <= 6; ++Method) {
    const TAgglomResult R = RunAgglom(M, static_cast<TClusterMethod>(Method), 0.5);
    ASSERT_EQ(R.Dend.size(), 4u);
    std::vector<bool> Used(10, false);
    for (size_t s = 0; s < 4; ++s) {
      for (int c = 0; c < 2; ++c) {
        const int Node = R.Dend[s][static_cast<size_t>(c)];
        ASSERT_GE(Node, 1);
        ASSERT_LT(Node, 6 + static_cast<int>(s));
        EXPECT_FALSE(Used[static_cast<size_t>(Node)]);
        Used[static_cast<size_t>(Node)] = true;
      }
    }
  }
}

TEST(ClusterMethodID, Names) {
  EXPECT_EQ(ClusterMethodID[static_cast<size_t>(TClusterMethod::cmSingleLink)], "single linkage");
  EXPECT_EQ(ClusterMethodID[static_cast<size_t>(TClusterMethod::cmCompleteLink)], "complete linkage");
  EXPECT_EQ(ClusterMethodID[static_cast<size_t>(TClusterMethod::cmWard)], "Ward's method");
  EXPECT_EQ(ClusterMethodID[static_cast<size_t>(TClusterMethod::cmAvgLink)], "average linkage");
  EXPECT_EQ(ClusterMethodID[static_cast<size_t>(TClusterMethod::cmFlexLink)], "flexible strategy");
  EXPECT_EQ(ClusterMethodID[static_cast<size_t>(TClusterMethod::cmUpgma)], "unweighted pair group");
}

// Brute force: (distance, row) of the rows First..Last to the query, ascending by
// distance, a later row first among equal distances.
std::vector<std::pair<double, int>> BruteNeighbors(const TMatrix& M, int First, int Last, const std::vector<double>& Q) {
  std::vector<std::pair<double, int>> All;
  for (int r = First; r <= Last; ++r) {
    double S = 0.0;
    for (size_t c = 0; c < Q.size(); ++c) {
      const double d = M.Elem(static_cast<int>(c) + 1, r) - Q[c];
      S += d * d;
    }
    All.emplace_back(std::sqrt(S), r);
  }
  std::stable_sort(All.begin(), All.end(), [](const auto& a, const auto& b) {
    return a.first < b.first || (a.first == b.first && a.second > b.second);
  });
  return All;
}

void ToVector(TVector& V, const std::vector<double>& X) {
  V.Resize(static_cast<int>(X.size()));
  for (size_t i = 0; i < X.size(); ++i) V.SetElem(static_cast<int>(i) + 1, X[i]);
}

TEST(NearestNeighbors, AgainstBruteForce) {
  struct TCase {
    int Rows, Cols, k, First, Last;
  };
  const TCase Cases[] = {{50, 3, 5, 1, 50}, {200, 4, 17, 0, 0}, {120, 2, 10, 30, 90}, {40, 5, 40, 1, 40},
                         {300, 3, 150, 1, 300}, {60, 2, 7, 50, 10}};
  int Seed = 1;
  for (const TCase& C : Cases) {
    TMatrix M;
    FillRows(M, C.Cols, RandomTable(static_cast<size_t>(C.Rows * C.Cols), static_cast<uint64_t>(Seed++)));
    const std::vector<double> Q = RandomTable(static_cast<size_t>(C.Cols), 999);
    TVector Query;
    ToVector(Query, Q);
    const int Kept = std::min({C.k, 100, C.Rows});
    TMatrix R;
    R.Resize(2, Kept + 1);
    R.Fill(-7.0);
    FindNearestNeighbors(C.k, &M, C.First, C.Last, &Query, &R, nullptr);
    int First = C.First, Last = C.Last;
    M.MakeValidRowRange(First, Last);
    const auto B = BruteNeighbors(M, First, Last, Q);
    for (int i = 1; i <= Kept; ++i) {
      if (static_cast<size_t>(i) <= B.size()) {
        EXPECT_EQ(R.Elem(1, i), B[static_cast<size_t>(i - 1)].second) << C.Rows << " " << i;
        EXPECT_NEAR(R.Elem(2, i), B[static_cast<size_t>(i - 1)].first, 1e-15) << i;
      } else {  // fewer objects in the range than k
        EXPECT_EQ(R.Elem(1, i), 0.0);
        EXPECT_EQ(R.Elem(2, i), uc_MaxReal);
      }
    }
    EXPECT_EQ(R.Elem(1, Kept + 1), -7.0);  // k capped at 100 and at the rows
  }
}

TEST(NearestNeighbors, TiesLaterRowFirstAndLongQuery) {
  TMatrix M;
  FillRows(M, 1, {1, 3, 1, 5});
  TVector Q;
  ToVector(Q, {2});
  TMatrix R;
  R.Resize(2, 4);
  FindNearestNeighbors(4, &M, 1, 4, &Q, &R, nullptr);
  const double Ix[4] = {3, 2, 1, 4}, D[4] = {1, 1, 1, 3};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(R.Elem(1, i), Ix[i - 1]);
    EXPECT_EQ(R.Elem(2, i), D[i - 1]);
  }
  // A query longer than the rows: the missing columns count as 0.
  FillRows(M, 1, {0, 3});
  ToVector(Q, {0, 4});
  R.Resize(2, 2);
  FindNearestNeighbors(2, &M, 0, 0, &Q, &R, nullptr);
  EXPECT_EQ(R.Elem(1, 1), 1.0);
  EXPECT_EQ(R.Elem(2, 1), 4.0);
  EXPECT_EQ(R.Elem(1, 2), 2.0);
  EXPECT_EQ(R.Elem(2, 2), 5.0);
}

double DistToSeven(int r) { return std::fabs(r - 7.0); }

TEST(NearestNeighbors, DistanceFunction) {
  TMatrix M;
  M.Resize(1, 20);
  TMatrix R;
  R.Resize(2, 5);
  FindNearestNeighbors(5, &M, 1, 20, nullptr, &R, DistToSeven);
  const double Ix[5] = {7, 8, 6, 9, 5}, D[5] = {0, 1, 1, 2, 2};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(R.Elem(1, i), Ix[i - 1]);
    EXPECT_EQ(R.Elem(2, i), D[i - 1]);
  }
  // Only the rows of the range are asked.
  std::vector<int> Asked;
  FindNearestNeighbors(2, &M, 12, 15, nullptr, &R, [&](int r) {
    Asked.push_back(r);
    return 1.0 / r;
  });
  EXPECT_EQ(Asked, (std::vector<int>{12, 13, 14, 15}));
  EXPECT_EQ(R.Elem(1, 1), 15.0);
  EXPECT_EQ(R.Elem(1, 2), 14.0);
  // Nothing without a query and a function, for k < 1, or null matrices.
  R.Fill(-1.0);
  FindNearestNeighbors(2, &M, 1, 20, nullptr, &R, nullptr);
  FindNearestNeighbors(0, &M, 1, 20, nullptr, &R, DistToSeven);
  FindNearestNeighbors(2, nullptr, 1, 20, nullptr, &R, DistToSeven);
  FindNearestNeighbors(2, &M, 1, 20, nullptr, nullptr, DistToSeven);
  EXPECT_EQ(R.Elem(1, 1), -1.0);
}

// Objects 0, 1, 2, 3, 10 with targets 5, 6, 7, 8, 100; query 1.2, k = 3: neighbours
// 1 (0.2), 2 (0.8), 0 (1.2); mean distance 2.2 / 3.
struct TKnnCase {
  TKnnWMode Mode;
  double Param;
  double Expected;
};

TEST(EstimateByKNN, WeightingSchemes) {
  TMatrix M;
  FillRows(M, 1, {0, 1, 2, 3, 10});
  TVector T, Q;
  ToVector(T, {5, 6, 7, 8, 100});
  ToVector(Q, {1.2});
  const double r = 2.2 / 3;
  const double d[3] = {0.2, 0.8, 1.2}, t[3] = {6, 7, 5};
  double GNum = 0, GDen = 0;
  for (int i = 0; i < 3; ++i) {
    const double w = std::exp(-std::pow(2.0 * d[i] / r, 2));
    GNum += w * t[i];
    GDen += w;
  }
  // Linear with p = 2: w = 1 - d / (2 r) = 0.8636, 0.4545, 0.1818.
  double LNum = 0, LDen = 0;
  for (int i = 0; i < 3; ++i) {
    const double w = 1 - d[i] / (2 * r);
    LNum += w * t[i];
    LDen += w;
  }
  const TKnnCase Cases[] = {{TKnnWMode::kwmAverage, 0, 6.0},  {TKnnWMode::kwmMedian, 0, 6.0},
                            {TKnnWMode::kwmGauss, 2.0, GNum / GDen}, {TKnnWMode::kwmLinear, 2.0, LNum / LDen},
                            {TKnnWMode::kwmLinear, 1.0, 6.0},  // only the nearest has a positive weight
                            {TKnnWMode::kwmLinear, 0.1, 0.0},  // no positive weight
                            {static_cast<TKnnWMode>(9), 1.0, 0.0}};
  for (const TKnnCase& C : Cases) {
    double Est = -1, MD = -1;
    EstimateByKNN(&M, &T, 3, C.Mode, C.Param, &Q, Est, MD);
    EXPECT_NEAR(Est, C.Expected, 1e-13) << static_cast<int>(C.Mode) << " " << C.Param;
    EXPECT_NEAR(MD, r, 1e-15);
  }
}

TEST(EstimateByKNN, ZeroDistancesAndCaps) {
  TMatrix M;
  FillRows(M, 2, {1, 1, 1, 1, 1, 1, 5, 5});
  TVector T, Q;
  ToVector(T, {2, 4, 9, 100});
  ToVector(Q, {1, 1});
  double Est = -1, MD = -1;
  EstimateByKNN(&M, &T, 3, TKnnWMode::kwmGauss, 1.0, &Q, Est, MD);
  EXPECT_EQ(MD, 0.0);
  EXPECT_EQ(Est, 5.0);  // equal weights exp(0)
  EstimateByKNN(&M, &T, 3, TKnnWMode::kwmLinear, 1.0, &Q, Est, MD);
  EXPECT_EQ(Est, 5.0);
  // k above the rows counts as the rows; k < 1 as 1.
  EstimateByKNN(&M, &T, 10, TKnnWMode::kwmAverage, 0, &Q, Est, MD);
  EXPECT_EQ(Est, 115.0 / 4);
  EstimateByKNN(&M, &T, 0, TKnnWMode::kwmAverage, 0, &Q, Est, MD);
  EXPECT_EQ(Est, 9.0);  // the last of the equal distances stands first
  EstimateByKNN(nullptr, &T, 3, TKnnWMode::kwmAverage, 0, &Q, Est, MD);
  EXPECT_EQ(Est, 0.0);
  EXPECT_EQ(MD, 0.0);
}

// A quadratic in two variables is reproduced exactly by the local regression.
TEST(EstimateByKNN, BiQuadReproducesQuadratic) {
  auto Poly = [](double x, double y) { return 1 + 2 * x - y + 0.5 * x * x + 3 * y * y - x * y; };
  std::vector<double> Pts, Tg;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const double x = i * 0.5 - 1, y = j * 0.25 + 0.1 * i;
      Pts.push_back(x);
      Pts.push_back(y);
      Tg.push_back(Poly(x, y));
    }
  TMatrix M;
  FillRows(M, 2, Pts);
  TVector T, Q;
  ToVector(T, Tg);
  ToVector(Q, {0.1, 0.4});
  double Est = 0, MD = 0;
  EstimateByKNN(&M, &T, 12, TKnnWMode::kwmBiQuad, 0, &Q, Est, MD);
  EXPECT_NEAR(Est, Poly(0.1, 0.4), 1e-12);
  // One variable: 1 + 2 + 0 terms.
  FillRows(M, 1, {0, 1, 2, 3, 4});
  ToVector(T, {1, 2, 5, 10, 17});  // x^2 + 1
  ToVector(Q, {2.5});
  EstimateByKNN(&M, &T, 4, TKnnWMode::kwmBiQuad, 0, &Q, Est, MD);
  EXPECT_NEAR(Est, 7.25, 1e-12);
  // More terms than allowed: 0.
  TMatrix Wide;
  Wide.Resize(44, 3);
  Wide.FillDiag(1.0);
  EstimateByKNN(&Wide, &T, 3, TKnnWMode::kwmBiQuad, 0, &Q, Est, MD);
  EXPECT_EQ(Est, 0.0);
}

TEST(MeanDistanceKNN, AgainstBruteForce) {
  TMatrix M;
  const int N = 80;
  FillRows(M, 3, RandomTable(N * 3, 77));
  struct TCase {
    int k, First, Last, EffFirst, EffLast, EffK;
  };
  const TCase Cases[] = {{4, 1, 80, 1, 80, 4},    {60, 1, 80, 1, 80, 50}, {0, 10, 30, 10, 30, 1},
                         {5, 30, 10, 10, 30, 5},  {9, 70, 200, 70, 80, 9}, {20, 75, 200, 75, 80, 6},
                         {3, 0, 0, 1, 1, 1}};
  for (const TCase& C : Cases) {
    TVector R;
    R.Resize(N + 1);
    R.Fill(-1.0);
    MeanDistanceKNN(&M, C.k, C.First, C.Last, &R);
    for (int o = 1; o <= N + 1; ++o) {
      if (o < C.EffFirst || o > C.EffLast) {
        EXPECT_EQ(R.Elem(o), -1.0) << o;
        continue;
      }
      std::vector<double> D;
      for (int p = C.EffFirst; p <= C.EffLast; ++p) {
        double S = 0.0;
        for (int c = 1; c <= 3; ++c) S += std::pow(M.Elem(c, o) - M.Elem(c, p), 2);
        D.push_back(std::sqrt(S));
      }
      std::sort(D.begin(), D.end());
      double Sum = 0.0;
      for (int i = 0; i < C.EffK; ++i) Sum += D[static_cast<size_t>(i)];
      EXPECT_NEAR(R.Elem(o), Sum / C.EffK, 1e-14) << C.k << " " << o;
    }
  }
  // k = 1: every object's own distance 0.
  TVector R;
  R.Resize(N);
  R.Fill(-1.0);
  MeanDistanceKNN(&M, 1, 1, N, &R);
  for (int o = 1; o <= N; ++o) EXPECT_EQ(R.Elem(o), 0.0);
}

TEST(GaussKernel, Values) {
  TVector a, b;
  ToVector(a, {0, 0});
  ToVector(b, {1, 2});
  EXPECT_DOUBLE_EQ(CalcGaussKernel(&a, &b, 2.0), std::exp(-1.25));
  EXPECT_EQ(CalcGaussKernel(&a, &a, 2.0), 1.0);
  EXPECT_EQ(CalcGaussKernel(&a, &a, 0.0), 1.0);
  EXPECT_EQ(CalcGaussKernel(&a, &b, 0.0), std::exp(-20.0));
  ToVector(b, {100, 0});
  EXPECT_EQ(CalcGaussKernel(&a, &b, 1.0), std::exp(-20.0));
  // Over b's length: a's missing elements read 0.
  TVector c;
  ToVector(c, {0, 0, 3});
  EXPECT_DOUBLE_EQ(CalcGaussKernel(&a, &c, 3.0), std::exp(-1.0));
  EXPECT_EQ(CalcGaussKernel(&c, &a, 3.0), 1.0);
  TMatrix M;
  FillRows(M, 2, {5, 5, 1, 2});
  EXPECT_DOUBLE_EQ(CalcGaussKernelMat(&a, &M, 2, 2.0), std::exp(-1.25));
  EXPECT_EQ(CalcGaussKernelMat(&a, &M, 1, 0.5), std::exp(-20.0));
  EXPECT_EQ(CalcGaussKernel(nullptr, &a, 1.0), 0.0);
  EXPECT_EQ(CalcGaussKernelMat(&a, nullptr, 1, 1.0), 0.0);
}

}  // namespace
}  // namespace nuv
