// TMatrix: data file, stream record, binary file and interchange text (the layouts
// are described in TMatrix.h and MatXml.h).
#include <algorithm>
#include <cstdio>

#include "nuv/matrix/MatBinary.h"
#include "nuv/matrix/MatDataIO.h"
#include "nuv/matrix/MatXmlIO.h"
#include "nuv/matrix/TMatrix.h"

namespace nuv {

namespace {

// Rows moved together between the column-major store and the row-major file.
constexpr int kTileRows = 8;

// Reads exactly one header block; a short read, as with a too-small file, returns false before
// anything is decoded.
bool ReadHeaderBlock(std::FILE* F, TMatBlockHeader& H) {
  uint8_t Block[kMatBlockSize];
  if (std::fread(Block, 1, kMatBlockSize, F) != kMatBlockSize) return false;
  DecodeMatBlockHeader(Block, H);
  return true;
}

// Whether the header describes a one-layer array whose values a file of FileBytes
// bytes holds.
bool UsableHeader(const TMatBlockHeader& H, int64_t FileBytes) {
  // Accepts only one layer (NumZ 1), at least one slot and non-negative extents.
  if (H.NumX < 0 || H.NumY < 0 || H.NumZ != 1 || H.NumT < 1) return false;
  const int64_t PerSlot = static_cast<int64_t>(H.NumX) * H.NumY;
  // Available is the number of 8-byte values after the header. Comparing NumT with Available /
  // PerSlot avoids the product NumT * PerSlot, which could overflow; for example, a 3 x 4 array
  // with 100 values available allows up to 8 slots.
  const int64_t Available = (FileBytes - static_cast<int64_t>(kMatBlockSize)) / 8;
  // An empty array (PerSlot 0) passes whatever the file size.
  return PerSlot == 0 || (Available >= 0 && H.NumT <= Available / PerSlot);
}

class TFileCloser {
 public:
  explicit TFileCloser(std::FILE* F) : FFile(F) {}
  ~TFileCloser() {
    // Closes on scope exit unless Close has already done so.
    if (FFile != nullptr) std::fclose(FFile);
  }
  TFileCloser(const TFileCloser&) = delete;
  TFileCloser& operator=(const TFileCloser&) = delete;
  // Closes now; false when closing (flushing) failed.
  bool Close() {
    // An explicit close reports a failed flush, which the destructor would ignore; nulling the
    // handle keeps the destructor from closing a second time.
    const bool Ok = std::fclose(FFile) == 0;
    FFile = nullptr;
    return Ok;
  }

 private:
  std::FILE* FFile;
};

}  // namespace

// ---- shared by the loaders ----

bool TMatrix::StoreLoadedBlock(bool AdjustMatrixSize, const TMatDataBlock& B) {
  // Allocation goes through NewStore, and the value conversion is the identity because the store
  // already holds doubles.
  return StoreDenseBlock(Mat, FNCol, FNRow, AdjustMatrixSize, B, [this](int Nc, int Nr) { return NewStore(Nc, Nr); },
                         [](double V) { return V; });
}

// ---- interchange text ----

void TMatrix::WriteXml(const std::function<void(const std::string&)>& Sink, bool CreateHeader,
                       const std::string& DataID) const {
  // The extents are given in the order columns, then rows, matching the column-major linear index
  // that the getter reads.
  const int Extent[2] = {FNCol, FNRow};
  const double* P = Mat.data();
  // An empty DataID argument falls back to the matrix's own identifier.
  WriteMatXml(Sink, CreateHeader, DataID.empty() ? FDataID : DataID, 2, Extent,
              [P](int64_t Lin) { return P[Lin]; }, FPrecis[0], FPrecis[1]);
}

bool TMatrix::TakeXmlContent(TMatXmlContent& Content) {
  const int64_t Nc = Content.Extent[0], Nr = Content.Extent[1];
  // The sizes are checked before any store is allocated.
  if (Nc < 0 || Nr < 0 || !PlausibleLoadSize(Nc, Nr, static_cast<int64_t>(Content.Values.size()), Mat.size()))
    return false;
  std::vector<double> Store;
  try {
    // An allocation failure becomes false, with the matrix unchanged.
    Store = NewStore(static_cast<int>(Nc), static_cast<int>(Nr));
  } catch (const ENUVMatrixError&) {
    return false;
  }
  std::copy(Content.Values.begin(), Content.Values.end(), Store.begin());
  // Only from here on is the matrix replaced: first the store, then the DataID, then one OnChange.
  TakeStore(static_cast<int>(Nc), static_cast<int>(Nr), std::move(Store));
  FDataID = std::move(Content.DataID);
  Changed();
  return true;
}

// ---- text data file: the plain table ----

bool TMatrix::LoadFromFile(const std::string& FileName, bool AdjustMatrixSize, bool AutoDetect) {
  // Without AutoDetect the file is read in the data-file layout of the base class.
  if (!AutoDetect) return TMatrixCore::LoadFromFile(FileName, AdjustMatrixSize);
  TTextFile F;
  if (!F.Reset(FileName)) return false;
  std::vector<double> RowMajor;
  std::string Line;
  size_t Cols = 0;
  int Rows = 0;
  while (F.ReadLine(Line)) {
    size_t Count = 0;
    // A line that fails to parse aborts the whole load with nothing changed.
    if (!ParseMatNumberLine(Line, RowMajor, Count)) return false;
    if (Count == 0) continue;  // a blank line
    if (Rows == 0) Cols = Count;
    // Every non-blank line must hold as many numbers as the first; for example, "1 2 3" followed
    // by "4 5" fails. The limits keep Cols and Rows within int.
    if (Count != Cols || Cols > INT32_MAX || Rows == INT32_MAX) return false;
    ++Rows;
  }
  F.Close();
  // A file with only blank lines fails.
  if (Rows == 0) return false;
  const int Nc = static_cast<int>(Cols);
  const int Nr = Rows;
  if (AdjustMatrixSize) {
    // The block covers the full table at position 1, 1 and keeps the present FDataID. The
    // row-major values are transposed into column-major order; for example, with Nc 3 and Nr 2,
    // RowMajor[3] (row 1, column 0) goes to Values[1].
    TMatDataBlock B{Nc, Nr, 1, 1, Nc, Nr, FDataID, std::vector<double>(RowMajor.size())};
    for (int r = 0; r < Nr; ++r)
      for (int c = 0; c < Nc; ++c)
        B.Values[static_cast<size_t>(c) * static_cast<size_t>(Nr) + static_cast<size_t>(r)] =
            RowMajor[static_cast<size_t>(r) * Cols + static_cast<size_t>(c)];
    return TakeLoadedBlock(true, B);
  }
  // Without adjusting, only the overlap is copied; for example, a 3-column, 2-row table loaded
  // into a 2 x 4 matrix fills 2 columns by 2 rows and leaves the rest unchanged.
  const int UseC = std::min(Nc, FNCol), UseR = std::min(Nr, FNRow);
  for (int c = 0; c < UseC; ++c)
    for (int r = 0; r < UseR; ++r)
      Mat[static_cast<size_t>(c) * static_cast<size_t>(FNRow) + static_cast<size_t>(r)] =
          RowMajor[static_cast<size_t>(r) * Cols + static_cast<size_t>(c)];
  Changed();
  return true;
}

// ---- binary file ----

bool TMatrix::SaveBinary(const std::string& FName) const {
  std::FILE* F = std::fopen(FName.c_str(), "wb");
  if (F == nullptr) return false;
  TFileCloser Closer(F);
  uint8_t Header[kMatBlockSize];
  // The header records the size, one layer, one slot and the DataID.
  EncodeMatBlockHeader({FNCol, FNRow, 1, 1, FDataID}, Header);
  if (std::fwrite(Header, 1, kMatBlockSize, F) != kMatBlockSize) return false;

  // The values row by row, gathered from the column-major store kTileRows rows at a
  // time (each column then contributes one contiguous run).
  const size_t NC = static_cast<size_t>(FNCol);
  const size_t NR = static_cast<size_t>(FNRow);
  std::vector<double> Tile(static_cast<size_t>(kTileRows) * NC);
  size_t Written = 0;
  // The NC > 0 guard means a matrix with no columns writes no values at all.
  for (size_t r0 = 0; r0 < NR && NC > 0; r0 += kTileRows) {
    const size_t h = std::min<size_t>(kTileRows, NR - r0);
    for (size_t c = 0; c < NC; ++c) {
      // Rows r0..r0+h-1 of column c lie next to each other in the store.
      const double* From = Mat.data() + c * NR + r0;
      for (size_t k = 0; k < h; ++k) Tile[k * NC + c] = From[k];
    }
    SwapToLittleEndian(Tile.data(), h * NC);
    if (std::fwrite(Tile.data(), sizeof(double), h * NC, F) != h * NC) return false;
    Written += h * NC;
  }
  // The last block in full, and at least one data block.
  const size_t Pad = Written == 0 ? kMatBlockValues : (kMatBlockValues - Written % kMatBlockValues) % kMatBlockValues;
  const std::vector<double> Zeros(Pad, 0.0);
  if (Pad > 0 && std::fwrite(Zeros.data(), sizeof(double), Pad, F) != Pad) return false;
  // The result of the close is returned, so a failed flush reports false.
  return Closer.Close();
}

bool TMatrix::LoadBinary(const std::string& FName) {
  std::FILE* F = std::fopen(FName.c_str(), "rb");
  if (F == nullptr) return false;
  TFileCloser Closer(F);
  TMatBlockHeader H;
  if (!ReadHeaderBlock(F, H) || !UsableHeader(H, MatFileSize(FName))) return false;
  const size_t NC = static_cast<size_t>(H.NumX);
  const size_t NR = static_cast<size_t>(H.NumY);
  // NC * NR is the value count implied by the already checked header.
  if (!PlausibleLoadSize(H.NumX, H.NumY, static_cast<int64_t>(NC * NR), Mat.size())) return false;
  std::vector<double> Store;
  try {
    Store = NewStore(H.NumX, H.NumY);
  } catch (const ENUVMatrixError&) {
    return false;
  }
  std::vector<double> Tile(static_cast<size_t>(kTileRows) * NC);
  // Mirrors the tile layout of SaveBinary, kTileRows file rows at a time.
  for (size_t r0 = 0; r0 < NR && NC > 0; r0 += kTileRows) {
    const size_t h = std::min<size_t>(kTileRows, NR - r0);
    // A short read returns false; the matrix is untouched because Store has not been taken yet.
    if (std::fread(Tile.data(), sizeof(double), h * NC, F) != h * NC) return false;
    SwapToLittleEndian(Tile.data(), h * NC);
    for (size_t c = 0; c < NC; ++c) {
      double* To = Store.data() + c * NR + r0;
      for (size_t k = 0; k < h; ++k) To[k] = Tile[k * NC + c];
    }
  }
  // Only here is the matrix replaced, together with its DataID and one OnChange.
  TakeStore(H.NumX, H.NumY, std::move(Store));
  FDataID = H.DataID;
  Changed();
  return true;
}

bool TMatrix::ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, std::string& DataID) const {
  // On an open or read failure the outputs stay 0, 0 and empty.
  NrColumns = 0;
  NrRows = 0;
  DataID.clear();
  std::FILE* F = std::fopen(FName.c_str(), "rb");
  if (F == nullptr) return false;
  TFileCloser Closer(F);
  TMatBlockHeader H;
  if (!ReadHeaderBlock(F, H)) return false;
  // The outputs are filled even when the header then proves unusable, so the caller sees them
  // alongside a false result.
  NrColumns = H.NumX;
  NrRows = H.NumY;
  DataID = H.DataID;
  return UsableHeader(H, MatFileSize(FName));
}

}  // namespace nuv
