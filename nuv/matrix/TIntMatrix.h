// File: nuv/matrix/TIntMatrix.h
// TIntMatrix: the matrix of 32-bit signed integers addressed (column, row), both
// 1-based, dense like TMatrix or sparse: a sorted store of explicitly set cells that
// grows the matrix as cells are written.
//
// Dense storage: one flat column-major block like TMatrix's (at least one cell; a
// matrix of 0 columns or 0 rows keeps one cell of store). Sparse storage: entries
// (column, row, value) sorted by column, then row, strictly ascending; cells without
// an entry read as 0; the dense store is absent.
//
// 32-bit arithmetic: integer results (Sum, Trace, Add, Subtract, SMult, SAdd and the
// products) wrap modulo 2^32 (two's complement) when they overflow. Statistics with
// double results (MeanVar, SkewKurt, GeometricMean, Quartiles, Percentile, ...) are
// those of TMatrix over the same values converted to double.
//
// What the dense-only operations do on a sparse matrix: the reading ones (Find,
// FindInSortedColumn, GeometricMean, HarmonicMean, Quartiles, Percentile, MeanVec,
// EdgeVector, CRCofData) read every cell of their block through the element values,
// as the dense matrix of the same contents would (their time then grows with the
// extents, not with the entries); the changing ones (FillDiag, SortRows, SortCols, the
// mirrors and exchanges, Subtract, SMult, SAdd, the products and EMult) refuse: they
// change nothing and return false where they have a result.
//
// Formats (the layouts are TMatrix's, see TMatrix.h and MatXml.h, so that files and
// records pass between the two classes):
//  - data file (StoreOnFile / LoadFromFile) and stream record (SaveToStream /
//    LoadFromStream): integers written as decimal integers (text) and as exact
//    extended values (record); read values are rounded to the nearest integer, halves
//    to even, saturating at the ends of the 32-bit range.
//  - interchange text: values as decimal integers; a reader refuses a value that is
//    not an integer of the 32-bit range.
//  - sparse file (StoreSparseMat / LoadSparseMat), little-endian: NrOfColumns,
//    NrOfRows, AllocBy, the entry count N and the DataID length L as int32 (offsets 0,
//    4, 8, 12, 16), the L bytes of DataID, then N entries of 12 bytes (column, row,
//    value as int32), in the store's order. The file has exactly that size.
// The writers work in both representations (a sparse matrix through its values, its
// sparse file from its entries, a dense one's sparse file from its non-zero cells).
// The loaders keep the matrix's representation, except LoadSparseMat, which makes it
// sparse; in a sparse matrix a loaded cell becomes an entry when it is not 0 or has
// one already, and the size becomes what was loaded (at least the largest column and
// row of any entry). Readers treat their input as hostile: a header that claims more
// than the input holds, a missing tag, a bad number, an unsorted or out-of-range entry
// or a cut input makes them return false with the matrix unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuv/base/TChangingComponent.h"
#include "nuv/matrix/TMatrixCore.h"
#include "nuv/base/Types.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/Streams.h"
#include "nuv/platform/TObject.h"
#include "nuv/platform/TextFile.h"
#include "nuv/vector/TIntVector.h"
#include "nuv/vector/TVector.h"

namespace nuv {

struct TMatXmlContent;
struct TMatDataBlock;

// One entry of the sparse store (12 bytes): column, row, value.
struct TSpMatElemInt {
  int Col = 0;
  int Row = 0;
  int Value = 0;
};
static_assert(sizeof(TSpMatElemInt) == 12, "TSpMatElemInt is three 32-bit integers");

class NUV_API TIntMatrix : public TMatrixCore<TIntMatrix>, public TMatXmlMembers<TIntMatrix, 2> {
 public:
  // Dense, 1 x 1, the cell 0, DataID empty. Allocation failure: ENUVMatrixError
  // "Component "Name": not enough memory on heap".
  explicit TIntMatrix(TComponent* AOwner = nullptr);
  // Sparse (the CreateSparse constructor): growth step AllocBy (at least 1), a store of
  // that many entries, no entries, emptied bounds, 0 x 0, DataID empty.
  TIntMatrix(TComponent* AOwner, int AllocBy);
  // A new sparse matrix as above, owned by AOwner (or by the caller when it is null).
  static TIntMatrix* CreateSparse(TComponent* AOwner, int AllocBy);
  ~TIntMatrix() override;
  std::string ClassName() const override { return "TIntMatrix"; }

  // ---- representation ----
  bool IsSparse() const { return FIsSparse; }
  // Capacity of the sparse store in entries (0 while dense), its growth step, the
  // number of entries, and the smallest and largest column and row of any entry
  // written since the store was last emptied (emptied: 2147483647 for the low bounds,
  // 1 for the high ones).
  int NumAllocated() const { return FNumAllocated; }
  int AllocBy() const { return FAllocBy; }
  int SparseNumElem() const { return FSparseNumElem; }
  int SparseLowCol() const { return FSparseLowCol; }
  int SparseHighCol() const { return FSparseHighCol; }
  int SparseLowRow() const { return FSparseLowRow; }
  int SparseHighRow() const { return FSparseHighRow; }
  // Entry k (1..SparseNumElem) of the sparse store; a zero entry outside.
  TSpMatElemInt SparseElem(int k) const;
  // Dense to sparse with growth step AllocBy (at least 1): every non-zero cell,
  // column by column, becomes an entry; the size stays; no OnChange. Nothing when
  // already sparse. Out of memory: "not enough memory on heap", nothing changed.
  void ArrayToSparse(int AllocBy);
  // Sparse to dense: the size becomes SparseHighCol x SparseHighRow, every entry is
  // written to its cell, the sparse store is freed; no OnChange. Nothing when already
  // dense. Out of memory: "not enough memory on heap", nothing changed.
  void SparseToArray();

  // ---- size: NrOfColumns, NrOfRows, SetNrOfColumns, SetNrOfRows, ResizeAndClear,
  // DataID (TMatrixCore) ----
  // A request equal to the present size returns false and changes nothing; negative
  // sizes count as 0. Dense: as TMatrix::Resize (overlap kept, new cells 0, OnChange),
  // true. Sparse: the size takes the new values, the high bounds are lowered to them
  // (and each low bound to its high bound) where larger, entries beyond the new size
  // are removed; no OnChange; false. Out of memory: "not enough memory on heap".
  bool Resize(int Nc, int Nr);

  // ---- elements ----
  // Dense: as TMatrix (0 outside; a write outside is dropped; a write raises
  // OnChange). Sparse: a read is 0 unless an entry exists; a write with Nc < 1 or
  // Nr < 1 is dropped, otherwise it overwrites the entry or inserts a new one in order
  // (the store growing by AllocBy entries when full), the bounds widen and the size
  // becomes SparseHighCol x SparseHighRow; OnChange. Writing 0 keeps an entry.
  int Elem(int Nc, int Nr) const { return GetVal(Nc, Nr); }
  void SetElem(int Nc, int Nr, int Value) { SetVal(Nc, Nr, Value); }


  // ---- events ----
  // OnChange and OnSortExchange (ExchgWhat 1: two columns, 2: two rows), Changed and
  // SortExchange: TChangingComponent.

  // ---- ranges: MakeValidColRange, MakeValidRowRange (TMatrixCore) ----

  // ---- filling ----
  // Dense: every cell. Sparse: a non-zero value goes into every entry (cells without
  // one stay 0); 0 empties the store (AllocBy entries, emptied bounds; the size
  // stays). OnChange in both.
  void Fill(int value);
  // Cells (i, i), i = 1..min(NrOfColumns, NrOfRows); OnChange. Dense only.
  void FillDiag(int value);

  // ---- copying ----
  // Dense: resizes to the source's size and copies every cell through SetElem (one
  // OnChange each), then OnChange. Sparse: takes the source's store, growth step,
  // bounds and size, then OnChange. Nothing when the source is null or its
  // representation differs from this matrix's.
  void Clone(const TIntMatrix* MatSource);
  // As TMatrix::CopyRowToVec / CopyColToVec, into an integer vector.
  void CopyRowToVec(TIntVector* DestVec, int Row, int FirstCol, int LastCol) const;
  void CopyColToVec(TIntVector* DestVec, int Col, int FirstRow, int LastRow) const;
  // As TMatrix::CopyFrom (bounds limited to the source's extents and ordered, stores
  // through SetElem, one final OnChange); a sparse destination grows with the stores.
  void CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                int DestCol, int DestRow);

  // ---- rearranging (dense only; OnChange once): ExchangeColumns, ExchangeRows,
  // MirrorColumns, MirrorRows, SortRows, SortCols (TMatrixCore) ----
  // A := A^T. Dense: as TMatrix. Sparse: every entry's column and row are exchanged,
  // the column bounds with the row bounds, the size's two values, and the entries are
  // comb-sorted by (column, row) again. OnChange; true.
  bool Transpose();

  // ---- statistics over a block (LowCol, LowRow, HighCol, HighRow through the
  // MakeValid operations) ----
  // Sum of the block (32-bit, wrapping). Sparse: the entries inside the block.
  int Sum(int LoC, int LoR, int HiC, int HiR) const;
  // Sum of the diagonal (wrapping); 0 when not square. Sparse: 0 unless SparseHighCol
  // equals SparseHighRow, then the sum of the entries with equal column and row.
  int Trace() const;
  // From 2147483647 and -2147483647: every smaller (larger) value of the block; sparse:
  // the entries inside the block only.
  void MinMax(int LowCol, int LowRow, int HighCol, int HighRow, int& Minimum, int& Maximum) const;
  // As TMatrix's over every cell of the block (unstored cells of a sparse matrix are 0).
  // A block that cannot be copied raises "not enough memory on heap".
  void MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean, double& Variance) const;
  void SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis) const;
  void SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis) const;
  // As TMatrix's; the messages name this matrix: "negative argument passed to
  // GeometricMean", "negative or zero argument passed to HarmonicMean".
  double GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const;
  double HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const;
  bool Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2, double& Q3) const;
  double Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const;
  double Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow, int SampleSize) const;
  // Means of the columns (dimColumns) or rows (dimRows) into Means (resized).
  void MeanVec(TDims Dim, TVector* Means) const;
  // As TMatrix::EdgeVector over the values converted to double.
  void EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* DestVec) const;
  // The cell nearest to Value within the block, first met (columns outer) on ties;
  // 0, 0 for an empty block.
  void Find(int LowCol, int HighCol, int LowRow, int HighRow, int Value, int& ColIx, int& RowIx) const;
  // As TMatrix::FindInSortedColumn; 0 for a column outside 1..NrOfColumns or no rows.
  int FindInSortedColumn(int Col, bool ColIsAscending, int Value) const;
  // 32 hex digits: four CRC-32 registers, register k fed byte k of the little-endian
  // 32-bit value of every cell, columns outer, rows inner. 0 columns or rows: 32 zeros.
  std::string CRCofData() const;

  // ---- arithmetic (32-bit, wrapping) ----
  // A := A + B. False when MatB is null or this matrix is sparse. Dense A, sparse B:
  // false unless A has at least SparseHighCol columns and SparseHighRow rows of B, else
  // each entry of B is added to its cell. Both dense: false unless the sizes are equal.
  // OnChange and true when added.
  bool Add(const TIntMatrix* MatB);
  // A := A - B: both dense and of equal size, else false; OnChange.
  bool Subtract(const TIntMatrix* MatB);
  // Every cell times (plus) Scalar; OnChange. Dense only.
  void SMult(int Scalar);
  void SAdd(int Scalar);
  // Products as TMatrix's (A has m = NrOfRows rows and n = NrOfColumns columns): false,
  // nothing changed, when an operand or the result is null or sparse or the sizes do
  // not fit. The result is resized (OnChange when its size changes); with an OnChange
  // handler every element is stored through SetElem (columns outer, rows inner),
  // without one the store is written directly; A's OnChange is raised once at the end.
  // C = A * B (n = rows of B).
  bool Multiply(const TIntMatrix* MatB, TIntMatrix* MatRes);
  // C = A * B^T (n = columns of B).
  bool MultiplyTransposed(const TIntMatrix* MatB, TIntMatrix* MatRes);
  // C = A^T * B (m = rows of B).
  bool TransposeAndMultiply(const TIntMatrix* MatB, TIntMatrix* MatRes);
  // C(r, c) = A(r, c) * B(r, c) (same size).
  bool EMult(const TIntMatrix* MatB, TIntMatrix* MatRes);
  // y = A * b (n = elements of b) and y = A^T * b (m = elements of b); the result
  // vector is sized through SetNrOfElem and written through SetElem.
  bool Multiply(const TIntVector* VecB, TIntVector* VecRes);
  bool TransposeAndMultiply(const TIntVector* VecB, TIntVector* VecRes);

  // ---- interchange text (as TMatrix's): the members of TMatXmlMembers (MatXml.h) ----

  // ---- data file and stream record (as TMatrix's; see above): StoreOnFile,
  // LoadFromFile, SaveToStream, LoadFromStream (TMatrixCore) ----

  // ---- sparse file (see above) ----
  // True when the file was written.
  bool StoreSparseMat(const std::string& FileName) const;
  // The matrix becomes sparse with the file's size, growth step, entries and DataID
  // (capacity: the entries rounded up to a multiple of the growth step), OnChange;
  // false, the matrix unchanged, for a missing or malformed file. A growth step above
  // 65536 is taken as 65536, so that neither the load nor later growth allocates more
  // than the entries present plus 65536.
  bool LoadSparseMat(const std::string& FileName);

 private:
  int GetVal(int Nc, int Nr) const;
  void SetVal(int Nc, int Nr, int Value);
  // 0-based position of the entry (Nc, Nr) by the store's binary search, or of the
  // place where the search ended (Found tells which).
  int SparseSearch(int Nc, int Nr, bool& Found) const;
  // Inserts the entry (Nc, Nr, Value) at or after the search's end position a, growing
  // the store by AllocBy entries when it is full, and widens the bounds.
  void InsertSparse(int a, int Nc, int Nr, int Value);
  // Takes a copy of the sparse store, its counters, bounds and the size of Src.
  void CopySparseState(const TIntMatrix& Src);
  // The same, moving the store out of Src.
  void MoveSparseState(TIntMatrix& Src);
  void CopySparseScalars(const TIntMatrix& Src);
  size_t NElem() const { return static_cast<size_t>(FNCol) * static_cast<size_t>(FNRow); }
  std::vector<int> NewStore(int Nc, int Nr) const;
  std::vector<TSpMatElemInt> NewSparseStore(int64_t Entries) const;
  void EmptyBounds();
  void WidenBounds(int Nc, int Nr);
  // Visits every cell of the block (valid bounds) in column-major order:
  // Visit(c, r, value), reading a sparse store by a merge over its entries.
  template <class TVisit>
  void ForEachCell(int C0, int C1, int R0, int R1, TVisit&& Visit) const;
  // The block (valid bounds) as a TMatrix carrying this matrix's Name.
  void BlockToMatrix(int C0, int C1, int R0, int R1, TMatrix& M) const;
  bool StoreLoadedBlock(bool AdjustMatrixSize, const TMatDataBlock& B);
  // The dense store for the rearrangements of TMatrixCore; null while sparse.
  int* DenseData() { return FIsSparse ? nullptr : Mat.data(); }
  // Sparse loads: sets a cell as a loader does (see above), without events.
  void LoadSparseCell(int Nc, int Nr, int Value);
  friend class TMatrixCore<TIntMatrix>;
  friend class TMatXmlFileMembers<TIntMatrix, 2>;
  friend class TMatXmlMembers<TIntMatrix, 2>;
  bool TakeXmlContent(TMatXmlContent& Content);
  void WriteXml(const std::function<void(const std::string&)>& Sink, bool CreateHeader,
                const std::string& DataID) const;
  // The common frame of the matrix products: checks, result size, storing.
  template <class TCompute>
  bool Product(const TIntMatrix* MatB, TIntMatrix* MatRes, bool SizesFit, int ResCols, int ResRows,
               TCompute&& Compute);

  bool FIsSparse = false;
  int FNumAllocated = 0;
  int FAllocBy = 1;
  int FSparseNumElem = 0;
  int FSparseLowCol = 2147483647;
  int FSparseHighCol = 1;
  int FSparseLowRow = 2147483647;
  int FSparseHighRow = 1;
  std::vector<TSpMatElemInt> SpMat;
  std::vector<int> Mat;
};

}  // namespace nuv
