// The main of a replay program: feeds every file of the folders (or the files) named on
// the command line, in name order, to the fuzz target's LLVMFuzzerTestOneInput, so
// that a known input that breaks a reader fails a test. A missing folder is passed
// over. Fails when an input makes the target hold more than 64 MB at once, or when
// there was no input at all.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PeakMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

constexpr size_t kPeakLimit = size_t(64) << 20;

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> Inputs;
  for (int a = 1; a < argc; ++a) {
    const fs::path Arg = argv[a];
    if (fs::is_directory(Arg)) {
      for (const fs::directory_entry& E : fs::directory_iterator(Arg))
        if (E.is_regular_file()) Inputs.push_back(E.path());
    } else if (fs::is_regular_file(Arg)) {
      Inputs.push_back(Arg);
    }
  }
  std::sort(Inputs.begin(), Inputs.end());
  size_t Largest = 0;
  for (const fs::path& Path : Inputs) {
    std::ifstream In(Path, std::ios::binary);
    const std::string Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "%s\n", Path.string().c_str());
    nuvfuzz::ResetPeak();
    const size_t Base = nuvfuzz::HeldBytes();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
    const size_t Peak = nuvfuzz::PeakBytes() - Base;
    Largest = std::max(Largest, Peak);
    if (Peak > kPeakLimit) {
      std::fprintf(stderr, "%s: the target held %zu bytes at once\n", Path.string().c_str(), Peak);
      return 1;
    }
  }
  std::printf("replayed %zu inputs; largest peak %zu KB\n", Inputs.size(), Largest >> 10);
  return Inputs.empty() ? 1 : 0;
}
