// Fuzz target: TIntVector::LoadFromFile, the integer vector text file.
// Options: bit 0 AdjustVectorSize.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TIntVector V;
  V.Resize(3);
  V.Fill(-7);
  V.LoadFromFile(nuvfuzz::ScratchFile(In.Body), In.Option(0));
  nuvfuzz::Exercise(V);
  return 0;
}
