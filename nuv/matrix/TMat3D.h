// File: nuv/matrix/TMat3D.h
// TMat3D: a dense three-dimensional array of doubles addressed (column, row, layer),
// all 1-based, never empty; it exchanges layers with TMatrix, is the time-slot type of
// TMat4D and holds the weights of the Kohonen map.
//
// Storage: one flat block, element (x, y, z) at ((x - 1) * NrOfRows + (y - 1)) *
// NrOfLayers + (z - 1): columns outermost, layers fastest (Data()).
//
// Interchange text: the format of nuv/matrix/MatXml.h with three extents (numcols,
// numrows, numplanes) and cells "<cell>x y z value</cell>", written in the storage
// order; values as the shortest text that reads back as the same double. A reader
// refuses an extent of 0 (a TMat3D is never empty) besides what the format refuses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuv/base/Types.h"
#include "nuv/matrix/TMatNDCore.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/Streams.h"
#include "nuv/platform/TObject.h"
#include "nuv/platform/TextFile.h"

namespace nuv {

struct TMatXmlContent;

class NUV_API TMat3D : public TMatNDCore, public TMatXmlMembers<TMat3D, 3> {
 public:
  // 1 x 1 x 1, the cell 0.0, DataID empty. Allocation failure: ENUVMatrixError
  // "Component "Name": not enough memory on heap".
  explicit TMat3D(TComponent* AOwner = nullptr);
  ~TMat3D() override;
  std::string ClassName() const override { return "TMat3D"; }

  // ---- size (NrOfColumns, NrOfRows and NrOfLayers: TMatNDCore) ----
  // A value below 1 counts as 1; Resize with the other two extents unchanged.
  void SetNrOfColumns(int Value);
  void SetNrOfRows(int Value);
  void SetNrOfLayers(int Value);
  // When the request differs from the present size and all three values are > 0,
  // the store is reallocated (the values in the overlap of the old and new extents
  // stay at their place, new cells are 0.0), the extents are set and OnChange is
  // raised; a request with any value <= 0 is ignored. Returns true in every case. A
  // failed allocation (also a size beyond the address space) raises ENUVMatrixError
  // "Component "Name": not enough memory on heap" and leaves the array as it was.
  bool Resize(int Nc, int Nr, int Nl);
  // Resize, then Fill(0.0).
  bool ResizeAndClear(int Nc, int Nr, int Nl);

  // ---- elements: reads outside the extents give 0.0, writes there are dropped; a
  // write raises no OnChange ----
  double Elem(int Nx, int Ny, int Nz) const { return GetVal(Nx, Ny, Nz); }
  void SetElem(int Nx, int Ny, int Nz, double Value) { SetVal(Nx, Ny, Nz, Value); }

  // DataID, OnChange, the MakeValid...Range operations, FillRandomUniform,
  // FillRandomGauss and Data: TMatNDCore.

  // ---- filling ----
  // Every cell; no OnChange.
  void Fill(double value);
  // Cells (i, i, i), i = 1..min of the three extents; OnChange.
  void FillDiag(double value);

  // Resizes to the source's extents (OnChange when they differ) and copies every cell,
  // then raises OnChange. Null source: nothing.
  void Clone(const TMat3D* MatSource);

  // ---- exchange with TMatrix ----
  // Columns LowCol..HighCol and rows LowRow..HighRow (through MakeValidColRange and
  // MakeValidRowRange) of layer Layer: DestMat is resized to the block and receives
  // cell (c, r, Layer) at (c - LowCol + 1, r - LowRow + 1) through its element setter.
  // A Layer outside 1..NrOfLayers raises ENUVMatrixError "Component "Name": specified
  // layer beyond data range". Null DestMat: nothing.
  void CopyLayerToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int Layer) const;
  // Source cell (c, r) of SrcMat, c = SrcLowCol..SrcHighCol and r = SrcLowRow..
  // SrcHighRow taken as given (a reversed range copies nothing; cells outside SrcMat
  // read as 0.0), goes to (c + LayLowCol - SrcLowCol, r + LayLowRow - SrcLowRow, Layer)
  // when that cell lies inside this array; the others are skipped. No OnChange. A
  // Layer outside 1..NrOfLayers raises "specified layer beyond data range" (as above).
  // Null SrcMat: nothing.
  void CopyMatrixToLayer(const TMatrix* SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                         int Layer, int LayLowCol, int LayLowRow);

  // ---- block statistics (each pair of bounds through its MakeValid... operation) ----
  // The cell nearest to Value (smallest |x - Value|), the first met winning ties
  // (columns outermost, layers innermost); 0, 0, 0 when no distance is below
  // uc_MaxDouble.
  void Find(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, double Value, int& ColIx,
            int& RowIx, int& LayerIx) const;
  // From uc_MaxReal and -uc_MaxReal: the minimum takes every cell that is not >= it (a
  // smaller or not comparable one), the maximum every larger one; columns outermost,
  // layers innermost. Progress: over the P (column, row) pairs of the block, each pair
  // whose running count is a multiple of P div 100 + 1 adds 1 to ProcStat and calls
  // MathFeedBackProc with it when assigned.
  void MinMax(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, double& Minimum,
              double& Maximum) const;
  // The value of 0-based rank round(n * prob / 100) (at most n - 1; prob in percent,
  // limited to 0..100, NaN as 0) among the n cells of the block in ascending order,
  // selected by QuickSelect without interpolation. Out of memory (also a block of
  // more than 2^31 - 1 cells): ENUVMatrixError "Component "Name": not enough memory on
  // heap".
  double Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                    int HighLayer) const;
  // SampleSize > 0: reseeds the platform's generator from the clock, draws SampleSize
  // cells with replacement (for each a column, then a row, then a layer, uniformly
  // from the block's) and selects rank round(SampleSize * prob / 100) (at most
  // SampleSize - 1) among them. SampleSize <= 0: the form above.
  double Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                    int SampleSize) const;

  // 64 hex digits: eight CRC-32 registers, register k fed byte k (memory order) of
  // every cell, columns outermost, then rows, layers innermost.
  std::string CRCofData() const;

  // ---- interchange text (see above): the members of TMatXmlMembers (MatXml.h) ----

 private:
  size_t Index(int Nx, int Ny, int Nz) const {
    return (static_cast<size_t>(Nx - 1) * static_cast<size_t>(FNumY) + static_cast<size_t>(Ny - 1)) *
               static_cast<size_t>(FNumZ) +
           static_cast<size_t>(Nz - 1);
  }
  bool Inside(int Nx, int Ny, int Nz) const {
    return Nx >= 1 && Nx <= FNumX && Ny >= 1 && Ny <= FNumY && Nz >= 1 && Nz <= FNumZ;
  }
  double GetVal(int Nx, int Ny, int Nz) const { return Inside(Nx, Ny, Nz) ? Mat[Index(Nx, Ny, Nz)] : 0.0; }
  void SetVal(int Nx, int Ny, int Nz, double Value) {
    if (Inside(Nx, Ny, Nz)) Mat[Index(Nx, Ny, Nz)] = Value;
  }
  // A zeroed store for Nc x Nr x Nl cells; ENUVMatrixError when it cannot be had.
  std::vector<double> NewStore(int Nc, int Nr, int Nl) const;
  friend class TMatXmlFileMembers<TMat3D, 3>;
  friend class TMatXmlMembers<TMat3D, 3>;
  bool TakeXmlContent(TMatXmlContent& Content);
  void WriteXml(const std::function<void(const std::string&)>& Sink, bool CreateHeader,
                const std::string& DataID) const;
};

}  // namespace nuv
