// File: nuv/matrix/TMatrixCore.h
// TMatrixCore<Derived>: what the two-dimensional matrices TMatrix and TIntMatrix share
// beyond their elements: the extents, the identifier, the range rule, the resizing
// forms built on Derived's Resize and Fill, the rearrangements and sorts of whole
// columns and rows, and the text data file and stream record (layouts in
// nuv/matrix/TMatrix.h). Instantiated for those two only.
#pragma once

#include <string>

#include "nuv/base/TChangingComponent.h"
#include "nuv/platform/Streams.h"

namespace nuv {

struct TMatDataBlock;

// The size, identifier and ranges shared by TMatrix and TIntMatrix (Derived).
template <class Derived>
class NUV_API TMatrixCore : public TChangingComponent {
 public:
  ~TMatrixCore() override;

  // ---- size ----
  int NrOfColumns() const { return FNCol; }
  int NrOfRows() const { return FNRow; }
  // A negative value counts as 0; Resize(value, NrOfRows) (resp. (NrOfColumns, value)).
  void SetNrOfColumns(int Value);
  void SetNrOfRows(int Value);
  // Resize, then Fill(0) when Resize returned true.
  bool ResizeAndClear(int Nc, int Nr);

  const std::string& DataID() const { return FDataID; }
  void SetDataID(const std::string& Value) { FDataID = Value; }

  // ---- ranges (1-based, inclusive) ----
  // (0, 0) gives the whole extent; otherwise, in this order: low <= 0 becomes 1, low
  // above the extent the extent, high <= 0 becomes 1, high above the extent the
  // extent, and a reversed pair is exchanged. With an extent of 0 the result is
  // always the empty range (1, 0), so that a loop from low to high does nothing.
  void MakeValidColRange(int& LowCol, int& HighCol) const;
  void MakeValidRowRange(int& LowRow, int& HighRow) const;

  // ---- rearranging (OnChange once; no OnSortExchange). A sparse TIntMatrix refuses:
  // nothing at all ----
  // Exchange two whole columns (rows). An index outside 1..extent does nothing at all.
  void ExchangeColumns(int c1, int c2);
  void ExchangeRows(int r1, int r2);
  // Column i <-> column NrOfColumns + 1 - i while i is below its partner (rows alike).
  void MirrorColumns();
  void MirrorRows();

  // Comb sort of the rows LowRow..HighRow of the block by the key column SortColIx:
  // gap = HighRow - LowRow (nothing at all when <= 0), then per pass gap = trunc(gap /
  // 1.3), at least 1; rows i and i + gap are exchanged over LowCol..HighCol (and in
  // the key column when it lies outside) when key(i) > key(i + gap) (ascending) or
  // key(i) < key(i + gap) (descending), and each exchange is reported by
  // SortExchange(2, i, i + gap, LowCol, HighCol); the passes end after a pass with gap
  // 1 that made no exchange. OnChange once at the end. Not stable; NaN keys never
  // move by their own comparisons. A key column outside 1..NrOfColumns does nothing;
  // so does a sparse TIntMatrix.
  void SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  // The same for the columns by key row SortRowIx, reporting SortExchange(1, i,
  // i + gap, LowRow, HighRow).
  void SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);

  // ---- text data file ----
  // Writes the block LoC..HiC x LoR..HiR (through MakeValidColRange/MakeValidRowRange)
  // with the matrix size and DataID; true when the file was written.
  bool StoreOnFile(int LoC, int LoR, int HiC, int HiR, const std::string& FileName) const;
  // Reads what StoreOnFile wrote. AdjustMatrixSize: the matrix takes the stored size
  // first (the block then lands at its stored place); otherwise the block must fit
  // into the present size (else false). DataID is taken from the file. True when
  // the block was read; OnChange once.
  bool LoadFromFile(const std::string& FileName, bool AdjustMatrixSize);

  // ---- stream record ----
  // Writes the record of the block LoC..HiC x LoR..HiR (through the MakeValid
  // operations) at the stream's position; creates a memory stream (owned by the
  // caller) when OutStream is null.
  void SaveToStream(TMemoryStream*& OutStream, int LoC, int LoR, int HiC, int HiR) const;
  // The same for an open file stream (nothing when null).
  void SaveToStream(TFileStream* OutStream, int LoC, int LoR, int HiC, int HiR) const;
  // Reads one record, with AdjustMatrixSize as in LoadFromFile. On failure false and
  // the matrix unchanged; a malformed or cut record leaves the stream at its end, a
  // sound record that does not fit is passed over.
  bool LoadFromStream(TMemoryStream* InStream, bool AdjustMatrixSize) { return LoadRecord(InStream, AdjustMatrixSize); }
  bool LoadFromStream(TFileStream* InStream, bool AdjustMatrixSize) { return LoadRecord(InStream, AdjustMatrixSize); }

 protected:
  // A 1 x 1 matrix owned by AOwner (none when null).
  explicit TMatrixCore(TComponent* AOwner) : TChangingComponent(AOwner) {}

  // Op(store) on Derived's dense store (Derived::DenseData; nothing while a TIntMatrix
  // is sparse); OnChange when Op returns true.
  template <class F>
  void Rearrange(F&& Op);
  // SortRows (ByRows) or SortCols by the key column (row) KeyIx.
  void SortLines(bool ByRows, int KeyIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  // Element (c, r) of the block being written, as a double.
  double CellValue(int c, int r) const;
  void SaveRecord(TStream& OutStream, int LoC, int LoR, int HiC, int HiR) const;
  bool LoadRecord(TStream* InStream, bool AdjustMatrixSize);
  // Stores a loaded block through Derived's StoreLoadedBlock and takes its DataID;
  // OnChange once. False, nothing changed, when the block was refused.
  bool TakeLoadedBlock(bool AdjustMatrixSize, const TMatDataBlock& B);

  int FNCol = 1;         // number of columns
  int FNRow = 1;         // number of rows
  std::string FDataID;   // the identifier (DataID)
};

}  // namespace nuv
