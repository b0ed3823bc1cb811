/*
 * Implements the operations that TMatrix and TIntMatrix share through static dispatch. Each one
 * casts this to Derived to reach Resize, Fill, DenseData, Elem or StoreLoadedBlock, while the
 * extents FNCol/FNRow and FDataID are kept here. Rearrangements go through Rearrange, which fires
 * Changed only when the store operation reports a change. File and stream output clamp the block
 * first and read every cell as a double through CellValue. Both loaders end in TakeLoadedBlock,
 * which takes the DataID and fires Changed only after Derived has accepted the block.
 */
#include "nuv/matrix/TMatrixCore.h"

#include <algorithm>
#include <type_traits>

#include "nuv/matrix/MatCommon.h"
#include "nuv/matrix/MatDataIO.h"
#include "nuv/matrix/TIntMatrix.h"
#include "nuv/matrix/TMatrix.h"

namespace nuv {

template <class Derived>
TMatrixCore<Derived>::~TMatrixCore() = default;

template <class Derived>
void TMatrixCore<Derived>::SetNrOfColumns(int Value) {
  // Resize takes (columns, rows), so only the column count changes here; for example,
  // SetNrOfColumns(-3) on a 4 x 5 matrix calls Resize(0, 5).
  static_cast<Derived*>(this)->Resize(std::max(Value, 0), FNRow);
}

template <class Derived>
void TMatrixCore<Derived>::SetNrOfRows(int Value) {
  // Same as SetNrOfColumns with the roles swapped: the column count is kept and the row count is
  // clamped at 0.
  static_cast<Derived*>(this)->Resize(FNCol, std::max(Value, 0));
}

template <class Derived>
bool TMatrixCore<Derived>::ResizeAndClear(int Nc, int Nr) {
  Derived* Self = static_cast<Derived*>(this);
  const bool Result = Self->Resize(Nc, Nr);
  // The zero fill runs only after a successful Resize; on false the contents are whatever Resize
  // left.
  if (Result) Self->Fill(0);
  return Result;
}

template <class Derived>
void TMatrixCore<Derived>::MakeValidColRange(int& LowCol, int& HighCol) const {
  // The range rule lives in MakeValidIndexRange and is applied here with the column extent; both
  // arguments are adjusted in place.
  MakeValidIndexRange(FNCol, LowCol, HighCol);
}

template <class Derived>
void TMatrixCore<Derived>::MakeValidRowRange(int& LowRow, int& HighRow) const {
  MakeValidIndexRange(FNRow, LowRow, HighRow);
}

// ---- rearranging ----

template <class Derived>
template <class F>
void TMatrixCore<Derived>::Rearrange(F&& Op) {
  auto* P = static_cast<Derived*>(this)->DenseData();
  // A null DenseData skips Op entirely. Op's return value decides whether OnChange fires, so an
  // exchange refused for a bad index sends no notification.
  if (P != nullptr && Op(P)) Changed();
}

template <class Derived>
void TMatrixCore<Derived>::ExchangeColumns(int c1, int c2) {
  // The lambda captures by reference, which is fine because it runs before ExchangeColumns
  // returns.
  Rearrange([&](auto* P) { return ExchangeStoreColumns(P, FNCol, FNRow, c1, c2); });
}

template <class Derived>
void TMatrixCore<Derived>::ExchangeRows(int r1, int r2) {
  Rearrange([&](auto* P) { return ExchangeStoreRows(P, FNCol, FNRow, r1, r2); });
}

template <class Derived>
void TMatrixCore<Derived>::MirrorColumns() {
  Rearrange([&](auto* P) {
    // Mirroring always reports a change, even when nothing moves, as with a single column.
    MirrorStoreColumns(P, FNCol, FNRow);
    return true;
  });
}

template <class Derived>
void TMatrixCore<Derived>::MirrorRows() {
  Rearrange([&](auto* P) {
    MirrorStoreRows(P, FNCol, FNRow);
    return true;
  });
}

template <class Derived>
void TMatrixCore<Derived>::SortLines(bool ByRows, int KeyIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                                     int HighRow) {
  // The code handed to SortExchange for each exchanged pair: 2 when whole rows move, 1 when
  // columns move.
  const uint8_t What = ByRows ? 2 : 1;  // ExchgWhat of OnSortExchange
  Rearrange([&](auto* P) {
    // The store sort gets a flag saying whether an OnSortExchange handler is set, so it can skip
    // calling the reporting lambda when there is none.
    return SortStoreLines(P, FNCol, FNRow, ByRows, KeyIx, Ascending, LowCol, LowRow, HighCol, HighRow,
                          static_cast<bool>(FOnSortExchange),
                          [this, What](int i1, int i2, int Lo, int Hi) { SortExchange(What, i1, i2, Lo, Hi); });
  });
}

template <class Derived>
void TMatrixCore<Derived>::SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                                    int HighRow) {
  // Rows are ordered by the key column, so ByRows is true.
  SortLines(true, SortColIx, Ascending, LowCol, LowRow, HighCol, HighRow);
}

template <class Derived>
void TMatrixCore<Derived>::SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                                    int HighRow) {
  // Columns are ordered by the key row, so ByRows is false.
  SortLines(false, SortRowIx, Ascending, LowCol, LowRow, HighCol, HighRow);
}

// ---- text data file and stream record ----

template <class Derived>
double TMatrixCore<Derived>::CellValue(int c, int r) const {
  // Converts Derived's element type to double, so one writer serves both the double and the int
  // matrix.
  return static_cast<double>(static_cast<const Derived*>(this)->Elem(c, r));
}

template <class Derived>
bool TMatrixCore<Derived>::StoreOnFile(int LoC, int LoR, int HiC, int HiR, const std::string& FileName) const {
  // The bounds are by-value copies clamped before writing; for example, (0, 0, 0, 0) writes the
  // whole matrix.
  MakeValidColRange(LoC, HiC);
  MakeValidRowRange(LoR, HiR);
  // The is_same flag tells the writer whether the cell values are integers, which holds only for
  // TIntMatrix.
  return WriteMatDataFile(FileName, FNCol, FNRow, LoC, LoR, HiC, HiR, FDataID, std::is_same_v<Derived, TIntMatrix>,
                          [this](int c, int r) { return CellValue(c, r); });
}

template <class Derived>
bool TMatrixCore<Derived>::LoadFromFile(const std::string& FileName, bool AdjustMatrixSize) {
  TMatDataBlock B;
  // Short-circuit: if the read fails, TakeLoadedBlock never runs and the matrix stays as it was.
  return ReadMatDataFile(FileName, B) && TakeLoadedBlock(AdjustMatrixSize, B);
}

template <class Derived>
bool TMatrixCore<Derived>::TakeLoadedBlock(bool AdjustMatrixSize, const TMatDataBlock& B) {
  // The DataID is taken and OnChange fires only after Derived has accepted the block; a refusal
  // leaves both untouched.
  if (!static_cast<Derived*>(this)->StoreLoadedBlock(AdjustMatrixSize, B)) return false;
  FDataID = B.DataID;
  Changed();
  return true;
}

template <class Derived>
void TMatrixCore<Derived>::SaveRecord(TStream& OutStream, int LoC, int LoR, int HiC, int HiR) const {
  MakeValidColRange(LoC, HiC);
  MakeValidRowRange(LoR, HiR);
  WriteMatRecord(OutStream, FNCol, FNRow, LoC, LoR, HiC, HiR, FDataID,
                 [this](int c, int r) { return CellValue(c, r); });
}

template <class Derived>
void TMatrixCore<Derived>::SaveToStream(TMemoryStream*& OutStream, int LoC, int LoR, int HiC, int HiR) const {
  // A null pointer is replaced by a new memory stream, which is handed back through the reference
  // and belongs to the caller.
  if (OutStream == nullptr) OutStream = new TMemoryStream;
  SaveRecord(*OutStream, LoC, LoR, HiC, HiR);
}

template <class Derived>
void TMatrixCore<Derived>::SaveToStream(TFileStream* OutStream, int LoC, int LoR, int HiC, int HiR) const {
  // A null file stream is passed over silently.
  if (OutStream != nullptr) SaveRecord(*OutStream, LoC, LoR, HiC, HiR);
}

template <class Derived>
bool TMatrixCore<Derived>::LoadRecord(TStream* InStream, bool AdjustMatrixSize) {
  TMatDataBlock B;
  // A null stream yields false before anything is read.
  return InStream != nullptr && ReadMatRecord(*InStream, B) && TakeLoadedBlock(AdjustMatrixSize, B);
}

// All member definitions are in this file, so these two instantiations are the only ones that
// exist.
template class TMatrixCore<TMatrix>;
template class TMatrixCore<TIntMatrix>;

}  // namespace nuv
