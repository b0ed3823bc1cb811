// Fuzz target: TDataTable::ImportFromCSV with every delimiter and header setting; a
// refused file must leave the table as it was.
// Options: bits 0-2 the delimiter ordinal (5-7 outside the enumeration); bit 3
// IncludeColHeaders; bit 4 IncludeRowHeaders.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TDataTable T;
  nuvfuzz::Prefill(T);
  const std::string Before = nuvfuzz::Fingerprint(T);
  const int Result = T.ImportFromCSV(nuvfuzz::ScratchFile(In.Body), static_cast<nuv::TCSVDelimiters>(In.Options & 7),
                                     In.Option(3), In.Option(4));
  NUV_FUZZ_CHECK(Result <= 0);
  NUV_FUZZ_CHECK(Result == 0 || nuvfuzz::Fingerprint(T) == Before);
  nuvfuzz::Exercise(T);
  return 0;
}
