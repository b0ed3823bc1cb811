// File: tools/nuvcalq/common.h
// What every nuvcalq command shares: the input, column, output and picture options,
// column selection, the numeric block of the chosen columns, the report (text table,
// CSV or JSON) and the errors with their exit codes.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "input.h"
#include "nuv/matrix/TMatrix.h"

namespace nuvcalq {

using json = nlohmann::ordered_json;

// A wrong command line (exit 2). Data problems throw DataError (exit 1).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options of every command.
struct CommonOptions {
  std::string File;
  std::string FormatName = "auto";   // auto, csv, asc, xml
  bool Header = false, NoHeader = false;
  std::string Delimiter;
  std::string Columns;
  bool Json = false, Csv = false;
  std::string Output;
  std::string Plot;
  bool Quiet = false;
};

// Adds the input format, header, delimiter and --quiet options to Sub.
void AddInputOptions(CLI::App* Sub, CommonOptions& O);
// A CSV field, quoted when it holds a comma, quote or line end.
std::string CsvField(const std::string& s);
// Adds FILE, -c and the input, column, output and (with Picture) --plot options to Sub.
void AddCommonOptions(CLI::App* Sub, CommonOptions& O, bool Picture);

// Reads the command's input file (with progress on a large file).
Dataset LoadInput(const CommonOptions& O);

// Column indices (0-based) of Spec: comma-separated 1-based indices, ranges a-b and
// names; an empty Spec gives every numeric column. Unknown columns are a UsageError.
std::vector<std::size_t> SelectColumns(const Dataset& D, const std::string& Spec);
// One column by index or name.
std::size_t FindColumn(const Dataset& D, const std::string& Token);
// Throws DataError when column c holds text, naming the first cell that is not a number.
void RequireNumeric(const Dataset& D, std::size_t c);
// Throws UsageError unless Count columns were chosen (Min..Max when Max > Min).
void RequireColumnCount(const std::vector<std::size_t>& Cols, std::size_t Min, std::size_t Max, const char* What);

// The rows that have a number in every column of Cols, as a matrix (one column per
// chosen column); Kept receives their 0-based row numbers; returns how many rows were
// skipped for a missing value.
std::size_t NumericBlock(const Dataset& D, const std::vector<std::size_t>& Cols, nuv::TMatrix& M,
                         std::vector<std::size_t>* Kept = nullptr);
// The values of one column without its missing cells; Skipped receives their number.
std::vector<double> ColumnValues(const Dataset& D, std::size_t c, std::size_t& Skipped);
// Throws DataError when fewer than Min values are left.
void RequireRows(const Dataset& D, std::size_t N, std::size_t Min, const std::string& What);

// A label of every row: the input's row names, else the row numbers 1..n.
std::string RowLabel(const Dataset& D, std::size_t Row);

// The data's name in a picture's title: the file name without its folders
// ("standard input" for -), so a picture does not depend on where the file lies.
std::string DataName(const Dataset& D);

// ---- results ----
using Cell = std::variant<std::string, double>;

struct TextTable {
  std::string Title;
  std::vector<std::string> Header;
  std::vector<std::vector<Cell>> Rows;
};

struct Report {
  json Json = json::object();
  std::vector<TextTable> Tables;
  std::vector<std::string> Notes;   // printed under the text tables, on stderr otherwise
};

// Writes the report as aligned text, CSV or JSON to standard output or -o FILE.
void Emit(const Report& R, const CommonOptions& O);

// Number text of the tables: 6 significant digits (text) or the shortest round trip (CSV).
std::string FormatNumber(double v, bool Shortest);

// "skipped N rows with missing values" note, when N > 0.
void NoteSkipped(Report& R, std::size_t N, const std::string& What = "rows with a missing value");

// Registers a subcommand of App with a description, an example line for the end of its
// help, and the action run when it is chosen.
CLI::App* AddCommand(CLI::App& App, const std::string& Name, const std::string& Description,
                     const std::string& Example, std::function<void()> Action);

}  // namespace nuvcalq
