#include "nuv/base/Strings.h"

#include "nuv/platform/Runtime.h"

namespace nuv {

std::string strff(double Value, int Width, int Decimals) {
  return FormatReal(Value, Width, Decimals < 0 ? 0 : Decimals);
}

}  // namespace nuv
