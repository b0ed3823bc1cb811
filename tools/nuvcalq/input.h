// File: tools/nuvcalq/input.h
// Reading data tables for nuvcalq: a streaming CSV reader (delimiter and header line
// detected, numbers parsed with std::from_chars, empty cells kept as missing values),
// and the library's ASC text and table XML through TDataTable.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nuvcalq {

// A failure that names the input, and where known its line and column:
// "data.csv:12: column 3 'x': 'abc' is not a number".
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr double Missing = std::numeric_limits<double>::quiet_NaN();

// One column of a table. A numeric column keeps its cells in Values (NaN = missing);
// a text column keeps them in Text ("" = missing) and Values is empty.
struct Column {
  std::string Name;
  std::vector<double> Values;
  std::vector<std::string> Text;
  bool IsText = false;
  // The first cell that made the column text (1-based line of the input, 0 = none).
  std::size_t FirstTextLine = 0;
  std::string FirstText;
};

struct Dataset {
  std::string Source;                  // the file name as given ("-" for standard input)
  std::vector<Column> Columns;
  std::vector<std::string> RowNames;   // empty when the input has none
  std::size_t NRows = 0;
  std::size_t FirstDataLine = 1;       // input line of row 1 (for messages)
};

enum class Format { Auto, Csv, Asc, Xml };
enum class HeaderMode { Detect, Yes, No };

struct CsvOptions {
  HeaderMode Header = HeaderMode::Detect;
  char Delimiter = 0;   // 0: detect among , ; TAB |
};

// What the detection saw at the start of a CSV text.
struct CsvLayout {
  char Delimiter = ',';
  bool HasHeader = false;
};

// Detects delimiter and header line from the first records of Text (options that are
// set override the detection). The delimiter is the one of , ; TAB | that occurs most
// often outside quotes in the first line (',' when none does); a header is present when
// some field of the first record is text while the same field of the second record is
// a number, or when the only record holds no number at all.
CsvLayout DetectCsvLayout(std::string_view Text, const CsvOptions& Options);

// Parses a whole CSV text held in memory (the entry point of the fuzz target and the
// tests); throws DataError naming Source.
Dataset ParseCsv(std::string_view Text, const CsvOptions& Options, const std::string& Source);

// Reads CSV from an open stream in blocks of a few MiB, never holding more than one
// block of text; Progress (may be empty) receives the bytes read so far.
Dataset ReadCsv(std::FILE* In, const CsvOptions& Options, const std::string& Source,
                const std::function<void(std::size_t)>& Progress);

// The format of Path by its extension (.asc, .xml; anything else is CSV), unless Wanted
// is not Auto.
Format FormatOf(const std::string& Path, Format Wanted);

// Reads Path ("-" = standard input) in its format. Throws DataError.
Dataset ReadTable(const std::string& Path, Format Wanted, const CsvOptions& Options,
                  const std::function<void(double)>& Progress);

// Parses a number the way the CSV reader does (blanks around allowed, a leading '+');
// false for anything else. Missing markers are not numbers.
bool ParseNumber(std::string_view Field, double& Value);
// Empty (after trimming blanks), "NA", "N/A", "NaN" or "nan".
bool IsMissingMarker(std::string_view Field);

}  // namespace nuvcalq
