/*
 * Implements a dense three-dimensional array of doubles. It keeps one flat store in which each
 * (column, row) pair owns a contiguous run of layers, so resizing, percentile gathering and
 * searching work on whole runs found through Index(c, r, 1) or Index(c, r, LowLayer). Every new
 * store comes from NewStore, which checks the cell count before allocating, so a failed request
 * leaves the array as it was. Resize, FillDiag, Clone and TakeXmlContent raise OnChange; Fill, the
 * element setter and CopyMatrixToLayer do not.
 */
#include "nuv/matrix/TMat3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "nuv/base/Crc32.h"
#include "nuv/math1/RandomNumbers.h"
#include "nuv/math1/sorting.h"
#include "nuv/matrix/MatCommon.h"
#include "nuv/matrix/MatXmlIO.h"
#include "nuv/platform/Random.h"

namespace nuv {

TMat3D::TMat3D(TComponent* AOwner) : TMatNDCore(AOwner) { Mat = NewStore(1, 1, 1); }

TMat3D::~TMat3D() = default;

std::vector<double> TMat3D::NewStore(int Nc, int Nr, int Nl) const {
  size_t N = 0;
  // The count is checked before any allocation, and a count that cannot be formed raises the same
  // out-of-memory error as a failed allocation.
  if (!StoreCellCount({Nc, Nr, Nl}, 1, sizeof(double), N)) ThrowOutOfMemory(this);
  return NewMatStore<double>(this, N);
}

// ---- size ----

void TMat3D::SetNrOfColumns(int Value) { Resize(std::max(Value, 1), FNumY, FNumZ); }

void TMat3D::SetNrOfRows(int Value) { Resize(FNumX, std::max(Value, 1), FNumZ); }

void TMat3D::SetNrOfLayers(int Value) { Resize(FNumX, FNumY, std::max(Value, 1)); }

bool TMat3D::Resize(int Nc, int Nr, int Nl) {
  // A non-positive extent is ignored but still reports true, as does a request equal to the
  // present size.
  if (Nc <= 0 || Nr <= 0 || Nl <= 0) return true;
  if (Nc == FNumX && Nr == FNumY && Nl == FNumZ) return true;
  // The new store is allocated before anything is touched, so a throw here leaves the old store
  // and extents intact.
  std::vector<double> Store = NewStore(Nc, Nr, Nl);
  const int KeepX = std::min(Nc, FNumX), KeepY = std::min(Nr, FNumY), KeepZ = std::min(Nl, FNumZ);
  for (int x = 1; x <= KeepX; ++x)
    for (int y = 1; y <= KeepY; ++y) {
      // Each old layer run keeps its first KeepZ values and moves to the offset computed with the
      // new extents. Example: old 2x2x3 resized to 3x2x2, cell run (2, 1) comes from old index
      // (1*2+0)*3 = 6 and goes to (1*2+0)*2 = 4.
      const double* From = Mat.data() + Index(x, y, 1);
      std::copy(From, From + KeepZ,
                Store.data() + (static_cast<size_t>(x - 1) * static_cast<size_t>(Nr) + static_cast<size_t>(y - 1)) *
                                   static_cast<size_t>(Nl));
    }
  Mat = std::move(Store);
  FNumX = Nc;
  FNumY = Nr;
  FNumZ = Nl;
  // Raised only after the extents match the new store, so handlers see a consistent array.
  Changed();
  return true;
}

bool TMat3D::ResizeAndClear(int Nc, int Nr, int Nl) {
  const bool Result = Resize(Nc, Nr, Nl);
  // Runs even when Resize ignored the request, so the cells are zeroed in every case; Fill raises
  // no OnChange, so Resize's is the only event.
  Fill(0.0);
  return Result;
}

// ---- filling ----

void TMat3D::Fill(double value) { std::fill(Mat.begin(), Mat.end(), value); }

void TMat3D::FillDiag(double value) {
  const int N = std::min({FNumX, FNumY, FNumZ});
  // N is the smallest extent, so every (i, i, i) lies inside the store.
  for (int i = 1; i <= N; ++i) Mat[Index(i, i, i)] = value;
  Changed();
}

void TMat3D::Clone(const TMat3D* MatSource) {
  if (MatSource == nullptr) return;
  Resize(MatSource->FNumX, MatSource->FNumY, MatSource->FNumZ);
  // After Resize both stores have the same size; a self-clone skips the copy but still raises
  // OnChange.
  if (MatSource != this) std::copy(MatSource->Mat.begin(), MatSource->Mat.end(), Mat.begin());
  Changed();
}

// ---- exchange with TMatrix ----

void TMat3D::CopyLayerToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int Layer) const {
  if (DestMat == nullptr) return;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  // Checked before DestMat is resized, so a bad layer leaves DestMat untouched.
  CheckLayer(Layer);
  DestMat->Resize(HighCol - LowCol + 1, HighRow - LowRow + 1);
  for (int c = LowCol; c <= HighCol; ++c)
    for (int r = LowRow; r <= HighRow; ++r) DestMat->SetElem(c - LowCol + 1, r - LowRow + 1, Mat[Index(c, r, Layer)]);
}

namespace {

// The source indices Lo..Hi whose targets i + Shift lie in 1..Extent (the rest would
// be skipped), so that a copy loop never runs over more than the target's extent.
void ClipToTarget(int64_t Lo, int64_t Hi, int64_t Shift, int Extent, int64_t& From, int64_t& To) {
  // Example: Lo 1, Hi 10, Shift 3, Extent 5 give From max(1, -2) = 1 and To min(10, 2) = 2, so
  // sources 1 and 2 land on targets 4 and 5.
  From = std::max(Lo, 1 - Shift);
  To = std::min(Hi, static_cast<int64_t>(Extent) - Shift);
}

}  // namespace

void TMat3D::CopyMatrixToLayer(const TMatrix* SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                               int Layer, int LayLowCol, int LayLowRow) {
  if (SrcMat == nullptr) return;
  CheckLayer(Layer);
  // The shifts are 64-bit because the difference of two int arguments can exceed the int range.
  const int64_t ShiftC = static_cast<int64_t>(LayLowCol) - SrcLowCol;
  const int64_t ShiftR = static_cast<int64_t>(LayLowRow) - SrcLowRow;
  int64_t C0, C1, R0, R1;
  ClipToTarget(SrcLowCol, SrcHighCol, ShiftC, FNumX, C0, C1);
  ClipToTarget(SrcLowRow, SrcHighRow, ShiftR, FNumY, R0, R1);
  // Only the clipped ranges are visited, so every target index lies inside the array; if From >
  // To, nothing is copied.
  for (int64_t c = C0; c <= C1; ++c)
    for (int64_t r = R0; r <= R1; ++r)
      Mat[Index(static_cast<int>(c + ShiftC), static_cast<int>(r + ShiftR), Layer)] =
          SrcMat->Elem(static_cast<int>(c), static_cast<int>(r));
}

// ---- block statistics ----

void TMat3D::Find(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, double Value,
                  int& ColIx, int& RowIx, int& LayerIx) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  MakeValidLayerRange(LowLayer, HighLayer);
  ColIx = RowIx = LayerIx = 0;
  // NearerInRun returns a non-zero layer only when it finds a nearer value in this run and lowers
  // Best, so an earlier cell is kept on ties.
  double Best = uc_MaxDouble;
  for (int c = LowCol; c <= HighCol; ++c)
    for (int r = LowRow; r <= HighRow; ++r)
      if (const int l = NearerInRun(Mat.data() + Index(c, r, 1), LowLayer, HighLayer, Value, Best)) {
        ColIx = c;
        RowIx = r;
        LayerIx = l;
      }
}

void TMat3D::MinMax(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, double& Minimum,
                    double& Maximum) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  MakeValidLayerRange(LowLayer, HighLayer);
  Minimum = uc_MaxReal;
  Maximum = -uc_MaxReal;
  // Progress counts (column, row) pairs, not cells; the product is taken in 64 bits.
  TBlockProgress Progress(static_cast<int64_t>(HighCol - LowCol + 1) * (HighRow - LowRow + 1));
  for (int c = LowCol; c <= HighCol; ++c)
    for (int r = LowRow; r <= HighRow; ++r) {
      const double* P = Mat.data() + Index(c, r, 1);
      for (int l = LowLayer; l <= HighLayer; ++l) {
        const double x = P[l - 1];
        if (!(x >= Minimum)) Minimum = x;  // smaller, or not comparable
        if (x > Maximum) Maximum = x;
      }
      Progress.Next();
    }
}

double TMat3D::Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                          int HighLayer) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  MakeValidLayerRange(LowLayer, HighLayer);
  const int NL = HighLayer - LowLayer + 1;
  size_t N = 0;
  // The count must also fit an int, because PercentileRank and QuickSelect take int positions.
  if (!StoreCellCount({HighCol - LowCol + 1, HighRow - LowRow + 1, NL}, 1, sizeof(double), N) ||
      N > static_cast<size_t>(std::numeric_limits<int>::max()))
    ThrowOutOfMemory(this);
  std::vector<double> a = NewMatStore<double>(this, N);
  double* Out = a.data();
  for (int c = LowCol; c <= HighCol; ++c)
    for (int r = LowRow; r <= HighRow; ++r, Out += NL) {
      // Each layer run LowLayer..HighLayer is contiguous, so it is copied in one piece and Out
      // advances by NL.
      const double* P = Mat.data() + Index(c, r, LowLayer);
      std::copy(P, P + NL, Out);
    }
  const int n = static_cast<int>(N);
  // QuickSelect reorders only the copy, never Mat.
  return QuickSelect(std::span<double>(a), PercentileRank(n, prob), 0, n - 1);
}

double TMat3D::Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                          int SampleSize) const {
  if (SampleSize <= 0) return Percentile(prob, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer);
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  MakeValidLayerRange(LowLayer, HighLayer);
  std::vector<double> a = NewMatStore<double>(this, static_cast<size_t>(SampleSize));
  // The generator is reseeded on every call, so two calls can give different results.
  Randomize();
  const int NC = HighCol - LowCol + 1, NR = HighRow - LowRow + 1, NL = HighLayer - LowLayer + 1;
  for (double& V : a) {
    const int c = LowCol + Random(NC);
    const int r = LowRow + Random(NR);
    const int l = LowLayer + Random(NL);
    V = Mat[Index(c, r, l)];
  }
  return QuickSelect(std::span<double>(a), PercentileRank(SampleSize, prob), 0, SampleSize - 1);
}

std::string TMat3D::CRCofData() const {
  uint32_t Lanes[8];
  // Eight registers, one for each byte of a double, all starting at 0xFFFFFFFF.
  std::fill(Lanes, Lanes + 8, 0xFFFFFFFFu);
  FeedCRC32Lanes(Mat.data(), Mat.size(), sizeof(double), Lanes);
  return CRC32LanesToString(Lanes, 8);
}

// ---- interchange text ----

void TMat3D::WriteXml(const std::function<void(const std::string&)>& Sink, bool CreateHeader,
                      const std::string& DataID) const {
  // The text's linear order (column slowest, layer fastest) is the storage order.
  const int Extent[3] = {FNumX, FNumY, FNumZ};
  const double* P = Mat.data();
  // An empty DataID argument falls back to the stored FDataID.
  WriteMatXml(Sink, CreateHeader, DataID.empty() ? FDataID : DataID, 3, Extent,
              [P](int64_t Lin) { return P[Lin]; }, 0, -1);
}

bool TMat3D::TakeXmlContent(TMatXmlContent& Content) {
  const int64_t* E = Content.Extent;
  // A zero extent is refused, since the array is never empty.
  if (E[0] < 1 || E[1] < 1 || E[2] < 1) return false;
  std::vector<double> Store;
  try {
    // An allocation failure becomes a false return, before any member changes.
    Store = NewStore(static_cast<int>(E[0]), static_cast<int>(E[1]), static_cast<int>(E[2]));
  } catch (const ENUVMatrixError&) {
    return false;
  }
  std::copy(Content.Values.begin(), Content.Values.end(), Store.begin());
  // The members are replaced only after the store exists, so a refused text leaves the array
  // unchanged.
  Mat = std::move(Store);
  FNumX = static_cast<int>(E[0]);
  FNumY = static_cast<int>(E[1]);
  FNumZ = static_cast<int>(E[2]);
  FDataID = std::move(Content.DataID);
  Changed();
  return true;
}

}  // namespace nuv
