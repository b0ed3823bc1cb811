/*
 * Holds an integer matrix in one of two modes: a dense column-major vector Mat of FNCol * FNRow
 * cells, or a sparse store SpMat of (Col, Row, Value) entries kept sorted by column, then row,
 * with FSparseNumElem entries in use out of FNumAllocated slots, growing by FAllocBy. GetVal and
 * SetVal binary-search the sparse store and insert in order, while the FSparseLow/High bounds let
 * lookups outside the held area skip the search. Conversion between modes, resizing, block copies,
 * statistics (many run on a TMatrix copy of the block), products in 32-bit wrapping arithmetic,
 * and XML, block and binary sparse-file transfer all build on these. The XML and sparse-file loads
 * build the new store apart and only then replace the matrix state.
 */
#include "nuv/matrix/TIntMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "nuv/base/Crc32.h"
#include "nuv/matrix/MatBinary.h"
#include "nuv/matrix/MatCommon.h"
#include "nuv/matrix/MatDataIO.h"
#include "nuv/matrix/MatXmlIO.h"
#include "nuv/platform/Runtime.h"

namespace nuv {

namespace {

// Low bound used while no entry exists: any std::min with a real index replaces it, while the high
// bounds restart at 1.
constexpr int kEmptyLow = std::numeric_limits<int>::max();
// Header of the sparse file: columns, rows, growth step, entry count, DataID length.
constexpr size_t kSparseHeader = 20;
// Largest growth step a sparse file may set (768 KB of entries): the step a file
// carries shapes later growth, but the store a load allocates, and every later step,
// stays bounded by the entries present plus this much.
constexpr int kMaxLoadedAllocBy = 1 << 16;

// 32-bit wrapping arithmetic on the two's complement patterns.
uint32_t U(int V) { return static_cast<uint32_t>(V); }
int Wrap(uint32_t V) { return static_cast<int>(V); }

// Whether entry E lies below the cell (Nc, Nr): columns first, rows for equal columns.
bool Below(const TSpMatElemInt& E, int Nc, int Nr) { return E.Col < Nc || (E.Col == Nc && E.Row < Nr); }
// Orders two entries by the same column-then-row rule; the sparse store is sorted by it and never
// holds a cell twice.
bool Below(const TSpMatElemInt& A, const TSpMatElemInt& B) { return Below(A, B.Col, B.Row); }

// Capacity of a sparse store for N entries growing by AllocBy from AllocBy entries.
int64_t SparseCapacity(int64_t N, int AllocBy) {
  // N <= 0 still gets one block, so a store is never smaller than AllocBy. Example: N = 5, AllocBy
  // = 4 gives 2 blocks, capacity 8; N = 0 gives 4.
  const int64_t Blocks = N <= 0 ? 1 : (N + AllocBy - 1) / AllocBy;
  return Blocks * AllocBy;
}

// A value read from a file or record as an integer: rounded, halves to even,
// saturating at the ends of the 32-bit range.
int LoadedInt(double V) { return RoundToInt(V); }

// The first entry at or after the cell (Nc, Nr).
const TSpMatElemInt* FirstAtOrAfter(const TSpMatElemInt* Begin, const TSpMatElemInt* End, int Nc, int Nr) {
  // Needs [Begin, End) sorted by Below; the probe's value 0 plays no part in the comparison.
  return std::lower_bound(Begin, End, TSpMatElemInt{Nc, Nr, 0},
                          [](const TSpMatElemInt& A, const TSpMatElemInt& B) { return Below(A, B); });
}

// C (m x p, column-major) += A (m x n) * B', B'(k, c) = B[c * SC + k * SK]: for each
// result column c and each k in ascending order, column k of A times B'(k, c) is added
// (32-bit wrapping arithmetic).
void AccumulateProduct(uint32_t* C, const int* A, size_t m, size_t n, size_t p, const int* B, size_t SC, size_t SK) {
  // C is only added to, so it must hold zeros on entry. The row loop runs innermost so that a
  // column of A and a column of C are walked contiguously.
  for (size_t c = 0; c < p; ++c)
    for (size_t k = 0; k < n; ++k) {
      // Stride example: Multiply passes SC = n, SK = 1, so B'(k, c) = B[c * n + k], row k of
      // column c of B; MultiplyTransposed passes SC = 1, SK = q, so B'(k, c) = B[k * q + c], which
      // is B transposed.
      const uint32_t b = U(B[c * SC + k * SK]);
      const int* Ak = A + k * m;
      // Products are taken on uint32_t, so they wrap modulo 2^32 instead of overflowing a signed
      // int.
      for (size_t r = 0; r < m; ++r) C[c * m + r] += U(Ak[r]) * b;
    }
}

}  // namespace

// ---- life cycle ----

TIntMatrix::TIntMatrix(TComponent* AOwner) : TMatrixCore(AOwner) { Mat = NewStore(1, 1); }

// Sparse constructor: a growth step below 1 becomes 1, and the matrix starts as 0 x 0 with one
// block of FAllocBy slots.
TIntMatrix::TIntMatrix(TComponent* AOwner, int AllocBy) : TMatrixCore(AOwner) {
  FIsSparse = true;
  FAllocBy = std::max(AllocBy, 1);
  SpMat = NewSparseStore(FAllocBy);
  FNumAllocated = FAllocBy;
  FNCol = FNRow = 0;
  EmptyBounds();
}

TIntMatrix* TIntMatrix::CreateSparse(TComponent* AOwner, int AllocBy) { return new TIntMatrix(AOwner, AllocBy); }

TIntMatrix::~TIntMatrix() = default;

// A cell count that StoreCellCount cannot form for Nc x Nr is reported as out of memory, as is a
// failed allocation through NewMatStore.
std::vector<int> TIntMatrix::NewStore(int Nc, int Nr) const {
  size_t N = 0;
  if (!StoreCellCount({Nc, Nr}, 1, sizeof(int), N)) ThrowOutOfMemory(this);
  return NewMatStore<int>(this, N);
}

// Both a count outside 0..INT_MAX and a failed allocation end in ThrowOutOfMemory, so callers see
// a single error type; the slots are value-initialised.
std::vector<TSpMatElemInt> TIntMatrix::NewSparseStore(int64_t Entries) const {
  if (Entries < 0 || Entries > std::numeric_limits<int>::max()) ThrowOutOfMemory(this);
  try {
    return std::vector<TSpMatElemInt>(static_cast<size_t>(Entries));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  ThrowOutOfMemory(this);
}

// With no entries GetVal already returns 0 from the entry count; these values only make the first
// WidenBounds take the entry's own indices.
void TIntMatrix::EmptyBounds() {
  FSparseLowCol = FSparseLowRow = kEmptyLow;
  FSparseHighCol = FSparseHighRow = 1;
}

// Only widens; Resize clamps the bounds on its own when entries are dropped.
void TIntMatrix::WidenBounds(int Nc, int Nr) {
  FSparseLowCol = std::min(FSparseLowCol, Nc);
  FSparseHighCol = std::max(FSparseHighCol, Nc);
  FSparseLowRow = std::min(FSparseLowRow, Nr);
  FSparseHighRow = std::max(FSparseHighRow, Nr);
}

TSpMatElemInt TIntMatrix::SparseElem(int k) const {
  // k is 1-based over the entries in use; a dense matrix or a k outside 1..FSparseNumElem gives a
  // default-constructed entry.
  return (FIsSparse && k >= 1 && k <= FSparseNumElem) ? SpMat[static_cast<size_t>(k - 1)] : TSpMatElemInt{};
}

// ---- sparse store ----

int TIntMatrix::SparseSearch(int Nc, int Nr, bool& Found) const {
  // Finds the first entry not below (Nc, Nr), except that when every entry is below, Lo stops at
  // the last index rather than one past it; InsertSparse corrects for this. Example: entries
  // (1,1), (2,3), search (3,1): Mid 0 is below, Lo = 1, loop ends; (2,3) is not the cell, so Found
  // is false and 1 is returned. With no entries Hi = -1 and 0 is returned.
  int Lo = 0, Hi = FSparseNumElem - 1;
  while (Lo < Hi) {
    const int Mid = Lo + (Hi - Lo) / 2;
    if (Below(SpMat[static_cast<size_t>(Mid)], Nc, Nr))
      Lo = Mid + 1;
    else
      Hi = Mid;
  }
  const TSpMatElemInt* E = FSparseNumElem > 0 ? &SpMat[static_cast<size_t>(Lo)] : nullptr;
  Found = E != nullptr && E->Col == Nc && E->Row == Nr;
  return Lo;
}

int TIntMatrix::GetVal(int Nc, int Nr) const {
  // Dense cell (Nc, Nr) sits at (Nc - 1) * FNRow + (Nr - 1); indices outside the matrix read as 0.
  if (!FIsSparse)
    return (Nc >= 1 && Nc <= FNCol && Nr >= 1 && Nr <= FNRow)
               ? Mat[static_cast<size_t>(Nc - 1) * static_cast<size_t>(FNRow) + static_cast<size_t>(Nr - 1)]
               : 0;
  // Cells outside the bounds rectangle cannot hold an entry, so the search is skipped.
  if (FSparseNumElem == 0 || Nc < FSparseLowCol || Nc > FSparseHighCol || Nr < FSparseLowRow || Nr > FSparseHighRow)
    return 0;
  bool Found = false;
  const int a = SparseSearch(Nc, Nr, Found);
  return Found ? SpMat[static_cast<size_t>(a)].Value : 0;
}

void TIntMatrix::SetVal(int Nc, int Nr, int Value) {
  if (!FIsSparse) {
    // Dense writes outside the matrix are dropped silently, with no Changed call.
    if (Nc < 1 || Nc > FNCol || Nr < 1 || Nr > FNRow) return;
    Mat[static_cast<size_t>(Nc - 1) * static_cast<size_t>(FNRow) + static_cast<size_t>(Nr - 1)] = Value;
    Changed();
    return;
  }
  // In sparse mode any cell with both indices >= 1 is accepted; a zero value is stored as an
  // entry, unlike LoadSparseCell, which skips zeros for absent cells.
  if (Nc < 1 || Nr < 1) return;
  bool Found = false;
  const int a = SparseSearch(Nc, Nr, Found);
  if (Found) {
    SpMat[static_cast<size_t>(a)].Value = Value;
  } else {
    InsertSparse(a, Nc, Nr, Value);
    // After an insert the logical size is set to the highest column and row held by any entry.
    FNCol = FSparseHighCol;
    FNRow = FSparseHighRow;
  }
  Changed();
}

// a must come from SparseSearch for the same cell, and the cell must not be present yet.
void TIntMatrix::InsertSparse(int a, int Nc, int Nr, int Value) {
  if (FSparseNumElem == std::numeric_limits<int>::max()) ThrowOutOfMemory(this);
  // Growth adds one FAllocBy block; the capacity is checked in 64 bits so it cannot pass INT_MAX,
  // and resize keeps the entries in place.
  if (FNumAllocated < FSparseNumElem + 1) {
    const int64_t NewCap = static_cast<int64_t>(FNumAllocated) + FAllocBy;
    if (NewCap > std::numeric_limits<int>::max()) ThrowOutOfMemory(this);
    try {
      SpMat.resize(static_cast<size_t>(NewCap));
    } catch (const std::bad_alloc&) {
      ThrowOutOfMemory(this);
    } catch (const std::length_error&) {
      ThrowOutOfMemory(this);
    }
    FNumAllocated = static_cast<int>(NewCap);
  }
  // Covers the case where SparseSearch stopped on the last entry although that entry is still
  // below the new cell: the new entry then goes after it.
  if (FSparseNumElem > 0 && Below(SpMat[static_cast<size_t>(a)], Nc, Nr)) ++a;
  TSpMatElemInt* P = SpMat.data();
  // Shifts the tail right by one slot; copy_backward is needed because source and destination
  // overlap.
  std::copy_backward(P + a, P + FSparseNumElem, P + FSparseNumElem + 1);
  P[a] = {Nc, Nr, Value};
  ++FSparseNumElem;
  WidenBounds(Nc, Nr);
}

// Copies counters, bounds and logical size only; the store itself, FIsSparse and FDataID are left
// alone.
void TIntMatrix::CopySparseScalars(const TIntMatrix& Src) {
  FNumAllocated = Src.FNumAllocated;
  FAllocBy = Src.FAllocBy;
  FSparseNumElem = Src.FSparseNumElem;
  FSparseLowCol = Src.FSparseLowCol;
  FSparseHighCol = Src.FSparseHighCol;
  FSparseLowRow = Src.FSparseLowRow;
  FSparseHighRow = Src.FSparseHighRow;
  FNCol = Src.FNCol;
  FNRow = Src.FNRow;
}

void TIntMatrix::CopySparseState(const TIntMatrix& Src) {
  // The copy gets the source's full capacity, so later growth matches the source; only used
  // entries are copied. The allocation comes first, so a throw leaves this matrix unchanged.
  std::vector<TSpMatElemInt> Store = NewSparseStore(Src.FNumAllocated);
  std::copy_n(Src.SpMat.begin(), Src.FSparseNumElem, Store.begin());
  SpMat = std::move(Store);
  CopySparseScalars(Src);
}

void TIntMatrix::MoveSparseState(TIntMatrix& Src) {
  // After the swap Src holds this matrix's old store but keeps its own counters; StoreLoadedBlock
  // discards Src right after.
  SpMat.swap(Src.SpMat);
  CopySparseScalars(Src);
}

void TIntMatrix::ArrayToSparse(int AllocBy) {
  if (FIsSparse) return;
  AllocBy = std::max(AllocBy, 1);
  // Counting non-zero cells first lets the store be sized in one allocation before any state is
  // touched.
  const size_t N = NElem();
  const size_t Count = static_cast<size_t>(std::count_if(Mat.begin(), Mat.begin() + static_cast<std::ptrdiff_t>(N),
                                                         [](int V) { return V != 0; }));
  if (Count > static_cast<size_t>(std::numeric_limits<int>::max())) ThrowOutOfMemory(this);
  std::vector<TSpMatElemInt> Store = NewSparseStore(SparseCapacity(static_cast<int64_t>(Count), AllocBy));
  const int Cap = static_cast<int>(Store.size());
  FIsSparse = true;  // from here on nothing can fail
  EmptyBounds();
  size_t k = 0;
  // Walking column by column, rows ascending, yields entries already in sorted order with no cell
  // twice, so no sort is needed; FNCol and FNRow stay as they were.
  for (int c = 1; c <= FNCol; ++c)
    for (int r = 1; r <= FNRow; ++r) {
      const int V = Mat[static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow) + static_cast<size_t>(r - 1)];
      if (V == 0) continue;
      Store[k++] = {c, r, V};
      WidenBounds(c, r);
    }
  SpMat = std::move(Store);
  FNumAllocated = Cap;
  FAllocBy = AllocBy;
  FSparseNumElem = static_cast<int>(Count);
  // Swapping with an empty vector releases the dense store's memory, which clear() would not.
  std::vector<int>().swap(Mat);
}

void TIntMatrix::SparseToArray() {
  if (!FIsSparse) return;
  // The array size comes from the high bounds, not FNCol/FNRow; an empty sparse matrix, whose high
  // bounds are 1, becomes a 1 x 1 array of zero.
  const int Nc = std::max(FSparseHighCol, 0), Nr = std::max(FSparseHighRow, 0);
  std::vector<int> Store = NewStore(Nc, Nr);
  for (int k = 0; k < FSparseNumElem; ++k) {
    const TSpMatElemInt& E = SpMat[static_cast<size_t>(k)];
    // Entries outside the new size are skipped rather than written out of range.
    if (E.Col >= 1 && E.Col <= Nc && E.Row >= 1 && E.Row <= Nr)
      Store[static_cast<size_t>(E.Col - 1) * static_cast<size_t>(Nr) + static_cast<size_t>(E.Row - 1)] = E.Value;
  }
  Mat = std::move(Store);
  FNCol = Nc;
  FNRow = Nr;
  FIsSparse = false;
  std::vector<TSpMatElemInt>().swap(SpMat);
  FNumAllocated = 0;
  FSparseNumElem = 0;
  EmptyBounds();
}

template <class TVisit>
void TIntMatrix::ForEachCell(int C0, int C1, int R0, int R1, TVisit&& Visit) const {
  // Dense path indexes without checking, so C0..C1 and R0..R1 must lie inside the matrix.
  if (!FIsSparse) {
    for (int c = C0; c <= C1; ++c) {
      const int* Col = Mat.data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow);
      for (int r = R0; r <= R1; ++r) Visit(c, r, Col[r - 1]);
    }
    return;
  }
  // Visits every cell of the block column by column, rows ascending, passing 0 for cells with no
  // entry. The cursor E only moves forward: each column costs one binary search from the current
  // position, then a linear walk.
  const TSpMatElemInt* End = SpMat.data() + FSparseNumElem;
  const TSpMatElemInt* E = SpMat.data();
  for (int c = C0; c <= C1; ++c) {
    // Entries of the previous column with rows beyond R1 are stepped over here, because the search
    // starts at (c, R0).
    E = FirstAtOrAfter(E, End, c, R0);
    for (int r = R0; r <= R1; ++r) {
      if (E != End && E->Col == c && E->Row == r) {
        Visit(c, r, E->Value);
        ++E;
      } else {
        Visit(c, r, 0);
      }
    }
  }
}

// ---- size ----

bool TIntMatrix::Resize(int Nc, int Nr) {
  // Negative sizes become 0; an unchanged size returns false without Changed.
  Nc = std::max(Nc, 0);
  Nr = std::max(Nr, 0);
  if (Nc == FNCol && Nr == FNRow) return false;
  if (!FIsSparse) {
    std::vector<int> Store = NewStore(Nc, Nr);
    const int KeepC = std::min(Nc, FNCol);
    const size_t KeepR = static_cast<size_t>(std::min(Nr, FNRow));
    // Column stride changes from FNRow to Nr, so the overlap is copied column by column; new cells
    // keep the store's initial contents.
    for (int c = 0; c < KeepC; ++c)
      std::copy_n(Mat.data() + static_cast<size_t>(c) * static_cast<size_t>(FNRow), KeepR,
                  Store.data() + static_cast<size_t>(c) * static_cast<size_t>(Nr));
    Mat = std::move(Store);
    FNCol = Nc;
    FNRow = Nr;
    Changed();
    return true;
  }
  // Sparse resize drops entries outside the new size and returns false without calling Changed;
  // the capacity is not reduced.
  FNCol = Nc;
  FNRow = Nr;
  // Bounds are clamped, not recomputed, so they may enclose cells that have no entry; GetVal only
  // uses them to skip searches.
  FSparseHighCol = std::min(FSparseHighCol, Nc);
  FSparseHighRow = std::min(FSparseHighRow, Nr);
  FSparseLowCol = std::min(FSparseLowCol, FSparseHighCol);
  FSparseLowRow = std::min(FSparseLowRow, FSparseHighRow);
  // remove_if keeps the survivors in order, so the sorted invariant holds.
  const auto Last = std::remove_if(SpMat.begin(), SpMat.begin() + FSparseNumElem,
                                   [Nc, Nr](const TSpMatElemInt& E) { return E.Col > Nc || E.Row > Nr; });
  FSparseNumElem = static_cast<int>(Last - SpMat.begin());
  return false;
}

// ---- ranges ----

// ---- filling ----

void TIntMatrix::Fill(int value) {
  if (!FIsSparse) {
    std::fill(Mat.begin(), Mat.begin() + static_cast<std::ptrdiff_t>(NElem()), value);
  } else if (value != 0) {
    for (int k = 0; k < FSparseNumElem; ++k) SpMat[static_cast<size_t>(k)].Value = value;
  } else {
    // Filling a sparse matrix with zero drops every entry and starts over with one FAllocBy block.
    SpMat = NewSparseStore(FAllocBy);
    FNumAllocated = FAllocBy;
    FSparseNumElem = 0;
    EmptyBounds();
  }
  Changed();
}

void TIntMatrix::FillDiag(int value) {
  // Sparse matrices are left unchanged; dense diagonal cell i sits at i * FNRow + i.
  if (FIsSparse) return;
  const int N = std::min(FNCol, FNRow);
  for (int i = 0; i < N; ++i) Mat[static_cast<size_t>(i) * static_cast<size_t>(FNRow) + static_cast<size_t>(i)] = value;
  Changed();
}

// ---- copying ----

void TIntMatrix::Clone(const TIntMatrix* MatSource) {
  // Both matrices must be in the same mode; otherwise nothing happens and Changed is not called.
  // FDataID is not copied.
  if (MatSource == nullptr || MatSource->FIsSparse != FIsSparse) return;
  if (!FIsSparse) {
    Resize(MatSource->FNCol, MatSource->FNRow);
    // With a change handler set, every cell goes through SetVal, so each write raises Changed;
    // otherwise one bulk copy is made, skipped when cloning onto itself.
    if (FOnChange) {
      for (int c = 1; c <= FNCol; ++c)
        for (int r = 1; r <= FNRow; ++r) SetVal(c, r, MatSource->GetVal(c, r));
    } else if (MatSource != this) {
      std::copy_n(MatSource->Mat.begin(), NElem(), Mat.begin());
    }
  } else if (MatSource != this) {
    CopySparseState(*MatSource);
  }
  Changed();
}

void TIntMatrix::CopyRowToVec(TIntVector* DestVec, int Row, int FirstCol, int LastCol) const {
  // The flag picks a row (true) or a column (false) as the line to copy.
  CopyMatLineToVec(*this, DestVec, true, Row, FirstCol, LastCol);
}

void TIntMatrix::CopyColToVec(TIntVector* DestVec, int Col, int FirstRow, int LastRow) const {
  CopyMatLineToVec(*this, DestVec, false, Col, FirstRow, LastRow);
}

void TIntMatrix::CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi,
                          int SourceRowHi, int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  int CLo = SourceColLo, RLo = SourceRowLo, CHi = SourceColHi, RHi = SourceRowHi;
  // Source indices are clamped to the source first; when no cell remains, only Changed runs.
  if (ClampCopySource(MatSource->FNCol, MatSource->FNRow, CLo, RLo, CHi, RHi)) {
    // A snapshot of the block, so that copying a matrix into itself reads old values.
    size_t N = 0;
    if (!StoreCellCount({CHi - CLo + 1, RHi - RLo + 1}, 1, sizeof(int), N)) ThrowOutOfMemory(this);
    std::vector<int> Block = NewMatStore<int>(this, N);
    const size_t NR = static_cast<size_t>(RHi - RLo + 1);
    MatSource->ForEachCell(CLo, CHi, RLo, RHi, [&](int c, int r, int V) {
      Block[static_cast<size_t>(c - CLo) * NR + static_cast<size_t>(r - RLo)] = V;
    });
    for (int c = CLo; c <= CHi; ++c) {
      // Destination cells go through SetVal, so dense cells outside this matrix are dropped, while
      // sparse ones are inserted and may grow the matrix.
      const int Dc = TargetIndex(static_cast<int64_t>(DestCol) + (c - CLo));
      for (int r = RLo; r <= RHi; ++r)
        SetVal(Dc, TargetIndex(static_cast<int64_t>(DestRow) + (r - RLo)),
               Block[static_cast<size_t>(c - CLo) * NR + static_cast<size_t>(r - RLo)]);
    }
  }
  Changed();
}

// ---- rearranging ----

bool TIntMatrix::Transpose() {
  if (!FIsSparse) {
    // The result has FNRow columns of FNCol cells, so old cell (c, r) moves to index r * NC + c.
    std::vector<int> Store = NewStore(FNRow, FNCol);
    const size_t NC = static_cast<size_t>(FNCol), NR = static_cast<size_t>(FNRow);
    for (size_t c = 0; c < NC; ++c)
      for (size_t r = 0; r < NR; ++r) Store[r * NC + c] = Mat[c * NR + r];
    Mat = std::move(Store);
  } else {
    // Swapping Col and Row per entry breaks the column-first order, so the entries are re-sorted
    // below.
    for (int k = 0; k < FSparseNumElem; ++k) std::swap(SpMat[static_cast<size_t>(k)].Col, SpMat[static_cast<size_t>(k)].Row);
    std::swap(FSparseLowCol, FSparseLowRow);
    std::swap(FSparseHighCol, FSparseHighRow);
    // Comb sort by (column, row): the gap starts from the entry count.
    const int N = FSparseNumElem;
    int Gap = N;
    bool Exchanged = false;
    do {
      // The gap shrinks by a factor of 1.3 down to 1; the loop ends only after a gap-1 pass with
      // no exchange, which means sorted. Example: 10 entries give gaps 7, 5, 3, 2, 1. With no
      // entries the gap becomes 1 and the first pass ends the loop.
      Gap = std::max(1, static_cast<int>(std::trunc(Gap / 1.3)));
      Exchanged = false;
      for (int i = 0; i + Gap < N; ++i) {
        TSpMatElemInt& A = SpMat[static_cast<size_t>(i)];
        TSpMatElemInt& B = SpMat[static_cast<size_t>(i + Gap)];
        if (Below(B, A)) {
          std::swap(A, B);
          Exchanged = true;
        }
      }
    } while (Gap > 1 || Exchanged);
  }
  std::swap(FNCol, FNRow);
  Changed();
  return true;
}

// ---- statistics ----

int TIntMatrix::Sum(int LoC, int LoR, int HiC, int HiR) const {
  // The range is passed through MakeValidColRange/MakeValidRowRange before any cell is read.
  MakeValidColRange(LoC, HiC);
  MakeValidRowRange(LoR, HiR);
  uint32_t S = 0;
  if (!FIsSparse) {
    ForEachCell(LoC, HiC, LoR, HiR, [&S](int, int, int V) { S += U(V); });
  } else {
    const TSpMatElemInt* End = SpMat.data() + FSparseNumElem;
    // Sparse sum starts at the first entry of column LoC and stops past column HiC, filtering
    // rows; absent cells add nothing.
    for (const TSpMatElemInt* E = FirstAtOrAfter(SpMat.data(), End, LoC, 1); E != End && E->Col <= HiC; ++E)
      if (E->Row >= LoR && E->Row <= HiR) S += U(E->Value);
  }
  // The sum wraps modulo 2^32 and is returned as its two's complement value.
  return Wrap(S);
}

int TIntMatrix::Trace() const {
  uint32_t S = 0;
  if (!FIsSparse) {
    // A non-square dense matrix has trace 0.
    if (FNCol != FNRow) return 0;
    for (int i = 0; i < FNCol; ++i) S += U(Mat[static_cast<size_t>(i) * static_cast<size_t>(FNRow) + static_cast<size_t>(i)]);
  } else {
    // In sparse mode squareness is judged by the high bounds, not by FNCol/FNRow, and every entry
    // with Col == Row is summed.
    if (FSparseHighRow != FSparseHighCol) return 0;
    for (int k = 0; k < FSparseNumElem; ++k)
      if (SpMat[static_cast<size_t>(k)].Col == SpMat[static_cast<size_t>(k)].Row) S += U(SpMat[static_cast<size_t>(k)].Value);
  }
  return Wrap(S);
}

void TIntMatrix::MinMax(int LowCol, int LowRow, int HighCol, int HighRow, int& Minimum, int& Maximum) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  // Starts at INT_MAX and -INT_MAX; when no value is taken these are what the caller receives.
  int Min = std::numeric_limits<int>::max(), Max = -std::numeric_limits<int>::max();
  const auto Take = [&](int V) {
    if (V < Min) Min = V;
    if (V > Max) Max = V;
  };
  if (!FIsSparse) {
    ForEachCell(LowCol, HighCol, LowRow, HighRow, [&](int, int, int V) { Take(V); });
  } else {
    const TSpMatElemInt* End = SpMat.data() + FSparseNumElem;
    for (const TSpMatElemInt* E = FirstAtOrAfter(SpMat.data(), End, LowCol, 1); E != End && E->Col <= HighCol; ++E)
      if (E->Row >= LowRow && E->Row <= HighRow) Take(E->Value);
  }
  Minimum = Min;
  Maximum = Max;
}

void TIntMatrix::BlockToMatrix(int C0, int C1, int R0, int R1, TMatrix& M) const {
  M.SetName(Name());
  // M takes the block's size (negative extents become 0) and this matrix's name.
  M.Resize(std::max(C1 - C0 + 1, 0), std::max(R1 - R0 + 1, 0));
  double* P = M.Data();
  // ForEachCell runs column by column, which fills M's storage in column-major order.
  ForEachCell(C0, C1, R0, R1, [P](int, int, int V) mutable { *P++ = static_cast<double>(V); });
}

// The statistics that TMatrix defines run on a copy of the block.
#define NUV_INT_BLOCK(M, LC, LR, HC, HR) \
  int LC##_ = (LC), HC##_ = (HC), LR##_ = (LR), HR##_ = (HR); \
  MakeValidColRange(LC##_, HC##_);                         \
  MakeValidRowRange(LR##_, HR##_);                         \
  TMatrix M;                                               \
  BlockToMatrix(LC##_, HC##_, LR##_, HR##_, M)

void TIntMatrix::MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean, double& Variance) const {
  // The clamped block is copied into a TMatrix, whose own method then computes the result over the
  // range given as 0, 0, 0, 0; the methods down to Find all use this pattern.
  NUV_INT_BLOCK(M, LowCol, LowRow, HighCol, HighRow);
  M.MeanVar(0, 0, 0, 0, Mean, Variance);
}

void TIntMatrix::SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                          double& Kurtosis) const {
  NUV_INT_BLOCK(M, LowCol, LowRow, HighCol, HighRow);
  M.SkewKurt(0, 0, 0, 0, Skewness, Kurtosis);
}

void TIntMatrix::SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                                double& Kurtosis) const {
  NUV_INT_BLOCK(M, LowCol, LowRow, HighCol, HighRow);
  M.SkewKurtSample(0, 0, 0, 0, Skewness, Kurtosis);
}

double TIntMatrix::GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  NUV_INT_BLOCK(M, LowCol, LowRow, HighCol, HighRow);
  return M.GeometricMean(0, 0, 0, 0);
}

double TIntMatrix::HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  NUV_INT_BLOCK(M, LowCol, LowRow, HighCol, HighRow);
  return M.HarmonicMean(0, 0, 0, 0);
}

bool TIntMatrix::Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2,
                           double& Q3) const {
  NUV_INT_BLOCK(M, LowCol, LowRow, HighCol, HighRow);
  return M.Quartiles(0, 0, 0, 0, Q1, Q2, Q3);
}

double TIntMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const {
  NUV_INT_BLOCK(M, LowCol, LowRow, HighCol, HighRow);
  return M.Percentile(prob, 0, 0, 0, 0);
}

double TIntMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow, int SampleSize) const {
  NUV_INT_BLOCK(M, LowCol, LowRow, HighCol, HighRow);
  return M.Percentile(prob, 0, 0, 0, 0, SampleSize);
}

// Parameters come as columns low/high then rows low/high, unlike the other statistics; the macro
// receives them in its own order.
void TIntMatrix::Find(int LowCol, int HighCol, int LowRow, int HighRow, int Value, int& ColIx, int& RowIx) const {
  NUV_INT_BLOCK(M, LowCol, LowRow, HighCol, HighRow);
  M.Find(0, 0, 0, 0, Value, ColIx, RowIx);
  // Block-relative indices become matrix indices; 0 stays 0. Example: LowCol_ = 3 and block column
  // 2 give column 4.
  if (ColIx > 0) ColIx += LowCol_ - 1;
  if (RowIx > 0) RowIx += LowRow_ - 1;
}

#undef NUV_INT_BLOCK

int TIntMatrix::FindInSortedColumn(int Col, bool ColIsAscending, int Value) const {
  // An invalid column or a matrix with no rows returns 0; otherwise the column is searched as
  // column 1 of a one-column copy.
  if (Col < 1 || Col > FNCol || FNRow < 1) return 0;
  TMatrix M;
  BlockToMatrix(Col, Col, 1, FNRow, M);
  return M.FindInSortedColumn(1, ColIsAscending, Value);
}

void TIntMatrix::MeanVec(TDims Dim, TVector* Means) const {
  // A null destination returns at once; otherwise the whole matrix is copied and TMatrix computes
  // the means.
  if (Means == nullptr) return;
  TMatrix M;
  BlockToMatrix(1, FNCol, 1, FNRow, M);
  M.MeanVec(Dim, Means);
}

void TIntMatrix::EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* DestVec) const {
  // A null destination returns at once; otherwise the edge vector is taken from a copy of the
  // whole matrix.
  if (DestVec == nullptr) return;
  TMatrix M;
  BlockToMatrix(1, FNCol, 1, FNRow, M);
  M.EdgeVector(Orient, EdgeOp, DestVec);
}

std::string TIntMatrix::CRCofData() const {
  // Four CRC lanes start at all ones and are fed the cells as little-endian 32-bit words in
  // column-major order; sparse cells without an entry feed 0, so the same contents give the same
  // string in either mode.
  uint32_t Lanes[4];
  std::fill(Lanes, Lanes + 4, 0xFFFFFFFFu);
  uint8_t Buffer[4096];
  size_t Fill = 0;
  ForEachCell(1, FNCol, 1, FNRow, [&](int, int, int V) {
    PutLE32(Buffer + Fill, V);
    Fill += 4;
    // The buffer holds 1024 words and is flushed when full; the call after the walk feeds the
    // remainder, which may be empty.
    if (Fill == sizeof(Buffer)) {
      FeedCRC32Lanes(Buffer, Fill / 4, 4, Lanes);
      Fill = 0;
    }
  });
  FeedCRC32Lanes(Buffer, Fill / 4, 4, Lanes);
  return CRC32LanesToString(Lanes, 4);
}

// ---- arithmetic ----

bool TIntMatrix::Add(const TIntMatrix* MatB) {
  // The receiver must be dense; a sparse receiver returns false.
  if (MatB == nullptr || FIsSparse) return false;
  if (MatB->FIsSparse) {
    // A sparse addend only has to fit inside this matrix by its high bounds; each entry is added
    // to its cell with wrapping.
    if (FNCol < MatB->FSparseHighCol || FNRow < MatB->FSparseHighRow) return false;
    for (int k = 0; k < MatB->FSparseNumElem; ++k) {
      const TSpMatElemInt& E = MatB->SpMat[static_cast<size_t>(k)];
      int& Cell = Mat[static_cast<size_t>(E.Col - 1) * static_cast<size_t>(FNRow) + static_cast<size_t>(E.Row - 1)];
      Cell = Wrap(U(Cell) + U(E.Value));
    }
  } else {
    // A dense addend must match the size exactly.
    if (MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
    for (size_t k = 0; k < NElem(); ++k) Mat[k] = Wrap(U(Mat[k]) + U(MatB->Mat[k]));
  }
  Changed();
  return true;
}

bool TIntMatrix::Subtract(const TIntMatrix* MatB) {
  // Both matrices must be dense and equal in size; the difference wraps modulo 2^32.
  if (MatB == nullptr || FIsSparse || MatB->FIsSparse || MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
  for (size_t k = 0; k < NElem(); ++k) Mat[k] = Wrap(U(Mat[k]) - U(MatB->Mat[k]));
  Changed();
  return true;
}

void TIntMatrix::SMult(int Scalar) {
  // Dense only: on a sparse matrix this does nothing and raises no change.
  if (FIsSparse) return;
  for (size_t k = 0; k < NElem(); ++k) Mat[k] = Wrap(U(Mat[k]) * U(Scalar));
  Changed();
}

void TIntMatrix::SAdd(int Scalar) {
  // Dense only: on a sparse matrix this does nothing and raises no change.
  if (FIsSparse) return;
  for (size_t k = 0; k < NElem(); ++k) Mat[k] = Wrap(U(Mat[k]) + U(Scalar));
  Changed();
}

template <class TCompute>
bool TIntMatrix::Product(const TIntMatrix* MatB, TIntMatrix* MatRes, bool SizesFit, int ResCols, int ResRows,
                         TCompute&& Compute) {
  // All three matrices must be dense and the sizes must fit; otherwise false comes back with
  // nothing changed.
  if (MatB == nullptr || MatRes == nullptr || FIsSparse || MatB->FIsSparse || MatRes->FIsSparse || !SizesFit)
    return false;
  // The result is formed apart first, so that nothing changes when it cannot be had.
  size_t N = 0;
  if (!StoreCellCount({ResCols, ResRows}, 0, sizeof(int), N)) ThrowOutOfMemory(this);
  std::vector<uint32_t> C = NewMatStore<uint32_t>(this, N);
  // Compute finishes before MatRes is resized, so MatRes may be this matrix or MatB without
  // corrupting the operands.
  Compute(C.data());
  MatRes->Resize(ResCols, ResRows);
  // With a change handler set, every result cell goes through SetVal; otherwise the buffer is
  // converted in one pass.
  if (MatRes->FOnChange) {
    for (int c = 1; c <= ResCols; ++c)
      for (int r = 1; r <= ResRows; ++r)
        MatRes->SetVal(c, r, Wrap(C[static_cast<size_t>(c - 1) * static_cast<size_t>(ResRows) + static_cast<size_t>(r - 1)]));
  } else {
    std::transform(C.begin(), C.end(), MatRes->Mat.begin(), Wrap);
  }
  // Changed is raised on this matrix.
  Changed();
  return true;
}

bool TIntMatrix::Multiply(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  const size_t m = static_cast<size_t>(FNRow), n = static_cast<size_t>(FNCol);
  const int p = MatB != nullptr ? MatB->FNCol : 0;
  // A (FNRow x FNCol) times B (FNCol x p) gives FNRow x p; B must have as many rows as A has
  // columns.
  return Product(MatB, MatRes, MatB != nullptr && MatB->FNRow == FNCol, p, FNRow, [&](uint32_t* C) {
    AccumulateProduct(C, Mat.data(), m, n, static_cast<size_t>(p), MatB->Mat.data(), n, 1);  // B(c, k)
  });
}

bool TIntMatrix::MultiplyTransposed(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  const size_t m = static_cast<size_t>(FNRow), n = static_cast<size_t>(FNCol);
  const int q = MatB != nullptr ? MatB->FNRow : 0;
  // A times B transposed: B must have A's column count, and the result has one column per row of
  // B.
  return Product(MatB, MatRes, MatB != nullptr && MatB->FNCol == FNCol, q, FNRow, [&](uint32_t* C) {
    const size_t Q = static_cast<size_t>(q);
    AccumulateProduct(C, Mat.data(), m, n, Q, MatB->Mat.data(), 1, Q);  // B(k, c)
  });
}

bool TIntMatrix::TransposeAndMultiply(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  const size_t m = static_cast<size_t>(FNRow), n = static_cast<size_t>(FNCol);
  const int p = MatB != nullptr ? MatB->FNCol : 0;
  // A transposed times B: both must have FNRow rows; result cell (r, c) is the dot product of
  // column r of A and column c of B, giving FNCol rows and p columns.
  return Product(MatB, MatRes, MatB != nullptr && MatB->FNRow == FNRow, p, FNCol, [&](uint32_t* C) {
    for (size_t c = 0; c < static_cast<size_t>(p); ++c) {
      const int* B = MatB->Mat.data() + c * m;
      for (size_t r = 0; r < n; ++r) {
        const int* A = Mat.data() + r * m;  // column r of A is row r of A^T
        uint32_t S = 0;
        for (size_t k = 0; k < m; ++k) S += U(A[k]) * U(B[k]);
        C[c * n + r] = S;
      }
    }
  });
}

bool TIntMatrix::EMult(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  // Element-wise product; both sizes must match.
  const bool Fit = MatB != nullptr && MatB->FNCol == FNCol && MatB->FNRow == FNRow;
  return Product(MatB, MatRes, Fit, FNCol, FNRow, [&](uint32_t* C) {
    for (size_t k = 0; k < NElem(); ++k) C[k] = U(Mat[k]) * U(MatB->Mat[k]);
  });
}

bool TIntMatrix::Multiply(const TIntVector* VecB, TIntVector* VecRes) {
  // y = A * b with 1-based vector elements; b must have FNCol elements, and the result has FNRow.
  if (VecB == nullptr || VecRes == nullptr || FIsSparse || VecB->NrOfElem() != FNCol) return false;
  const size_t m = static_cast<size_t>(FNRow);
  std::vector<uint32_t> y = NewMatStore<uint32_t>(this, m);
  for (int k = 1; k <= FNCol; ++k) {
    const uint32_t b = U(VecB->Elem(k));
    const int* A = Mat.data() + static_cast<size_t>(k - 1) * m;
    for (size_t r = 0; r < m; ++r) y[r] += U(A[r]) * b;
  }
  VecRes->SetNrOfElem(FNRow);
  for (int r = 1; r <= FNRow; ++r) VecRes->SetElem(r, Wrap(y[static_cast<size_t>(r - 1)]));
  Changed();
  return true;
}

bool TIntMatrix::TransposeAndMultiply(const TIntVector* VecB, TIntVector* VecRes) {
  // y = A transposed * b; b must have FNRow elements, and each result element is the dot product
  // of a column of A with b.
  if (VecB == nullptr || VecRes == nullptr || FIsSparse || VecB->NrOfElem() != FNRow) return false;
  const size_t m = static_cast<size_t>(FNRow);
  std::vector<uint32_t> y = NewMatStore<uint32_t>(this, static_cast<size_t>(FNCol));
  for (int c = 1; c <= FNCol; ++c) {
    const int* A = Mat.data() + static_cast<size_t>(c - 1) * m;
    uint32_t S = 0;
    for (size_t k = 0; k < m; ++k) S += U(A[k]) * U(VecB->Elem(static_cast<int>(k) + 1));
    y[static_cast<size_t>(c - 1)] = S;
  }
  VecRes->SetNrOfElem(FNCol);
  for (int c = 1; c <= FNCol; ++c) VecRes->SetElem(c, Wrap(y[static_cast<size_t>(c - 1)]));
  Changed();
  return true;
}

// ---- loaders ----

void TIntMatrix::LoadSparseCell(int Nc, int Nr, int Value) {
  // A zero for an absent cell adds nothing, so loads do not create zero entries; a zero for a
  // present cell keeps the entry with value 0.
  bool Found = false;
  const int a = SparseSearch(Nc, Nr, Found);
  if (Found)
    SpMat[static_cast<size_t>(a)].Value = Value;
  else if (Value != 0)
    InsertSparse(a, Nc, Nr, Value);
}

bool TIntMatrix::StoreLoadedBlock(bool AdjustMatrixSize, const TMatDataBlock& B) {
  // Dense blocks go to StoreDenseBlock with NewStore as the allocator and LoadedInt as the
  // conversion.
  if (!FIsSparse)
    return StoreDenseBlock(Mat, FNCol, FNRow, AdjustMatrixSize, B, [this](int Nc, int Nr) { return NewStore(Nc, Nr); },
                           LoadedInt);
  // On a copy of the sparse store, so that a failed allocation leaves the matrix as it was.
  int NewC, NewR;
  // LoadedBlockSize decides the new size or rejects the block.
  if (!LoadedBlockSize(B, AdjustMatrixSize, FNCol, FNRow, NewC, NewR)) return false;
  TIntMatrix Work(nullptr, FAllocBy);
  // Block values are column-major with NBlockRows values per column.
  const size_t NR = static_cast<size_t>(B.NBlockRows);
  try {
    Work.CopySparseState(*this);
    if (AdjustMatrixSize) Work.Resize(NewC, NewR);
    for (int c = 0; c < B.NBlockCols; ++c)
      for (int r = 0; r < B.NBlockRows; ++r)
        Work.LoadSparseCell(B.LoC + c, B.LoR + r,
                            LoadedInt(B.Values[static_cast<size_t>(c) * NR + static_cast<size_t>(r)]));
  } catch (const ENUVMatrixError&) {
    return false;
  }
  MoveSparseState(Work);
  // Inserted cells may lie beyond the previous size, so the logical size grows to the high bounds.
  FNCol = std::max(FNCol, FSparseHighCol);
  FNRow = std::max(FNRow, FSparseHighRow);
  return true;
}

// ---- interchange text ----

void TIntMatrix::WriteXml(const std::function<void(const std::string&)>& Sink, bool CreateHeader,
                          const std::string& DataID) const {
  // Extent lists columns first; element Lin is column-major, so column Lin / FNRow + 1 and row Lin
  // % FNRow + 1. Example: FNRow = 3, Lin = 7 gives column 3, row 2. An empty DataID argument falls
  // back to FDataID.
  const int Extent[2] = {FNCol, FNRow};
  WriteMatXml(
      Sink, CreateHeader, DataID.empty() ? FDataID : DataID, 2, Extent,
      [this](int64_t Lin) {
        return static_cast<double>(FIsSparse ? GetVal(static_cast<int>(Lin / FNRow) + 1, static_cast<int>(Lin % FNRow) + 1)
                                             : Mat[static_cast<size_t>(Lin)]);
      },
      0, 0);
}

bool TIntMatrix::TakeXmlContent(TMatXmlContent& Content) {
  const int64_t Nc = Content.Extent[0], Nr = Content.Extent[1];
  // Negative extents are rejected.
  if (Nc < 0 || Nr < 0) return false;
  for (const double V : Content.Values)
    if (!(V >= std::numeric_limits<int>::min() && V <= std::numeric_limits<int>::max()) || std::trunc(V) != V)
      return false;
  const int C = static_cast<int>(Nc), R = static_cast<int>(Nr);
  if (!FIsSparse) {
    // Dense loads must pass PlausibleLoadSize before anything is allocated.
    if (!PlausibleLoadSize(Nc, Nr, static_cast<int64_t>(Content.Values.size()), Mat.size())) return false;
    std::vector<int> Store;
    try {
      Store = NewStore(C, R);
    } catch (const ENUVMatrixError&) {
      return false;
    }
    std::transform(Content.Values.begin(), Content.Values.end(), Store.begin(),
                   [](double V) { return static_cast<int>(V); });
    Mat = std::move(Store);
  } else {
    // The sparse store is sized from the non-zero count; the values are then walked column-major,
    // so entries arrive sorted.
    const int64_t Count = std::count_if(Content.Values.begin(), Content.Values.end(), [](double V) { return V != 0; });
    std::vector<TSpMatElemInt> Store;
    try {
      Store = NewSparseStore(SparseCapacity(Count, FAllocBy));
    } catch (const ENUVMatrixError&) {
      return false;
    }
    EmptyBounds();
    size_t k = 0, Lin = 0;
    for (int c = 1; c <= C; ++c)
      for (int r = 1; r <= R; ++r, ++Lin)
        if (Content.Values[Lin] != 0) {
          Store[k++] = {c, r, static_cast<int>(Content.Values[Lin])};
          WidenBounds(c, r);
        }
    FNumAllocated = static_cast<int>(Store.size());
    FSparseNumElem = static_cast<int>(Count);
    SpMat = std::move(Store);
  }
  // The matrix keeps its mode; only size, data and DataID are replaced.
  FNCol = C;
  FNRow = R;
  FDataID = std::move(Content.DataID);
  Changed();
  return true;
}

// ---- sparse file ----

bool TIntMatrix::StoreSparseMat(const std::string& FileName) const {
  // File layout: five little-endian ints (columns, rows, growth step, entry count, DataID length),
  // the DataID bytes, then 12 bytes per entry: column, row, value.
  std::vector<TSpMatElemInt> Dense;
  const TSpMatElemInt* Entries = SpMat.data();
  int64_t N = FSparseNumElem;
  if (!FIsSparse) {
    // A dense matrix writes its non-zero cells in column-major order, so the file is sorted as
    // LoadSparseMat requires.
    ForEachCell(1, FNCol, 1, FNRow, [&](int c, int r, int V) {
      if (V != 0) Dense.push_back({c, r, V});
    });
    Entries = Dense.data();
    N = static_cast<int64_t>(Dense.size());
    if (N > std::numeric_limits<int>::max()) return false;
  }
  std::vector<uint8_t> Bytes(kSparseHeader + FDataID.size() + static_cast<size_t>(N) * 12);
  uint8_t* P = Bytes.data();
  for (const int V : {FNCol, FNRow, FAllocBy, static_cast<int>(N), static_cast<int>(FDataID.size())}) {
    PutLE32(P, V);
    P += 4;
  }
  std::memcpy(P, FDataID.data(), FDataID.size());
  P += FDataID.size();
  for (int64_t k = 0; k < N; ++k, P += 12) {
    PutLE32(P, Entries[k].Col);
    PutLE32(P + 4, Entries[k].Row);
    PutLE32(P + 8, Entries[k].Value);
  }
  // The whole file is built in memory and written with one call; I/O errors return false.
  try {
    TFileStream F(FileName, TFileMode::fmCreate);
    F.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  } catch (const EInOutError&) {
    return false;
  }
  return true;
}

bool TIntMatrix::LoadSparseMat(const std::string& FileName) {
  try {
    TFileStream F(FileName, TFileMode::fmOpenRead);
    const int64_t Size = F.Size();
    if (Size < static_cast<int64_t>(kSparseHeader)) return false;
    uint8_t Header[kSparseHeader];
    F.ReadBuffer(Header, static_cast<int64_t>(kSparseHeader));
    const int Nc = GetLE32(Header), Nr = GetLE32(Header + 4), AllocBy = GetLE32(Header + 8);
    const int N = GetLE32(Header + 12), L = GetLE32(Header + 16);
    // Every header field must be non-negative, and the growth step at least 1.
    if (Nc < 0 || Nr < 0 || AllocBy < 1 || N < 0 || L < 0) return false;
    // The size must match the header exactly; the arithmetic is 64-bit, so a large count cannot
    // overflow it.
    if (Size != static_cast<int64_t>(kSparseHeader) + L + static_cast<int64_t>(N) * 12) return false;
    // Example: 100 entries with a growth step of 1000000 use step 65536 and allocate 65536 slots.
    const int Step = std::min(AllocBy, kMaxLoadedAllocBy);
    const int64_t Cap = SparseCapacity(N, Step);
    if (Cap > std::numeric_limits<int>::max()) return false;
    std::string NewDataID(static_cast<size_t>(L), '\0');
    F.ReadBuffer(NewDataID.data(), L);
    std::vector<uint8_t> Bytes(static_cast<size_t>(N) * 12);
    F.ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    std::vector<TSpMatElemInt> Store = NewSparseStore(Cap);
    int LowC = kEmptyLow, HighC = 1, LowR = kEmptyLow, HighR = 1;
    for (int k = 0; k < N; ++k) {
      const uint8_t* P = Bytes.data() + static_cast<size_t>(k) * 12;
      const TSpMatElemInt E{GetLE32(P), GetLE32(P + 4), GetLE32(P + 8)};
      // Each entry must lie inside the declared size, and entries must rise strictly by column
      // then row; an early return here leaves the matrix unchanged.
      if (E.Col < 1 || E.Col > Nc || E.Row < 1 || E.Row > Nr) return false;
      if (k > 0 && !Below(Store[static_cast<size_t>(k - 1)], E)) return false;  // sorted, no cell twice
      Store[static_cast<size_t>(k)] = E;
      LowC = std::min(LowC, E.Col);
      HighC = std::max(HighC, E.Col);
      LowR = std::min(LowR, E.Row);
      HighR = std::max(HighR, E.Row);
    }
    // Only after every check does the matrix take the loaded store, becoming sparse whatever its
    // earlier mode.
    FIsSparse = true;
    std::vector<int>().swap(Mat);
    SpMat = std::move(Store);
    FNumAllocated = static_cast<int>(Cap);
    FAllocBy = Step;
    FSparseNumElem = N;
    FSparseLowCol = LowC;
    FSparseHighCol = HighC;
    FSparseLowRow = LowR;
    FSparseHighRow = HighR;
    FNCol = Nc;
    FNRow = Nr;
    FDataID = std::move(NewDataID);
  } catch (const EInOutError&) {
    return false;
  } catch (const ENUVMatrixError&) {
    return false;
  }
  Changed();
  return true;
}

}  // namespace nuv
