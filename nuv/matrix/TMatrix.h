// File: nuv/matrix/TMatrix.h
// TMatrix: the library's dense, resizable matrix of doubles, addressed (column, row),
// both 1-based, with change, sort-exchange and distance events, check sum, copies to
// and from vectors, and the data file, stream record, binary file and interchange
// text formats described below.
//
// Storage: one flat column-major block, element (c, r) at (c - 1) * NrOfRows + (r - 1)
// (Data()). The block always holds max(NrOfColumns, 1) * max(NrOfRows, 1) cells; a
// matrix of 0 columns or 0 rows reports that size and keeps one zero column (row) of
// store. Cells outside the extents are always 0.0.
//
// Text data file (StoreOnFile / LoadFromFile; CR LF line ends):
//   line 1: "NrOfColumns NrOfRows LoC LoR HiC HiR": the matrix size and the stored block
//   line 2: DataID, with '%' and the bytes below 32 written as %XX (two hex digits)
//   then one line per row LoR..HiR: the values of columns LoC..HiC separated by one
//   blank, each the shortest text that reads back as the same double.
//   An empty block (0 columns or 0 rows) is written as LoC = LoR = 1, HiC = HiR = 0.
// AutoDetect reads a plain table instead: every non-blank line is a row of
// whitespace-separated numbers, all rows with the same count; it gives the size.
//
// Stream record (little-endian, no magic; records may follow each other): six
// 10-byte x87 extended integers NrOfColumns, NrOfRows, LoC, LoR, HiC, HiR; the DataID
// length as a 32-bit integer and its bytes; then the block's values column by column
// (rows fastest), each a 10-byte x87 extended number.
//
// Binary file (SaveBinary / LoadBinary / ReadBinaryHeader): the block file of the
// module's 4-D arrays for one layer and one time slot, so that the two exchange files.
// 4096-byte blocks; block 0 is the header: columns (int32 at 0), rows (int32 at 4),
// layers = 1 (int32 at 8), time slots = 1 (int32 at 12), DataID length L (byte at 16,
// the identifier is cut to 255 bytes), DataID (bytes 17..271), zeros up to 4095.
// Blocks 1, 2, ... hold the values as little-endian doubles, 512 per block, row by
// row (columns fastest); the last block is padded with zeros; at least one data block.
//
// Interchange text: see nuv/matrix/MatXml.h; values are written with Precision.
//
// Precision[1] and Precision[2] (defaults 15 and -1, each limited to -1..25) select
// the value text of the interchange format: Precision[2] >= 0 writes fixed-point with
// that many decimals; Precision[2] = -1 writes Precision[1] significant digits, and
// Precision[1] <= 0 the shortest text that reads back exactly (as 17 or more digits
// also do). The data file always writes values exactly.
//
// Readers treat their input as hostile: a header that claims more values than the
// input holds, a missing tag, a bad number or a truncated input makes them return
// false with the matrix unchanged; nothing is allocated before the input is known
// to hold the data, and a load grows the matrix to at most
// max(present cells, 2 * values in the input + 262144) cells (2 MB of zeros at most
// for a few bytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nuv/base/TChangingComponent.h"
#include "nuv/matrix/TMatrixCore.h"
#include "nuv/base/Types.h"
#include "nuv/matrix/MatXml.h"
#include "nuv/platform/Streams.h"
#include "nuv/platform/TObject.h"
#include "nuv/platform/TextFile.h"
#include "nuv/vector/TVector.h"

namespace nuv {

class TMatrix;
class TIntVector;
class TMat3D;
class TIntMatrix;
struct TMatXmlContent;

// The exception class of the matrix module.
class NUV_API ENUVMatrixError : public ENUVError {
 public:
  using ENUVError::ENUVError;
};

// User-defined distance between the objects (rows) Row1 and Row2; the handler sets
// Distance (it arrives as 0.0).
using TOnCalcDistanceEvent = std::function<void(TObject* Sender, int Row1, int Row2, double& Distance)>;

// Matrix norms (TMatrix::Norm): largest absolute column sum, largest absolute row sum,
// largest singular value, root of the sum of squares.
enum class TNormType : uint8_t { ntColwise, ntRowwise, ntSpectral, ntFrobenius };

// Distance measures between objects (rows) of a matrix (TMatrix::DistanceOfObjects).
// dmJaccard and dmDice are similarity coefficients (1.0 for identical rows);
// dmUserDef asks the OnCalcDistance handler.
enum class TDistMode : uint8_t { dmJaccard, dmManhattan, dmEuclid, dmEuclidSqr, dmDice, dmUserDef };

// Display names of TDistMode, indexed by its ordinal.
NUV_API extern const std::array<std::string, 6> DistModeId;

// Reductions of TMatrix::EdgeVector.
enum class TEdgeOp : uint8_t { eopMin, eopMax, eopSum, eopMean };

class NUV_API TMatrix : public TMatrixCore<TMatrix>, public TMatXmlMembers<TMatrix, 2> {
 public:
  // 1 column, 1 row, the cell 0.0, DataID empty, Precision (15, -1). Allocation
  // failure: ENUVMatrixError "Component "Name": not enough memory on heap".
  explicit TMatrix(TComponent* AOwner = nullptr);
  ~TMatrix() override;
  std::string ClassName() const override { return "TMatrix"; }

  // From a TMatrix: size, DataID, every element, both Precision values and the
  // OnChange, OnSortExchange and OnCalcDistance handlers (shared); no OnChange, Name
  // and owner stay. Any other source: the platform's refusal (EConvertError).
  void Assign(const TPersistent* Source) override;
  // Resizes to the source's size and copies every element through SetElem (one
  // OnChange each), then OnChange once more. Values only. Null source: nothing.
  void Clone(const TMatrix* MatSource);

  // ---- size: NrOfColumns, NrOfRows, SetNrOfColumns, SetNrOfRows, ResizeAndClear,
  // DataID (TMatrixCore) ----
  // Nc columns, Nr rows (negative counts as 0). The present size returns true at once,
  // without an event. Otherwise the values in the overlap of the old and new extents
  // stay at their (column, row), new cells are 0.0, OnChange is raised; true. A failed
  // allocation raises ENUVMatrixError "Component "Name": not enough memory on heap"
  // and leaves the matrix as it was.
  bool Resize(int Nc, int Nr);

  // ---- elements (reads outside 1..NrOfColumns / 1..NrOfRows give 0.0, writes there
  // are dropped without an event; a write inside raises OnChange) ----
  double Elem(int Nc, int Nr) const { return GetVal(Nc, Nr); }
  void SetElem(int Nc, int Nr, double Value) { SetVal(Nc, Nr, Value); }

  // Index <= 1 addresses the first value, any other index the second; a stored value
  // is limited to -1..25.
  int Precision(int ix) const { return GetFPrecis(ix); }
  void SetPrecision(int ix, int Value) { SetFPrecis(ix, Value); }


  // ---- events ----
  // OnChange and OnSortExchange (ExchgWhat 1: two columns, 2: two rows), Changed and
  // SortExchange: TChangingComponent.
  const TOnCalcDistanceEvent& OnCalcDistance() const { return FOnCalcDist; }
  void SetOnCalcDistance(TOnCalcDistanceEvent Handler) { FOnCalcDist = std::move(Handler); }

  // ---- ranges: MakeValidColRange, MakeValidRowRange (TMatrixCore) ----

  // ---- filling (OnChange once at the end) ----
  void Fill(double value);
  // Elements (i, i), i = 1..min(NrOfColumns, NrOfRows); the others stay.
  void FillDiag(double value);
  // Each element RangeLow + u * (RangeHigh - RangeLow), u from Random() in [0, 1),
  // column by column (rows fastest).
  void FillRandomUniform(double RangeLow, double RangeHigh);
  // Each element g * StdDev + Mean, g from GRandom(), column by column.
  void FillRandomGauss(double Mean, double StdDev);

  // ---- copying out to vectors (no matrix event; the vector is never resized) ----
  // Columns FirstCol..LastCol (through MakeValidColRange) of Row (limited to
  // 1..NrOfRows) into DestVec: the vector is filled with 0.0, then element k receives
  // column FirstCol + k - 1 through its SetElem, the range cut to the vector's length.
  // Null vector: nothing.
  void CopyRowToVec(TVector* DestVec, int Row, int FirstCol, int LastCol) const;
  // The same along column Col (limited to 1..NrOfColumns), rows FirstRow..LastRow.
  void CopyColToVec(TVector* DestVec, int Col, int FirstRow, int LastRow) const;

  // ---- copying in (through SetElem: targets outside are dropped, each stored element
  // raises OnChange; one final OnChange; this matrix is not resized) ----
  // The source block's bounds are each limited to 1..the source's extent (no (0, 0)
  // rule) and put in order; source (c, r) goes to (DestCol + c - SourceColLo,
  // DestRow + r - SourceRowLo). A source of 0 columns or rows copies nothing. Copying a
  // matrix into itself reads the values as they were before the copy. Null: nothing.
  void CopyFrom(const TMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                int DestCol, int DestRow);
  // The same from an integer matrix, each value converted to double.
  void CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                int DestCol, int DestRow);
  // A null literal as the source of the two forms above: nothing.
  void CopyFrom(std::nullptr_t, int, int, int, int, int, int) {}
  // The same from layer SourceLayer (limited to 1..NrOfLayers; <= 0 becomes 1) of a
  // 3-D array.
  void CopyFrom(const TMat3D* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                int SourceLayer, int DestCol, int DestRow);
  // Elements Source1stElem..SourceLastElem of the vector (through its
  // MakeValidElemRange) along row DestRow from column DestCol (dimColumns) or down
  // column DestCol from row DestRow (dimRows); any other Dim copies nothing (but still
  // raises the final OnChange). Null vector: nothing.
  void CopyFromVec(TDims Dim, const TVector* VecSource, int Source1stElem, int SourceLastElem, int DestCol,
                   int DestRow);
  // dimRows: into a column.
  void CopyFromVec(const TVector* VecSource, int Source1stElem, int SourceLastElem, int DestCol, int DestRow);

  // ---- rearranging: ExchangeColumns, ExchangeRows, MirrorColumns, MirrorRows
  // (TMatrixCore) ----

  // ---- check sum ----
  // 64 hex digits: eight CRC-32 registers, register k fed byte k (memory order, least
  // significant first) of every element, columns outer, rows inner. 0 columns or 0
  // rows: 64 zeros.
  std::string CRCofData() const;

  // ---- interchange text: the members of TMatXmlMembers (MatXml.h) ----

  // ---- text data file and stream record: StoreOnFile, LoadFromFile, SaveToStream,
  // LoadFromStream (TMatrixCore) ----
  using TMatrixCore::LoadFromFile;
  // AutoDetect: a plain whitespace-separated table (see above). AdjustMatrixSize: the
  // matrix takes the table's shape; otherwise table cell (c, r) goes to (c, r) where
  // it fits and the rest is dropped. DataID is left alone. False when the file is
  // missing, holds no number, a token is not a number or the rows differ in length.
  bool LoadFromFile(const std::string& FileName, bool AdjustMatrixSize, bool AutoDetect);

  // ---- binary file ----
  // Creates FName with the header and all values; false when it cannot be written.
  bool SaveBinary(const std::string& FName) const;
  // Reads a binary file: the matrix takes its size, values and DataID; OnChange.
  // False, the matrix unchanged, when the file is missing, its header is not that of
  // a one-layer array, or it is shorter than its header claims (a file of several
  // time slots gives its first one).
  bool LoadBinary(const std::string& FName);
  // Reads only the header. True when it describes a one-layer array whose values the
  // file holds; the counts and identifier are delivered whenever the header could be
  // read (else 0, 0 and empty).
  bool ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, std::string& DataID) const;

  // Raw column-major storage: element (c, r) at (c - 1) * NrOfRows() + (r - 1), for
  // the library's bulk operations; writes through it raise no event. At least one
  // cell is always there.
  const double* Data() const { return Mat.data(); }
  double* Data() { return Mat.data(); }

  // ---- linear algebra (TMatrix_linalg.cpp) ----
  // This matrix is A with m = NrOfRows rows and n = NrOfColumns columns; A(r, c) is
  // row r, column c. Results go into caller-owned objects that the operation resizes
  // and that must be distinct from the operands (not checked).
  //
  // Products: false, nothing changed, when an operand or the result is null or the
  // sizes do not fit; otherwise true. Every result element is a sum accumulated in
  // double in ascending inner index from 0.0, one rounding per product and per
  // addition, so the results equal those of the plain triple loop bit for bit. The
  // result is resized (OnChange when its size changes); with an OnChange handler every
  // element is then stored through SetElem (one event each, columns outer, rows
  // inner), without one the storage is written directly. A's OnChange is raised once
  // at the end.
  // C = A * B (n = rows of B): m rows, columns of B.
  bool Multiply(const TMatrix* MatB, TMatrix* MatRes);
  // C = A * B^T (n = columns of B): m rows, rows of B columns.
  bool MultiplyTransposed(const TMatrix* MatB, TMatrix* MatRes);
  // C = A^T * B (m = rows of B): n rows, columns of B columns.
  bool TransposeAndMultiply(const TMatrix* MatB, TMatrix* MatRes);
  // C(r, c) = A(r, c) * B(r, c) (same size).
  bool EMult(const TMatrix* MatB, TMatrix* MatRes);
  // y = A * b (n = elements of b): m elements. The result vector is sized through
  // SetNrOfElem (so it keeps its size when m = 0) and written through SetElem.
  bool Multiply(const TVector* VecB, TVector* VecRes);
  // y = A^T * b (m = elements of b): n elements.
  bool TransposeAndMultiply(const TVector* VecB, TVector* VecRes);

  // A := A + B (A - B): false, unchanged, when B is null or of another size; else
  // true and OnChange once.
  bool Add(const TMatrix* MatB);
  bool Subtract(const TMatrix* MatB);
  // Every element times (plus) Scalar; OnChange once.
  void SMult(double Scalar);
  void SAdd(double Scalar);
  // A := A^T (the sizes are exchanged); OnChange once; true. Out of memory:
  // ENUVMatrixError "Component "Name": not enough memory on heap".
  bool Transpose();
  // In-place inverse by Crout's LU decomposition with implicit row scaling and
  // partial pivoting (ties go to the later row), then forward and back substitution
  // for each column of the identity. False when A is not square or empty (A
  // unchanged), has an all-zero row (A unchanged), has a pivot of magnitude below
  // 1e-100 (A then holds the interrupted factorisation, that pivot replaced by
  // 1e-100), or when AbortMathProc stops it (tested before each row of the scaling;
  // the progress protocol runs before each column of the factorisation and before
  // each column of the identity; A then holds the factorisation as far as it got).
  // OnChange once, whatever the result. Working storage: about 2 n^2 + 17 n doubles.
  // Out of memory: ENUVMatrixError "Component "Name": not enough memory on heap".
  bool Invert();
  // Balances a square A in place by passes of diagonal similarity scalings: for
  // i = 1..n with r = sum of |A(i, j)| and c = sum of |A(j, i)| over j != i (an index
  // with r = 0 or c = 0 is skipped), f = sqrt(r / c) divides row i and multiplies
  // column i (off the diagonal). Passes repeat while a pass's largest f is >= 1.05
  // (at most 1000 passes, so that non-finite data cannot loop forever). False,
  // unchanged, when A is not square; no OnChange.
  bool Balance();
  // MatRes := A^T * A / Norm (n x n, C(i, j) = (sum_k A(k, i) * A(k, j)) / Norm, sums
  // in ascending k), computed for j >= i and mirrored, written to the storage
  // directly (no OnChange at all). Per column i AbortMathProc is tested (false, the
  // result partly computed) and then the progress protocol runs. False also for a
  // null MatRes.
  bool Square(TMatrix* MatRes, double Norm);
  // Sum of the diagonal; 0.0 when A is not square or empty.
  double Trace() const;
  // The norm nt (see TNormType); any other value 0.0. ntSpectral decomposes a copy of
  // A with GolubReinschSVD (nuv/matrix/svd.h) and raises ENUVMatrixError "near
  // singular covariance matrix" when that fails (no convergence, or an abort).
  double Norm(TNormType nt) const;
  // sign * product of the diagonal of U from LUdecomposition; 0.0 when that fails
  // (not square, a zero row, a pivot below 1e-100); 1.0 for a 0 x 0 matrix.
  double Determinant() const;
  // Crout LU decomposition with implicit scaling and partial pivoting: on success
  // MatL (unit lower triangular) times MatU (upper triangular) equals A with its rows
  // permuted, and the permutation's sign (+1 / -1) is kept for Determinant. False,
  // nothing changed, when A is not square or a matrix is null. MatL is resized to
  // N x N and cleared, MatU becomes a copy of A (Clone); an all-zero row then gives
  // false (L zero, U = A); a pivot below 1e-100 gives false with U holding the
  // factorisation in compact form (that pivot set to 1e-100). On success L's unit
  // diagonal and the strict lower triangle of U moved to L are stored through the
  // element setters. A 0 x 0 matrix gives true.
  bool LUdecomposition(TMatrix* MatL, TMatrix* MatU) const;

  // ---- statistics, ordering and distances (TMatrix_stats.cpp) ----
  // Objects are rows, features columns. A block (LowCol, LowRow, HighCol, HighRow)
  // passes through MakeValidColRange / MakeValidRowRange first ((0, 0) = whole
  // extent). Sums are doubles, one rounding per step, columns outer and rows inner.
  // An empty block (a matrix of 0 columns or 0 rows) gives the neutral values: 0.0
  // for sums, means, variances, moments and percentiles, false from Quartiles.

  // Sum of the block.
  double Sum(int LoC, int LoR, int HiC, int HiR) const;
  // Mean = S1 / n; Variance = (S2 - S1 * S1 / n) / (n - 1) for n >= 3 (a slightly
  // negative result stays), exactly 1.0 for n = 1 and 2.
  void MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean, double& Variance) const;
  // From uc_MaxReal and -uc_MaxReal: the minimum takes every element that is not
  // >= it (so a NaN, and after a NaN every later element), the maximum every larger one.
  void MinMax(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum, double& Maximum) const;
  // exp(sum ln x / rows / columns); 0.0 when an element is 0. A negative element:
  // ENUVMatrixError "Component "Name": negative argument passed to GeometricMean".
  double GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const;
  // (rows * columns) / sum (1 / x). An element <= 0: ENUVMatrixError "Component
  // "Name": negative or zero argument passed to HarmonicMean".
  double HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const;
  // Skewness sum d^3 / n / s^3 and excess kurtosis sum d^4 / n / s^4 - 3 (d = x - mean,
  // s^2 = (sum d^2 - (sum d)^2 / n) / (n - 1)); both 0.0 for n < 2 or s = 0.
  void SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis) const;
  // With the small-sample corrections; both 0.0 for n < 4.
  void SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis) const;
  // Quartiles of the sorted block: p = 0.25, 0.5, 0.75, pos = (n + 1) p, k = trunc(pos),
  // a_1 for k = 0, a_n for k >= n, else a_k + (a_(k+1) - a_k) * frac(pos); n = 1: the
  // value. True; false with 0.0 for an empty block. Out of memory: ENUVMatrixError
  // "Component "Name": not enough memory on heap".
  bool Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2, double& Q3) const;
  // The value of 0-based rank round(n * prob / 100) (at most n - 1) in ascending order,
  // selected without interpolation (QuickSelect); prob in percent, limited to 0..100
  // (NaN counts as 0). Out of memory: as Quartiles.
  double Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const;
  // SampleSize > 0: reseeds this thread's generator from the clock (Randomize) and
  // draws SampleSize elements with replacement (per draw a column, then a row,
  // uniformly within the block), then selects rank round(SampleSize * prob / 100) (at
  // most SampleSize - 1) among them. SampleSize <= 0: the form above.
  double Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow, int SampleSize) const;
  // Histogram of the block (X the column, Y the row): K = round(|LastBin - FirstBin| /
  // BinWidth) intervals, K + 1 bins of width BinWidth from FirstBin. More than 500
  // intervals, BinWidth <= 0 (or NaN bounds), or a null Histo: false, nothing changed.
  // Otherwise Histo is resized to K + 1 (when it has another size) and cleared, the
  // counters are set to 0, and each element v counts in Underflow (v < FirstBin or
  // NaN), in Overflow (v >= LastBin + BinWidth, and also a v whose bin number
  // trunc((v - FirstBin) / BinWidth) + 1 would exceed K + 1 when the bounds are not a
  // whole number of widths apart), or in its bin; MaxCnt is the largest bin count. True.
  bool Histogram(int LoX, int LoY, int HiX, int HiY, double FirstBin, double LastBin, double BinWidth,
                 TIntVector* Histo, int& Underflow, int& Overflow, int& MaxCnt) const;
  // Correlation coefficient of all element pairs of this matrix and OtherMat (same
  // size, else ENUVMatrixError "Component "Name": matrices do not match"): 0.0 when
  // n <= 2, sum x^2 <= 0 or sum y^2 <= 0, or when Sxx or Syy is 0; else
  // (Sxy - Sx Sy / n) / sqrt|Sxx Syy|. A null OtherMat gives 0.0.
  double Correlate(const TMatrix* OtherMat) const;

  // Column (row) transformations, OnChange once at the end. The result vectors are
  // written through SetElem and are not resized (StandardizeX, QNormalizeX); null
  // vectors are skipped.
  // Per column: MeanVar of the whole column gives m and v; for v > 0 every element
  // becomes (x - m) / sqrt(v), else the column stays; Means[c] = m, StdDevs[c] = sqrt(v).
  void StandardizeColumns(TVector* Means, TVector* StdDevs);
  void StandardizeRows(TVector* Means, TVector* StdDevs);
  // Per column: q = Percentile(RefQuant), med = Percentile(50), d = |med - q|; for
  // d > 0 every element becomes (x - med) / d; Medians[c] = med, QuantDiffs[c] = d.
  void QNormalizeColumns(double RefQuant, TVector* Medians, TVector* QuantDiffs);
  void QNormalizeRows(double RefQuant, TVector* Medians, TVector* QuantDiffs);
  // Subtracts each column's (row's) mean (MeanVar) from its elements; Means, when
  // given, is resized to the number of columns (rows) and receives the means.
  void MeanCenterColumns(TVector* Means);
  void MeanCenterRows(TVector* Means);
  // dimColumns: Means resized to the number of columns, element c the mean of column c
  // (sum over the rows / rows); dimRows: per row. No event of the matrix.
  void MeanVec(TDims Dim, TVector* Means) const;

  // SortRows, SortCols: TMatrixCore.
  // orRows: DestVec resized to the number of rows, element r the reduction of row r;
  // orColumns: per column. eopMin from uc_MaxDouble taking smaller values, eopMax from
  // -uc_MaxDouble taking larger ones, eopSum from 0.0, eopMean the sum over the number
  // of elements reduced (0.0 for none). Null DestVec or another TEdgeOp: nothing.
  void EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* DestVec) const;
  // Place of the element nearest to Value (smallest |x - Value|, the first met,
  // columns outer, wins ties) in the block LowCol..HighCol x LowRow..HighRow (note
  // the order of the bounds); 0, 0 when no distance is below uc_MaxDouble.
  void Find(int LowCol, int HighCol, int LowRow, int HighRow, double Value, int& ColIx, int& RowIx) const;
  // Binary search of Value in column Col, sorted ascending or descending: the row
  // holding Value, or the nearer of the two rows that enclose it (the higher row on a
  // tie). 0 when Col lies outside 1..NrOfColumns or the matrix has no rows.
  int FindInSortedColumn(int Col, bool ColIsAscending, double Value) const;

  // Distance (similarity for dmJaccard, dmDice) of the rows obj1 and obj2 over all
  // columns (rows outside the matrix read as zeros); see TDistMode. Jaccard is
  // sxy / (sxx + syy - sxy), Dice 2 sxy / (sxx + syy); when the denominator is 0 (two
  // rows of zeros) both give 1.0, the value of identical rows. dmUserDef: OnCalcDistance
  // (this, obj1, obj2, Distance) with Distance = 0.0 first (0.0 without a handler).
  // Another mode value gives 0.0.
  double DistanceOfObjects(TDistMode Mode, int obj1, int obj2);
  // The N x N distance matrix of the N = NrOfRows objects into DMat, which is not
  // resized: -2 when its number of columns differs from N (also for a null DMat), -1
  // when it is not square, nothing computed then; else each pair once, stored at
  // (i, j) and (j, i) through DMat's element setter, the diagonal 0.0; 0.
  int CalcDistMat(TDistMode Mode, TMatrix* DMat);

 protected:
  // A TMatrix destination receives Dest->Assign(this); others: the platform's refusal.
  void AssignTo(TPersistent* Dest) const override;

 private:
  // Skewness and kurtosis of the block and its number of elements.
  void SkewKurtIntern(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis,
                      int& NumData) const;
  double GetVal(int Nc, int Nr) const {
    return (Nc >= 1 && Nc <= FNCol && Nr >= 1 && Nr <= FNRow)
               ? Mat[static_cast<size_t>(Nc - 1) * static_cast<size_t>(FNRow) + static_cast<size_t>(Nr - 1)]
               : 0.0;
  }
  void SetVal(int Nc, int Nr, double Value);
  int GetFPrecis(int ix) const { return FPrecis[ix <= 1 ? 0 : 1]; }
  void SetFPrecis(int ix, int Value);

  // Number of elements NrOfColumns * NrOfRows (0 for an empty extent).
  size_t NElem() const { return static_cast<size_t>(FNCol) * static_cast<size_t>(FNRow); }
  // Replaces size and store in one step (store: max(Nc, 1) * max(Nr, 1) cells).
  void TakeStore(int Nc, int Nr, std::vector<double>&& Store);
  // A zeroed store for Nc x Nr; ENUVMatrixError when it cannot be allocated.
  std::vector<double> NewStore(int Nc, int Nr) const;
  // The common part of the CopyFrom overloads for a source of SC columns and SR rows:
  // the bounds are limited and put in order, Snapshot copies the source block (column
  // by column, rows fastest) into Block, which is then stored from (DestCol, DestRow)
  // through SetVal; one final OnChange.
  void CopyFromSource(int SC, int SR, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi, int DestCol,
                      int DestRow,
                      const std::function<void(int ColLo, int ColHi, int RowLo, int RowHi, double* Block)>& Snapshot);
  // Stores the values of a block read by a loader (column by column) at LoC, LoR,
  // resizing first when AdjustMatrixSize; false when it does not fit (TakeLoadedBlock
  // of TMatrixCore takes the DataID and reports the change).
  bool StoreLoadedBlock(bool AdjustMatrixSize, const TMatDataBlock& Block);
  // The store, for the rearrangements of TMatrixCore.
  double* DenseData() { return Mat.data(); }
  // StandardizeColumns / StandardizeRows (ByRows) and the other line transformations.
  void LineBlock(bool ByRows, int i, int& LoC, int& LoR, int& HiC, int& HiR) const;
  template <class F>
  void TransformLine(bool ByRows, int i, F&& Fn);
  void StandardizeLines(bool ByRows, TVector* Means, TVector* StdDevs);
  void QNormalizeLines(bool ByRows, double RefQuant, TVector* Medians, TVector* QuantDiffs);
  void MeanCenterLines(bool ByRows, TVector* Means);
  friend class TMatrixCore<TMatrix>;
  friend class TMatXmlFileMembers<TMatrix, 2>;
  friend class TMatXmlMembers<TMatrix, 2>;
  bool TakeXmlContent(TMatXmlContent& Content);
  void WriteXml(const std::function<void(const std::string&)>& Sink, bool CreateHeader,
                const std::string& DataID) const;

  int FPrecis[2] = {15, -1};
  TOnCalcDistanceEvent FOnCalcDist;
  std::vector<double> Mat;
};

}  // namespace nuv
