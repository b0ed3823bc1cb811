// Quickstart: fill a vector with random numbers, check-sum it, store it as a stream
// record and as a text file, and read both back.
#include <cstdio>
#include <memory>

#include "nuv/nuvcalqpack.h"

int main(int, char**) {
  using namespace nuv;
  // A fixed seed makes the random contents the same on every run.
  RandSeed(2026);
  TVector Source;
  Source.SetName("Source");
  Source.Resize(1000);
  Source.FillRandomUniform(-1.0, 1.0);
  std::printf("vector of %d elements, length %.6f\n", Source.NrOfElem(), Source.Leng());
  std::printf("check sum %s\n", Source.CRCofData().c_str());

  // Stream starts null and SaveToStream sets it; Owned then takes it over, so it is deleted when
  // main returns.
  TMemoryStream* Stream = nullptr;
  Source.SaveToStream(Stream, 0, 0);
  std::unique_ptr<TMemoryStream> Owned(Stream);
  std::printf("stream record: %lld bytes\n", static_cast<long long>(Stream->Size()));
  // Writing left the position at the end of the record, so the read must start back at zero.
  Stream->SetPosition(0);
  TVector FromStream;
  const bool StreamOk = FromStream.LoadFromStream(Stream, true);
  std::printf("read back from the stream: %s, %d elements, check sum %s\n", StreamOk ? "ok" : "FAILED",
              FromStream.NrOfElem(), FromStream.CRCofData() == Source.CRCofData() ? "equal" : "DIFFERENT");

  const char* FileName = "quickstart_vector.txt";
  const bool Stored = Source.StoreOnFile(1, Source.NrOfElem(), -2, FileName);
  TVector FromFile;
  // The file is read only when storing succeeded.
  const bool FileOk = Stored && FromFile.LoadFromFile(FileName, true);
  std::printf("text file %s: %s, %d elements, check sum %s\n", FileName, FileOk ? "ok" : "FAILED",
              FromFile.NrOfElem(), FromFile.CRCofData() == Source.CRCofData() ? "equal" : "DIFFERENT");
  DeleteFile(FileName);
  // Exit code 0 needs both reads and an equal check sum for the file copy; the stream copy's check
  // sum only affects the printed line.
  return StreamOk && FileOk && FromFile.CRCofData() == Source.CRCofData() ? 0 : 1;
}
