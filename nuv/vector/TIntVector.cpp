/*
 * Integer vector built on TVectorOf<int>; StoreOnFile writes the values through StoreValues with
 * precision 0.
 */
#include "nuv/vector/TIntVector.h"

namespace nuv {

TIntVector::TIntVector(TComponent* AOwner) : TVectorOf<int>(AOwner) {}

TIntVector::~TIntVector() = default;

bool TIntVector::StoreOnFile(int FirstElem, int LastElem, const std::string& FileName) const {
  return StoreValues(FirstElem, LastElem, 0, FileName);
}

}  // namespace nuv
