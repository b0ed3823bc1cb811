// TIntMatrix: the sparse store (order, growth, bounds, conversions, sparse rules of
// resize, fill, transpose, clone and statistics), dense operations with 32-bit
// wrapping, products, statistics shared with TMatrix, events, and every format's
// round trip with truncated and lying input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "matrix/ArrayTestUtil.h"
#include "nuv/Nuv_matrix.h"
#include "platform/TempDir.h"

namespace nuv {
namespace {

using nuvtest::EventCounter;
using nuvtest::ReadBytes;
using nuvtest::SetStreamText;
using nuvtest::StreamText;
using nuvtest::TempDir;
using nuvtest::WriteBytes;

// kMax is also the starting low column of an empty sparse store, and kMin appears as the wrapped
// result of kMax + 1.
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Entries are read by store position, 1 to SparseNumElem, so the result shows the order in which
// the store keeps them.
std::vector<TSpMatElemInt> Entries(const TIntMatrix& M) {
  std::vector<TSpMatElemInt> Out;
  for (int k = 1; k <= M.SparseNumElem(); ++k) Out.push_back(M.SparseElem(k));
  return Out;
}

// Each expected triple is {column, row, value}, in the same order as the store.
void ExpectEntries(const TIntMatrix& M, const std::vector<std::vector<int>>& Expected) {
  const std::vector<TSpMatElemInt> E = Entries(M);
  ASSERT_EQ(E.size(), Expected.size());
  for (size_t k = 0; k < E.size(); ++k) {
    EXPECT_EQ(E[k].Col, Expected[k][0]) << k;
    EXPECT_EQ(E[k].Row, Expected[k][1]) << k;
    EXPECT_EQ(E[k].Value, Expected[k][2]) << k;
  }
}

// A dense matrix from its rows, top to bottom.
void SetRows(TIntMatrix& M, const std::vector<std::vector<int>>& Rows) {
  // Resize takes columns first, then rows; the width comes from the first row, so every row must
  // have the same length.
  M.Resize(static_cast<int>(Rows[0].size()), static_cast<int>(Rows.size()));
  for (size_t r = 0; r < Rows.size(); ++r)
    for (size_t c = 0; c < Rows[r].size(); ++c) M.SetElem(static_cast<int>(c) + 1, static_cast<int>(r) + 1, Rows[r][c]);
}

void ExpectRows(const TIntMatrix& M, const std::vector<std::vector<int>>& Rows) {
  ASSERT_EQ(M.NrOfRows(), static_cast<int>(Rows.size()));
  ASSERT_EQ(M.NrOfColumns(), static_cast<int>(Rows[0].size()));
  for (size_t r = 0; r < Rows.size(); ++r)
    for (size_t c = 0; c < Rows[r].size(); ++c)
      EXPECT_EQ(M.Elem(static_cast<int>(c) + 1, static_cast<int>(r) + 1), Rows[r][c]) << c + 1 << "," << r + 1;
}

// Only nuv Exception is caught and turned into its message; the marker string makes a missing
// throw fail the comparison, and other exception types pass through to the test.
template <class F>
std::string ThrownMessage(F&& Action) {
  try {
    Action();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "<nothing thrown>";
}

// ---------------------------------------------------------------- sparse store

TEST(TIntMatrixSparse, CreateSparseAndGrowByWriting) {
  TComponent Owner;
  // The second argument is the growth step: an empty store already holds 4 slots, and a low column
  // of kMax above a high column of 1 marks that there are no entries yet.
  TIntMatrix* M = TIntMatrix::CreateSparse(&Owner, 4);
  EXPECT_EQ(M->Owner(), &Owner);
  EXPECT_TRUE(M->IsSparse());
  EXPECT_EQ(M->NrOfColumns(), 0);
  EXPECT_EQ(M->NrOfRows(), 0);
  EXPECT_EQ(M->NumAllocated(), 4);
  EXPECT_EQ(M->SparseLowCol(), kMax);
  EXPECT_EQ(M->SparseHighCol(), 1);
  EventCounter Ev;
  M->SetOnChange(Ev.Handler());
  // Writing beyond the current size grows the sparse extents to the written column and row, and
  // fires one change event.
  M->SetElem(3, 5, 7);
  EXPECT_EQ(M->NrOfColumns(), 3);
  EXPECT_EQ(M->NrOfRows(), 5);
  EXPECT_EQ(M->Elem(3, 5), 7);
  EXPECT_EQ(M->Elem(2, 5), 0);
  EXPECT_EQ(Ev.Count, 1);
  // Column 0 and row -1 lie outside the valid range, so both writes are ignored without an entry
  // or an event.
  M->SetElem(0, 1, 9);  // dropped
  M->SetElem(1, -1, 9);
  EXPECT_EQ(Ev.Count, 1);
  EXPECT_EQ(M->SparseNumElem(), 1);
  // A growth step of 0 is raised to 1, so the store can always grow.
  TIntMatrix Stack(nullptr, 0);  // the growth step is at least 1
  EXPECT_EQ(Stack.AllocBy(), 1);
  EXPECT_EQ(Stack.NumAllocated(), 1);
}

TEST(TIntMatrixSparse, EntriesStaySortedAndTheStoreGrowsByItsStep) {
  TIntMatrix M(nullptr, 4);
  M.SetElem(2, 1, 21);
  M.SetElem(1, 3, 13);
  M.SetElem(1, 1, 11);
  // Entries were written in a different order but are kept sorted by column, then by row.
  ExpectEntries(M, {{1, 1, 11}, {1, 3, 13}, {2, 1, 21}});
  EXPECT_EQ(M.SparseLowCol(), 1);
  EXPECT_EQ(M.SparseHighCol(), 2);
  EXPECT_EQ(M.SparseLowRow(), 1);
  EXPECT_EQ(M.SparseHighRow(), 3);
  M.SetElem(1, 2, 12);
  EXPECT_EQ(M.NumAllocated(), 4);
  // The fifth entry overflows the 4 slots, so the store grows by one step of 4 to 8.
  M.SetElem(3, 2, 32);  // the fifth entry
  EXPECT_EQ(M.NumAllocated(), 8);
  ExpectEntries(M, {{1, 1, 11}, {1, 2, 12}, {1, 3, 13}, {2, 1, 21}, {3, 2, 32}});
  M.SetElem(1, 2, -5);  // overwrites
  EXPECT_EQ(M.SparseNumElem(), 5);
  EXPECT_EQ(M.Elem(1, 2), -5);
  M.SetElem(1, 2, 0);  // keeps the entry
  EXPECT_EQ(M.SparseNumElem(), 5);
  EXPECT_EQ(M.Elem(1, 2), 0);
  EXPECT_EQ(M.Elem(4, 4), 0);
  EXPECT_EQ(M.Elem(0, 0), 0);
}

TEST(TIntMatrixSparse, AgreesWithADenseMatrixUnderRandomWrites) {
  TIntMatrix S(nullptr, 3), D;
  D.Resize(40, 30);
  uint32_t State = 12345;
  for (int k = 0; k < 600; ++k) {
    // A linear congruential step gives repeatable positions and values: c in 1..40, r in 1..30 and
    // v in -1000..1000.
    State = State * 1664525u + 1013904223u;
    const int c = static_cast<int>(State >> 8) % 40 + 1;
    const int r = static_cast<int>(State >> 16) % 30 + 1;
    const int v = static_cast<int>(State % 2001) - 1000;
    S.SetElem(c, r, v);
    D.SetElem(c, r, v);
  }
  // The sparse extents follow the highest written column and row; writing cell (40, 30) with its
  // own dense value makes both matrices 40 x 30, so their check strings can be compared.
  S.SetElem(40, 30, D.Elem(40, 30));  // the extents of the dense matrix
  for (int k = 2; k <= S.SparseNumElem(); ++k) {
    const TSpMatElemInt A = S.SparseElem(k - 1), B = S.SparseElem(k);
    EXPECT_TRUE(A.Col < B.Col || (A.Col == B.Col && A.Row < B.Row)) << k;
  }
  // The allocation is a whole number of steps and less than one step above the entry count.
  EXPECT_EQ(S.NumAllocated() % 3, 0);
  EXPECT_GE(S.NumAllocated(), S.SparseNumElem());
  EXPECT_LT(S.NumAllocated() - S.SparseNumElem(), 3);
  EXPECT_EQ(S.CRCofData(), D.CRCofData());  // read through the values
  for (int c = 1; c <= 40; ++c)
    for (int r = 1; r <= 30; ++r) ASSERT_EQ(S.Elem(c, r), D.Elem(c, r));
  // Converting to dense keeps every value, so the check string stays the same.
  S.SparseToArray();
  EXPECT_FALSE(S.IsSparse());
  EXPECT_EQ(S.CRCofData(), D.CRCofData());
}

TEST(TIntMatrixSparse, ConversionsBothWays) {
  TIntMatrix M;
  SetRows(M, {{0, 5}, {0, 0}});
  EventCounter Ev;
  M.SetOnChange(Ev.Handler());
  // A step of 0 is raised to 1 here too; only the non-zero cell becomes an entry, while the size
  // stays 2 x 2.
  M.ArrayToSparse(0);
  EXPECT_TRUE(M.IsSparse());
  EXPECT_EQ(M.AllocBy(), 1);
  ExpectEntries(M, {{2, 1, 5}});
  EXPECT_EQ(M.NrOfColumns(), 2);
  EXPECT_EQ(M.NrOfRows(), 2);
  M.ArrayToSparse(9);  // already sparse: nothing
  EXPECT_EQ(M.AllocBy(), 1);
  M.SparseToArray();
  EXPECT_FALSE(M.IsSparse());
  EXPECT_EQ(M.NumAllocated(), 0);
  ExpectRows(M, {{0, 5}});  // 2 columns by 1 row: the highest written column and row
  M.SparseToArray();
  // None of the conversions, including the repeated SparseToArray on an already dense matrix,
  // fires a change event.
  EXPECT_EQ(Ev.Count, 0);

  TIntMatrix Big;
  Big.Resize(10, 10);
  Big.SetElem(3, 4, 34);
  Big.SetElem(9, 2, 92);
  Big.SetElem(9, 3, 93);
  // Three entries with a step of 2 round the allocation up to 4.
  Big.ArrayToSparse(2);
  ExpectEntries(Big, {{3, 4, 34}, {9, 2, 92}, {9, 3, 93}});
  EXPECT_EQ(Big.NumAllocated(), 4);
  EXPECT_EQ(Big.SparseLowRow(), 2);
  EXPECT_EQ(Big.SparseHighRow(), 4);
}

TEST(TIntMatrixSparse, HugeIndicesStaySoundAndAnImpossibleDenseFormIsRefused) {
  TIntMatrix M(nullptr, 2);
  M.SetName("sp");
  // Sparse storage holds a cell at (kMax, kMax) without allocating the dense area.
  M.SetElem(kMax, kMax, 1);
  M.SetElem(1, 1, 2);
  EXPECT_EQ(M.NrOfColumns(), kMax);
  EXPECT_EQ(M.Elem(kMax, kMax), 1);
  EXPECT_EQ(M.Elem(kMax, kMax - 1), 0);
  // Sum over the whole matrix only adds entries: 1 + 2 = 3.
  EXPECT_EQ(M.Sum(0, 0, 0, 0), 3);
  // The dense form of a kMax x kMax matrix cannot be allocated; the exception names the component,
  // and the matrix stays sparse with both entries.
  EXPECT_EQ(ThrownMessage([&] { M.SparseToArray(); }), "Component \"sp\": not enough memory on heap");
  EXPECT_TRUE(M.IsSparse());
  EXPECT_EQ(M.SparseNumElem(), 2);
}

TEST(TIntMatrixSparse, ResizeDropsEntriesBeyondTheNewSizeWithoutEvent) {
  TIntMatrix M(nullptr, 4);
  M.SetElem(3, 1, 31);
  M.SetElem(1, 2, 12);
  M.SetElem(2, 3, 23);
  EventCounter Ev;
  M.SetOnChange(Ev.Handler());
  // On a sparse matrix Resize returns false even though the size changes; entries (3, 1) and (2,
  // 3) lie outside 2 x 2 and are dropped without an event.
  EXPECT_FALSE(M.Resize(2, 2));
  EXPECT_EQ(Ev.Count, 0);
  EXPECT_EQ(M.NrOfColumns(), 2);
  EXPECT_EQ(M.NrOfRows(), 2);
  ExpectEntries(M, {{1, 2, 12}});
  EXPECT_EQ(M.SparseHighCol(), 2);
  EXPECT_EQ(M.SparseHighRow(), 2);
  EXPECT_FALSE(M.Resize(6, 7));  // growing: only the size
  EXPECT_EQ(M.NrOfRows(), 7);
  EXPECT_EQ(M.SparseHighCol(), 2);
  // ResizeAndClear empties the store as well as setting the size.
  EXPECT_FALSE(M.ResizeAndClear(1, 1));
  EXPECT_EQ(M.Elem(1, 2), 0);
  EXPECT_EQ(M.SparseNumElem(), 0);
  EXPECT_EQ(M.SparseLowCol(), 1);  // lowered to the high bound
}

TEST(TIntMatrixSparse, FillWritesEntriesOrEmptiesTheStore) {
  TIntMatrix M(nullptr, 2);
  M.SetElem(1, 1, 4);
  M.SetElem(3, 2, 5);
  M.SetElem(2, 2, 6);
  EventCounter Ev;
  M.SetOnChange(Ev.Handler());
  // Fill with a non-zero value only rewrites the values of existing entries, so a cell without an
  // entry still reads 0.
  M.Fill(9);
  EXPECT_EQ(Ev.Count, 1);
  EXPECT_EQ(M.Elem(3, 2), 9);
  EXPECT_EQ(M.Elem(2, 1), 0);  // no entry
  // Fill(0) empties the store, shrinks the allocation back to one step of 2 and resets the bounds,
  // while the size stays 3 x 2.
  M.Fill(0);
  EXPECT_EQ(Ev.Count, 2);
  EXPECT_EQ(M.SparseNumElem(), 0);
  EXPECT_EQ(M.NumAllocated(), 2);
  EXPECT_EQ(M.SparseLowCol(), kMax);
  EXPECT_EQ(M.SparseHighRow(), 1);
  EXPECT_EQ(M.NrOfColumns(), 3);
  EXPECT_EQ(M.NrOfRows(), 2);
}

TEST(TIntMatrixSparse, TransposeResortsTheEntries) {
  TIntMatrix M(nullptr, 4);
  M.SetElem(1, 2, 12);
  M.SetElem(2, 1, 21);
  M.SetElem(1, 5, 15);
  EventCounter Ev;
  M.SetOnChange(Ev.Handler());
  // Transpose swaps the column and row of each entry and sorts them again, so 2 columns by 5 rows
  // become 5 columns by 2 rows.
  EXPECT_TRUE(M.Transpose());
  EXPECT_EQ(Ev.Count, 1);
  ExpectEntries(M, {{1, 2, 21}, {2, 1, 12}, {5, 1, 15}});
  EXPECT_EQ(M.NrOfColumns(), 5);
  EXPECT_EQ(M.NrOfRows(), 2);
  EXPECT_EQ(M.SparseHighCol(), 5);
  EXPECT_EQ(M.SparseHighRow(), 2);

  // Many entries: the same as the dense transpose.
  TIntMatrix S(nullptr, 8), D;
  D.Resize(13, 11);
  for (int k = 0; k < 90; ++k) {
    // The pair (7k mod 13, 5k mod 11) only repeats after 143 steps, so the 90 writes fill 90
    // distinct cells with values 1 to 90.
    const int c = (k * 7) % 13 + 1, r = (k * 5) % 11 + 1;
    S.SetElem(c, r, k + 1);
    D.SetElem(c, r, k + 1);
  }
  // This makes both matrices 13 x 11 before transposing, so their check strings can match.
  S.SetElem(13, 11, D.Elem(13, 11));
  S.Transpose();
  D.Transpose();
  EXPECT_EQ(S.CRCofData(), D.CRCofData());
  for (int k = 2; k <= S.SparseNumElem(); ++k) {
    const TSpMatElemInt A = S.SparseElem(k - 1), B = S.SparseElem(k);
    ASSERT_TRUE(A.Col < B.Col || (A.Col == B.Col && A.Row < B.Row)) << k;
  }
}

TEST(TIntMatrixSparse, CloneOnlyBetweenEqualRepresentations) {
  TIntMatrix S(nullptr, 3), D;
  S.SetElem(2, 3, 23);
  S.SetDataID("s");
  D.Fill(4);
  EventCounter Ev;
  D.SetOnChange(Ev.Handler());
  // Clone only copies between matrices of the same form; a sparse source into a dense target
  // leaves the target and its events alone.
  D.Clone(&S);  // sparse into dense: nothing
  EXPECT_EQ(Ev.Count, 0);
  EXPECT_EQ(D.Elem(1, 1), 4);
  TIntMatrix T(nullptr, 1);
  T.SetOnChange(Ev.Handler());
  // A sparse clone takes the source's step of 3 and its allocation, and gets a store of its own,
  // as the next check shows.
  T.Clone(&S);
  EXPECT_EQ(Ev.Count, 1);
  EXPECT_EQ(T.AllocBy(), 3);
  EXPECT_EQ(T.NumAllocated(), 3);
  EXPECT_EQ(T.Elem(2, 3), 23);
  EXPECT_EQ(T.NrOfRows(), 3);
  S.SetElem(2, 3, 0);
  EXPECT_EQ(T.Elem(2, 3), 23);  // its own store

  TIntMatrix A, B;
  SetRows(A, {{1, 2, 3}, {4, 5, 6}});
  EventCounter EvB;
  B.SetOnChange(EvB.Handler());
  B.Clone(&A);
  EXPECT_EQ(EvB.Count, 1 + 6 + 1);  // resize, one per cell, the final one
  ExpectRows(B, {{1, 2, 3}, {4, 5, 6}});
}

TEST(TIntMatrixSparse, StatisticsSeeEntriesOrEveryCellAsTheyShould) {
  TIntMatrix M(nullptr, 4);
  M.SetElem(1, 1, 5);
  M.SetElem(3, 3, -2);
  M.SetElem(2, 2, 7);
  M.SetElem(3, 1, 4);
  int Min = 0, Max = 0;
  // MinMax on a sparse matrix only visits entries; the bounds are (column low, row low, column
  // high, row high), with 0 meaning the whole extent.
  M.MinMax(0, 0, 0, 0, Min, Max);  // entries only: the zeros are not seen
  EXPECT_EQ(Min, -2);
  EXPECT_EQ(Max, 7);
  M.MinMax(1, 1, 2, 3, Min, Max);  // columns 1..2, rows 1..3: entries 5 and 7
  EXPECT_EQ(Min, 5);
  EXPECT_EQ(Max, 7);
  // With no entry in the block the outputs keep their start values, kMax and -kMax.
  M.MinMax(2, 1, 2, 1, Min, Max);  // no entry in the block: the start values
  EXPECT_EQ(Min, kMax);
  EXPECT_EQ(Max, -kMax);
  // The whole sum is 5 - 2 + 7 + 4 = 14; columns 2..3 of rows 1..2 hold 7 at (2, 2) and 4 at (3,
  // 1), which gives 11.
  EXPECT_EQ(M.Sum(0, 0, 0, 0), 14);
  EXPECT_EQ(M.Sum(2, 1, 3, 2), 11);
  EXPECT_EQ(M.Trace(), 10);  // (1, 1), (2, 2), (3, 3)
  M.SetElem(3, 4, 1);        // now 3 columns by 4 rows
  // Trace is 0 once the matrix is no longer square.
  EXPECT_EQ(M.Trace(), 0);
  // MeanVar counts every cell: 5, 7, -2, 4, 1 and seven zeros.
  double Mean = 0, Var = 0;
  M.MeanVar(0, 0, 0, 0, Mean, Var);
  // There are 12 cells with sum 15 and sum of squares 25 + 49 + 4 + 16 + 1 = 95, and the variance
  // divides by n - 1 = 11.
  EXPECT_EQ(Mean, 15.0 / 12);
  EXPECT_EQ(Var, (95.0 - 15.0 * 15 / 12) / 11);
  double Q1 = 0, Q2 = 0, Q3 = 0;
  ASSERT_TRUE(M.Quartiles(0, 0, 0, 0, Q1, Q2, Q3));
  // Seven of the twelve cells are 0, so the median is 0, while the extremes are -2 and 7.
  EXPECT_EQ(Q2, 0.0);
  EXPECT_EQ(M.Percentile(100, 0, 0, 0, 0), 7.0);
  EXPECT_EQ(M.Percentile(0, 0, 0, 0, 0), -2.0);
  int c = 0, r = 0;
  M.Find(0, 0, 0, 0, 6, c, r);
  EXPECT_EQ(c * 10 + r, 11);  // 5 and 7 lie 1 away: (1, 1) comes first
  // The same contents dense give the same statistics.
  TIntMatrix D(nullptr, 1);
  // Clone between sparse matrices and then SparseToArray gives a dense copy; its skewness and
  // kurtosis must match exactly, so the sparse statistics count the zero cells the same way.
  D.Clone(&M);
  D.SparseToArray();
  double S1 = 0, K1 = 0, S2 = 0, K2 = 0;
  M.SkewKurt(0, 0, 0, 0, S1, K1);
  D.SkewKurt(0, 0, 0, 0, S2, K2);
  EXPECT_EQ(S1, S2);
  EXPECT_EQ(K1, K2);
  EXPECT_NE(S1, 0.0);
  M.SkewKurtSample(0, 0, 0, 0, S1, K1);
  D.SkewKurtSample(0, 0, 0, 0, S2, K2);
  EXPECT_EQ(S1, S2);
  EXPECT_EQ(K1, K2);
}

TEST(TIntMatrixSparse, AddOfASparseMatrixAndRefusals) {
  TIntMatrix A, S(nullptr, 2);
  SetRows(A, {{1, 2, 3}, {4, 5, 6}});
  S.SetElem(3, 2, 10);
  S.SetElem(1, 1, kMax);
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  // A sparse operand can be added to a dense matrix: (1, 1) becomes 1 + kMax, which wraps to kMin,
  // and (3, 2) becomes 6 + 10 = 16.
  EXPECT_TRUE(A.Add(&S));
  EXPECT_EQ(Ev.Count, 1);
  ExpectRows(A, {{kMin, 2, 3}, {4, 5, 16}});  // 1 + 2147483647 wraps
  S.SetElem(4, 1, 1);  // now beyond A's columns
  // S now reaches column 4 while A has 3, so the sizes disagree and Add is refused.
  EXPECT_FALSE(A.Add(&S));
  EXPECT_FALSE(S.Add(&A));  // a sparse matrix adds nothing
  EXPECT_FALSE(A.Add(nullptr));
  EXPECT_FALSE(A.Subtract(&S));
  // The changing dense-only operations leave a sparse matrix alone.
  EventCounter EvS;
  S.SetOnChange(EvS.Handler());
  S.FillDiag(3);
  S.MirrorColumns();
  S.MirrorRows();
  S.ExchangeColumns(1, 4);
  S.ExchangeRows(1, 2);
  S.SMult(2);
  S.SAdd(2);
  S.SortRows(1, true, 0, 0, 0, 0);
  S.SortCols(1, true, 0, 0, 0, 0);
  // None of these dense-only operations changes the sparse matrix or fires an event, and its
  // entries stay as they were.
  EXPECT_EQ(EvS.Count, 0);
  ExpectEntries(S, {{1, 1, kMax}, {3, 2, 10}, {4, 1, 1}});
  TIntMatrix R;
  // Products refuse a sparse matrix on either side.
  EXPECT_FALSE(S.Multiply(&A, &R));
  EXPECT_FALSE(A.Multiply(&S, &R));
  EXPECT_FALSE(A.EMult(&A, &S));
}

// ---------------------------------------------------------------- dense

TEST(TIntMatrixDense, CreateResizeAndElements) {
  TIntMatrix M;
  EXPECT_EQ(M.ClassName(), "TIntMatrix");
  EXPECT_FALSE(M.IsSparse());
  // A default matrix is dense, 1 x 1 and zero.
  EXPECT_EQ(M.NrOfColumns(), 1);
  EXPECT_EQ(M.Elem(1, 1), 0);
  EventCounter Ev;
  M.SetOnChange(Ev.Handler());
  EXPECT_FALSE(M.Resize(1, 1));  // the present size: false
  // Resize returns true when the size changes; the negative row count becomes 0, and reading
  // outside the matrix gives 0.
  EXPECT_TRUE(M.Resize(2, -3));
  EXPECT_EQ(M.NrOfRows(), 0);
  EXPECT_EQ(M.Elem(1, 1), 0);
  M.SetElem(1, 1, 5);  // outside: dropped, no event
  EXPECT_EQ(Ev.Count, 1);
  EXPECT_EQ(M.CRCofData(), std::string(32, '0'));
  SetRows(M, {{1, 2}, {3, 4}});
  // Growing a dense matrix keeps the old values in place and pads with zeros.
  M.Resize(3, 3);
  ExpectRows(M, {{1, 2, 0}, {3, 4, 0}, {0, 0, 0}});
  const int Before = Ev.Count;
  EXPECT_FALSE(M.ResizeAndClear(3, 3));  // the present size: nothing cleared
  EXPECT_EQ(M.Elem(2, 2), 4);
  EXPECT_EQ(Ev.Count, Before);
  EXPECT_TRUE(M.ResizeAndClear(2, 2));
  EXPECT_EQ(M.Elem(2, 2), 0);
  // A negative column count becomes 0.
  M.SetNrOfColumns(-1);
  EXPECT_EQ(M.NrOfColumns(), 0);
  M.SetNrOfRows(4);
  EXPECT_EQ(M.NrOfRows(), 4);
  int Lo = 0, Hi = 0;
  // A range of (0, 0) means the whole extent, here rows 1 to 4; with 0 columns the column range
  // becomes the empty (1, 0).
  M.MakeValidRowRange(Lo, Hi);
  EXPECT_EQ(Lo * 10 + Hi, 14);
  Lo = Hi = 0;
  M.MakeValidColRange(Lo, Hi);
  EXPECT_EQ(Lo * 10 + Hi, 10);  // the empty range (1, 0)
}

TEST(TIntMatrixDense, WrappingArithmetic) {
  TIntMatrix A, B;
  SetRows(A, {{kMax, 65536}, {-5, kMin}});
  SetRows(B, {{1, 65536}, {5, -1}});
  // The sum wraps modulo 2^32, so it is computed in unsigned arithmetic: kMax + 65536 - 5 + kMin.
  EXPECT_EQ(A.Sum(0, 0, 0, 0), static_cast<int>(static_cast<uint32_t>(kMax) + 65536u - 5u + 0x80000000u));
  EXPECT_EQ(A.Trace(), kMax + kMin);
  TIntMatrix C;
  C.Clone(&A);
  ASSERT_TRUE(C.Add(&B));
  // kMax + 1 wraps to kMin and kMin - 1 wraps to kMax; Subtract undoes it exactly because wrapping
  // arithmetic can be reversed.
  ExpectRows(C, {{kMin, 131072}, {0, kMax}});
  ASSERT_TRUE(C.Subtract(&B));
  ExpectRows(C, {{kMax, 65536}, {-5, kMin}});
  C.SMult(65536);
  // Times 2^16 modulo 2^32: kMax gives -65536, 65536 gives 0, -5 gives -327680, and kMin gives 0.
  ExpectRows(C, {{-65536, 0}, {-327680, 0}});
  C.SAdd(-1);
  ExpectRows(C, {{-65537, -1}, {-327681, -1}});
  TIntMatrix Other;
  Other.Resize(3, 2);
  // Other is 3 columns by 2 rows against C's 2 x 2, so both calls are refused.
  EXPECT_FALSE(C.Add(&Other));
  EXPECT_FALSE(C.Subtract(&Other));
}

TEST(TIntMatrixDense, ProductsOnASmallExample) {
  TIntMatrix A, B, R;
  SetRows(A, {{1, 2, 3}, {4, 5, 6}});
  SetRows(B, {{7, 8}, {9, 10}, {11, 12}});
  ASSERT_TRUE(A.Multiply(&B, &R));
  // Row 1 of the product is (1*7 + 2*9 + 3*11, 1*8 + 2*10 + 3*12) = (58, 64).
  ExpectRows(R, {{58, 64}, {139, 154}});
  // MultiplyTransposed gives A A' (2 x 2) and TransposeAndMultiply gives A'A (3 x 3).
  ASSERT_TRUE(A.MultiplyTransposed(&A, &R));
  ExpectRows(R, {{14, 32}, {32, 77}});
  ASSERT_TRUE(A.TransposeAndMultiply(&A, &R));
  ExpectRows(R, {{17, 22, 27}, {22, 29, 36}, {27, 36, 45}});
  ASSERT_TRUE(A.EMult(&A, &R));
  ExpectRows(R, {{1, 4, 9}, {16, 25, 36}});
  EXPECT_FALSE(A.Multiply(&A, &R));  // 3 columns, 2 rows
  EXPECT_FALSE(A.MultiplyTransposed(&B, &R));
  EXPECT_FALSE(A.TransposeAndMultiply(&B, &R));
  EXPECT_FALSE(A.EMult(&B, &R));
  // A null result is refused, and R keeps the product from before.
  EXPECT_FALSE(A.Multiply(&B, nullptr));
  ExpectRows(R, {{1, 4, 9}, {16, 25, 36}});

  TIntVector v, y;
  v.SetNrOfElem(3);
  v.SetElem(1, 1);
  v.SetElem(2, -1);
  v.SetElem(3, 2);
  ASSERT_TRUE(A.Multiply(&v, &y));
  ASSERT_EQ(y.NrOfElem(), 2);
  EXPECT_EQ(y.Elem(1), 1 - 2 + 6);
  EXPECT_EQ(y.Elem(2), 4 - 5 + 12);
  TIntVector w;
  w.SetNrOfElem(2);
  w.SetElem(1, 3);
  w.SetElem(2, -1);
  // A' w with w = (3, -1) gives (3 - 4, 6 - 5, 9 - 6) = (-1, 1, 3).
  ASSERT_TRUE(A.TransposeAndMultiply(&w, &y));
  ASSERT_EQ(y.NrOfElem(), 3);
  EXPECT_EQ(y.Elem(1), -1);
  EXPECT_EQ(y.Elem(2), 1);
  EXPECT_EQ(y.Elem(3), 3);
  // A vector's length must match the columns for Multiply and the rows for TransposeAndMultiply.
  EXPECT_FALSE(A.Multiply(&w, &y));
  EXPECT_FALSE(A.TransposeAndMultiply(&v, &y));

  // 32-bit products: 65536 * 65536 wraps to 0, 46341^2 beyond 2^31 wraps negative.
  TIntMatrix P, Q;
  SetRows(P, {{65536, 46341}});
  SetRows(Q, {{65536}, {46341}});
  ASSERT_TRUE(P.Multiply(&Q, &R));
  // 65536 * 65536 wraps to 0, so the sum is 46341^2 taken modulo 2^32.
  EXPECT_EQ(R.Elem(1, 1), static_cast<int>(46341u * 46341u));
}

TEST(TIntMatrixDense, ProductEvents) {
  TIntMatrix A, B, R;
  SetRows(A, {{1, 2}, {3, 4}});
  SetRows(B, {{1, 0}, {0, 1}});
  EventCounter EvA, EvR;
  A.SetOnChange(EvA.Handler());
  R.SetOnChange(EvR.Handler());
  ASSERT_TRUE(A.Multiply(&B, &R));
  // The product also notifies the left operand once.
  EXPECT_EQ(EvA.Count, 1);
  // R first fires an event for its resize and then one per written element; a second product of
  // the same size fires no resize event.
  EXPECT_EQ(EvR.Count, 1 + 4);  // the resize, one per element
  ASSERT_TRUE(A.Multiply(&B, &R));
  EXPECT_EQ(EvR.Count, 5 + 4);  // same size: no resize event
  ExpectRows(R, {{1, 2}, {3, 4}});
}

TEST(TIntMatrixDense, StatisticsAsTMatrixDefinesThem) {
  TIntMatrix M;
  M.SetName("ints");
  SetRows(M, {{1, 2, 3, 4, 5}});
  double Q1 = 0, Q2 = 0, Q3 = 0;
  ASSERT_TRUE(M.Quartiles(0, 0, 0, 0, Q1, Q2, Q3));
  // For 1 to 5 the quartiles come out as 1.5, 3 and 4.5.
  EXPECT_EQ(Q1, 1.5);
  EXPECT_EQ(Q2, 3.0);
  EXPECT_EQ(Q3, 4.5);
  EXPECT_EQ(M.Percentile(100, 0, 0, 0, 0), 5.0);
  // A percentile below 0 gives the minimum.
  EXPECT_EQ(M.Percentile(-5, 0, 0, 0, 0), 1.0);
  EXPECT_EQ(M.Percentile(50, 2, 1, 4, 1), 4.0);  // 2, 3, 4: rank round(1.5) = 2 (halves to even)
  EXPECT_EQ(M.Percentile(100, 2, 1, 3, 1, 500), 3.0);
  double Mean = 0, Var = 0;
  M.MeanVar(1, 1, 2, 1, Mean, Var);  // 1 and 2
  EXPECT_EQ(Mean, 1.5);
  EXPECT_EQ(Var, 1.0);
  M.MeanVar(0, 0, 0, 0, Mean, Var);
  EXPECT_EQ(Var, 2.5);
  // The geometric mean is exp of the mean of the logarithms, and the harmonic mean of 1 and 2 is 2
  // / (1 + 1/2).
  EXPECT_EQ(M.GeometricMean(1, 1, 3, 1), std::exp((std::log(1.0) + std::log(2.0) + std::log(3.0)) / 1 / 3));
  EXPECT_EQ(M.HarmonicMean(1, 1, 2, 1), 2 / (1.0 + 0.5));
  int Min = 0, Max = 0;
  M.MinMax(2, 1, 4, 1, Min, Max);
  EXPECT_EQ(Min * 10 + Max, 24);
  M.SetElem(2, 1, -1);
  // A negative cell makes GeometricMean throw with the component name; a zero cell gives 0, but
  // makes HarmonicMean throw.
  EXPECT_EQ(ThrownMessage([&] { M.GeometricMean(0, 0, 0, 0); }),
            "Component \"ints\": negative argument passed to GeometricMean");
  M.SetElem(2, 1, 0);
  EXPECT_EQ(M.GeometricMean(0, 0, 0, 0), 0.0);
  EXPECT_EQ(ThrownMessage([&] { M.HarmonicMean(0, 0, 0, 0); }),
            "Component \"ints\": negative or zero argument passed to HarmonicMean");
}

TEST(TIntMatrixDense, SearchEdgesAndMeans) {
  TIntMatrix M;
  SetRows(M, {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}});
  // FindInSortedColumn returns the row of the nearest value in a sorted column, and 0 for a column
  // that does not exist.
  EXPECT_EQ(M.FindInSortedColumn(1, true, 2), 2);
  EXPECT_EQ(M.FindInSortedColumn(2, true, 35), 4);  // 30 and 40 tie: the higher row
  EXPECT_EQ(M.FindInSortedColumn(3, true, 2), 0);
  int c = 0, r = 0;
  M.Find(2, 2, 0, 0, 26, c, r);
  EXPECT_EQ(c * 10 + r, 23);
  M.Find(0, 0, 4, 5, 0, c, r);
  EXPECT_EQ(c * 10 + r, 14);
  TVector V;
  // Column means are (1 + ... + 5) / 5 = 3 and 30; row maxima end with 50.
  M.EdgeVector(TOrientation::orColumns, TEdgeOp::eopMean, &V);
  ASSERT_EQ(V.NrOfElem(), 2);
  EXPECT_EQ(V.Elem(1), 3.0);
  EXPECT_EQ(V.Elem(2), 30.0);
  M.EdgeVector(TOrientation::orRows, TEdgeOp::eopMax, &V);
  ASSERT_EQ(V.NrOfElem(), 5);
  EXPECT_EQ(V.Elem(5), 50.0);
  // The mean of row 3 is (3 + 30) / 2 = 16.5.
  M.MeanVec(TDims::dimRows, &V);
  ASSERT_EQ(V.NrOfElem(), 5);
  EXPECT_EQ(V.Elem(3), 16.5);
}

TEST(TIntMatrixDense, SortsReportExchangesAndRearrangements) {
  TIntMatrix M;
  SetRows(M, {{3, 30}, {1, 10}, {2, 20}});
  std::vector<std::vector<int>> Seen;
  TObject* Sender = nullptr;
  // The handler records each exchange; in this test the first field is 2 for row exchanges and 1
  // for column exchanges, followed by the two exchanged indices and two further values.
  M.SetOnSortExchange([&](TObject* S, uint8_t What, int i1, int i2, int Lo, int Hi) {
    Sender = S;
    Seen.push_back({What, i1, i2, Lo, Hi});
  });
  EventCounter Ev;
  M.SetOnChange(Ev.Handler());
  M.SortRows(1, true, 0, 0, 0, 0);
  ExpectRows(M, {{1, 10}, {2, 20}, {3, 30}});
  EXPECT_EQ(Sender, &M);
  // Gaps 1 (from 2 / 1.3): (1,2) then (2,3); a second pass with no exchange.
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0], (std::vector<int>{2, 1, 2, 1, 2}));
  EXPECT_EQ(Seen[1], (std::vector<int>{2, 2, 3, 1, 2}));
  EXPECT_EQ(Ev.Count, 1);
  // This sorts the columns by row 3 in descending order; row 3 holds (2, 20), so the two columns
  // swap.
  M.SortCols(3, false, 0, 0, 0, 0);
  ExpectRows(M, {{10, 1}, {20, 2}, {30, 3}});
  EXPECT_EQ(Seen.back(), (std::vector<int>{1, 1, 2, 1, 3}));
  M.MirrorRows();
  ExpectRows(M, {{30, 3}, {20, 2}, {10, 1}});
  M.MirrorColumns();
  ExpectRows(M, {{3, 30}, {2, 20}, {1, 10}});
  M.ExchangeRows(1, 3);
  M.ExchangeColumns(1, 2);
  ExpectRows(M, {{10, 1}, {20, 2}, {30, 3}});
  M.ExchangeRows(0, 3);  // outside: nothing at all
  // SortRows, SortCols, the two mirrors and the two exchanges each fire one event, 6 in total; an
  // exchange with index 0 fires none.
  EXPECT_EQ(Ev.Count, 6);
  // FillDiag writes only the diagonal cells (1, 1) and (2, 2).
  M.FillDiag(-1);
  ExpectRows(M, {{-1, 1}, {20, -1}, {30, 3}});
  EXPECT_TRUE(M.Transpose());
  ExpectRows(M, {{-1, 20, 30}, {1, -1, 3}});
}

TEST(TIntMatrixDense, CopiesToVectorsAndBetweenMatrices) {
  TIntMatrix M;
  SetRows(M, {{1, 2, 3}, {4, 5, 6}});
  TIntVector V;
  V.SetNrOfElem(5);
  V.Fill(9);
  // The row index and bounds are (row, low, high), with 0 meaning the whole row; row 2 gives 4, 5,
  // 6, and element 5 reads 0 afterwards.
  M.CopyRowToVec(&V, 2, 0, 0);
  EXPECT_EQ(V.Elem(1) * 100 + V.Elem(2) * 10 + V.Elem(3), 456);
  EXPECT_EQ(V.Elem(5), 0);
  // Column 9 lies beyond the 3 columns and is taken as the last one, giving 3 and 6.
  M.CopyColToVec(&V, 9, 0, 0);  // the last column
  EXPECT_EQ(V.Elem(1) * 10 + V.Elem(2), 36);

  TIntMatrix D;
  D.Resize(3, 3);
  EventCounter Ev;
  D.SetOnChange(Ev.Handler());
  D.CopyFrom(&M, 3, 1, 2, 2, 2, 2);  // columns 2..3 (a reversed pair), rows 1..2 to (2, 2)
  ExpectRows(D, {{0, 0, 0}, {0, 2, 3}, {0, 5, 6}});
  // One event per copied cell and one at the end.
  EXPECT_EQ(Ev.Count, 4 + 1);
  D.CopyFrom(&M, 1, 1, 3, 2, 3, 3);  // only (1, 1) lands inside
  ExpectRows(D, {{0, 0, 0}, {0, 2, 3}, {0, 5, 1}});
  EXPECT_EQ(Ev.Count, 5 + 1 + 1);
  TIntMatrix S(nullptr, 2);
  // The whole of M is copied to (4, 1); a sparse target grows to 6 columns and gets one entry per
  // cell.
  S.CopyFrom(&M, 0, 0, 9, 9, 4, 1);  // a sparse destination grows
  EXPECT_EQ(S.NrOfColumns(), 6);
  EXPECT_EQ(S.Elem(6, 2), 6);
  EXPECT_EQ(S.SparseNumElem(), 6);
  M.CopyFrom(&M, 1, 1, 2, 2, 2, 1);  // into itself: the values from before
  // Source cells (1, 1) to (2, 2) land at columns 2 to 3, and the result uses the source values
  // from before the copy.
  ExpectRows(M, {{1, 1, 2}, {4, 4, 5}});

  TMatrix X;
  X.Resize(4, 2);
  // Source columns 4 to 6 of rows 1 to 2 land at (2, 1), so X(2, 1) = S(4, 1) = 1 and X(4, 2) =
  // S(6, 2) = 6.
  X.CopyFrom(&S, 4, 1, 6, 2, 2, 1);
  EXPECT_EQ(X.Elem(2, 1), 1.0);
  EXPECT_EQ(X.Elem(4, 2), 6.0);
  // A null source is accepted and does nothing.
  X.CopyFrom(static_cast<const TIntMatrix*>(nullptr), 1, 1, 1, 1, 1, 1);
}

TEST(TIntMatrixDense, CheckSumOfFourLanes) {
  TIntMatrix M;
  EXPECT_EQ(M.CRCofData(), "D202EF8DD202EF8DD202EF8DD202EF8D");  // CRC-32 of one zero byte
  SetRows(M, {{1, 65536}, {-2, kMax}});  // column by column: 1, -2, 65536, 2147483647
  EXPECT_EQ(M.CRCofData(), "0BA0092EB2DE047CABC5353D5F66875C");
  // Sparse storage gives the same check string as the dense one, since it is computed from the
  // values.
  M.ArrayToSparse(4);
  EXPECT_EQ(M.CRCofData(), "0BA0092EB2DE047CABC5353D5F66875C");
}

// ---------------------------------------------------------------- formats

TEST(TIntMatrixFormats, InterchangeTextRoundTripsAndRefusals) {
  TIntMatrix M;
  SetRows(M, {{1000000, -7}, {kMin, kMax}, {0, 3}});
  M.SetDataID("ints");
  TMemoryStream S;
  M.WriteToXMLStream(&S, true, "");
  const std::string Text = StreamText(S);
  // Each cell is written as "column row value" inside a cell element.
  EXPECT_NE(Text.find("<cell>1 1 1000000</cell>"), std::string::npos);
  EXPECT_NE(Text.find("<cell>1 2 -2147483648</cell>"), std::string::npos);
  S.SetPosition(0);
  TIntMatrix A;
  // The second argument is the data identifier to look for; it is restored on load.
  ASSERT_TRUE(A.ReadFromXMLStream(&S, "ints"));
  EXPECT_EQ(A.CRCofData(), M.CRCofData());
  EXPECT_EQ(A.DataID(), "ints");
  // Into a sparse matrix: it stays sparse, the non-zero cells become entries.
  S.SetPosition(0);
  TIntMatrix Sp(nullptr, 2);
  ASSERT_TRUE(Sp.ReadFromXMLStream(&S, ""));
  EXPECT_TRUE(Sp.IsSparse());
  // The five non-zero cells become entries, and with a step of 2 the store holds 6 slots.
  EXPECT_EQ(Sp.SparseNumElem(), 5);
  EXPECT_EQ(Sp.NumAllocated(), 6);
  EXPECT_EQ(Sp.NrOfRows(), 3);
  EXPECT_EQ(Sp.CRCofData(), M.CRCofData());
  // A sparse matrix writes its values.
  TempDir Dir;
  ASSERT_TRUE(Sp.SaveAsXMLFile(Dir.File("sp.xml"), ""));
  TIntMatrix B;
  ASSERT_TRUE(B.LoadFromXMLFile(Dir.File("sp.xml"), "ints"));
  EXPECT_EQ(B.CRCofData(), M.CRCofData());

  // The cases are a fractional value, a value out of the 32-bit range, a non-number, a missing
  // cell, and an impossible size.
  const char* Bad[] = {
      "<matrix><numcols>1</numcols><numrows>1</numrows><cell>1 1 2.5</cell></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><cell>1 1 3e9</cell></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><cell>1 1 nan</cell></matrix>",
      "<matrix><numcols>1</numcols><numrows>2</numrows><cell>1 1 2</cell></matrix>",
      "<matrix><numcols>0</numcols><numrows>2000000000</numrows></matrix>",
  };
  for (const char* T : Bad) {
    TMemoryStream In;
    SetStreamText(In, T);
    TIntMatrix C;
    C.SetElem(1, 1, 42);
    EXPECT_FALSE(C.ReadFromXMLStream(&In, "")) << T;
    // A failed read leaves the previous contents and size as they were.
    EXPECT_EQ(C.Elem(1, 1), 42) << T;
    EXPECT_EQ(C.NrOfRows(), 1) << T;
  }
  // A TMatrix text of integral values reads into a TIntMatrix.
  TMatrix X;
  X.Resize(2, 1);
  X.SetElem(2, 1, -3.0);
  TMemoryStream XS;
  X.WriteToXMLStream(&XS, false, "x");
  XS.SetPosition(0);
  ASSERT_TRUE(A.ReadFromXMLStream(&XS, "x"));
  EXPECT_EQ(A.Elem(2, 1), -3);
}

TEST(TIntMatrixFormats, DataFileRoundTripsAndReadsTMatrixFiles) {
  TempDir Dir;
  TIntMatrix M;
  SetRows(M, {{1, -2, 3}, {kMax, kMin, 0}});
  M.SetDataID("100% ints");
  ASSERT_TRUE(M.StoreOnFile(0, 0, 0, 0, Dir.File("m.txt")));
  const std::string Text = ReadBytes(Dir.File("m.txt"));
  // The identifier's '%' is written escaped as "%25" and decoded on load.
  EXPECT_EQ(Text, "3 2 1 1 3 2\r\n100%25 ints\r\n1 -2 3\r\n2147483647 -2147483648 0\r\n");
  TIntMatrix A;
  ASSERT_TRUE(A.LoadFromFile(Dir.File("m.txt"), true));
  EXPECT_EQ(A.CRCofData(), M.CRCofData());
  EXPECT_EQ(A.DataID(), "100% ints");
  // A sub-block into a matrix of its own size.
  ASSERT_TRUE(M.StoreOnFile(2, 2, 3, 2, Dir.File("b.txt")));
  TIntMatrix Small;
  Small.Resize(3, 2);
  // With the second argument false the stored block is placed into a matrix that already has room
  // for it; Tiny's 1 x 1 cannot hold the block, so that load is refused.
  ASSERT_TRUE(Small.LoadFromFile(Dir.File("b.txt"), false));
  ExpectRows(Small, {{0, 0, 0}, {0, kMin, 0}});
  TIntMatrix Tiny;
  EXPECT_FALSE(Tiny.LoadFromFile(Dir.File("b.txt"), false));  // does not fit

  // Real values round to the nearest integer, halves to even, and saturate.
  TMatrix X;
  X.Resize(5, 1);
  const double Values[] = {2.5, 3.5, -2.5, 1e12, -1e12};
  for (int c = 1; c <= 5; ++c) X.SetElem(c, 1, Values[c - 1]);
  ASSERT_TRUE(X.StoreOnFile(0, 0, 0, 0, Dir.File("x.txt")));
  ASSERT_TRUE(A.LoadFromFile(Dir.File("x.txt"), true));
  ExpectRows(A, {{2, 4, -2, kMax, kMin}});

  // Into a sparse matrix: non-zero cells become entries.
  TIntMatrix Sp(nullptr, 4);
  Sp.SetElem(9, 9, 1);
  // Loading into a sparse matrix replaces its old entry at (9, 9), takes the file's size of 3 x 2
  // and keeps only non-zero cells.
  ASSERT_TRUE(Sp.LoadFromFile(Dir.File("m.txt"), true));
  EXPECT_TRUE(Sp.IsSparse());
  EXPECT_EQ(Sp.NrOfColumns(), 3);
  EXPECT_EQ(Sp.SparseNumElem(), 5);
  EXPECT_EQ(Sp.Elem(9, 9), 0);
  EXPECT_EQ(Sp.CRCofData(), M.CRCofData());

  // The fourth case declares 100000 x 100000 but holds one value; the fifth has a non-number.
  const char* Lies[] = {"3 2 1 1 3 2\r\nid\r\n1 2 3\r\n",            // a row missing
                        "3 2 1 1 3 2\r\nid\r\n1 2 3\r\n4 5\r\n",     // a short row
                        "3 2 1 1 4 2\r\nid\r\n1 2 3 4\r\n5 6 7 8\r\n",  // block beyond the size
                        "100000 100000 1 1 100000 100000\r\nid\r\n1\r\n",
                        "3 2 1 1 3 2\r\nid\r\n1 2 x\r\n4 5 6\r\n"};
  for (const char* L : Lies) {
    WriteBytes(Dir.File("lie.txt"), L);
    TIntMatrix C;
    C.SetElem(1, 1, 42);
    // A refused file leaves the matrix unchanged.
    EXPECT_FALSE(C.LoadFromFile(Dir.File("lie.txt"), true)) << L;
    EXPECT_EQ(C.Elem(1, 1), 42) << L;
    EXPECT_EQ(C.NrOfColumns(), 1) << L;
  }
  TIntMatrix C;
  EXPECT_FALSE(C.LoadFromFile(Dir.File("missing.txt"), true));
}

TEST(TIntMatrixFormats, StreamRecordsFollowEachOtherAndPassToTMatrix) {
  TIntMatrix M, N(nullptr, 2);
  SetRows(M, {{1, 2}, {3, kMin}});
  M.SetDataID("first");
  N.SetElem(2, 3, 23);
  N.SetDataID("second");
  TMemoryStream* S = nullptr;
  // With a null stream pointer SaveToStream creates a TMemoryStream; the test deletes it further
  // down, and the next save appends to the same stream.
  M.SaveToStream(S, 0, 0, 0, 0);
  ASSERT_NE(S, nullptr);
  N.SaveToStream(S, 0, 0, 0, 0);
  EXPECT_EQ(S->Size(), (60 + 4 + 5 + 40) + (60 + 4 + 6 + 60));
  S->SetPosition(0);
  TIntMatrix A, B;
  // Records are read back in order; a third read at the end of the stream fails.
  ASSERT_TRUE(A.LoadFromStream(S, true));
  ASSERT_TRUE(B.LoadFromStream(S, true));
  EXPECT_EQ(A.CRCofData(), M.CRCofData());
  EXPECT_EQ(A.DataID(), "first");
  EXPECT_EQ(B.Elem(2, 3), 23);
  EXPECT_EQ(B.NrOfRows(), 3);
  EXPECT_FALSE(B.LoadFromStream(S, true));  // at the end
  S->SetPosition(0);
  TMatrix X;
  // A TMatrix reads the same integer record, and kMin becomes the equal double.
  ASSERT_TRUE(X.LoadFromStream(S, true));
  EXPECT_EQ(X.Elem(2, 2), static_cast<double>(kMin));
  // Every cut of the first record fails and leaves the matrix alone.
  const std::string Full = StreamText(*S).substr(0, 109);
  for (size_t n = 0; n < Full.size(); ++n) {
    TMemoryStream Cut;
    SetStreamText(Cut, Full.substr(0, n));
    TIntMatrix C;
    C.SetElem(1, 1, 42);
    ASSERT_FALSE(C.LoadFromStream(&Cut, true)) << n;
    EXPECT_EQ(C.Elem(1, 1), 42);
    // A failed load still consumes the stream to its end.
    EXPECT_EQ(Cut.Position(), Cut.Size());
  }
  delete S;
  TempDir Dir;
  {
    TFileStream F(Dir.File("r.bin"), TFileMode::fmCreate);
    M.SaveToStream(&F, 2, 1, 2, 2);
  }
  TFileStream F(Dir.File("r.bin"), TFileMode::fmOpenRead);
  TIntMatrix Col;
  Col.Resize(2, 2);
  // Only column 2 of rows 1 to 2 was stored, and it lands back in column 2 of the 2 x 2 target.
  ASSERT_TRUE(Col.LoadFromStream(&F, false));
  ExpectRows(Col, {{0, 2}, {0, kMin}});
}

TEST(TIntMatrixFormats, SparseFileLayoutRoundTripAndHostileFiles) {
  TempDir Dir;
  TIntMatrix M(nullptr, 3);
  M.SetElem(2, 1, 21);
  M.SetElem(1, 4, -14);
  // Resize grows the size to 5 x 4 without adding entries.
  M.Resize(5, 4);
  M.SetDataID("sp");
  ASSERT_TRUE(M.StoreSparseMat(Dir.File("m.spm")));
  const std::string B = ReadBytes(Dir.File("m.spm"));
  // The layout is a 20-byte header of five int32 values (columns, rows, growth step, entry count,
  // identifier length), then the identifier, then 12 bytes per entry.
  ASSERT_EQ(B.size(), 20u + 2 + 24);
  int32_t Head[5];
  std::memcpy(Head, B.data(), 20);
  EXPECT_EQ(Head[0], 5);
  EXPECT_EQ(Head[1], 4);
  EXPECT_EQ(Head[2], 3);
  EXPECT_EQ(Head[3], 2);
  EXPECT_EQ(Head[4], 2);
  EXPECT_EQ(B.substr(20, 2), "sp");
  int32_t E[6];
  std::memcpy(E, B.data() + 22, 24);
  // Entries are stored sorted as (column, row, value): (1, 4) comes before (2, 1).
  EXPECT_EQ(std::vector<int>(E, E + 6), (std::vector<int>{1, 4, -14, 2, 1, 21}));

  TIntMatrix A;  // dense: becomes sparse
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  // Loading turns a dense matrix sparse with a single change event, and takes the file's step and
  // an allocation of one step.
  ASSERT_TRUE(A.LoadSparseMat(Dir.File("m.spm")));
  EXPECT_EQ(Ev.Count, 1);
  EXPECT_TRUE(A.IsSparse());
  EXPECT_EQ(A.NrOfColumns(), 5);
  EXPECT_EQ(A.NrOfRows(), 4);
  EXPECT_EQ(A.AllocBy(), 3);
  EXPECT_EQ(A.NumAllocated(), 3);
  EXPECT_EQ(A.SparseLowCol(), 1);
  EXPECT_EQ(A.SparseHighCol(), 2);
  EXPECT_EQ(A.DataID(), "sp");
  ExpectEntries(A, {{1, 4, -14}, {2, 1, 21}});

  // A dense matrix stores its non-zero cells.
  TIntMatrix D;
  SetRows(D, {{0, 7}, {8, 0}});
  ASSERT_TRUE(D.StoreSparseMat(Dir.File("d.spm")));
  TIntMatrix DS(nullptr, 1);
  ASSERT_TRUE(DS.LoadSparseMat(Dir.File("d.spm")));
  EXPECT_EQ(DS.CRCofData(), D.CRCofData());

  // Copies the good file and overwrites one int32 at Offset; the offsets are 0 columns, 4 rows, 8
  // step, 12 count, 16 identifier length, 22 the first entry and 34 the second.
  const auto Patched = [&](size_t Offset, int32_t Value) {
    std::string P = B;
    std::memcpy(P.data() + Offset, &Value, 4);
    return P;
  };
  const std::string Hostile[] = {
      Patched(0, -1),          // negative size
      Patched(0, 1),           // an entry beyond the columns
      Patched(4, 3),           // an entry beyond the rows
      Patched(8, 0),           // growth step 0
      Patched(12, 3),          // claims more entries than the file holds
      Patched(12, 1),          // claims fewer
      Patched(12, kMax),       // huge count
      Patched(16, kMax),       // huge identifier
      Patched(22, 2),          // entries out of order: (2, 4) before (2, 1)
      Patched(34, 1),          // (1, 1) after (1, 4): out of order
      B + "x",                 // trailing bytes
  };
  for (size_t k = 0; k < std::size(Hostile); ++k) {
    WriteBytes(Dir.File("h.spm"), Hostile[k]);
    TIntMatrix C;
    C.SetElem(1, 1, 42);
    EXPECT_FALSE(C.LoadSparseMat(Dir.File("h.spm"))) << k;
    // A refused file leaves the target dense and holding its old value.
    EXPECT_FALSE(C.IsSparse()) << k;
    EXPECT_EQ(C.Elem(1, 1), 42) << k;
  }
  // A repeated cell is refused too.
  std::string Twice = B;
  // Copies the first entry over the second, so (1, 4) appears twice.
  std::memcpy(Twice.data() + 34, B.data() + 22, 12);
  WriteBytes(Dir.File("h.spm"), Twice);
  TIntMatrix C;
  EXPECT_FALSE(C.LoadSparseMat(Dir.File("h.spm")));
  // Every cut of the valid file is refused, down to the empty file.
  for (size_t n = 0; n < B.size(); ++n) {
    WriteBytes(Dir.File("cut.spm"), B.substr(0, n));
    ASSERT_FALSE(C.LoadSparseMat(Dir.File("cut.spm"))) << n;
  }
  EXPECT_FALSE(C.LoadSparseMat(Dir.File("missing.spm")));
  EXPECT_FALSE(M.StoreSparseMat(Dir.File("no/such/dir.spm")));
}

// The growth step a sparse file carries is capped: the 21-byte file with no entries and
// the 64-byte file with three entries once sized the store by the step alone (9.5 GB
// and 24 GB); a step of 150,000,000 loaded and held 2 GB.
TEST(TIntMatrixFormats, SparseFileGrowthStepIsCapped) {
  // Builds a sparse file from its parts: the five header words, the identifier, then the cells, in
  // host byte order and in the order given.
  const auto SparseFile = [](int32_t Nc, int32_t Nr, int32_t AllocBy, const std::vector<int32_t>& Cells,
                             const std::string& Id) {
    std::vector<int32_t> Words = {Nc, Nr, AllocBy, static_cast<int32_t>(Cells.size() / 3),
                                  static_cast<int32_t>(Id.size())};
    std::string B(20, '\0');
    std::memcpy(B.data(), Words.data(), 20);
    B += Id;
    for (const int32_t V : Cells) B.append(reinterpret_cast<const char*>(&V), 4);
    return B;
  };
  struct Case {
    std::string Bytes;
    int Entries;
  };
  const Case Cases[] = {
      {SparseFile(3, 3, 0x2F000000, {}, "x"), 0},
      {SparseFile(4, 4, kMax, {1, 1, 5, 2, 3, -6, 4, 4, 7}, "8 bytes!"), 3},
      {SparseFile(4, 4, 150000000, {1, 1, 5, 2, 3, -6, 4, 4, 7}, "8 bytes!"), 3},
  };
  // 21 bytes is the 20-byte header plus a one-byte identifier; 64 is 20 + 8 + 3 * 12.
  ASSERT_EQ(Cases[0].Bytes.size(), 21u);
  ASSERT_EQ(Cases[1].Bytes.size(), 64u);
  TempDir Dir;
  for (size_t k = 0; k < std::size(Cases); ++k) {
    WriteBytes(Dir.File("g.spm"), Cases[k].Bytes);
    TIntMatrix M;
    ASSERT_TRUE(M.LoadSparseMat(Dir.File("g.spm"))) << k;
    EXPECT_EQ(M.SparseNumElem(), Cases[k].Entries) << k;
    // The step is capped at 65536, and the store starts with exactly one capped step.
    EXPECT_EQ(M.AllocBy(), 65536) << k;
    EXPECT_EQ(M.NumAllocated(), 65536) << k;
    // Filling the store and one more entry grows it by the capped step.
    int Written = M.SparseNumElem();
    // Row 1 from column 5 upward lies beyond the existing entries, which end at column 4, so each
    // write adds a new entry until there are 65537, one more than a step.
    for (int c = 5; Written < 65537; ++c, ++Written) M.SetElem(c, 1, c);
    EXPECT_EQ(M.SparseNumElem(), 65537) << k;
    EXPECT_EQ(M.NumAllocated(), 2 * 65536) << k;
    // Fill(0) empties the store and shrinks it back to one step.
    M.Fill(0);
    EXPECT_EQ(M.NumAllocated(), 65536) << k;
  }
  // A sane step is kept as the file gives it.
  WriteBytes(Dir.File("g.spm"), SparseFile(4, 4, 65536, {2, 2, 9}, ""));
  TIntMatrix M;
  ASSERT_TRUE(M.LoadSparseMat(Dir.File("g.spm")));
  // 65536 is the cap itself, so the file's value is kept unchanged.
  EXPECT_EQ(M.AllocBy(), 65536);
  EXPECT_EQ(M.Elem(2, 2), 9);
}

}  // namespace
}  // namespace nuv
