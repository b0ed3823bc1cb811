/*
 * Shared helpers for the fuzz targets: TInput splits the option byte off each input, ScratchFile
 * and ScratchPath place files in one directory per process that a function-local static creates on
 * first use and removes at exit, and Fail prints the broken check and aborts. The Exercise
 * overloads read sizes, check sums, a statistic and one element past the end of a loaded object,
 * checking invariants through NUV_FUZZ_CHECK. Prefill gives an object known contents, and
 * Fingerprint turns its sizes, identifier and check sums into a string, so a target can compare
 * them before and after a refused read.
 */
#include "FuzzCommon.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace nuvfuzz {

namespace fs = std::filesystem;

// An empty input keeps Options at 0 and Body empty; for the bytes {5, 'a', 'b'}, Options is 5
// (bits 0 and 2) and Body is "ab".
TInput::TInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return;
  Options = Data[0];
  Body.assign(reinterpret_cast<const char*>(Data) + 1, Size - 1);
}

namespace {

// The scratch directory of this process: created on first use under the system's
// temporary directory, removed with its contents when the process ends.
class TScratchDir {
 public:
  // The process id in the name gives each process its own directory; create_directories throws if
  // the directory cannot be made.
  TScratchDir() : FPath(fs::temp_directory_path() / ("nuvfuzz-" + std::to_string(::getpid()))) {
    fs::create_directories(FPath);
  }
  ~TScratchDir() {
    // The error_code overload keeps the destructor from throwing; a directory that cannot be
    // removed is left behind.
    std::error_code Ignored;
    fs::remove_all(FPath, Ignored);
  }
  // Copying is deleted so that one object alone owns and removes the directory.
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;
  const fs::path& Path() const { return FPath; }

 private:
  fs::path FPath;
};

const fs::path& ScratchDir() {
  // Built on the first call and destroyed at normal exit, which removes the directory and every
  // scratch file in it.
  static const TScratchDir Dir;
  return Dir.Path();
}

}  // namespace

const std::string& ScratchFile(const std::string& Bytes) {
  // The path is computed once, so the returned reference stays valid and each call overwrites the
  // same file.
  static const std::string Path = (ScratchDir() / "input").string();
  // Truncation keeps a shorter input from leaving the tail of the previous one in the file.
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  // Closing before the check lets a failed flush show in the stream state too.
  Out.close();
  if (!Out) Fail("the scratch file can be written", __FILE__, __LINE__);
  return Path;
}

std::string ScratchPath(const std::string& Name) { return (ScratchDir() / Name).string(); }

void Fail(const char* Condition, const char* File, int Line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", File, Line, Condition);
  std::abort();
}

using namespace nuv;

namespace {

// Both vector classes: Width is the length of the check sum.
template <class T>
void ExerciseVector(const T& V, size_t Width) {
  NUV_FUZZ_CHECK(V.NrOfElem() >= 1);
  // Width is the check sum's length as a string: 64 characters for TVector, 32 for TIntVector.
  NUV_FUZZ_CHECK(V.CRCofData().size() == Width);
  double Mean = 0, Variance = 0;
  V.MeanVar(0, 0, Mean, Variance);
  // An index one past the end must read as 0.
  NUV_FUZZ_CHECK(V.Elem(V.NrOfElem() + 1) == 0);
  (void)V.Sum(0, 0);
}

}  // namespace

void Exercise(const TVector& V) { ExerciseVector(V, 64); }
void Exercise(const TIntVector& V) { ExerciseVector(V, 32); }

void Exercise(const TMatrix& M) {
  // Unlike vectors, a loaded matrix may have zero columns or rows.
  NUV_FUZZ_CHECK(M.NrOfColumns() >= 0 && M.NrOfRows() >= 0);
  NUV_FUZZ_CHECK(M.CRCofData().size() == 64);
  double Mean = 0, Variance = 0;
  M.MeanVar(0, 0, 0, 0, Mean, Variance);
  (void)M.Sum(0, 0, 0, 0);
  NUV_FUZZ_CHECK(M.Elem(M.NrOfColumns() + 1, 1) == 0.0);
}

void Exercise(const TIntMatrix& M) {
  NUV_FUZZ_CHECK(M.NrOfColumns() >= 0 && M.NrOfRows() >= 0);
  (void)M.Sum(0, 0, 0, 0);
  // A dense matrix is checked by its check sum and statistics and returns here; only a sparse one
  // reaches the entry checks.
  if (!M.IsSparse()) {
    NUV_FUZZ_CHECK(M.CRCofData().size() == 32);
    double Mean = 0, Variance = 0;
    M.MeanVar(0, 0, 0, 0, Mean, Variance);
    return;
  }
  // Sparse: entries sorted, inside the size and the bounds, each readable. The cells
  // themselves are not walked: a sparse size may be 2^31 x 2^31.
  NUV_FUZZ_CHECK(M.SparseNumElem() >= 0 && M.SparseNumElem() <= M.NumAllocated());
  for (int k = 1; k <= M.SparseNumElem(); ++k) {
    const TSpMatElemInt E = M.SparseElem(k);
    NUV_FUZZ_CHECK(E.Col >= 1 && E.Col <= M.NrOfColumns() && E.Row >= 1 && E.Row <= M.NrOfRows());
    NUV_FUZZ_CHECK(E.Col >= M.SparseLowCol() && E.Col <= M.SparseHighCol());
    NUV_FUZZ_CHECK(E.Row >= M.SparseLowRow() && E.Row <= M.SparseHighRow());
    if (k > 1) {
      const TSpMatElemInt P = M.SparseElem(k - 1);
      // Entries must rise strictly, by column and then by row, which also rules out duplicates:
      // (2,5) after (2,3) passes, (2,3) after (2,3) fails.
      NUV_FUZZ_CHECK(P.Col < E.Col || (P.Col == E.Col && P.Row < E.Row));
    }
    // Each stored entry must read back through Elem with its own value.
    NUV_FUZZ_CHECK(M.Elem(E.Col, E.Row) == E.Value);
  }
}

void Exercise(const TMat3D& M) {
  NUV_FUZZ_CHECK(M.NrOfColumns() >= 1 && M.NrOfRows() >= 1 && M.NrOfLayers() >= 1);
  NUV_FUZZ_CHECK(M.CRCofData().size() == 64);
  double Minimum = 0, Maximum = 0;
  M.MinMax(0, 0, 0, 0, 0, 0, Minimum, Maximum);
  NUV_FUZZ_CHECK(M.Elem(M.NrOfColumns(), M.NrOfRows(), M.NrOfLayers() + 1) == 0.0);
}

void Exercise(const TMat4D& M) {
  NUV_FUZZ_CHECK(M.NrOfColumns() >= 1 && M.NrOfRows() >= 1 && M.NrOfLayers() >= 1 && M.NrOfTimeSlots() >= 1);
  NUV_FUZZ_CHECK(M.CRCofData().size() == 64);
  (void)M.Sum(0, 0, 0, 0, 0, 0, 0, 0);
  NUV_FUZZ_CHECK(M.Elem(M.NrOfColumns(), M.NrOfRows(), M.NrOfLayers(), M.NrOfTimeSlots() + 1) == 0.0);
}

void Exercise(const TDataTable& T) {
  NUV_FUZZ_CHECK(T.NrOfColumns() >= 0 && T.NrOfRows() >= 0);
  NUV_FUZZ_CHECK(T.NumericData->NrOfColumns() == T.NrOfColumns() && T.NumericData->NrOfRows() == T.NrOfRows());
  NUV_FUZZ_CHECK(T.CRCofNamesAndAttributes().size() == 64);
  NUV_FUZZ_CHECK(T.CRCofCellStates().size() == 64);
  double Mean = 0, Variance = 0;
  const int N = T.MeanVarOfNumCells(0, 0, 0, 0, Mean, Variance);
  // The product is taken in int64_t because columns times rows can exceed int: 65536 x 65536 is
  // 2^32.
  NUV_FUZZ_CHECK(N >= 0 && static_cast<int64_t>(N) <= int64_t(T.NrOfColumns()) * T.NrOfRows());
  (void)T.ColName(T.NrOfColumns());
  (void)T.RowName(T.NrOfRows());
}

// K is taken non-const because ApplyIt is called on it.
void Exercise(TKohonen& K) {
  NUV_FUZZ_CHECK(K.SizeX() >= 1 && K.SizeY() >= 1 && K.NrOfInSens() >= 1);
  TVector Input;
  Input.Resize(K.NrOfInSens());
  int BestX = 0, BestY = 0;
  double Distance = 0;
  K.ApplyIt(&Input, BestX, BestY, Distance);
  // The winning coordinates may be 0 as well as anything up to the map's sizes.
  NUV_FUZZ_CHECK(BestX >= 0 && BestX <= K.SizeX() && BestY >= 0 && BestY <= K.SizeY());
  (void)K.Weights(K.SizeX(), K.SizeY(), K.NrOfInSens());
}

void Exercise(const TCurveFit& F) {
  NUV_FUZZ_CHECK(F.NumData() >= 0);
  NUV_FUZZ_CHECK(F.DataMatrix().NrOfRows() >= F.NumData());
  (void)F.MeanX();
  (void)F.StdDevY();
  // The rank correlation is asked for only once there are at least two data points.
  if (F.NumData() >= 2) (void)F.SpearmanRankCorr();
}

std::string Fingerprint(const TMatrix& M) {
  return std::to_string(M.NrOfColumns()) + "x" + std::to_string(M.NrOfRows()) + " " + M.DataID() + " " +
         M.CRCofData();
}

std::string Fingerprint(const TIntMatrix& M) {
  std::string F = std::to_string(M.NrOfColumns()) + "x" + std::to_string(M.NrOfRows()) + " " + M.DataID();
  // A dense matrix is fingerprinted by its check sum; a sparse one lists every entry, so the
  // string grows with the entries, not with the cells.
  if (!M.IsSparse()) return F + " dense " + M.CRCofData();
  F += " sparse";
  for (int k = 1; k <= M.SparseNumElem(); ++k) {
    const TSpMatElemInt E = M.SparseElem(k);
    F += " " + std::to_string(E.Col) + "," + std::to_string(E.Row) + "=" + std::to_string(E.Value);
  }
  return F;
}

std::string Fingerprint(const TMat3D& M) {
  return std::to_string(M.NrOfColumns()) + "x" + std::to_string(M.NrOfRows()) + "x" +
         std::to_string(M.NrOfLayers()) + " " + M.DataID() + " " + M.CRCofData();
}

std::string Fingerprint(const TMat4D& M) {
  return std::to_string(M.NrOfColumns()) + "x" + std::to_string(M.NrOfRows()) + "x" +
         std::to_string(M.NrOfLayers()) + "x" + std::to_string(M.NrOfTimeSlots()) + " " + M.DataID() + " " +
         M.CRCofData();
}

std::string Fingerprint(const TDataTable& T) {
  return std::to_string(T.NrOfColumns()) + "x" + std::to_string(T.NrOfRows()) + " " +
         T.CRCofNamesAndAttributes() + " " + T.CRCofCellStates() + " " + Fingerprint(*T.NumericData());
}

std::string Fingerprint(const TKohonen& K) {
  std::string F = std::to_string(K.SizeX()) + "x" + std::to_string(K.SizeY()) + "x" +
                  std::to_string(K.NrOfInSens()) + " " + K.Comment() + " " + std::to_string(K.CurrentStep());
  // Every weight is written out, so the string has SizeX * SizeY * NrOfInSens numbers.
  for (int x = 1; x <= K.SizeX(); ++x)
    for (int y = 1; y <= K.SizeY(); ++y)
      for (int e = 1; e <= K.NrOfInSens(); ++e) F += " " + std::to_string(K.Weights(x, y, e));
  return F;
}

void Prefill(TMatrix& M) {
  // Two columns by three rows holding 10 * column + row, so cell (2, 3) holds 23.
  M.Resize(2, 3);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 3; ++r) M.SetElem(c, r, 10.0 * c + r);
  M.SetDataID("before");
}

void Prefill(TIntMatrix& M) {
  // The cells are written without a Resize, and DataID is set only on a dense matrix.
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 3; ++r) M.SetElem(c, r, 10 * c + r);
  if (!M.IsSparse()) M.SetDataID("before");
}

void Prefill(TMat3D& M) {
  M.Resize(2, 2, 2);
  M.SetElem(1, 2, 2, 5.5);
  M.SetDataID("before");
}

void Prefill(TMat4D& M) {
  M.Resize(2, 1, 2, 2);
  M.SetElem(2, 1, 1, 2, -7.25);
  M.SetDataID("before");
}

void Prefill(TKohonen& K) {
  // Only the x size and the comment are set.
  K.SetSizeX(2);
  K.SetComment("before");
}

void Prefill(TDataTable& T) {
  T.Resize(2, 2);
  T.SetElem(1, 2, 3.5);
  T.SetCellState(2, 1, 1);
  T.SetComment("before");
}

}  // namespace nuvfuzz
