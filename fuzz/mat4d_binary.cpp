// Fuzz target: TMat4D::ReadBinaryHeader and TMat4D::LoadBinary with a slot selection,
// the 4-D block file. The file operations report failures as exceptions of the library;
// a refused file must leave the array as it was.
// Options: bits 0-2 TSlotStart + 1 (-1..6); bits 3-5 TSlotEnd + 1.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  const std::string& Path = nuvfuzz::ScratchFile(In.Body);
  nuv::TMat4D M;
  nuvfuzz::Prefill(M);
  int Nc = 0, Nr = 0, Nl = 0, Nt = 0;
  std::string DataID;
  try {
    M.ReadBinaryHeader(Path, Nc, Nr, Nl, Nt, DataID);
  } catch (const nuv::Exception&) {
  }
  const std::string Before = nuvfuzz::Fingerprint(M);
  try {
    M.LoadBinary(Path, (In.Options & 7) - 1, ((In.Options >> 3) & 7) - 1);
    NUV_FUZZ_CHECK(M.NrOfColumns() == Nc && M.NrOfRows() == Nr && M.NrOfLayers() == Nl);
    NUV_FUZZ_CHECK(M.NrOfTimeSlots() <= Nt && M.DataID() == DataID);
  } catch (const nuv::Exception&) {
    NUV_FUZZ_CHECK(nuvfuzz::Fingerprint(M) == Before);
  }
  nuvfuzz::Exercise(M);
  return 0;
}
