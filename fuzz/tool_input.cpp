// Fuzz target: the command-line tool's input reading. CSV text goes through the
// in-memory parser and, when asked, through the streaming file reader, which must
// agree with it to the bit (or fail with the same message); ASC and table XML go
// through the file reader. Every table read must be whole: each column as long as
// the table, numeric or text but not both.
// Options: bits 0-1 the format (0-1 CSV, 2 ASC, 3 XML); bits 2-3 the header setting
// (detect, yes, no, detect); bits 4-6 the delimiter (detected, or one of , ; TAB | SPACE
// CR .); bit 7 also reads the CSV through the file reader.
#include <cmath>
#include <cstring>
#include <optional>

#include "FuzzCommon.h"
#include "input.h"

namespace {

using nuvcalq::Dataset;

// Checks a table the reader returned and reads one statistic of it.
void ExerciseTable(const Dataset& D) {
  NUV_FUZZ_CHECK(D.FirstDataLine >= 1);
  NUV_FUZZ_CHECK(D.RowNames.empty() || D.RowNames.size() == D.NRows);
  double Sum = 0;
  for (const nuvcalq::Column& C : D.Columns) {
    if (C.IsText) {
      NUV_FUZZ_CHECK(C.Values.empty() && C.Text.size() == D.NRows);
    } else {
      NUV_FUZZ_CHECK(C.Text.empty() && C.Values.size() == D.NRows);
      for (const double v : C.Values)
        if (!std::isnan(v)) Sum += v;
    }
  }
  (void)Sum;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameTable(const Dataset& A, const Dataset& B) {
  if (A.NRows != B.NRows || A.FirstDataLine != B.FirstDataLine || A.RowNames != B.RowNames ||
      A.Columns.size() != B.Columns.size())
    return false;
  for (size_t c = 0; c < A.Columns.size(); ++c) {
    const nuvcalq::Column& X = A.Columns[c];
    const nuvcalq::Column& Y = B.Columns[c];
    if (X.Name != Y.Name || X.IsText != Y.IsText || X.Text != Y.Text || X.Values.size() != Y.Values.size())
      return false;
    for (size_t r = 0; r < X.Values.size(); ++r)
      if (!SameBits(X.Values[r], Y.Values[r])) return false;
  }
  return true;
}

// The table a reader returns, or the message it fails with.
struct TOutcome {
  std::optional<Dataset> Table;
  std::string Error;
};

template <class TRead>
TOutcome Outcome(TRead Read) {
  TOutcome O;
  try {
    O.Table = Read();
    ExerciseTable(*O.Table);
  } catch (const nuvcalq::DataError& E) {
    O.Error = E.what();
    NUV_FUZZ_CHECK(!O.Error.empty());
  }
  return O;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  static constexpr nuvcalq::Format Formats[] = {nuvcalq::Format::Csv, nuvcalq::Format::Csv,
                                               nuvcalq::Format::Asc, nuvcalq::Format::Xml};
  static constexpr nuvcalq::HeaderMode Headers[] = {nuvcalq::HeaderMode::Detect, nuvcalq::HeaderMode::Yes,
                                                   nuvcalq::HeaderMode::No, nuvcalq::HeaderMode::Detect};
  static constexpr char Delimiters[] = {0, ',', ';', '\t', '|', ' ', '\r', '.'};
  const nuvcalq::Format Wanted = Formats[In.Options & 3];
  nuvcalq::CsvOptions Options;
  Options.Header = Headers[(In.Options >> 2) & 3];
  Options.Delimiter = Delimiters[(In.Options >> 4) & 7];

  const std::string& Path = nuvfuzz::ScratchFile(In.Body);
  if (Wanted != nuvcalq::Format::Csv) {
    Outcome([&] { return nuvcalq::ReadTable(Path, Wanted, Options, {}); });
    return 0;
  }
  const nuvcalq::CsvLayout Layout = nuvcalq::DetectCsvLayout(In.Body, Options);
  NUV_FUZZ_CHECK(Options.Delimiter == 0 ? Layout.Delimiter != 0 && std::strchr(",;\t|", Layout.Delimiter) != nullptr
                                        : Layout.Delimiter == Options.Delimiter);
  const TOutcome Memory = Outcome([&] { return nuvcalq::ParseCsv(In.Body, Options, Path); });
  if (!In.Option(7)) return 0;
  const TOutcome File = Outcome([&] { return nuvcalq::ReadTable(Path, Wanted, Options, {}); });
  if (Memory.Table && Memory.Table->Columns.empty()) {
    NUV_FUZZ_CHECK(File.Error == Path + ": no data");
  } else if (Memory.Table) {
    NUV_FUZZ_CHECK(File.Table && SameTable(*Memory.Table, *File.Table));
  } else {
    NUV_FUZZ_CHECK(File.Error == Memory.Error);
  }
  return 0;
}
