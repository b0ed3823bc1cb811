/*
 * Carries out the shared range checks, random fillings, change notification and layer check of the
 * three- and four-dimensional arrays. Each range operation passes its own extent to
 * MakeValidIndexRange, and each filling covers the whole store before raising OnChange once.
 */
#include "nuv/matrix/TMatNDCore.h"

#include "nuv/matrix/MatCommon.h"

namespace nuv {

TMatNDCore::~TMatNDCore() = default;

void TMatNDCore::MakeValidColRange(int& LowCol, int& HighCol) const { MakeValidIndexRange(FNumX, LowCol, HighCol); }

void TMatNDCore::MakeValidRowRange(int& LowRow, int& HighRow) const { MakeValidIndexRange(FNumY, LowRow, HighRow); }

void TMatNDCore::MakeValidLayerRange(int& LowLayer, int& HighLayer) const {
  MakeValidIndexRange(FNumZ, LowLayer, HighLayer);
}

void TMatNDCore::FillRandomUniform(double RangeLow, double RangeHigh) {
  FillStoreUniform(Mat.data(), Mat.size(), RangeLow, RangeHigh);
  // Raised only after every cell is written, so a handler sees the finished filling.
  Changed();
}

void TMatNDCore::FillRandomGauss(double Mean, double StdDev) {
  FillStoreGauss(Mat.data(), Mat.size(), Mean, StdDev);
  Changed();
}

void TMatNDCore::Changed() {
  if (FOnChange) FOnChange(this);
}

void TMatNDCore::CheckLayer(int Layer) const {
  // Layers are 1-based, so 0 fails as well as any value above FNumZ.
  if (Layer < 1 || Layer > FNumZ)
    throw ENUVMatrixError(ComponentMessage(this, "specified layer beyond data range"));
}

}  // namespace nuv
