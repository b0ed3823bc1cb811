// File: nuv/matrix/TMatNDCore.h
// TMatNDCore: what the arrays of three and four dimensions, TMat3D and TMat4D, share:
// the first three extents (columns, rows, layers) and their ranges, the flat store of
// doubles, the identifier, the change event and the random fillings.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "nuv/base/Types.h"
#include "nuv/platform/TObject.h"

namespace nuv {

// The extents, store, identifier and change event shared by TMat3D and TMat4D.
class NUV_API TMatNDCore : public TComponent {
 public:
  ~TMatNDCore() override;

  // ---- size ----
  int NrOfColumns() const { return FNumX; }
  int NrOfRows() const { return FNumY; }
  int NrOfLayers() const { return FNumZ; }

  const std::string& DataID() const { return FDataID; }
  void SetDataID(const std::string& Value) { FDataID = Value; }

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }

  // ---- ranges: the rule of TMatrix::MakeValidColRange on the respective extent ----
  void MakeValidColRange(int& LowCol, int& HighCol) const;
  void MakeValidRowRange(int& LowRow, int& HighRow) const;
  void MakeValidLayerRange(int& LowLayer, int& HighLayer) const;

  // Each cell RangeLow + u * (RangeHigh - RangeLow), u from Random() in [0, 1), in the
  // storage order; OnChange.
  void FillRandomUniform(double RangeLow, double RangeHigh);
  // Each cell g * StdDev + Mean, g from GRandom(), in the storage order; OnChange.
  void FillRandomGauss(double Mean, double StdDev);

  // Raw storage in the array's storage order, for the library's bulk operations;
  // writes through it raise no event.
  const double* Data() const { return Mat.data(); }
  double* Data() { return Mat.data(); }

 protected:
  // An array owned by AOwner (none when null); the derived class allocates the store.
  explicit TMatNDCore(TComponent* AOwner) : TComponent(AOwner) {}

  // Calls OnChange(this) when a handler is assigned.
  void Changed();
  // A Layer outside 1..NrOfLayers raises ENUVMatrixError "Component "Name": specified
  // layer beyond data range".
  void CheckLayer(int Layer) const;

  int FNumX = 1;                // number of columns
  int FNumY = 1;                // number of rows
  int FNumZ = 1;                // number of layers
  std::string FDataID;          // the identifier (DataID)
  std::vector<double> Mat;      // the cells in the storage order
  TNotifyEvent FOnChange;       // the OnChange handler
};

}  // namespace nuv
