// Fuzz target: TVector::LoadFromFile, the vector text file and the file of bare numbers.
// Options: bit 0 AdjustVectorSize; bit 1 AutoDetect (bare numbers).
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TVector V;
  V.Resize(3);
  V.Fill(-1.5);
  const std::string& Path = nuvfuzz::ScratchFile(In.Body);
  if (In.Option(1))
    V.LoadFromFile(Path, In.Option(0), true);
  else
    V.LoadFromFile(Path, In.Option(0));
  nuvfuzz::Exercise(V);
  return 0;
}
