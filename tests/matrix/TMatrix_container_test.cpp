// TMatrix container: storage and sizes, element access, ranges, fills, copies with
// their event counts, exchanges and mirrors, assignment, check sum.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "nuv/Nuv_matrix.h"

namespace nuv {
namespace {

// Counts OnChange calls of a matrix.
struct ChangeCounter {
  int Count = 0;
  // The handler captures this, so the counter must stay alive as long as the matrix can still fire
  // OnChange.
  explicit ChangeCounter(TMatrix& M) {
    M.SetOnChange([this](TObject*) { ++Count; });
  }
};

// A matrix of Nc columns and Nr rows whose element (c, r) is 10 * c + r.
void FillIndexed(TMatrix& M, int Nc, int Nr) {
  // The resize comes first because SetElem silently ignores cells outside the extents. Example:
  // FillIndexed(M, 3, 2) makes Elem(3, 2) equal to 32.
  M.Resize(Nc, Nr);
  for (int c = 1; c <= Nc; ++c)
    for (int r = 1; r <= Nr; ++r) M.SetElem(c, r, 10.0 * c + r);
}

// The check sum computed byte by byte with the one-byte CRC step.
std::string ReferenceCRC(const std::vector<double>& Values) {
  // Eight CRC-32 registers run side by side, one for each byte position of a double: byte k of
  // every value goes into register k. Each register starts at all ones, and its complement is
  // printed as 8 hex digits, so the text is always 64 characters. With no values, every register
  // prints as 00000000.
  uint32_t Reg[8];
  for (uint32_t& R : Reg) R = 0xFFFFFFFFu;
  for (const double V : Values) {
    uint8_t Bytes[8];
    // The bytes are taken as stored in memory, so values that compare equal but differ in bits,
    // such as 0.0 and -0.0, give different sums.
    std::memcpy(Bytes, &V, 8);
    for (int k = 0; k < 8; ++k) CalcNextCRC32(Bytes[k], Reg[k]);
  }
  std::string Text;
  char Buf[9];
  for (const uint32_t R : Reg) {
    // Buf has room for the eight hex digits and the terminating zero.
    std::snprintf(Buf, sizeof(Buf), "%08X", ~R);
    Text += Buf;
  }
  return Text;
}

TEST(TMatrixContainer, NewMatrixHasOneZeroCell) {
  TMatrix M;
  EXPECT_EQ(M.NrOfColumns(), 1);
  EXPECT_EQ(M.NrOfRows(), 1);
  EXPECT_EQ(M.Elem(1, 1), 0.0);
  EXPECT_EQ(M.DataID(), "");
  // Index 1 reads the first precision setting (default 15) and index 2 the second (default -1).
  // PrecisionIndexAndLimits shows how other indices map onto these two.
  EXPECT_EQ(M.Precision(1), 15);
  EXPECT_EQ(M.Precision(2), -1);
  EXPECT_EQ(M.ClassName(), "TMatrix");
  // CRC-32 of the single byte 00 is D202EF8D, in each of the eight registers.
  EXPECT_EQ(M.CRCofData(), "D202EF8DD202EF8DD202EF8DD202EF8DD202EF8DD202EF8DD202EF8DD202EF8D");
}

TEST(TMatrixContainer, OwnerDeletesTheMatrix) {
  auto* Owner = new TComponent;
  // Passing the owner registers the matrix as one of its components. The test never deletes M
  // itself; deleting the owner must free it exactly once.
  auto* M = new TMatrix(Owner);
  EXPECT_EQ(M->Owner(), Owner);
  EXPECT_EQ(Owner->ComponentCount(), 1);
  delete Owner;  // ASan reports a leak or a double free if the ownership is wrong
}

TEST(TMatrixContainer, ResizeKeepsTheOverlapAndZeroesNewCells) {
  TMatrix M;
  FillIndexed(M, 2, 2);
  ChangeCounter Changes(M);
  EXPECT_TRUE(M.Resize(3, 3));
  EXPECT_EQ(Changes.Count, 1);
  // The overlap (columns and rows 1..2) keeps 11, 12, 21 and 22 by position. The new column 3 and
  // row 3 start at zero.
  const double Want[3][3] = {{11, 12, 0}, {21, 22, 0}, {0, 0, 0}};  // [c][r]
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(M.Elem(c, r), Want[c - 1][r - 1]) << c << ' ' << r;
  EXPECT_TRUE(M.Resize(3, 3));
  EXPECT_EQ(Changes.Count, 1);  // the present size: no event
  // Shrinking keeps values by (column, row), not by storage offset. (1, 2) keeps 12, while (2, 1)
  // now lies outside and reads 0.
  EXPECT_TRUE(M.Resize(1, 2));
  EXPECT_EQ(M.Elem(1, 2), 12);
  EXPECT_EQ(M.Elem(2, 1), 0);
  EXPECT_EQ(Changes.Count, 2);
}

TEST(TMatrixContainer, ZeroExtents) {
  TMatrix M;
  FillIndexed(M, 2, 2);
  ChangeCounter Changes(M);
  // The two extents are kept separately, so five rows remain even though no cell exists. Reads
  // then give 0, writes are ignored without an event, and the check sum is that of no bytes.
  EXPECT_TRUE(M.Resize(0, 5));
  EXPECT_EQ(M.NrOfColumns(), 0);
  EXPECT_EQ(M.NrOfRows(), 5);
  EXPECT_EQ(Changes.Count, 1);
  EXPECT_EQ(M.Elem(1, 1), 0.0);
  M.SetElem(1, 1, 7.0);
  EXPECT_EQ(M.Elem(1, 1), 0.0);
  EXPECT_EQ(Changes.Count, 1);
  EXPECT_EQ(M.CRCofData(), std::string(64, '0'));
  // Growing again brings no old value back.
  M.Resize(2, 2);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 2; ++r) EXPECT_EQ(M.Elem(c, r), 0.0);

  // A negative extent becomes 0. SetNrOfColumns and SetNrOfRows each change one extent and keep
  // the other.
  M.Resize(-3, 2);
  EXPECT_EQ(M.NrOfColumns(), 0);
  EXPECT_EQ(M.NrOfRows(), 2);
  M.SetNrOfColumns(4);
  M.SetNrOfRows(-1);
  EXPECT_EQ(M.NrOfColumns(), 4);
  EXPECT_EQ(M.NrOfRows(), 0);
}

TEST(TMatrixContainer, ResizeAndClear) {
  TMatrix M;
  FillIndexed(M, 2, 3);
  ChangeCounter Changes(M);
  // The size is already 2x3, so no resize event fires; only the clearing fill does.
  EXPECT_TRUE(M.ResizeAndClear(2, 3));
  EXPECT_EQ(Changes.Count, 1);  // only the fill
  EXPECT_EQ(M.Elem(2, 3), 0.0);
  M.SetElem(1, 1, 5);
  EXPECT_TRUE(M.ResizeAndClear(3, 1));
  // From 1 the count rises by 3: SetElem, the resize to 3x1 and the fill.
  EXPECT_EQ(Changes.Count, 4);  // the write, the resize and the fill
  EXPECT_EQ(M.Elem(1, 1), 0.0);
}

TEST(TMatrixContainer, ElementAccessOutsideIsSilent) {
  TMatrix M;
  FillIndexed(M, 3, 2);
  ChangeCounter Changes(M);
  // The pairs cover index 0, one past each extent, negatives and the integer extremes. Every such
  // read must give 0, and every write must be dropped without firing OnChange.
  const int Outside[][2] = {{0, 1}, {1, 0}, {4, 1}, {1, 3}, {-1, -1}, {INT32_MAX, 1}, {1, INT32_MIN}};
  for (const auto& P : Outside) {
    EXPECT_EQ(M.Elem(P[0], P[1]), 0.0);
    M.SetElem(P[0], P[1], 99);
  }
  EXPECT_EQ(Changes.Count, 0);
  M.SetElem(3, 2, -1.5);
  EXPECT_EQ(Changes.Count, 1);
  EXPECT_EQ(M.Elem(3, 2), -1.5);
  // For 3 columns x 2 rows, cell (3, 2) sits at (3 - 1) * 2 + (2 - 1) = 5.
  EXPECT_EQ(M.Data()[2 * 2 + 1], -1.5);  // column-major: (c - 1) * NrOfRows + (r - 1)
}

TEST(TMatrixContainer, PrecisionIndexAndLimits) {
  struct Case {
    int Index, Value, WantFirst, WantSecond;
  };
  // Indices of 1 or below (here 1, 0 and -5) set the first precision; indices of 2 or more (2 and
  // 7) set the second. Out-of-range values are limited: 40 becomes 25, and -9 for the first
  // setting becomes -1. Reading index 0 gives the first setting and index 99 the second.
  const Case Cases[] = {{7, 40, 15, 25}, {0, -9, -1, -1}, {1, 3, 3, -1}, {2, 0, 15, 0}, {-5, 25, 25, -1}};
  for (const Case& C : Cases) {
    TMatrix M;
    M.SetPrecision(C.Index, C.Value);
    EXPECT_EQ(M.Precision(1), C.WantFirst) << C.Index << ' ' << C.Value;
    EXPECT_EQ(M.Precision(0), C.WantFirst);
    EXPECT_EQ(M.Precision(2), C.WantSecond);
    EXPECT_EQ(M.Precision(99), C.WantSecond);
  }
}

TEST(TMatrixContainer, MakeValidRanges) {
  struct Case {
    int Extent, Lo, Hi, WantLo, WantHi;
  };
  // Reversed bounds are swapped, and anything outside 1..Extent is limited into it. A 0 upper
  // bound takes the full range. On an extent of 0 every case gives Lo 1 and Hi 0, an empty range
  // in which a loop from Lo to Hi runs no times.
  const Case Cases[] = {
      {10, 0, 0, 1, 10}, {10, 5, 2, 2, 5}, {10, -1, 99, 1, 10}, {10, 0, 4, 1, 4},  {10, 12, 0, 1, 10},
      {10, 3, 3, 3, 3},  {1, 0, 0, 1, 1},  {0, 0, 0, 1, 0},     {0, 1, 1, 1, 0},   {0, -4, 9, 1, 0},
  };
  for (const Case& C : Cases) {
    TMatrix M;
    // Square sizes let one table check both the column and the row version.
    M.Resize(C.Extent, C.Extent);
    int Lo = C.Lo, Hi = C.Hi;
    M.MakeValidColRange(Lo, Hi);
    EXPECT_EQ(Lo, C.WantLo) << C.Extent << ' ' << C.Lo << ' ' << C.Hi;
    EXPECT_EQ(Hi, C.WantHi) << C.Extent << ' ' << C.Lo << ' ' << C.Hi;
    Lo = C.Lo, Hi = C.Hi;
    M.MakeValidRowRange(Lo, Hi);
    EXPECT_EQ(Lo, C.WantLo);
    EXPECT_EQ(Hi, C.WantHi);
  }
  // Columns and rows have their own extents.
  TMatrix M;
  M.Resize(3, 8);
  int Lo = 0, Hi = 0;
  M.MakeValidRowRange(Lo, Hi);
  EXPECT_EQ(Hi, 8);
  Lo = 0, Hi = 0;
  M.MakeValidColRange(Lo, Hi);
  EXPECT_EQ(Hi, 3);
}

TEST(TMatrixContainer, Fills) {
  TMatrix M;
  M.Resize(3, 2);
  ChangeCounter Changes(M);
  M.Fill(2.5);
  EXPECT_EQ(Changes.Count, 1);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) EXPECT_EQ(M.Elem(c, r), 2.5);
  M.Fill(0);
  // Fill(0) and FillDiag(1) fire one event each, giving 3 in total. On 3 columns x 2 rows the
  // diagonal is (1,1) and (2,2) only, so column 3 stays zero.
  M.FillDiag(1);
  EXPECT_EQ(Changes.Count, 3);
  const double Want[3][2] = {{1, 0}, {0, 1}, {0, 0}};
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) EXPECT_EQ(M.Elem(c, r), Want[c - 1][r - 1]);

  M.FillRandomUniform(-2, 2);
  EXPECT_EQ(Changes.Count, 4);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) {
      EXPECT_GE(M.Elem(c, r), -2);
      // The upper bound is exclusive, so values lie in [-2, 2).
      EXPECT_LT(M.Elem(c, r), 2);
    }
  // With a zero second argument, every element equals the first, here 100.
  M.FillRandomGauss(100, 0);
  EXPECT_EQ(Changes.Count, 5);
  EXPECT_EQ(M.Elem(3, 2), 100);
}

// The uniform fill draws one number per element, column by column.
TEST(TMatrixContainer, RandomFillsDrawOncePerElement) {
  TMatrix M;
  M.Resize(2, 3);
  // Reseeding replays the same sequence. The c-outer, r-inner loop matches the column-by-column
  // draw order. Each element is low + draw * (high - low); a draw of 0.5 gives 15.
  RandSeed(11);
  M.FillRandomUniform(10, 20);
  RandSeed(11);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(M.Elem(c, r), 10 + Random() * 10);
  // No element, no draw.
  M.Resize(0, 4);
  // After zero elements, the first draw after seed 5 must equal the first draw after the fill;
  // this holds only if the fill drew nothing.
  RandSeed(5);
  M.FillRandomUniform(0, 1);
  const double Next = Random();
  RandSeed(5);
  EXPECT_EQ(Random(), Next);
}

TEST(TMatrixContainer, CopyRowAndColumnToVector) {
  TMatrix M;
  FillIndexed(M, 6, 4);
  TVector Short, Long;
  Short.Resize(3);
  Long.Resize(10);
  Long.Fill(-1);
  // Row 2, columns 2..6, but Short holds three elements, so only columns 2..4 arrive: 22, 32, 42.
  M.CopyRowToVec(&Short, 2, 2, 6);
  EXPECT_EQ(Short.Elem(1), 22);
  EXPECT_EQ(Short.Elem(3), 42);
  M.CopyRowToVec(&Long, 2, 6, 2);  // a reversed range is put in order
  // Element k comes from column k + 1, so k = 1 gives 22. The unused tail becomes 0, not the
  // earlier -1, and the vector keeps its length.
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(Long.Elem(k), 10.0 * (k + 1) + 2);
  for (int k = 6; k <= 10; ++k) EXPECT_EQ(Long.Elem(k), 0.0);
  EXPECT_EQ(Long.NrOfElem(), 10);

  // Row and column are limited into the matrix.
  M.CopyRowToVec(&Short, 0, 0, 0);
  EXPECT_EQ(Short.Elem(1), 11);
  M.CopyRowToVec(&Short, 99, 1, 1);
  EXPECT_EQ(Short.Elem(1), 14);
  EXPECT_EQ(Short.Elem(2), 0);
  // Column 9 is limited to 6, and rows 0..0 mean all four, giving 61..64; element 5 is zeroed.
  M.CopyColToVec(&Long, 9, 0, 0);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(Long.Elem(k), 60.0 + k);
  EXPECT_EQ(Long.Elem(5), 0.0);
  // Column -3 is limited to 1, rows 3..4 give 13 and 14, and the rest is zeroed.
  M.CopyColToVec(&Short, -3, 3, 4);
  EXPECT_EQ(Short.Elem(1), 13);
  EXPECT_EQ(Short.Elem(2), 14);
  EXPECT_EQ(Short.Elem(3), 0);
  // A null vector does nothing and raises no fault.
  M.CopyRowToVec(nullptr, 1, 1, 1);
  M.CopyColToVec(nullptr, 1, 1, 1);
}

TEST(TMatrixContainer, CopyFromDropsWhatDoesNotFit) {
  TMatrix Src, Dst;
  FillIndexed(Src, 3, 3);
  Dst.Resize(4, 4);
  ChangeCounter Changes(Dst);
  // Block columns 2..3, rows 1..3 (bounds given reversed and beyond the source) to (4, 3).
  Dst.CopyFrom(&Src, 9, 3, 2, -4, 4, 3);
  EXPECT_EQ(Dst.Elem(4, 3), 21);
  EXPECT_EQ(Dst.Elem(4, 4), 22);
  EXPECT_EQ(Changes.Count, 2 + 1);  // two stored elements, then the final event
  double Sum = 0;
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 4; ++r) Sum += Dst.Elem(c, r);
  // 43 = 21 + 22, so no other cell was written.
  EXPECT_EQ(Sum, 43);

  // Negative destinations drop the leading part.
  Dst.Fill(0);
  // The block starts at (0, -1), so one column and two rows fall off. Destination (1, 1) receives
  // source (2, 3) = 23, and (2, 1) receives (3, 3) = 33. Destination (1, 2) would need source row
  // 4, which does not exist.
  Dst.CopyFrom(&Src, 1, 1, 3, 3, 0, -1);
  EXPECT_EQ(Dst.Elem(1, 1), 23);
  EXPECT_EQ(Dst.Elem(2, 1), 33);
  EXPECT_EQ(Dst.Elem(1, 2), 0);

  const int Before = Changes.Count;
  // A null source returns before the final event; an empty source still fires it.
  Dst.CopyFrom(nullptr, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(Changes.Count, Before);
  TMatrix Empty;
  Empty.Resize(0, 3);
  Dst.CopyFrom(&Empty, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(Changes.Count, Before + 1);
  // The offset lies far outside the destination, so nothing is stored, yet the final event fires.
  Dst.CopyFrom(&Src, 1, 1, 3, 3, INT32_MAX, INT32_MAX);  // far outside: nothing stored
  EXPECT_EQ(Changes.Count, Before + 2);
}

TEST(TMatrixContainer, CopyFromItselfReadsTheOldValues) {
  TMatrix M;
  FillIndexed(M, 3, 3);
  M.CopyFrom(&M, 1, 1, 2, 2, 2, 2);  // overlapping shift by (1, 1)
  // If each element were copied one by one in storage order, (3, 3) would receive the
  // already-overwritten (2, 2), i.e. 11. Want holds 22, so the old values must be read.
  const double Want[3][3] = {{11, 12, 13}, {21, 11, 12}, {31, 21, 22}};
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(M.Elem(c, r), Want[c - 1][r - 1]) << c << ' ' << r;
}

TEST(TMatrixContainer, CopyFromVector) {
  TVector V;
  V.Resize(4);
  for (int k = 1; k <= 4; ++k) V.SetElem(k, k * 1.5);
  TMatrix M;
  M.Resize(3, 3);
  ChangeCounter Changes(M);
  // dimColumns walks along row 3. Bounds 0, 0 take the whole vector, but from column 2 only
  // columns 2 and 3 exist, so elements 3 and 4 are dropped.
  M.CopyFromVec(TDims::dimColumns, &V, 0, 0, 2, 3);  // along row 3 from column 2
  EXPECT_EQ(M.Elem(2, 3), 1.5);
  EXPECT_EQ(M.Elem(3, 3), 3.0);
  EXPECT_EQ(Changes.Count, 2 + 1);
  M.Fill(0);
  // This form walks down a column. The reversed bounds 3, 2 become 2..3, so V(2) = 3 and V(3) =
  // 4.5 land in rows 2 and 3.
  M.CopyFromVec(&V, 3, 2, 1, 2);  // elements 2..3 down column 1 from row 2
  EXPECT_EQ(M.Elem(1, 2), 3.0);
  EXPECT_EQ(M.Elem(1, 3), 4.5);
  EXPECT_EQ(M.Elem(1, 1), 0.0);
  M.Fill(0);
  const int Before = Changes.Count;
  // An unknown dimension stores nothing but still fires the final event; a null vector fires none.
  M.CopyFromVec(static_cast<TDims>(5), &V, 0, 0, 1, 1);
  EXPECT_EQ(M.Elem(1, 1), 0.0);
  EXPECT_EQ(Changes.Count, Before + 1);
  M.CopyFromVec(TDims::dimRows, nullptr, 0, 0, 1, 1);
  EXPECT_EQ(Changes.Count, Before + 1);
}

TEST(TMatrixContainer, ExchangeColumnsAndRows) {
  TMatrix M;
  FillIndexed(M, 3, 4);
  ChangeCounter Changes(M);
  M.ExchangeColumns(1, 3);
  EXPECT_EQ(M.Elem(1, 4), 34);
  EXPECT_EQ(M.Elem(3, 1), 11);
  // After the column exchange, (1, 4) holds 34. Exchanging rows 4 and 2 moves it to (1, 2).
  M.ExchangeRows(4, 2);
  EXPECT_EQ(M.Elem(1, 2), 34);
  EXPECT_EQ(M.Elem(2, 4), 22);
  EXPECT_EQ(M.Elem(2, 1), 21);
  EXPECT_EQ(Changes.Count, 2);
  // Exchanging a row with itself still fires an event.
  M.ExchangeRows(3, 3);
  EXPECT_EQ(Changes.Count, 3);
  // Outside the extents nothing happens at all.
  const std::string Crc = M.CRCofData();
  const int BadCols[][2] = {{0, 1}, {1, 4}, {-7, 2}, {2, INT32_MAX}, {INT32_MIN, INT32_MIN}};
  const int BadRows[][2] = {{0, 1}, {1, 5}, {-7, 2}, {2, INT32_MAX}, {5, 5}};
  for (const auto& P : BadCols) M.ExchangeColumns(P[0], P[1]);
  for (const auto& P : BadRows) M.ExchangeRows(P[0], P[1]);
  // The unchanged check sum and event count show that any out-of-range index cancels the whole
  // exchange.
  EXPECT_EQ(M.CRCofData(), Crc);
  EXPECT_EQ(Changes.Count, 3);
}

TEST(TMatrixContainer, Mirrors) {
  TMatrix M;
  FillIndexed(M, 4, 3);
  ChangeCounter Changes(M);
  M.MirrorColumns();
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(M.Elem(c, r), 10.0 * (5 - c) + r);
  M.MirrorRows();
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(M.Elem(c, r), 10.0 * (5 - c) + (4 - r));
  EXPECT_EQ(Changes.Count, 2);
  TMatrix One;
  FillIndexed(One, 1, 2);
  ChangeCounter OneChanges(One);
  // A single column mirrors onto itself but still fires an event.
  One.MirrorColumns();
  EXPECT_EQ(One.Elem(1, 1), 11);
  EXPECT_EQ(OneChanges.Count, 1);
}

TEST(TMatrixContainer, NotificationHandlers) {
  TMatrix M;
  TObject* Sender = nullptr;
  M.SetOnChange([&](TObject* S) { Sender = S; });
  // Changed passes the matrix itself as the sender.
  M.Changed();
  EXPECT_EQ(Sender, &M);
  std::vector<int> Got;
  M.SetOnSortExchange([&](TObject* S, uint8_t What, int I1, int I2, int Lo, int Hi) {
    EXPECT_EQ(S, &M);
    Got = {What, I1, I2, Lo, Hi};
  });
  // SortExchange forwards its five arguments unchanged.
  M.SortExchange(2, 5, 7, 1, 9);
  EXPECT_EQ(Got, (std::vector<int>{2, 5, 7, 1, 9}));
  TMatrix Quiet;
  // Without handlers both calls must simply do nothing.
  Quiet.Changed();
  Quiet.SortExchange(1, 1, 2, 1, 1);
}

TEST(TMatrixContainer, CheckSumMatchesTheVectorAndIgnoresShape) {
  TMatrix A, B;
  FillIndexed(A, 2, 3);
  B.Resize(3, 2);
  const std::vector<double> Values{11, 12, 13, 21, 22, 23};  // A column by column
  // B is 3x2 but gets A's storage order, so equal sums prove that the shape is not hashed.
  for (int k = 0; k < 6; ++k) B.Data()[k] = Values[static_cast<size_t>(k)];
  EXPECT_EQ(A.CRCofData(), ReferenceCRC(Values));
  EXPECT_EQ(A.CRCofData(), B.CRCofData());
  TVector V;
  V.Resize(6);
  for (int k = 1; k <= 6; ++k) V.SetElem(k, Values[static_cast<size_t>(k - 1)]);
  EXPECT_EQ(A.CRCofData(), V.CRCofData());
  // -0.0 differs from 0.0 only in the sign bit, so the sums must differ.
  A.SetElem(1, 1, -0.0);
  B.SetElem(1, 1, 0.0);
  EXPECT_NE(A.CRCofData(), B.CRCofData());
}

TEST(TMatrixContainer, AssignCopiesEverythingButNameAndOwner) {
  TMatrix Src, Dst;
  FillIndexed(Src, 2, 3);
  Src.SetDataID("source");
  Src.SetName("SrcName");
  Src.SetPrecision(1, 7);
  Src.SetPrecision(2, 3);
  int Calls = 0;
  Src.SetOnChange([&](TObject*) { ++Calls; });
  Src.SetOnCalcDistance([](TObject*, int, int, double& D) { D = 42; });
  Dst.SetName("DstName");
  Dst.Assign(&Src);
  // Assign fires no OnChange, not even with the copied handler.
  EXPECT_EQ(Calls, 0);
  EXPECT_EQ(Dst.NrOfColumns(), 2);
  EXPECT_EQ(Dst.NrOfRows(), 3);
  EXPECT_EQ(Dst.Elem(2, 3), 23);
  EXPECT_EQ(Dst.DataID(), "source");
  EXPECT_EQ(Dst.Precision(1), 7);
  EXPECT_EQ(Dst.Precision(2), 3);
  EXPECT_EQ(Dst.Name(), "DstName");
  Dst.SetElem(1, 1, 0);
  // Dst now calls the same handler, so Src's counter rises.
  EXPECT_EQ(Calls, 1);  // the handler is shared
  double D = 0;
  ASSERT_TRUE(Dst.OnCalcDistance());
  Dst.OnCalcDistance()(&Dst, 1, 2, D);
  EXPECT_EQ(D, 42);
  // Writing Dst left Src at 11.
  EXPECT_EQ(Src.Elem(1, 1), 11);  // storage is not shared

  // AssignTo through the platform: a vector refuses a matrix and the other way round.
  TVector V;
  try {
    Dst.Assign(&V);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "Cannot assign a TVector to a TMatrix");
  }
  try {
    V.Assign(&Dst);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "Cannot assign a TMatrix to a TVector");
  }
}

TEST(TMatrixContainer, CloneCopiesValuesThroughTheSetter) {
  TMatrix Src, Dst;
  FillIndexed(Src, 3, 2);
  Src.SetDataID("src");
  Src.SetPrecision(1, 4);
  ChangeCounter Changes(Dst);
  Dst.Clone(&Src);
  // The sum is 1 + 6 + 1 = 8: the clone goes through Resize and SetElem, not a raw copy.
  EXPECT_EQ(Changes.Count, 1 + 6 + 1);  // resize, every element, the final event
  EXPECT_EQ(Dst.CRCofData(), Src.CRCofData());
  // Unlike Assign, Clone copies neither the identifier nor the precision settings.
  EXPECT_EQ(Dst.DataID(), "");
  EXPECT_EQ(Dst.Precision(1), 15);
  // A null source fires nothing, so the count stays 8.
  Dst.Clone(nullptr);
  EXPECT_EQ(Changes.Count, 8);
  TMatrix Quiet;
  Quiet.Clone(&Src);
  EXPECT_EQ(Quiet.Elem(3, 2), 32);
}

}  // namespace
}  // namespace nuv
