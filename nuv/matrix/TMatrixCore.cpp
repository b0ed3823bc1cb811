#include "nuv/matrix/TMatrixCore.h"

#include <algorithm>

#include "nuv/matrix/MatCommon.h"
#include "nuv/matrix/TIntMatrix.h"
#include "nuv/matrix/TMatrix.h"

namespace nuv {

template <class Derived>
TMatrixCore<Derived>::~TMatrixCore() = default;

template <class Derived>
void TMatrixCore<Derived>::SetNrOfColumns(int Value) {
  static_cast<Derived*>(this)->Resize(std::max(Value, 0), FNRow);
}

template <class Derived>
void TMatrixCore<Derived>::SetNrOfRows(int Value) {
  static_cast<Derived*>(this)->Resize(FNCol, std::max(Value, 0));
}

template <class Derived>
bool TMatrixCore<Derived>::ResizeAndClear(int Nc, int Nr) {
  Derived* Self = static_cast<Derived*>(this);
  const bool Result = Self->Resize(Nc, Nr);
  if (Result) Self->Fill(0);
  return Result;
}

template <class Derived>
void TMatrixCore<Derived>::MakeValidColRange(int& LowCol, int& HighCol) const {
  MakeValidIndexRange(FNCol, LowCol, HighCol);
}

template <class Derived>
void TMatrixCore<Derived>::MakeValidRowRange(int& LowRow, int& HighRow) const {
  MakeValidIndexRange(FNRow, LowRow, HighRow);
}

template class TMatrixCore<TMatrix>;
template class TMatrixCore<TIntMatrix>;

}  // namespace nuv
