// TMat3D: size rules, element access, fills and their events, layer exchange with
// TMatrix (both directions and TMatrix::CopyFrom), search, MinMax with progress,
// percentiles, check sum and the interchange text with hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "matrix/ArrayTestUtil.h"
#include "nuv/Nuv_matrix.h"
#include "nuv/platform/Random.h"
#include "platform/TempDir.h"

namespace nuv {
namespace {

using nuvtest::EventCounter;
using nuvtest::ProgressRecorder;
using nuvtest::SetStreamText;
using nuvtest::StreamText;
using nuvtest::TempDir;

// Cell (x, y, z) := 100 x + 10 y + z.
void FillCoded(TMat3D& A, int Nc, int Nr, int Nl) {
  // The coding makes each cell's value spell its position while every index stays below 10; e.g.
  // (2, 3, 1) holds 231. Resizing first means every cell of the new box is then overwritten, so
  // earlier content never survives.
  A.Resize(Nc, Nr, Nl);
  for (int x = 1; x <= Nc; ++x)
    for (int y = 1; y <= Nr; ++y)
      for (int z = 1; z <= Nl; ++z) A.SetElem(x, y, z, 100.0 * x + 10.0 * y + z);
}

// Runs the action and returns the message of an ENUVMatrixError it raises, or the marker "<nothing
// thrown>" when it returns normally, so one EXPECT_EQ checks both that it threw and what it said.
// Other exception types propagate out of the test.
template <class F>
std::string ThrownMessage(F&& Action) {
  try {
    Action();
  } catch (const ENUVMatrixError& E) {
    return E.Message();
  }
  return "<nothing thrown>";
}

// ---------------------------------------------------------------- container

TEST(TMat3DContainer, CreatedAsOneZeroCell) {
  // A fresh array is a single cell holding 0.0, with an empty data identifier.
  TMat3D A;
  EXPECT_EQ(A.ClassName(), "TMat3D");
  EXPECT_EQ(A.NrOfColumns(), 1);
  EXPECT_EQ(A.NrOfRows(), 1);
  EXPECT_EQ(A.NrOfLayers(), 1);
  EXPECT_EQ(A.Elem(1, 1, 1), 0.0);
  EXPECT_EQ(A.DataID(), "");
}

// Any extent below 1 makes Resize ignore the whole call, yet it still returns true. Only a real
// change of size raises an event, so the count stays 0 until 2x3x4.
TEST(TMat3DContainer, ResizeRulesAndEvents) {
  TMat3D A;
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  EXPECT_TRUE(A.Resize(0, 5, 5));  // ignored
  EXPECT_TRUE(A.Resize(3, -1, 2));
  EXPECT_EQ(A.NrOfColumns(), 1);
  EXPECT_EQ(A.NrOfRows(), 1);
  EXPECT_EQ(A.NrOfLayers(), 1);
  EXPECT_TRUE(A.Resize(1, 1, 1));  // the present size
  EXPECT_EQ(Ev.Count, 0);
  EXPECT_TRUE(A.Resize(2, 3, 4));
  EXPECT_EQ(Ev.Count, 1);
  EXPECT_EQ(Ev.LastSender, &A);

  // Each setter below changes one extent (layers 4 to 1, rows 3 to 1, columns 2 to 5), so each
  // adds one event: 1 + 3 = 4.
  A.SetNrOfLayers(0);  // counts as 1
  EXPECT_EQ(A.NrOfLayers(), 1);
  A.SetNrOfRows(-7);
  EXPECT_EQ(A.NrOfRows(), 1);
  A.SetNrOfColumns(5);
  EXPECT_EQ(A.NrOfColumns(), 5);
  EXPECT_EQ(A.NrOfRows(), 1);
  EXPECT_EQ(Ev.Count, 4);
}

// Going from 2x3x4 to 3x2x5 keeps cells whose x, y and z fit both shapes at the same coordinates.
// Row 3 is dropped, and the new column 3 and layer 5 read zero.
TEST(TMat3DContainer, ResizeKeepsTheOverlapByPosition) {
  TMat3D A;
  FillCoded(A, 2, 3, 4);
  A.Resize(3, 2, 5);
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 2; ++y)
      for (int z = 1; z <= 5; ++z) {
        const double Expected = (x <= 2 && z <= 4) ? 100.0 * x + 10.0 * y + z : 0.0;
        EXPECT_EQ(A.Elem(x, y, z), Expected) << x << " " << y << " " << z;
      }
  // The flat store: layers fastest, then rows, then columns.
  EXPECT_EQ(A.Data()[0], 111.0);
  // The flat index is ((x-1)*Nr + (y-1))*Nl + (z-1) with Nr = 2 and Nl = 5: index 1 is (1,1,2),
  // index 5 is (1,2,1) and index 10 is (2,1,1).
  EXPECT_EQ(A.Data()[1], 112.0);
  EXPECT_EQ(A.Data()[5], 121.0);
  EXPECT_EQ(A.Data()[10], 211.0);
}

// The message carries the name given by SetName. After the failed allocation the extents and the
// coded cells are as before.
TEST(TMat3DContainer, ImpossibleSizeRaisesAndKeepsTheArray) {
  TMat3D A;
  A.SetName("cube");
  FillCoded(A, 2, 2, 2);
  const int Big = std::numeric_limits<int>::max();
  EXPECT_EQ(ThrownMessage([&] { A.Resize(Big, Big, Big); }), "Component \"cube\": not enough memory on heap");
  EXPECT_EQ(A.NrOfColumns(), 2);
  EXPECT_EQ(A.NrOfLayers(), 2);
  EXPECT_EQ(A.Elem(2, 2, 2), 222.0);
}

TEST(TMat3DContainer, ElementsOutsideReadZeroAndWritesAreDroppedSilently) {
  TMat3D A;
  FillCoded(A, 2, 2, 2);
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  // Each tuple has one index that is zero, negative or one past the extent of 2. A dropped write
  // must not alias into a valid cell, which the sum below checks.
  const int Outside[][3] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {3, 1, 1}, {1, 3, 1}, {1, 1, 3}, {-5, 1, 1}};
  for (const auto& P : Outside) {
    EXPECT_EQ(A.Elem(P[0], P[1], P[2]), 0.0);
    A.SetElem(P[0], P[1], P[2], 9.0);
  }
  A.SetElem(1, 2, 1, -4.5);
  EXPECT_EQ(A.Elem(1, 2, 1), -4.5);
  EXPECT_EQ(Ev.Count, 0);  // element writes raise no event
  double Sum = 0;
  for (int k = 0; k < 8; ++k) Sum += A.Data()[k];
  // The eight coded values with 121 replaced by the -4.5 written to (1,2,1). Any stray write of
  // 9.0 into storage would change this total.
  EXPECT_EQ(Sum, 111 + 112 + 121 + 122 + 211 + 212 + 221 + 222 - 121 - 4.5 + 0.0);
}

TEST(TMat3DContainer, ValidRangesPerDimension) {
  TMat3D A;
  A.Resize(4, 10, 6);
  struct Case {
    int Lo, Hi, ELo, EHi;
  };
  // With 10 rows: 0..0 gives the whole range, 5..2 is put in order as 2..5, -1..99 is clipped to
  // 1..10, 12..0 gives 1..10 and 3..3 stays one row.
  const Case Cases[] = {{0, 0, 1, 10}, {5, 2, 2, 5}, {-1, 99, 1, 10}, {12, 0, 1, 10}, {3, 3, 3, 3}};
  for (const Case& c : Cases) {
    int Lo = c.Lo, Hi = c.Hi;
    A.MakeValidRowRange(Lo, Hi);
    EXPECT_EQ(Lo, c.ELo);
    EXPECT_EQ(Hi, c.EHi);
  }
  int Lo = 0, Hi = 0;
  A.MakeValidColRange(Lo, Hi);
  EXPECT_EQ(Hi, 4);
  Lo = 9;
  Hi = -3;
  A.MakeValidLayerRange(Lo, Hi);
  EXPECT_EQ(Lo, 1);
  EXPECT_EQ(Hi, 6);
}

// ---------------------------------------------------------------- fills and clone

TEST(TMat3DFill, EventsOfTheFills) {
  TMat3D A;
  A.Resize(3, 2, 4);
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  // Fill changes values only and raises no event; FillDiag raises one.
  A.Fill(2.0);
  EXPECT_EQ(Ev.Count, 0);
  EXPECT_EQ(A.Elem(3, 2, 4), 2.0);
  // FillDiag writes (k, k, k) for k up to the smallest extent, here 2 rows, so (3,3,3) does not
  // exist.
  A.FillDiag(-1.0);
  EXPECT_EQ(Ev.Count, 1);
  EXPECT_EQ(A.Elem(1, 1, 1), -1.0);
  EXPECT_EQ(A.Elem(2, 2, 2), -1.0);
  EXPECT_EQ(A.Elem(2, 2, 1), 2.0);
  EXPECT_EQ(A.Elem(3, 3, 3), 0.0);  // outside: only two diagonal cells exist
  // At an unchanged size ResizeAndClear still zeroes every cell, but adds no event.
  A.ResizeAndClear(3, 2, 4);
  EXPECT_EQ(A.Elem(1, 1, 1), 0.0);
  EXPECT_EQ(Ev.Count, 1);  // same size and Fill: no event
}

// Reseeding with 77 replays the same Random() sequence. Each cell k in storage order, 0 to 11 for
// 2x3x2, must equal Lo + u*(Hi-Lo), here -2 + u*5.
TEST(TMat3DFill, RandomFillsFollowTheGeneratorInStorageOrder) {
  TMat3D A;
  A.Resize(2, 3, 2);
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  RandSeed(77);
  A.FillRandomUniform(-2.0, 3.0);
  RandSeed(77);
  for (int k = 0; k < 12; ++k) {
    const double u = Random();
    EXPECT_EQ(A.Data()[k], -2.0 + u * 5.0) << k;
    EXPECT_GE(A.Data()[k], -2.0);
    EXPECT_LT(A.Data()[k], 3.0);
  }
  A.FillRandomGauss(10.0, 0.5);
  double Mean = 0;
  for (int k = 0; k < 12; ++k) Mean += A.Data()[k];
  // Twelve draws with spread 0.5 give a mean spread of about 0.14, so the 0.6 tolerance is about
  // four of those.
  EXPECT_NEAR(Mean / 12, 10.0, 0.6);
  // Each random fill raises exactly one event, however many cells it writes.
  EXPECT_EQ(Ev.Count, 2);
}

// Clone copies the extents and every cell but leaves Dst's data identifier empty. The event count
// separates a clone that resizes from one that does not.
TEST(TMat3DFill, CloneCopiesExtentsAndCellsButNotTheIdentifier) {
  TMat3D Src, Dst;
  FillCoded(Src, 3, 1, 2);
  Src.SetDataID("src");
  EventCounter Ev;
  Dst.SetOnChange(Ev.Handler());
  Dst.Clone(&Src);
  EXPECT_EQ(Ev.Count, 2);  // resize, then the final event
  EXPECT_EQ(Dst.NrOfColumns(), 3);
  EXPECT_EQ(Dst.NrOfLayers(), 2);
  EXPECT_EQ(Dst.Elem(3, 1, 2), 312.0);
  EXPECT_EQ(Dst.DataID(), "");
  Dst.Clone(&Src);
  EXPECT_EQ(Ev.Count, 3);  // same size: the final event only
  // A null source changes nothing and raises no event.
  Dst.Clone(nullptr);
  EXPECT_EQ(Ev.Count, 3);
}

// ---------------------------------------------------------------- layers and TMatrix

TEST(TMat3DLayers, CopyLayerToMatrix) {
  TMat3D A;
  A.SetName("cube");
  FillCoded(A, 4, 3, 2);
  TMatrix M;
  EventCounter Ev;
  M.SetOnChange(Ev.Handler());
  // The matrix gets 2 columns and 3 rows, and M(c, r) = A(c+1, r, 2), e.g. M(1,3) = 232.
  A.CopyLayerToMatrix(&M, 3, 2, 0, 0, 2);  // columns 2..3, all rows
  ASSERT_EQ(M.NrOfColumns(), 2);
  ASSERT_EQ(M.NrOfRows(), 3);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(M.Elem(c, r), 100.0 * (c + 1) + 10.0 * r + 2);
  // Unlike TMat3D, each matrix element write raises an event: 1 resize + 2*3 writes = 7.
  EXPECT_EQ(Ev.Count, 1 + 6);  // the resize, one per element
  // With 2 layers, 0, 3 and -1 all lie outside and raise the named error.
  for (int Layer : {0, 3, -1})
    EXPECT_EQ(ThrownMessage([&] { A.CopyLayerToMatrix(&M, 0, 0, 0, 0, Layer); }),
              "Component \"cube\": specified layer beyond data range");
  // A null target matrix returns without throwing.
  A.CopyLayerToMatrix(nullptr, 0, 0, 0, 0, 1);
}

// M(c, r) = 10c + r on 5x2, so each source cell's position can be read back from the copied value.
TEST(TMat3DLayers, CopyMatrixToLayerSkipsTargetsOutside) {
  TMatrix M;
  M.Resize(5, 2);
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 2; ++r) M.SetElem(c, r, 10.0 * c + r);
  TMat3D A;
  A.Resize(4, 3, 2);
  A.Fill(-1.0);
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  // LayLowCol 3 on 4 columns: only source columns 1 and 2 of the range fit.
  A.CopyMatrixToLayer(&M, 1, 5, 1, 2, 2, 3, 2);
  // Source columns 1 and 2 land on target columns 3 and 4. Source columns 3..5 would reach 5..7,
  // beyond 4 columns, and are skipped.
  EXPECT_EQ(A.Elem(3, 2, 2), 11.0);
  EXPECT_EQ(A.Elem(4, 2, 2), 21.0);
  EXPECT_EQ(A.Elem(3, 3, 2), 12.0);
  EXPECT_EQ(A.Elem(4, 3, 2), 22.0);
  int Changed = 0;
  for (int k = 0; k < 24; ++k) Changed += A.Data()[k] != -1.0;
  // Only the four landed cells differ from the -1.0 fill, and element writes raise no event.
  EXPECT_EQ(Changed, 4);
  EXPECT_EQ(Ev.Count, 0);

  // A reversed range copies nothing; source cells outside M read as 0.0.
  A.CopyMatrixToLayer(&M, 3, 1, 1, 2, 1, 1, 1);
  // The source range 3..1 is not reordered here, unlike MakeValidRowRange, so nothing is written.
  EXPECT_EQ(A.Elem(1, 1, 1), -1.0);
  // Source cell (0, 2) lies outside M and reads as 0.0, which is still written to (1,1,1).
  A.CopyMatrixToLayer(&M, 0, 0, 2, 2, 1, 1, 1);
  EXPECT_EQ(A.Elem(1, 1, 1), 0.0);
  // The widest ranges finish at once and copy what lands inside.
  A.Fill(-1.0);
  A.CopyMatrixToLayer(&M, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                      std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 1, 1, 1);
  EXPECT_EQ(A.Elem(1, 1, 1), 0.0);  // from (min, min): outside M
  A.Fill(-1.0);
  // Target column 2, row 1 receives M(1,1) = 11. M(3,2) = 32 lands at (4,2,1), two columns right
  // of its source column.
  A.CopyMatrixToLayer(&M, 1, std::numeric_limits<int>::max(), 1, std::numeric_limits<int>::max(), 1, 2, 1);
  EXPECT_EQ(A.Elem(2, 1, 1), 11.0);
  EXPECT_EQ(A.Elem(4, 2, 1), 32.0);
  EXPECT_EQ(A.Elem(4, 3, 1), 0.0);  // from (3, 3), outside M
  // The target starts at column 2, so column 1 keeps the fill value.
  EXPECT_EQ(A.Elem(1, 1, 1), -1.0);
}

// The default array has one layer, so layer 2 is rejected before M, still 1x1, is used.
TEST(TMat3DLayers, CopyMatrixToLayerChecksTheLayer) {
  TMat3D A;
  A.SetName("w");
  TMatrix M;
  EXPECT_EQ(ThrownMessage([&] { A.CopyMatrixToLayer(&M, 1, 1, 1, 1, 2, 1, 1); }),
            "Component \"w\": specified layer beyond data range");
}

TEST(TMat3DLayers, MatrixCopyFromALayer) {
  TMat3D A;
  FillCoded(A, 3, 3, 2);
  TMatrix M;
  M.Resize(3, 3);
  EventCounter Ev;
  M.SetOnChange(Ev.Handler());
  // Layer 0 counts as 1; block (2..3) x (1..2) to (2, 2): column 3 lands outside.
  M.CopyFrom(&A, 3, 2, 2, 1, 0, 2, 2);
  EXPECT_EQ(M.Elem(2, 2), 211.0);
  EXPECT_EQ(M.Elem(2, 3), 221.0);
  EXPECT_EQ(M.Elem(3, 2), 311.0);
  EXPECT_EQ(M.Elem(3, 3), 321.0);
  EXPECT_EQ(M.Elem(1, 1), 0.0);
  EXPECT_EQ(Ev.Count, 4 + 1);
  // A layer above the extent counts as the last one.
  M.CopyFrom(&A, 1, 1, 1, 1, 99, 1, 1);
  EXPECT_EQ(M.Elem(1, 1), 112.0);
  // The cast selects the TMat3D overload of CopyFrom. The two later calls together add two events.
  M.CopyFrom(static_cast<const TMat3D*>(nullptr), 1, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(Ev.Count, 5 + 2);
}

// ---------------------------------------------------------------- statistics

TEST(TMat3DStats, FindNearestFirstMetWins) {
  TMat3D A;
  FillCoded(A, 3, 3, 3);
  int c = -1, r = -1, l = -1;
  // Zero bounds search the whole array; 222.4 is closest to cell (2,2,2), coded 222.
  A.Find(0, 0, 0, 0, 0, 0, 222.4, c, r, l);
  EXPECT_EQ(c * 100 + r * 10 + l, 222);
  A.SetElem(1, 3, 2, 500.0);
  A.SetElem(3, 1, 1, 500.0);
  // Both 500 cells lie at distance 1. Column 1 is visited before column 3 and a tie does not
  // replace the first hit, so (1,3,2) wins.
  A.Find(0, 0, 0, 0, 0, 0, 499.0, c, r, l);  // two at distance 1: columns outermost
  EXPECT_EQ(c * 100 + r * 10 + l, 132);
  A.Find(2, 3, 0, 0, 0, 0, 499.0, c, r, l);  // within columns 2..3
  EXPECT_EQ(c * 100 + r * 10 + l, 311);
  // With a NaN target no distance compares smaller, and the three indices come back summing to
  // zero.
  A.Find(0, 0, 0, 0, 0, 0, std::nan(""), c, r, l);
  EXPECT_EQ(c + r + l, 0);
}

TEST(TMat3DStats, MinMaxWithNotComparableValuesAndProgress) {
  TMat3D A;
  FillCoded(A, 10, 20, 2);
  A.SetElem(4, 5, 2, -3.0);
  double Min = 0, Max = 0;
  {
    ProgressRecorder Rec;
    A.MinMax(0, 0, 0, 0, 0, 0, Min, Max);
    EXPECT_EQ(Rec.Steps(), 66);  // 200 pairs, a step every 200 div 100 + 1 = 3
    ASSERT_EQ(Rec.Reported().size(), 66u);
    EXPECT_EQ(Rec.Reported()[0], Rec.Start() + 1);
  }
  EXPECT_EQ(Min, -3.0);
  EXPECT_EQ(Max, 1000.0 + 200.0 + 2.0);
  {
    ProgressRecorder Rec;
    // A 5x5 block gives 25 pairs; 25 div 100 + 1 = 1, so one step per pair. Layer 1 alone gives
    // 111..551.
    A.MinMax(1, 5, 1, 5, 1, 1, Min, Max);
    EXPECT_EQ(Rec.Steps(), 25);
  }
  EXPECT_EQ(Min, 111.0);
  EXPECT_EQ(Max, 551.0);
  // A NaN replaces the minimum (not comparable); the maximum keeps the larger values.
  A.SetElem(1, 1, 1, std::nan(""));
  // Columns 1..1, rows 1..1, all layers: the cells are NaN at layer 1 and 112 at layer 2.
  A.MinMax(1, 1, 1, 1, 0, 0, Min, Max);
  EXPECT_EQ(Min, 112.0);  // after the NaN the next cell is taken
  EXPECT_EQ(Max, 112.0);
}

TEST(TMat3DStats, PercentileSelectsByRank) {
  TMat3D A;
  A.Resize(2, 3, 4);
  // Values 1..24 in a scrambled order.
  for (int k = 0; k < 24; ++k) A.Data()[k] = static_cast<double>((k * 7) % 24 + 1);
  struct Case {
    double prob, expected;
  };
  // rank = round(24 p / 100) (halves to even), at most 23.
  const Case Cases[] = {{0, 1}, {-5, 1}, {50, 13}, {70, 18}, {6.25, 3}, {100, 24}, {250, 24}, {std::nan(""), 1}};
  for (const Case& c : Cases) EXPECT_EQ(A.Percentile(c.prob, 0, 0, 0, 0, 0, 0), c.expected) << c.prob;
  // A sub-block: layer 2 of every column and row holds 6 values.
  FillCoded(A, 2, 3, 4);
  // Layer 2 holds 112, 122, 132, 212, 222, 232, so rank 0 is 112 and rank 5 is 232.
  EXPECT_EQ(A.Percentile(0, 0, 0, 0, 0, 2, 2), 112.0);
  EXPECT_EQ(A.Percentile(100, 0, 0, 0, 0, 2, 2), 232.0);
  EXPECT_EQ(A.Percentile(50, 0, 0, 0, 0, 2, 2), 212.0);  // rank 3 of 6
}

TEST(TMat3DStats, SampledPercentileDrawsFromTheBlockOnly) {
  TMat3D A;
  A.Resize(6, 5, 4);
  A.Fill(100.0);
  // Only the 2x2x2 block holds x+y+z, from 7 to 10; every other cell is 100. A sample from outside
  // the block would push the 100th percentile to 100.
  for (int x = 2; x <= 3; ++x)
    for (int y = 4; y <= 5; ++y)
      for (int z = 1; z <= 2; ++z) A.SetElem(x, y, z, x + y + z);
  EXPECT_EQ(A.Percentile(100, 2, 3, 4, 5, 1, 2, 2000), 3 + 5 + 2);
  EXPECT_EQ(A.Percentile(0, 2, 3, 4, 5, 1, 2, 2000), 2 + 4 + 1);
  EXPECT_EQ(A.Percentile(100, 0, 0, 0, 0, 0, 0, 0), 100.0);  // SampleSize 0: all cells
}

TEST(TMat3DStats, CheckSumVisitsColumnsThenRowsThenLayers) {
  TMat3D A;
  FillCoded(A, 2, 3, 2);
  // The same values in the same order in a matrix give the same sum (values only).
  TMatrix Same, Other;
  // Same receives the cells in x, y, z nesting, which matches storage order. Other receives them
  // with layers outermost, the same values in a different order.
  Same.Resize(12, 1);
  Other.Resize(12, 1);
  int k = 1, j = 1;
  for (int x = 1; x <= 2; ++x)
    for (int y = 1; y <= 3; ++y)
      for (int z = 1; z <= 2; ++z) Same.SetElem(k++, 1, A.Elem(x, y, z));
  for (int z = 1; z <= 2; ++z)
    for (int y = 1; y <= 3; ++y)
      for (int x = 1; x <= 2; ++x) Other.SetElem(j++, 1, A.Elem(x, y, z));
  // 64 hex digits: the eight registers named on Z below, at 8 digits each.
  EXPECT_EQ(A.CRCofData().size(), 64u);
  EXPECT_EQ(A.CRCofData(), Same.CRCofData());
  EXPECT_NE(A.CRCofData(), Other.CRCofData());
  // One zero cell: each register is fed one zero byte, whose CRC-32 is D202EF8D.
  TMat3D Z;
  EXPECT_EQ(Z.CRCofData(), "D202EF8DD202EF8DD202EF8DD202EF8DD202EF8DD202EF8DD202EF8DD202EF8D");
}

// ---------------------------------------------------------------- interchange text

TEST(TMat3DXml, RoundTripsThroughStreamFileAndOpenTextFile) {
  TMat3D Src;
  // 1/3, the smallest negative denormal, infinity and a data identifier with & and < test exact
  // round-trips of awkward values and text.
  FillCoded(Src, 3, 2, 4);
  Src.SetElem(1, 1, 1, 1.0 / 3);
  Src.SetElem(3, 2, 4, -std::numeric_limits<double>::denorm_min());
  Src.SetElem(2, 1, 3, std::numeric_limits<double>::infinity());
  Src.SetDataID("w & <b>");

  TMemoryStream S;
  Src.WriteToXMLStream(&S, true, "");
  const std::string Text = StreamText(S);
  EXPECT_NE(Text.find("<numplanes>4</numplanes>"), std::string::npos);
  // A cell line is column, row, layer, value; 1 1 2 112 marks cell (1,1,2).
  EXPECT_NE(Text.find("<cell>1 1 2 112</cell>"), std::string::npos);  // layer fastest
  EXPECT_EQ(Text.find("numtimeslots"), std::string::npos);
  S.SetPosition(0);
  TMat3D A;
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  ASSERT_TRUE(A.ReadFromXMLStream(&S, ""));
  // A successful read raises one event even though it sets size, cells and identifier.
  EXPECT_EQ(Ev.Count, 1);
  EXPECT_EQ(A.NrOfColumns(), 3);
  EXPECT_EQ(A.NrOfRows(), 2);
  EXPECT_EQ(A.NrOfLayers(), 4);
  EXPECT_EQ(A.DataID(), "w & <b>");
  EXPECT_EQ(A.CRCofData(), Src.CRCofData());
  EXPECT_EQ(S.Position(), S.Size() - 2);  // after the closing tag, before its CR LF

  TempDir Dir;
  ASSERT_TRUE(Src.SaveAsXMLFile(Dir.File("a.xml"), "named"));
  TMat3D B;
  ASSERT_TRUE(B.LoadFromXMLFile(Dir.File("a.xml"), "named"));
  EXPECT_EQ(B.DataID(), "named");
  EXPECT_EQ(B.CRCofData(), Src.CRCofData());
  // The stored identifier is "named", so a request for "other" fails, as does a missing file.
  EXPECT_FALSE(B.LoadFromXMLFile(Dir.File("a.xml"), "other"));
  EXPECT_FALSE(B.LoadFromXMLFile(Dir.File("missing.xml"), ""));

  TTextFile F;
  ASSERT_TRUE(F.Rewrite(Dir.File("b.xml")));
  ASSERT_TRUE(Src.WriteToOpenXMLFile(F, true, "one"));
  ASSERT_TRUE(Src.WriteToOpenXMLFile(F, false, "two"));
  ASSERT_TRUE(F.Close());
  ASSERT_TRUE(F.Reset(Dir.File("b.xml")));
  TMat3D C;
  // The file holds two arrays; the read returns the one whose identifier matches "two".
  ASSERT_TRUE(C.ReadFromOpenXMLFile(F, "two"));
  EXPECT_EQ(C.DataID(), "two");
  EXPECT_EQ(C.CRCofData(), Src.CRCofData());
  F.Close();
}

TEST(TMat3DXml, RefusesBadInputAndStaysUnchanged) {
  // These fail, in order: no numplanes, zero planes, zero extents, a single cell for a 1x1x2
  // array, a cell with three numbers, a cell on layer 2 of 1, no closing tag, and extents that
  // cannot be allocated.
  const char* Bad[] = {
      "<matrix><numcols>1</numcols><numrows>1</numrows><cell>1 1 5</cell></matrix>",  // no numplanes
      "<matrix><numcols>1</numcols><numrows>1</numrows><numplanes>0</numplanes></matrix>",
      "<matrix><numcols>0</numcols><numrows>0</numrows><numplanes>0</numplanes></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><numplanes>2</numplanes><cell>1 1 1 5</cell></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><numplanes>1</numplanes><cell>1 1 5</cell></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><numplanes>1</numplanes><cell>1 1 2 5</cell></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><numplanes>1</numplanes><cell>1 1 1 5</cell>",
      "<matrix><numcols>2147483647</numcols><numrows>2147483647</numrows><numplanes>2147483647</numplanes>"
      "<cell>1 1 1 5</cell></matrix>",
  };
  for (const char* Text : Bad) {
    TMat3D A;
    FillCoded(A, 2, 1, 2);
    A.SetDataID("keep");
    const std::string Crc = A.CRCofData();
    TMemoryStream In;
    SetStreamText(In, Text);
    EXPECT_FALSE(A.ReadFromXMLStream(&In, "")) << Text;
    // A refused read rewinds the stream to 0 and leaves cells, layers and identifier as they were.
    EXPECT_EQ(In.Position(), 0) << Text;
    EXPECT_EQ(A.CRCofData(), Crc) << Text;
    EXPECT_EQ(A.NrOfLayers(), 2) << Text;
    EXPECT_EQ(A.DataID(), "keep") << Text;
  }
  TMat3D A;
  // A null stream is refused with false, not a throw.
  EXPECT_FALSE(A.ReadFromXMLStream(nullptr, ""));
}

TEST(TMat3DXml, EveryTruncationFails) {
  TMat3D Src;
  FillCoded(Src, 2, 2, 2);
  TMemoryStream Full;
  Src.WriteToXMLStream(&Full, false, "cut");
  const std::string Text = StreamText(Full);
  // 9 is the length of "</matrix>", so every prefix shorter than the complete closing tag is
  // tried.
  const size_t Last = Text.find("</matrix>") + 9;
  for (size_t n = 0; n < Last; ++n) {
    TMat3D A;
    TMemoryStream In;
    SetStreamText(In, Text.substr(0, n));
    ASSERT_FALSE(A.ReadFromXMLStream(&In, "")) << n;
    // A failed read of a fresh array keeps its single column.
    EXPECT_EQ(A.NrOfColumns(), 1);
  }
}

}  // namespace
}  // namespace nuv
