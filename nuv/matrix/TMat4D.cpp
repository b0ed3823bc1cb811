/*
 * Holds a four-dimensional array of doubles (columns, rows, layers, time slots) in one flat
 * vector. Columns run fastest in it, then rows, layers and time slots. On top of that store it
 * offers resizing, filling, block statistics, copies to and from 2-D and 3-D matrices,
 * per-(column, row) reductions, rearranging, a block binary file format and an XML interchange
 * text. Block methods first clamp their 1-based inclusive bounds through the MakeValid*Range
 * calls, then walk the store with the stride helpers ForEachPair, ForEachOfPair or the chunked
 * ReducePairs. Shape changes allocate through NewStore and install the result with TakeStore,
 * which sets the vector and the four extents together.
 */
#include "nuv/matrix/TMat4D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include "nuv/base/Crc32.h"
#include "nuv/math1/RandomNumbers.h"
#include "nuv/math1/sorting.h"
#include "nuv/matrix/MatBinary.h"
#include "nuv/matrix/MatCommon.h"
#include "nuv/matrix/MatXmlIO.h"
#include "nuv/platform/Random.h"
#include "nuv/platform/Streams.h"

namespace nuv {

namespace {

// A block of the array after its bounds were made valid (1-based, inclusive).
struct TBlock4 {
  // Low and high column, row, layer and time slot, each pair already clamped by the
  // MakeValid*Range calls.
  int C0, C1, R0, R1, L0, L1, T0, T1;
  // Count of an inclusive range, e.g. C0 = 3, C1 = 5 gives 3 columns.
  int NC() const { return C1 - C0 + 1; }
  int NR() const { return R1 - R0 + 1; }
  int NL() const { return L1 - L0 + 1; }
  int NT() const { return T1 - T0 + 1; }
};

// Takes the bounds by value, so the caller's variables stay as passed; only the returned block
// holds the clamped values.
TBlock4 ValidBlock(const TMat4D& A, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                   int LowTimeSlot, int HighTimeSlot) {
  A.MakeValidColRange(LowCol, HighCol);
  A.MakeValidRowRange(LowRow, HighRow);
  A.MakeValidLayerRange(LowLayer, HighLayer);
  A.MakeValidTSlotRange(LowTimeSlot, HighTimeSlot);
  return {LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot};
}

// The strides of the canonical store: to the next row, layer and time slot.
struct TStrides {
  // Distances in cells, not bytes: Row is the column count, Layer is one row plane and Slot is the
  // cells of one time slot.
  size_t Row, Layer, Slot;
};

// Calls Visit(value) for the cells of column c and row r of the block, layers outer
// and time slots inner. P points at cell (c, r, 1, 1).
template <class TVisit>
void ForEachOfPair(const double* P, const TStrides& S, const TBlock4& B, TVisit&& Visit) {
  for (int l = B.L0; l <= B.L1; ++l) {
    // Q starts at cell (c, r, l, T0): P already sits at (c, r, 1, 1), so only the layer and time
    // slot offsets are added, computed in size_t so large arrays don't overflow int.
    const double* Q = P + static_cast<size_t>(l - 1) * S.Layer + static_cast<size_t>(B.T0 - 1) * S.Slot;
    for (int t = B.T0; t <= B.T1; ++t, Q += S.Slot) Visit(*Q);
  }
}

// Walks the (column, row) pairs of the block, columns outer, with the progress report
// of the statistics: Pair(c, r, pointer to cell (c, r, 1, 1)).
template <class TPair>
void ForEachPair(const double* Base, const TStrides& S, const TBlock4& B, TPair&& Pair) {
  // The progress total counts pairs, not cells, and is formed in 64 bits so that NC * NR can't
  // overflow int.
  TBlockProgress Progress(static_cast<int64_t>(B.NC()) * B.NR());
  for (int c = B.C0; c <= B.C1; ++c)
    for (int r = B.R0; r <= B.R1; ++r) {
      // Offset of cell (c, r, 1, 1) in the store: (r - 1) rows plus (c - 1) columns.
      Pair(c, r, Base + static_cast<size_t>(r - 1) * S.Row + static_cast<size_t>(c - 1));
      Progress.Next();
    }
}

// Reduces the values of every (column, row) of the block with an accumulator of type
// TAcc: Init() to start, Step(Acc, x) for each value with layers outer and time slots
// inner (each pair's own order of accumulation), then Store(c, r, Acc) in the order of
// the pairs (columns outer, rows inner), each followed by its progress report. The
// pairs are reduced a chunk of up to 64 columns at a time, so that the walk runs along
// the store's rows (columns fastest) rather than across layers and time slots.
template <class TAcc, class TInit, class TStep, class TStore>
void ReducePairs(const TComponent* Sender, const double* Base, const TStrides& S, const TBlock4& B, TInit&& Init,
                 TStep&& Step, TStore&& Store) {
  // Width of the accumulator grid in columns. A wider block is reduced in several passes over the
  // layers and time slots.
  constexpr int kChunk = 64;
  // A block narrower than the chunk uses its own width, so the grid is never larger than the block
  // needs.
  const int W0 = std::min(kChunk, B.NC());
  const size_t NR = static_cast<size_t>(B.NR());
  size_t N = 0;
  // The grid holds W0 * NR accumulators of TAcc. A failed count is reported as the same
  // out-of-memory error as a failed allocation.
  if (!StoreCellCount({W0, B.NR()}, 1, sizeof(TAcc), N)) ThrowOutOfMemory(Sender);
  std::vector<TAcc> Acc;
  // Both allocation failures, running out of memory and a size beyond the vector's limit, become
  // ThrowOutOfMemory for the caller.
  try {
    Acc.resize(N);
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory(Sender);
  } catch (const std::length_error&) {
    ThrowOutOfMemory(Sender);
  }
  TBlockProgress Progress(static_cast<int64_t>(B.NC()) * B.NR());
  for (int c0 = B.C0; c0 <= B.C1; c0 += W0) {
    // The last chunk may be narrower, e.g. columns 1..150 give chunks at 1, 65 and 129 with widths
    // 64, 64 and 22.
    const int W = std::min(W0, B.C1 - c0 + 1);
    // Every accumulator is reset per chunk, including the unused tail of a narrow last chunk,
    // which Store never reads.
    std::fill(Acc.begin(), Acc.end(), Init());
    for (int l = B.L0; l <= B.L1; ++l)
      for (int t = B.T0; t <= B.T1; ++t) {
        // Plane points at cell (1, 1, l, t), the start of one layer of one time slot.
        const double* Plane = Base + static_cast<size_t>(l - 1) * S.Layer + static_cast<size_t>(t - 1) * S.Slot;
        for (size_t r = 0; r < NR; ++r) {
          // P points at cell (c0, R0 + r, l, t), so P[w] walks the chunk's columns along a
          // contiguous run.
          const double* P = Plane + (static_cast<size_t>(B.R0 - 1) + r) * S.Row + static_cast<size_t>(c0 - 1);
          // Accumulator rows keep the stride W0 even when the chunk is narrower, matching the
          // indexing in the store loop below.
          TAcc* A = Acc.data() + r * static_cast<size_t>(W0);
          // Each accumulator receives its values with layers outer and time slots inner, the same
          // order ForEachOfPair uses, so floating-point sums agree with the unchunked walks.
          for (int w = 0; w < W; ++w) Step(A[w], P[w]);
        }
      }
    // Results go out with columns outer and rows inner, the pair order of ForEachPair, with one
    // progress step per pair.
    for (int w = 0; w < W; ++w)
      for (size_t r = 0; r < NR; ++r) {
        Store(c0 + w, B.R0 + static_cast<int>(r), Acc[r * static_cast<size_t>(W0) + static_cast<size_t>(w)]);
        Progress.Next();
      }
  }
}

[[noreturn]] void ThrowInvalidHeader(const std::string& FName) {
  throw EInOutError("Invalid header in file \"" + FName + "\"");
}

[[noreturn]] void ThrowShortFile() { throw EStreamError("Stream read error"); }

// Values a block file of FileBytes bytes holds after its header.
uint64_t ValuesInFile(int64_t FileBytes) {
  return FileBytes > static_cast<int64_t>(kMatBlockSize)
             ? static_cast<uint64_t>(FileBytes - static_cast<int64_t>(kMatBlockSize)) / sizeof(double)
             : 0;
}

// Columns * rows * layers of a header when at most Limit, else Limit + 1 (no overflow).
uint64_t SlotValues(const TMatBlockHeader& H, uint64_t Limit) {
  // Each multiplication is checked before it happens: N > Limit / e means N * e would exceed
  // Limit. E.g. Limit 100 with extents 10, 10, 2 gives 10, then 100, then 101. Callers pass
  // extents of at least 1, which the division needs.
  uint64_t N = 1;
  for (const int32_t E : {H.NumX, H.NumY, H.NumZ}) {
    const auto e = static_cast<uint64_t>(E);
    if (N > Limit / e) return Limit + 1;
    N *= e;
  }
  return N;
}

void ReadHeader(TFileStream& F, uint8_t* Block, TMatBlockHeader& H) {
  // Block keeps the raw header bytes after decoding, so AppendToBinaryFile can patch and rewrite
  // them.
  F.ReadBuffer(Block, static_cast<int64_t>(kMatBlockSize));
  DecodeMatBlockHeader(Block, H);
}

}  // namespace

// ---- life cycle ----

TMat4D::TMat4D(TComponent* AOwner) : TMatNDCore(AOwner) { Mat = NewStore(1, 1, 1, 1); }

TMat4D::~TMat4D() = default;

// Checks the cell count first and throws out of memory when it fails. The current store is
// untouched, so a failure leaves the array as it was.
std::vector<double> TMat4D::NewStore(int Nc, int Nr, int Nl, int Nt) const {
  size_t N = 0;
  if (!StoreCellCount({Nc, Nr, Nl, Nt}, 1, sizeof(double), N)) ThrowOutOfMemory(this);
  return NewMatStore<double>(this, N);
}

// Takes ownership of Store, which must hold exactly Nc * Nr * Nl * Nt values in store order. It
// sends no change notice; each caller decides whether to call Changed.
void TMat4D::TakeStore(int Nc, int Nr, int Nl, int Nt, std::vector<double>&& Store) {
  Mat = std::move(Store);
  FNumX = Nc;
  FNumY = Nr;
  FNumZ = Nl;
  FNumT = Nt;
}

// Nothing happens when OwnKindSource yields null. Otherwise the source's store is copied, and its
// extents, DataID and both event handlers are taken over, without a change notice.
void TMat4D::Assign(const TPersistent* Source) {
  const auto* Src = OwnKindSource(this, Source);
  if (Src == nullptr) return;
  TakeStore(Src->FNumX, Src->FNumY, Src->FNumZ, Src->FNumT, CopyOfMatStore(this, Src->Mat));
  FDataID = Src->FDataID;
  FOnChange = Src->FOnChange;
  FOnPercentDone = Src->FOnPercentDone;
}

void TMat4D::AssignTo(TPersistent* Dest) const { AssignToOwnKind(this, Dest); }

// Resize first gives this array the source's extents, then the values are copied over the whole
// store. The self check keeps an array from copying onto itself. Changed runs even when the sizes
// already matched.
void TMat4D::Clone(const TMat4D* MatSource) {
  if (MatSource == nullptr) return;
  Resize(MatSource->FNumX, MatSource->FNumY, MatSource->FNumZ, MatSource->FNumT);
  if (MatSource != this) std::copy(MatSource->Mat.begin(), MatSource->Mat.end(), Mat.begin());
  Changed();
}

void TMat4D::PercDone(TObject* /*Sender*/, int Percent) {
  // Forwards the percentage with this array as sender, whatever Sender was passed.
  if (FOnPercentDone) FOnPercentDone(this, Percent);
}

// ---- size ----

void TMat4D::SetNrOfColumns(int Value) { Resize(std::max(Value, 1), FNumY, FNumZ, FNumT); }
// Each setter clamps its extent to at least 1, because Resize ignores non-positive extents instead
// of applying them.
void TMat4D::SetNrOfRows(int Value) { Resize(FNumX, std::max(Value, 1), FNumZ, FNumT); }
void TMat4D::SetNrOfLayers(int Value) { Resize(FNumX, FNumY, std::max(Value, 1), FNumT); }
void TMat4D::SetNrOfTimeSlots(int Value) { Resize(FNumX, FNumY, FNumZ, std::max(Value, 1)); }

// A non-positive extent or an unchanged shape returns true with no change and no event. Otherwise
// the corner both shapes share is copied row run by row run into a new store, and cells outside
// that corner keep what NewMatStore put there.
bool TMat4D::Resize(int Nc, int Nr, int Nl, int Nt) {
  if (Nc <= 0 || Nr <= 0 || Nl <= 0 || Nt <= 0) return true;
  if (Nc == FNumX && Nr == FNumY && Nl == FNumZ && Nt == FNumT) return true;
  std::vector<double> Store = NewStore(Nc, Nr, Nl, Nt);
  // Keep* is the overlap of old and new extents in each dimension, so shrinking drops the high
  // indices.
  const int KeepX = std::min(Nc, FNumX), KeepY = std::min(Nr, FNumY);
  const int KeepZ = std::min(Nl, FNumZ), KeepT = std::min(Nt, FNumT);
  for (int t = 1; t <= KeepT; ++t)
    for (int z = 1; z <= KeepZ; ++z)
      for (int y = 1; y <= KeepY; ++y) {
        // Offset of cell (1, y, z, t) in the new store, e.g. Nc = 5, Nr = 4, Nl = 3 and y = 2, z =
        // 3, t = 1 give ((0 * 3 + 2) * 4 + 1) * 5 = 45.
        const size_t To = ((static_cast<size_t>(t - 1) * static_cast<size_t>(Nl) + static_cast<size_t>(z - 1)) *
                               static_cast<size_t>(Nr) +
                           static_cast<size_t>(y - 1)) *
                          static_cast<size_t>(Nc);
        // One row run of KeepX values, read through the old Index before the old store is
        // replaced.
        std::copy_n(Mat.data() + Index(1, y, z, t), KeepX, Store.data() + To);
      }
  TakeStore(Nc, Nr, Nl, Nt, std::move(Store));
  Changed();
  return true;
}

bool TMat4D::ResizeAndClear(int Nc, int Nr, int Nl, int Nt) {
  // Fill zeroes every cell and calls Changed even when Resize left the shape as it was, so this
  // always clears.
  const bool Result = Resize(Nc, Nr, Nl, Nt);
  Fill(0.0);
  return Result;
}

double TMat4D::MemoryConsumed() const {
  // Mebibytes of the store at 8 bytes per double, computed in double to avoid int overflow, e.g.
  // 1024 x 1024 x 1 x 1 gives 8.
  return static_cast<double>(FNumX) / 1048576.0 * FNumY * FNumZ * FNumT * 8;
}

// ---- ranges and addresses ----

void TMat4D::MakeValidTSlotRange(int& LowTSlot, int& HighTSlot) const {
  // Clamps a time slot range against FNumT, the same way the column, row and layer ranges are
  // clamped.
  MakeValidIndexRange(FNumT, LowTSlot, HighTSlot);
}

// Returns -2 when columns * rows * layers exceed the int range and -1 for an index outside the
// array. The order is layer fastest, then column, then row, unlike the store. E.g. FNumX = 4,
// FNumZ = 3 and (2, 1, 3) give 2 + (1 + 0) * 3 = 5.
int TMat4D::Lin3DAddr(int ix, int iy, int il) const {
  if (static_cast<double>(FNumX) * FNumY * FNumZ > 2147483647.0) return -2;
  if (ix < 1 || ix > FNumX || iy < 1 || iy > FNumY || il < 1 || il > FNumZ) return -1;
  return (il - 1) + ((ix - 1) + (iy - 1) * FNumX) * FNumZ;
}

bool TMat4D::ConvertLinTo3DAddr(int LinAddr, int& ix, int& iy, int& il) const {
  // The upper bound is formed in 64 bits, so a large array can't overflow the product.
  if (LinAddr < 0 || static_cast<int64_t>(LinAddr) >= static_cast<int64_t>(FNumX) * FNumY * FNumZ) return false;
  // Inverse of Lin3DAddr, e.g. 5 with FNumZ = 3, FNumX = 4 gives layer 3, column (1 mod 4) + 1 =
  // 2, row 1.
  il = LinAddr % FNumZ + 1;
  ix = (LinAddr / FNumZ) % FNumX + 1;
  iy = (LinAddr / FNumZ) / FNumX + 1;
  return true;
}

// ---- filling ----

void TMat4D::Fill(double value) {
  std::fill(Mat.begin(), Mat.end(), value);
  Changed();
}

void TMat4D::FillDiag(double value) {
  // Only cells with all four indices equal change, up to the smallest extent; every other cell
  // keeps its value.
  const int N = std::min({FNumX, FNumY, FNumZ, FNumT});
  for (int i = 1; i <= N; ++i) Mat[Index(i, i, i, i)] = value;
  Changed();
}

void TMat4D::FillLayer(int Layer, double value) {
  // A layer outside 1..FNumZ is ignored silently.
  if (Layer < 1 || Layer > FNumZ) return;
  // One layer of one time slot is a contiguous plane of columns * rows cells, so each time slot
  // takes a single fill.
  const size_t Plane = static_cast<size_t>(FNumX) * static_cast<size_t>(FNumY);
  for (int t = 1; t <= FNumT; ++t) {
    double* P = Mat.data() + Index(1, 1, Layer, t);
    std::fill(P, P + Plane, value);
  }
}

// ---- block statistics ----

double TMat4D::Sum(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
                   int HighTimeSlot) const {
  const TBlock4 B = ValidBlock(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  // Sum uses the same order as ForEachPair, with columns outer, rows, then layers and time slots,
  // but without progress reports.
  const TStrides S{static_cast<size_t>(FNumX), static_cast<size_t>(FNumX) * FNumY, SlotCells()};
  double Total = 0.0;
  for (int c = B.C0; c <= B.C1; ++c)
    for (int r = B.R0; r <= B.R1; ++r)
      ForEachOfPair(Mat.data() + Index(c, r, 1, 1), S, B, [&](double x) { Total += x; });
  return Total;
}

void TMat4D::MeanVar(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
                     int HighTimeSlot, double& Mean, double& Variance) const {
  const TBlock4 B = ValidBlock(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  const TStrides S{static_cast<size_t>(FNumX), static_cast<size_t>(FNumX) * FNumY, SlotCells()};
  double S1 = 0.0, S2 = 0.0;
  ForEachPair(Mat.data(), S, B, [&](int, int, const double* P) {
    ForEachOfPair(P, S, B, [&](double x) {
      S1 += x;
      S2 += x * x;
    });
  });
  // The count is formed in double, so the product of four extents can't overflow.
  const double n = static_cast<double>(B.NC()) * B.NR() * B.NL() * B.NT();
  Mean = S1 / n;
  // Sample variance from the running sums; fewer than 3 values give 1.0. E.g. values 1, 2, 3: S1 =
  // 6, S2 = 14, (14 - 36 / 3) / 2 = 1.
  Variance = n >= 3 ? (S2 - S1 * S1 / n) / (n - 1.0) : 1.0;
}

void TMat4D::MinMax(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
                    int HighTimeSlot, double& Minimum, double& Maximum) const {
  const TBlock4 B = ValidBlock(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  const TStrides S{static_cast<size_t>(FNumX), static_cast<size_t>(FNumX) * FNumY, SlotCells()};
  // Starting at the extremes means the first comparable value replaces both bounds.
  double Min = uc_MaxReal, Max = -uc_MaxReal;
  ForEachPair(Mat.data(), S, B, [&](int, int, const double* P) {
    ForEachOfPair(P, S, B, [&](double x) {
      if (!(x >= Min)) Min = x;  // smaller, or not comparable
      if (x > Max) Max = x;
    });
  });
  Minimum = Min;
  Maximum = Max;
}

double TMat4D::Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                          int LowTimeSlot, int HighTimeSlot) const {
  const TBlock4 B = ValidBlock(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  size_t N = 0;
  // QuickSelect takes int positions, so the block must also fit the int range besides passing the
  // cell count check.
  if (!StoreCellCount({B.NC(), B.NR(), B.NL(), B.NT()}, 1, sizeof(double), N) ||
      N > static_cast<size_t>(std::numeric_limits<int>::max()))
    ThrowOutOfMemory(this);
  std::vector<double> a = NewMatStore<double>(this, N);
  // Copied columns outermost, time slots innermost, as the other block walks go (the
  // selection's result depends on the order only where values are not comparable).
  const TStrides S{static_cast<size_t>(FNumX), static_cast<size_t>(FNumX) * FNumY, SlotCells()};
  double* Out = a.data();
  // Copies the block with columns outer and time slots inner, as the existing comment above
  // explains.
  for (int c = B.C0; c <= B.C1; ++c)
    for (int r = B.R0; r <= B.R1; ++r)
      ForEachOfPair(Mat.data() + Index(c, r, 1, 1), S, B, [&Out](double x) { *Out++ = x; });
  const int n = static_cast<int>(N);
  // PercentileRank turns prob into the rank to select among the n copied values, and QuickSelect
  // searches positions 0..n - 1 of the copy, leaving the array itself untouched.
  return QuickSelect(std::span<double>(a), PercentileRank(n, prob), 0, n - 1);
}

double TMat4D::Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                          int LowTimeSlot, int HighTimeSlot, int SampleSize) const {
  // A non-positive sample size falls back to the exact percentile over the whole block.
  if (SampleSize <= 0)
    return Percentile(prob, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  const TBlock4 B = ValidBlock(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  std::vector<double> a = NewMatStore<double>(this, static_cast<size_t>(SampleSize));
  // Randomize runs before each sampling, and cells are drawn with replacement as offsets from the
  // block's low bounds, so repeated calls can give different results.
  Randomize();
  for (double& V : a) {
    const int c = B.C0 + Random(B.NC());
    const int r = B.R0 + Random(B.NR());
    const int l = B.L0 + Random(B.NL());
    const int t = B.T0 + Random(B.NT());
    V = Mat[Index(c, r, l, t)];
  }
  // The rank is taken among the SampleSize drawn values, not among the cells of the block.
  return QuickSelect(std::span<double>(a), PercentileRank(SampleSize, prob), 0, SampleSize - 1);
}

void TMat4D::Find(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
                  int HighTimeSlot, double Value, int& ColIx, int& RowIx, int& LayerIx, int& TimeSlotIx) const {
  const TBlock4 B = ValidBlock(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  // All four indices stay 0 when no cell's distance is below uc_MaxDouble.
  ColIx = RowIx = LayerIx = TimeSlotIx = 0;
  double Best = uc_MaxDouble;
  for (int c = B.C0; c <= B.C1; ++c)
    for (int r = B.R0; r <= B.R1; ++r)
      for (int l = B.L0; l <= B.L1; ++l)
        for (int t = B.T0; t <= B.T1; ++t) {
          const double d = std::fabs(Mat[Index(c, r, l, t)] - Value);
          // The strict comparison keeps the first nearest cell on ties, in column, row, layer,
          // time slot order.
          if (d < Best) {
            Best = d;
            ColIx = c;
            RowIx = r;
            LayerIx = l;
            TimeSlotIx = t;
          }
        }
}

std::string TMat4D::CRCofData() const {
  uint32_t Lanes[8];
  // Eight CRC-32 lanes, each started at all ones.
  std::fill(Lanes, Lanes + 8, 0xFFFFFFFFu);
  // The cells of one (column, row) gathered in the order of the sum: layers outer,
  // time slots inner.
  const TBlock4 B{1, FNumX, 1, FNumY, 1, FNumZ, 1, FNumT};
  const TStrides S{static_cast<size_t>(FNumX), static_cast<size_t>(FNumX) * FNumY, SlotCells()};
  // Run holds the layers * time slots values of one (column, row) pair, refilled for each pair.
  std::vector<double> Run = NewMatStore<double>(this, static_cast<size_t>(FNumZ) * static_cast<size_t>(FNumT));
  for (int c = 1; c <= FNumX; ++c)
    for (int r = 1; r <= FNumY; ++r) {
      double* Out = Run.data();
      ForEachOfPair(Mat.data() + Index(c, r, 1, 1), S, B, [&](double x) { *Out++ = x; });
      // Each pair's run is fed whole, so the checksum follows column, row, layer, time slot order
      // rather than the order of the store.
      FeedCRC32Lanes(Run.data(), Run.size(), sizeof(double), Lanes);
    }
  return CRC32LanesToString(Lanes, 8);
}

// ---- copying ----

void TMat4D::CheckTimeSlot(int TimeSlot) const {
  // Time slots are 1-based; anything outside 1..FNumT throws before any copy starts.
  if (TimeSlot < 1 || TimeSlot > FNumT)
    throw ENUVMatrixError(ComponentMessage(this, "specified time slot beyond data range"));
}

void TMat4D::CopyFrom(const TMat4D* MatSource, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                      int SrcLowLayer, int SrcHighLayer, int SrcLowTSlot, int SrcHighTSlot, int DestCol, int DestRow,
                      int DestLayer, int DestTSlot) {
  if (MatSource == nullptr) return;
  // The source block is clamped against the source array's extents, not against this one's.
  const TBlock4 B = ValidBlock(*MatSource, SrcLowCol, SrcHighCol, SrcLowRow, SrcHighRow, SrcLowLayer, SrcHighLayer,
                               SrcLowTSlot, SrcHighTSlot);
  // Copying an array into itself reads a snapshot of the source block.
  TMat4D Snapshot;
  const TMat4D* Src = MatSource;
  // E.g. moving columns 1..3 to 2..4 inside one array would otherwise read column 2 after it had
  // already received column 1's value.
  if (MatSource == this) {
    Snapshot.Assign(this);
    Src = &Snapshot;
  }
  for (int t = B.T0; t <= B.T1; ++t) {
    // Destination indices are summed in 64 bits before TargetIndex, so DestTSlot plus the offset
    // can't overflow int.
    const int Dt = TargetIndex(static_cast<int64_t>(DestTSlot) + (t - B.T0));
    for (int l = B.L0; l <= B.L1; ++l) {
      const int Dl = TargetIndex(static_cast<int64_t>(DestLayer) + (l - B.L0));
      for (int r = B.R0; r <= B.R1; ++r) {
        const int Dr = TargetIndex(static_cast<int64_t>(DestRow) + (r - B.R0));
        for (int c = B.C0; c <= B.C1; ++c)
          SetVal(TargetIndex(static_cast<int64_t>(DestCol) + (c - B.C0)), Dr, Dl, Dt, Src->Mat[Src->Index(c, r, l, t)]);
      }
    }
  }
  Changed();
}

void TMat4D::CopyTimeSlotToMat3D(TMat3D* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLay,
                                 int HighLay, int TimeSlot) const {
  if (DestMat == nullptr) return;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  MakeValidLayerRange(LowLay, HighLay);
  // A time slot outside the array throws before DestMat is resized, so DestMat is left as it was.
  CheckTimeSlot(TimeSlot);
  DestMat->Resize(HighCol - LowCol + 1, HighRow - LowRow + 1, HighLay - LowLay + 1);
  for (int c = LowCol; c <= HighCol; ++c)
    for (int r = LowRow; r <= HighRow; ++r)
      for (int l = LowLay; l <= HighLay; ++l)
        DestMat->SetElem(c - LowCol + 1, r - LowRow + 1, l - LowLay + 1, Mat[Index(c, r, l, TimeSlot)]);
}

void TMat4D::CopyMat3DToTimeSlot(const TMat3D* SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                                 int SrcLowLay, int SrcHighLay, int TimeSlot, int DestCol, int DestRow,
                                 int DestLayer) {
  if (SrcMat == nullptr) return;
  // The time slot is checked before any value is written.
  CheckTimeSlot(TimeSlot);
  MakeValidColRange(SrcLowCol, SrcHighCol);
  MakeValidRowRange(SrcLowRow, SrcHighRow);
  MakeValidLayerRange(SrcLowLay, SrcHighLay);
  for (int c = SrcLowCol; c <= SrcHighCol; ++c) {
    const int Dc = TargetIndex(static_cast<int64_t>(DestCol) + c - SrcLowCol);
    for (int r = SrcLowRow; r <= SrcHighRow; ++r) {
      const int Dr = TargetIndex(static_cast<int64_t>(DestRow) + r - SrcLowRow);
      for (int l = SrcLowLay; l <= SrcHighLay; ++l)
        SetVal(Dc, Dr, TargetIndex(static_cast<int64_t>(DestLayer) + l - SrcLowLay), TimeSlot, SrcMat->Elem(c, r, l));
    }
  }
}

void TMat4D::CopyLayerToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int Layer,
                               int TimeSlot) const {
  if (DestMat == nullptr) return;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  // Both checks run before DestMat->Resize, so a bad layer or time slot leaves DestMat unchanged.
  CheckLayer(Layer);
  CheckTimeSlot(TimeSlot);
  DestMat->Resize(HighCol - LowCol + 1, HighRow - LowRow + 1);
  for (int c = LowCol; c <= HighCol; ++c)
    for (int r = LowRow; r <= HighRow; ++r)
      DestMat->SetElem(c - LowCol + 1, r - LowRow + 1, Mat[Index(c, r, Layer, TimeSlot)]);
}

void TMat4D::CopyMatrixToLayer(const TMatrix* SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                               int Layer, int TimeSlot, int LayLowCol, int LayLowRow) {
  if (SrcMat == nullptr) return;
  // Layer and time slot are checked before any value is written.
  CheckLayer(Layer);
  CheckTimeSlot(TimeSlot);
  MakeValidColRange(SrcLowCol, SrcHighCol);
  MakeValidRowRange(SrcLowRow, SrcHighRow);
  for (int c = SrcLowCol; c <= SrcHighCol; ++c) {
    // The destination column is summed in 64 bits before TargetIndex.
    const int Dc = TargetIndex(static_cast<int64_t>(LayLowCol) + c - SrcLowCol);
    for (int r = SrcLowRow; r <= SrcHighRow; ++r)
      SetVal(Dc, TargetIndex(static_cast<int64_t>(LayLowRow) + r - SrcLowRow), Layer, TimeSlot, SrcMat->Elem(c, r));
  }
}

// ---- reductions into a TMatrix ----

void TMat4D::ReductionBlock(TMatrix* DestMat, int& LowCol, int& HighCol, int& LowRow, int& HighRow, int& LowLayer,
                            int& HighLayer, int& LowTimeSlot, int& HighTimeSlot) const {
  // Clamps the caller's bounds in place through the references, so the callers build their TBlock4
  // from the clamped values. Then sizes DestMat to columns x rows of the block.
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  MakeValidLayerRange(LowLayer, HighLayer);
  MakeValidTSlotRange(LowTimeSlot, HighTimeSlot);
  DestMat->Resize(HighCol - LowCol + 1, HighRow - LowRow + 1);
}

void TMat4D::MeanOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                                  int HighLayer, int LowTimeSlot, int HighTimeSlot) const {
  if (DestMat == nullptr) return;
  ReductionBlock(DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  // The zero fill gives the accumulating branch below its starting sums.
  DestMat->Fill(0.0);
  const TBlock4 B{LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot};
  const TStrides S{static_cast<size_t>(FNumX), static_cast<size_t>(FNumX) * FNumY, SlotCells()};
  // Values per destination cell: layers * time slots of the block.
  const double N = static_cast<double>(B.NL()) * B.NT();
  // Each value is added into the destination cell through its accessors (one event
  // each when it has a handler); without a handler the same sums run in a register.
  if (DestMat->OnChange()) {
    ForEachPair(Mat.data(), S, B, [&](int c, int r, const double* P) {
      const int dc = c - LowCol + 1, dr = r - LowRow + 1;
      ForEachOfPair(P, S, B, [&](double x) { DestMat->SetElem(dc, dr, DestMat->Elem(dc, dr) + x); });
      // After its sums, each cell is divided by N, giving the mean over layers and time slots.
      DestMat->SetElem(dc, dr, DestMat->Elem(dc, dr) / N);
    });
    return;
  }
  // The same mean computed with ReducePairs in chunked accumulators; each result is written once.
  ReducePairs<double>(
      this, Mat.data(), S, B, [] { return 0.0; }, [](double& Acc, double x) { Acc += x; },
      [&](int c, int r, double Acc) { DestMat->SetElem(c - LowCol + 1, r - LowRow + 1, Acc / N); });
}

template <class TAcc, class TInit, class TStep, class TValue>
void TMat4D::ReduceLayers(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                          int HighLayer, int LowTimeSlot, int HighTimeSlot, TInit&& Init, TStep&& Step,
                          TValue&& Value) const {
  if (DestMat == nullptr) return;
  ReductionBlock(DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  const TBlock4 B{LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot};
  const TStrides S{static_cast<size_t>(FNumX), static_cast<size_t>(FNumX) * FNumY, SlotCells()};
  const double N = static_cast<double>(B.NL()) * B.NT();
  ReducePairs<TAcc>(this, Mat.data(), S, B, Init, Step, [&](int c, int r, const TAcc& A) {
    DestMat->SetElem(c - LowCol + 1, r - LowRow + 1, Value(A, N));
  });
}

template <bool Largest>
void TMat4D::ExtremeOfLayers(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                             int HighLayer, int LowTimeSlot, int HighTimeSlot) const {
  // Starts from -uc_MaxReal for the maximum or uc_MaxReal for the minimum. Both comparisons are
  // false for NaN, so a NaN never replaces the running extreme.
  ReduceLayers<double>(
      DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot,
      [] { return Largest ? -uc_MaxReal : uc_MaxReal; },
      [](double& E, double x) {
        if (Largest ? x > E : x < E) E = x;
      },
      [](double E, double) { return E; });
}

void TMat4D::MaximumOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                                     int HighLayer, int LowTimeSlot, int HighTimeSlot) const {
  ExtremeOfLayers<true>(DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
}

void TMat4D::MinimumOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                                     int HighLayer, int LowTimeSlot, int HighTimeSlot) const {
  ExtremeOfLayers<false>(DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
}

void TMat4D::StdDevOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                                    int HighLayer, int LowTimeSlot, int HighTimeSlot) const {
  struct TSums {
    // Running sum and sum of squares of one (column, row).
    double S1, S2;
  };
  ReduceLayers<TSums>(
      DestMat, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot,
      [] { return TSums{0.0, 0.0}; },
      [](TSums& A, double x) {
        A.S1 += x;
        A.S2 += x * x;
      },
      [](const TSums& A, double N) {
        // Population standard deviation, with max(0, ...) absorbing small negative rounding
        // errors. E.g. values 1 and 3: m = 2, S2 / N = 5, sqrt(5 - 4) = 1.
        const double m = A.S1 / N;
        return std::sqrt(std::max(0.0, A.S2 / N - m * m));
      });
}

// ---- rearranging ----

void TMat4D::MirrorColumns() {
  const size_t NX = static_cast<size_t>(FNumX);
  // The store is a sequence of row runs of FNumX values, so reversing each run mirrors the columns
  // of every row, layer and time slot.
  for (double* Run = Mat.data(); Run < Mat.data() + Mat.size(); Run += NX) std::reverse(Run, Run + NX);
  Changed();
}

void TMat4D::MirrorRows() {
  const size_t NX = static_cast<size_t>(FNumX);
  for (int t = 1; t <= FNumT; ++t)
    for (int z = 1; z <= FNumZ; ++z)
      for (int i = 1, j = FNumY; i < j; ++i, --j)
        std::swap_ranges(Mat.data() + Index(1, i, z, t), Mat.data() + Index(1, i, z, t) + NX,
                         Mat.data() + Index(1, j, z, t));
  Changed();
}

void TMat4D::MirrorLayers() {
  // Each layer of one time slot is a contiguous plane, so mirroring layers swaps whole planes.
  const size_t Plane = static_cast<size_t>(FNumX) * static_cast<size_t>(FNumY);
  for (int t = 1; t <= FNumT; ++t)
    for (int i = 1, j = FNumZ; i < j; ++i, --j)
      std::swap_ranges(Mat.data() + Index(1, 1, i, t), Mat.data() + Index(1, 1, i, t) + Plane,
                       Mat.data() + Index(1, 1, j, t));
  Changed();
}

void TMat4D::MirrorTimeSlots() {
  // Each time slot is a contiguous SlotCells() range, swapped pairwise from both ends.
  const size_t Slot = SlotCells();
  for (int i = 1, j = FNumT; i < j; ++i, --j)
    std::swap_ranges(Mat.data() + Index(1, 1, 1, i), Mat.data() + Index(1, 1, 1, i) + Slot,
                     Mat.data() + Index(1, 1, 1, j));
  Changed();
}

void TMat4D::Cut(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeslot,
                 int HighTimeslot) {
  // After the cut, the extents are those of the clamped block, whose low corner becomes cell (1,
  // 1, 1, 1).
  const TBlock4 B = ValidBlock(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeslot, HighTimeslot);
  std::vector<double> Store = NewStore(B.NC(), B.NR(), B.NL(), B.NT());
  double* Out = Store.data();
  for (int t = B.T0; t <= B.T1; ++t)
    for (int l = B.L0; l <= B.L1; ++l)
      for (int r = B.R0; r <= B.R1; ++r, Out += B.NC()) std::copy_n(Mat.data() + Index(B.C0, r, l, t), B.NC(), Out);
  TakeStore(B.NC(), B.NR(), B.NL(), B.NT(), std::move(Store));
  Changed();
}

void TMat4D::Resample(int XDiv, int XOffset, int YDiv, int YOffset, int ZDiv, int ZOffset, int TDiv, int TOffset,
                      bool Average) {
  // Per dimension: extent n, divisor D, offset O (reduced mod D), new extent.
  struct TDim {
    // Extent n, divisor D, offset O and the resulting extent NewN of one dimension.
    int n, D, O, NewN;
  };
  TDim Dims[4] = {{FNumX, XDiv, XOffset, 0}, {FNumY, YDiv, YOffset, 0}, {FNumZ, ZDiv, ZOffset, 0},
                  {FNumT, TDiv, TOffset, 0}};
  for (TDim& d : Dims) {
    // A divisor below 1 becomes 1, and a negative offset becomes 0 before it is reduced modulo D.
    d.D = std::max(d.D, 1);
    d.O = std::max(d.O, 0) % d.D;
    // E.g. n = 10, D = 3, O = 1 gives (10 - 1 - 1) / 3 + 1 = 3 new cells, starting at source cells
    // 2, 5 and 8.
    d.NewN = (d.n - d.O - 1) / d.D + 1;  // at least 1: n >= 1 and O < D
  }
  std::vector<double> Store = NewStore(Dims[0].NewN, Dims[1].NewN, Dims[2].NewN, Dims[3].NewN);
  // Source range of new cell i in dimension d: Start..End (End < Start when none).
  const auto Range = [&](const TDim& d, int i, int64_t& Start, int64_t& End) {
    // Start of new cell i is O + D * (i - 1) + 1, and its End is clipped to n, e.g. 8..10 above.
    Start = d.O + static_cast<int64_t>(d.D) * (i - 1) + 1;
    End = std::min<int64_t>(Start + d.D - 1, d.n);
  };
  // Averages always divide by the full block volume, so a block clipped at an edge is divided by
  // more cells than it summed.
  const double BlockSize = static_cast<double>(Dims[0].D) * Dims[1].D * Dims[2].D * Dims[3].D;
  double* Out = Store.data();
  for (int it = 1; it <= Dims[3].NewN; ++it)
    for (int iz = 1; iz <= Dims[2].NewN; ++iz)
      for (int iy = 1; iy <= Dims[1].NewN; ++iy)
        for (int ix = 1; ix <= Dims[0].NewN; ++ix) {
          int64_t S[4], E[4];
          Range(Dims[0], ix, S[0], E[0]);
          Range(Dims[1], iy, S[1], E[1]);
          Range(Dims[2], iz, S[2], E[2]);
          Range(Dims[3], it, S[3], E[3]);
          if (!Average) {
            // Without averaging, a new cell takes the first source cell of its block.
            const bool In = S[0] <= Dims[0].n && S[1] <= Dims[1].n && S[2] <= Dims[2].n && S[3] <= Dims[3].n;
            *Out++ = In ? Mat[Index(static_cast<int>(S[0]), static_cast<int>(S[1]), static_cast<int>(S[2]),
                                    static_cast<int>(S[3]))]
                        : 0.0;
            continue;
          }
          double Acc = 0.0;
          for (int64_t t = S[3]; t <= E[3]; ++t)
            for (int64_t z = S[2]; z <= E[2]; ++z)
              for (int64_t y = S[1]; y <= E[1]; ++y) {
                // Run points at cell (1, y, z, t), so Run[x - 1] is column x of that row.
                const double* Run = Mat.data() + Index(1, static_cast<int>(y), static_cast<int>(z), static_cast<int>(t));
                for (int64_t x = S[0]; x <= E[0]; ++x) Acc += Run[x - 1];
              }
          *Out++ = Acc / BlockSize;
        }
  TakeStore(Dims[0].NewN, Dims[1].NewN, Dims[2].NewN, Dims[3].NewN, std::move(Store));
  Changed();
}

// ---- binary file ----

void TMat4D::SelectSlots(int NSlots, int TSlotStart, int TSlotEnd, int& First, int& Last) const {
  // A start beyond the data throws. A non-positive start or end selects every slot; otherwise the
  // end is clamped to NSlots, and End < Start yields Last < First, an empty range.
  if (TSlotStart > NSlots) throw ENUVMatrixError(ComponentMessage(this, "specified time slot beyond data range"));
  if (TSlotStart <= 0 || TSlotEnd <= 0) {
    First = 1;
    Last = NSlots;
  } else {
    First = TSlotStart;
    Last = std::min(TSlotEnd, NSlots);
  }
}

void TMat4D::FileProgress(uint64_t Done, uint64_t Count, uint64_t Total) {
  // Sends one report for each 1% step that Done..Done + Count crosses. E.g. Total 1000 gives a
  // step of 10; Done 0, Count 25 reports 1% and 2%, and the next call with Done 25, Count 25
  // reports 3%, 4% and 5%.
  if (!FOnPercentDone || Total == 0) return;
  const uint64_t Step = std::max<uint64_t>(1, Total / 100);
  for (uint64_t c = (Done / Step + 1) * Step; c <= Done + Count; c += Step)
    PercDone(this, static_cast<int>(std::nearbyint(100.0 * static_cast<double>(c) / static_cast<double>(Total))));
}

// Filled is the count of values already in Buffer, which lets an append continue a partly used
// block. Buffer must hold kMatBlockValues values.
void TMat4D::WriteSlots(TFileStream& F, int First, int Last, std::vector<double>& Buffer, size_t Filled) {
  const uint64_t Total = First <= Last ? static_cast<uint64_t>(Last - First + 1) * SlotCells() : 0;
  const double* Src = Total > 0 ? Mat.data() + static_cast<size_t>(First - 1) * SlotCells() : nullptr;
  uint64_t Done = 0;
  while (Done < Total) {
    // Takes only as many values as fit in the rest of the current block.
    const size_t Take = static_cast<size_t>(std::min<uint64_t>(kMatBlockValues - Filled, Total - Done));
    std::copy_n(Src + Done, Take, Buffer.data() + Filled);
    // Swaps the copies in Buffer; the store itself keeps native byte order.
    SwapToLittleEndian(Buffer.data() + Filled, Take);
    Filled += Take;
    FileProgress(Done, Take, Total);
    Done += Take;
    if (Filled == kMatBlockValues) {
      F.WriteBuffer(Buffer.data(), static_cast<int64_t>(kMatBlockSize));
      Filled = 0;
    }
  }
  // A partly filled last block is padded with zeros, so the file always ends on a whole block.
  if (Filled > 0) {
    std::fill(Buffer.begin() + static_cast<std::ptrdiff_t>(Filled), Buffer.end(), 0.0);
    F.WriteBuffer(Buffer.data(), static_cast<int64_t>(kMatBlockSize));
  }
}

void TMat4D::SaveBinary(const std::string& FName, int TSlotStart, int TSlotEnd) {
  int First = 0, Last = 0;
  SelectSlots(FNumT, TSlotStart, TSlotEnd, First, Last);
  const int NSel = std::max(0, Last - First + 1);
  TFileStream F(FName, TFileMode::fmCreate);
  uint8_t Header[kMatBlockSize];
  // The header records the selected slot count, not FNumT.
  EncodeMatBlockHeader({FNumX, FNumY, FNumZ, NSel, FDataID}, Header);
  F.WriteBuffer(Header, static_cast<int64_t>(kMatBlockSize));
  std::vector<double> Buffer(kMatBlockValues, 0.0);
  WriteSlots(F, First, Last, Buffer, 0);
  // An empty selection still writes one zeroed data block after the header.
  if (NSel == 0) F.WriteBuffer(Buffer.data(), static_cast<int64_t>(kMatBlockSize));  // one data block at least
}

void TMat4D::LoadBinary(const std::string& FName, int TSlotStart, int TSlotEnd) {
  TFileStream F(FName, TFileMode::fmOpenRead);
  uint8_t Block[kMatBlockSize];
  TMatBlockHeader H;
  ReadHeader(F, Block, H);
  // Extents below 1, or a negative slot count, make the header invalid before anything is
  // allocated.
  if (H.NumX < 1 || H.NumY < 1 || H.NumZ < 1 || H.NumT < 0) ThrowInvalidHeader(FName);
  int First = 0, Last = 0;
  SelectSlots(H.NumT, TSlotStart, TSlotEnd, First, Last);
  if (Last < First) throw ENUVMatrixError(ComponentMessage(this, "specified time slot beyond data range"));
  // The file must hold every value up to the last selected one.
  const uint64_t Avail = ValuesInFile(F.Size());
  const uint64_t PerSlot = SlotValues(H, Avail);
  // The checks compare by division, so Last * PerSlot can't overflow. E.g. PerSlot 1000 with 4500
  // values available allows slots up to 4.
  if (PerSlot > Avail || static_cast<uint64_t>(Last) > Avail / PerSlot) ThrowShortFile();
  const int NSel = Last - First + 1;
  std::vector<double> Store = NewStore(H.NumX, H.NumY, H.NumZ, NSel);
  // Skips the header and the First - 1 slots before the selection; the slots are stored back to
  // back.
  F.SetPosition(static_cast<int64_t>(kMatBlockSize + PerSlot * static_cast<uint64_t>(First - 1) * sizeof(double)));
  const uint64_t Total = PerSlot * static_cast<uint64_t>(NSel);
  // Reads 64 blocks' worth of values at a time, each chunk byte-swapped in place and reported as
  // progress.
  constexpr uint64_t kChunk = 64 * kMatBlockValues;
  for (uint64_t Done = 0; Done < Total;) {
    const uint64_t Take = std::min(kChunk, Total - Done);
    F.ReadBuffer(Store.data() + Done, static_cast<int64_t>(Take * sizeof(double)));
    SwapToLittleEndian(Store.data() + Done, static_cast<size_t>(Take));
    FileProgress(Done, Take, Total);
    Done += Take;
  }
  // DataID is always replaced, but Changed runs only when the shape differs from before.
  const bool SizeChanged = H.NumX != FNumX || H.NumY != FNumY || H.NumZ != FNumZ || NSel != FNumT;
  TakeStore(H.NumX, H.NumY, H.NumZ, NSel, std::move(Store));
  FDataID = H.DataID;
  if (SizeChanged) Changed();
}

bool TMat4D::ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, int& NrLayers, int& NrTimeSlots,
                              std::string& DataID) const {
  TFileStream F(FName, TFileMode::fmOpenRead);
  uint8_t Block[kMatBlockSize];
  TMatBlockHeader H;
  ReadHeader(F, Block, H);
  NrColumns = H.NumX;
  NrRows = H.NumY;
  NrLayers = H.NumZ;
  NrTimeSlots = H.NumT;
  DataID = H.DataID;
  return H.NumZ > 0 && H.NumT > 0;
}

void TMat4D::AppendToBinaryFile(const std::string& FName, int TSlotStart, int TSlotEnd) {
  TFileStream F(FName, TFileMode::fmOpenReadWrite);
  uint8_t Block[kMatBlockSize];
  TMatBlockHeader H;
  ReadHeader(F, Block, H);
  // Only column, row and layer counts must match; the appended slots come from this array.
  if (H.NumX != FNumX || H.NumY != FNumY || H.NumZ != FNumZ)
    throw ENUVMatrixError(ComponentMessage(this, "X,Y,Z of matrices do not match"));
  if (H.NumT < 0) ThrowInvalidHeader(FName);
  int First = 0, Last = 0;
  SelectSlots(FNumT, TSlotStart, TSlotEnd, First, Last);
  const int64_t NSel = std::max(0, Last - First + 1);
  // The new slot count must still fit the header's 32-bit field.
  if (H.NumT + NSel > std::numeric_limits<int32_t>::max())
    throw ENUVMatrixError(ComponentMessage(this, "too many time slots for one file"));
  // The values the file claims must be there before anything is written.
  const uint64_t Avail = ValuesInFile(F.Size());
  const uint64_t PerSlot = SlotCells();
  // An empty file body is fine when the header claims no slots; otherwise every claimed value must
  // be present.
  if (H.NumT > 0 && (PerSlot > Avail || static_cast<uint64_t>(H.NumT) > Avail / PerSlot)) ThrowShortFile();
  const uint64_t n = PerSlot * static_cast<uint64_t>(H.NumT);

  // Rewrites the raw header with the new slot count as a little-endian 32-bit value at byte 12,
  // before any data is written.
  PutLE32(Block + 12, static_cast<int32_t>(H.NumT + NSel));
  F.SetPosition(0);
  F.WriteBuffer(Block, static_cast<int64_t>(kMatBlockSize));
  // The partly filled last block keeps its first n mod 512 values.
  std::vector<double> Buffer(kMatBlockValues, 0.0);
  const size_t Kept = static_cast<size_t>(n % kMatBlockValues);
  // Restart is the start of the block holding value n, e.g. n = 2 * kMatBlockValues + 20 gives
  // Kept 20 and Restart 3 * kMatBlockSize, past the header and two full blocks.
  const int64_t Restart = static_cast<int64_t>(kMatBlockSize * (1 + n / kMatBlockValues));
  if (Kept > 0) {
    F.SetPosition(Restart);
    // The kept values are read back still in file byte order, and WriteSlots swaps only the new
    // values it adds after them.
    F.ReadBuffer(Buffer.data(), static_cast<int64_t>(Kept * sizeof(double)));
  }
  F.SetPosition(Restart);
  WriteSlots(F, First, Last, Buffer, Kept);
}

// ---- interchange text ----

void TMat4D::WriteXml(const std::function<void(const std::string&)>& Sink, bool CreateHeader,
                      const std::string& DataID) const {
  // The text's linear order: column slowest, then row, layer, time slot fastest.
  const int Extent[4] = {FNumX, FNumY, FNumZ, FNumT};
  // An empty DataID argument falls back to the array's own FDataID.
  WriteMatXml(
      Sink, CreateHeader, DataID.empty() ? FDataID : DataID, 4, Extent,
      [this](int64_t Lin) {
        // Decodes a linear position with time slots fastest. E.g. extents (2, 3, 4, 5) and Lin 7
        // give t = 3, then Lin 1 gives l = 2, r = 1, c = 1.
        const int t = static_cast<int>(Lin % FNumT) + 1;
        Lin /= FNumT;
        const int l = static_cast<int>(Lin % FNumZ) + 1;
        Lin /= FNumZ;
        const int r = static_cast<int>(Lin % FNumY) + 1;
        const int c = static_cast<int>(Lin / FNumY) + 1;
        return Mat[Index(c, r, l, t)];
      },
      0, -1);
}

bool TMat4D::TakeXmlContent(TMatXmlContent& Content) {
  const int64_t* E = Content.Extent;
  // Any extent below 1 rejects the content and leaves the array unchanged.
  if (E[0] < 1 || E[1] < 1 || E[2] < 1 || E[3] < 1) return false;
  const int Nc = static_cast<int>(E[0]), Nr = static_cast<int>(E[1]), Nl = static_cast<int>(E[2]),
            Nt = static_cast<int>(E[3]);
  std::vector<double> Store;
  try {
    // An allocation that throws ENUVMatrixError also returns false, with the array unchanged.
    Store = NewStore(Nc, Nr, Nl, Nt);
  } catch (const ENUVMatrixError&) {
    return false;
  }
  const size_t Row = static_cast<size_t>(Nc), Layer = Row * static_cast<size_t>(Nr), Slot = Layer * static_cast<size_t>(Nl);
  const double* In = Content.Values.data();
  // The text lists values with time slots fastest; they are placed into the store, where columns
  // are fastest.
  for (int c = 0; c < Nc; ++c)
    for (int r = 0; r < Nr; ++r)
      for (int l = 0; l < Nl; ++l)
        for (int t = 0; t < Nt; ++t)
          Store[static_cast<size_t>(t) * Slot + static_cast<size_t>(l) * Layer + static_cast<size_t>(r) * Row +
                static_cast<size_t>(c)] = *In++;
  TakeStore(Nc, Nr, Nl, Nt, std::move(Store));
  // The content's DataID is moved out, so Content no longer holds it afterwards.
  FDataID = std::move(Content.DataID);
  Changed();
  return true;
}

}  // namespace nuv
