/*
 * Keeps a matrix of doubles in a column-major vector Mat with extents FNCol and FNRow, element (c,
 * r) at (c - 1) * FNRow + (r - 1). The store always has max(FNCol, 1) * max(FNRow, 1) cells.
 * NewStore and TakeStore build and install whole stores, while Resize rearranges the existing
 * store in place. Element, fill and copy writes go through that index and end with Changed.
 * Allocation failures become ENUVMatrixError with the component's message.
 */
#include "nuv/matrix/TMatrix.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "nuv/base/Crc32.h"
#include "nuv/math1/RandomNumbers.h"
#include "nuv/matrix/MatCommon.h"
#include "nuv/platform/Random.h"

namespace nuv {

namespace {

// Cells of the store of an Nc x Nr matrix: max(Nc, 1) * max(Nr, 1).
size_t StoreCells(int Nc, int Nr) {
  // Example: StoreCells(0, 5) = 1 * 5 = 5, so a matrix of 0 columns still keeps one zeroed column
  // of store and Data() always has a cell.
  return static_cast<size_t>(std::max(Nc, 1)) * static_cast<size_t>(std::max(Nr, 1));
}

}  // namespace

TMatrix::TMatrix(TComponent* AOwner) : TMatrixCore(AOwner) { Mat = NewStore(1, 1); }

TMatrix::~TMatrix() = default;

std::vector<double> TMatrix::NewStore(int Nc, int Nr) const {
  try {
    // A cell count beyond the vector's max_size throws length_error; it is reported as the same
    // out-of-memory error as bad_alloc.
    return std::vector<double>(StoreCells(Nc, Nr), 0.0);
  } catch (const std::bad_alloc&) {
    throw ENUVMatrixError(ComponentMessage(this, "not enough memory on heap"));
  } catch (const std::length_error&) {
    throw ENUVMatrixError(ComponentMessage(this, "not enough memory on heap"));
  }
}

// The store's size is not checked here; callers must pass max(Nc, 1) * max(Nr, 1) cells. No event
// is raised.
void TMatrix::TakeStore(int Nc, int Nr, std::vector<double>&& Store) {
  Mat = std::move(Store);
  FNCol = Nc;
  FNRow = Nr;
}

// ---- life cycle ----

void TMatrix::Assign(const TPersistent* Source) {
  const auto* Src = OwnKindSource(this, Source);
  if (Src == nullptr) return;
  // The copy is built before TakeStore runs, so a throwing copy leaves size and values as they
  // were.
  TakeStore(Src->FNCol, Src->FNRow, CopyOfMatStore(this, Src->Mat));
  FDataID = Src->FDataID;
  FPrecis[0] = Src->FPrecis[0];
  FPrecis[1] = Src->FPrecis[1];
  FOnChange = Src->FOnChange;
  FOnSortExchange = Src->FOnSortExchange;
  FOnCalcDist = Src->FOnCalcDist;
}

void TMatrix::AssignTo(TPersistent* Dest) const { AssignToOwnKind(this, Dest); }

void TMatrix::Clone(const TMatrix* MatSource) {
  if (MatSource == nullptr) return;
  Resize(MatSource->FNCol, MatSource->FNRow);
  // A handler sees every write through SetVal; without one, a flat copy is enough. For a
  // self-clone Resize did nothing and the values are already in place.
  if (FOnChange) {
    for (int c = 1; c <= FNCol; ++c)
      for (int r = 1; r <= FNRow; ++r) SetVal(c, r, MatSource->GetVal(c, r));
  } else if (MatSource != this) {
    // Both stores now hold at least NElem() cells with the same FNRow, so flat positions match
    // (column, row) positions.
    std::copy(MatSource->Mat.begin(), MatSource->Mat.begin() + static_cast<std::ptrdiff_t>(NElem()), Mat.begin());
  }
  Changed();
}

// ---- size ----

bool TMatrix::Resize(int Nc, int Nr) {
  Nc = std::max(Nc, 0);
  Nr = std::max(Nr, 0);
  if (Nc == FNCol && Nr == FNRow) return true;
  // The store is rearranged in place, so that a change by a row or a column costs one
  // pass over the values and no fresh memory. Growing it first is the only step that
  // can fail (and then changes nothing); its capacity grows geometrically.
  const size_t Cells = StoreCells(Nc, Nr);
  if (Cells > Mat.size()) {
    try {
      Mat.resize(Cells, 0.0);
    } catch (const std::bad_alloc&) {
      throw ENUVMatrixError(ComponentMessage(this, "not enough memory on heap"));
    } catch (const std::length_error&) {
      throw ENUVMatrixError(ComponentMessage(this, "not enough memory on heap"));
    }
  }
  const size_t OldNR = static_cast<size_t>(FNRow);
  const size_t NR = static_cast<size_t>(Nr);
  const int KeepC = std::min(Nc, FNCol);
  const size_t KeepR = static_cast<size_t>(std::min(Nr, FNRow));
  double* P = Mat.data();
  if (NR > OldNR) {
    // Longer columns: move them from the last one down, zeroing each new tail.
    for (int c = KeepC - 1; c >= 0; --c) {
      double* To = P + static_cast<size_t>(c) * NR;
      std::copy_backward(P + static_cast<size_t>(c) * OldNR, P + static_cast<size_t>(c) * OldNR + KeepR, To + KeepR);
      std::fill(To + KeepR, To + NR, 0.0);
    }
  } else if (NR < OldNR) {
    // Column 0 already sits at offset 0. Ascending order is needed because each target c * NR lies
    // below its source c * OldNR.
    for (int c = 1; c < KeepC; ++c)
      std::copy(P + static_cast<size_t>(c) * OldNR, P + static_cast<size_t>(c) * OldNR + KeepR,
                P + static_cast<size_t>(c) * NR);
  }
  // Everything behind the kept columns is new (or left over) and becomes 0.
  std::fill(P + std::min(static_cast<size_t>(KeepC) * NR, Cells), P + Cells, 0.0);
  if (Cells < Mat.size()) {
    Mat.resize(Cells);
    // Memory is released only when the capacity exceeds twice the need, so repeated small shrinks
    // do not reallocate each time.
    if (Mat.capacity() / 2 > Cells) Mat.shrink_to_fit();
  }
  FNCol = Nc;
  FNRow = Nr;
  Changed();
  return true;
}

// ---- elements ----

void TMatrix::SetVal(int Nc, int Nr, double Value) {
  // Writes outside the extents are dropped and raise no Changed.
  if (Nc < 1 || Nc > FNCol || Nr < 1 || Nr > FNRow) return;
  Mat[static_cast<size_t>(Nc - 1) * static_cast<size_t>(FNRow) + static_cast<size_t>(Nr - 1)] = Value;
  Changed();
}

// Example: SetFPrecis(2, 40) stores 25 in slot 1.
void TMatrix::SetFPrecis(int ix, int Value) { FPrecis[ix <= 1 ? 0 : 1] = std::clamp(Value, -1, 25); }

// ---- events ----

// ---- ranges ----

// ---- filling ----

void TMatrix::Fill(double value) {
  // Only the NElem() live cells are filled; an empty extent fills nothing, so the spare cell stays
  // 0.0.
  std::fill(Mat.begin(), Mat.begin() + static_cast<std::ptrdiff_t>(NElem()), value);
  Changed();
}

void TMatrix::FillDiag(double value) {
  const int N = std::min(FNCol, FNRow);
  // Example, 3 columns x 2 rows: N = 2 writes cells 0 and 3 (index i * FNRow + i).
  for (int i = 0; i < N; ++i) Mat[static_cast<size_t>(i) * static_cast<size_t>(FNRow) + static_cast<size_t>(i)] = value;
  Changed();
}

void TMatrix::FillRandomUniform(double RangeLow, double RangeHigh) {
  FillStoreUniform(Mat.data(), NElem(), RangeLow, RangeHigh);
  Changed();
}

void TMatrix::FillRandomGauss(double Mean, double StdDev) {
  FillStoreGauss(Mat.data(), NElem(), Mean, StdDev);
  Changed();
}

// ---- copying out ----

void TMatrix::CopyRowToVec(TVector* DestVec, int Row, int FirstCol, int LastCol) const {
  CopyMatLineToVec(*this, DestVec, true, Row, FirstCol, LastCol);
}

void TMatrix::CopyColToVec(TVector* DestVec, int Col, int FirstRow, int LastRow) const {
  CopyMatLineToVec(*this, DestVec, false, Col, FirstRow, LastRow);
}

// ---- copying in (CopyFrom: TMatrix_copy.cpp) ----

void TMatrix::CopyFromVec(TDims Dim, const TVector* VecSource, int Source1stElem, int SourceLastElem, int DestCol,
                          int DestRow) {
  if (VecSource == nullptr) return;
  VecSource->MakeValidElemRange(Source1stElem, SourceLastElem);
  if (Dim == TDims::dimColumns) {
    // The target index is summed in 64 bits so that DestCol plus the offset cannot overflow int;
    // SetVal drops targets outside the matrix.
    for (int e = Source1stElem; e <= SourceLastElem; ++e)
      SetVal(TargetIndex(static_cast<int64_t>(DestCol) + (e - Source1stElem)), DestRow, VecSource->Elem(e));
  } else if (Dim == TDims::dimRows) {
    for (int e = Source1stElem; e <= SourceLastElem; ++e)
      SetVal(DestCol, TargetIndex(static_cast<int64_t>(DestRow) + (e - Source1stElem)), VecSource->Elem(e));
  }
  // This runs even when Dim matched neither branch.
  Changed();
}

void TMatrix::CopyFromVec(const TVector* VecSource, int Source1stElem, int SourceLastElem, int DestCol,
                          int DestRow) {
  CopyFromVec(TDims::dimRows, VecSource, Source1stElem, SourceLastElem, DestCol, DestRow);
}

// ---- check sum ----

std::string TMatrix::CRCofData() const {
  uint32_t Lanes[8];
  std::fill(Lanes, Lanes + 8, 0xFFFFFFFFu);
  // Each element contributes its sizeof(double) bytes to the eight lanes, which all start from
  // 0xFFFFFFFF.
  FeedCRC32Lanes(Mat.data(), NElem(), sizeof(double), Lanes);
  return CRC32LanesToString(Lanes, 8);
}

}  // namespace nuv
