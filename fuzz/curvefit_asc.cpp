// Fuzz target: TCurveFit::ImportASC, the two-column ASC file. A column count other
// than 2 is refused with the library's exception; any other failure is a negative
// result.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TCurveFit F;
  F.EnterStatValue(1.0, 2.0);
  int Result = 0;
  try {
    Result = F.ImportASC(nuvfuzz::ScratchFile(In.Body));
  } catch (const nuv::ENUVMath2Error&) {
  }
  NUV_FUZZ_CHECK(Result <= 0);
  nuvfuzz::Exercise(F);
  return 0;
}
