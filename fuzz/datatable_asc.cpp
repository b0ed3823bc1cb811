// Fuzz target: the TDataTable ASC readers, ImportASC and ReadFromASC, from a file, a
// stream and the clipboard; a refused text must leave the table as it was.
// Options: bits 0-1 the source: 0 file, 1 stream, 2-3 clipboard; bit 2 ReadFromASC
// instead of ImportASC, with PosX = bits 3-4, PosY = bits 5-6 and ReplaceIDs = bit 7.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TDataTable T;
  nuvfuzz::Prefill(T);
  const std::string Before = nuvfuzz::Fingerprint(T);
  const int PosX = (In.Options >> 3) & 3, PosY = (In.Options >> 5) & 3;
  const bool Read = In.Option(2), ReplaceIDs = In.Option(7);
  const auto Run = [&](auto Source) {
    return Read ? T.ReadFromASC(Source, PosX, PosY, ReplaceIDs) : T.ImportASC(Source);
  };
  int Result = 0;
  switch (In.Options & 3) {
    case 0:
      Result = Run(nuvfuzz::ScratchFile(In.Body));
      break;
    case 1: {
      nuv::TMemoryStream S;
      S.Write(In.Body.data(), static_cast<int64_t>(In.Body.size()));
      S.SetPosition(0);
      Result = Run(static_cast<nuv::TStream*>(&S));
      NUV_FUZZ_CHECK(S.Position() <= S.Size() && (Result == 0 || S.Position() == 0));
      break;
    }
    default: {
      nuv::TClipboard C;
      C.SetAsText(In.Body);
      Result = Run(&C);
    }
  }
  NUV_FUZZ_CHECK(Result <= 0);
  NUV_FUZZ_CHECK(Result == 0 || nuvfuzz::Fingerprint(T) == Before);
  nuvfuzz::Exercise(T);
  return 0;
}
