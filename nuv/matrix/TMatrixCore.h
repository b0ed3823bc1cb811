// File: nuv/matrix/TMatrixCore.h
// TMatrixCore<Derived>: what the two-dimensional matrices TMatrix and TIntMatrix share
// beyond their elements: the extents, the identifier, the range rule and the resizing
// forms built on Derived's Resize and Fill. Instantiated for those two only.
#pragma once

#include <string>

#include "nuv/base/TChangingComponent.h"

namespace nuv {

// The size, identifier and ranges shared by TMatrix and TIntMatrix (Derived).
template <class Derived>
class NUV_API TMatrixCore : public TChangingComponent {
 public:
  ~TMatrixCore() override;

  // ---- size ----
  int NrOfColumns() const { return FNCol; }
  int NrOfRows() const { return FNRow; }
  // A negative value counts as 0; Resize(value, NrOfRows) (resp. (NrOfColumns, value)).
  void SetNrOfColumns(int Value);
  void SetNrOfRows(int Value);
  // Resize, then Fill(0) when Resize returned true.
  bool ResizeAndClear(int Nc, int Nr);

  const std::string& DataID() const { return FDataID; }
  void SetDataID(const std::string& Value) { FDataID = Value; }

  // ---- ranges (1-based, inclusive) ----
  // (0, 0) gives the whole extent; otherwise, in this order: low <= 0 becomes 1, low
  // above the extent the extent, high <= 0 becomes 1, high above the extent the
  // extent, and a reversed pair is exchanged. With an extent of 0 the result is
  // always the empty range (1, 0), so that a loop from low to high does nothing.
  void MakeValidColRange(int& LowCol, int& HighCol) const;
  void MakeValidRowRange(int& LowRow, int& HighRow) const;

 protected:
  // A 1 x 1 matrix owned by AOwner (none when null).
  explicit TMatrixCore(TComponent* AOwner) : TChangingComponent(AOwner) {}

  int FNCol = 1;         // number of columns
  int FNRow = 1;         // number of rows
  std::string FDataID;   // the identifier (DataID)
};

}  // namespace nuv
