// File: tools/nuvcalq/common.cpp
#include "common.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "progress.h"

namespace nuvcalq {

// The options that control how ReadTable parses the input file; --header and --no-header exclude
// each other.
void AddInputOptions(CLI::App* Sub, CommonOptions& O) {
  Sub->add_option("--format", O.FormatName, "input format instead of the file's extension")
      ->check(CLI::IsMember({"auto", "csv", "asc", "xml"}));
  Sub->add_flag("--header", O.Header, "the first CSV line holds the column names");
  Sub->add_flag("--no-header", O.NoHeader, "the first CSV line holds data")->excludes("--header");
  Sub->add_option("--delimiter", O.Delimiter, "CSV field delimiter (default: detected among , ; TAB |)");
  Sub->add_flag("-q,--quiet", O.Quiet, "no progress bar");
}

// FILE is required. --json and --csv exclude each other, and --plot exists only for commands that
// draw.
void AddCommonOptions(CLI::App* Sub, CommonOptions& O, bool Picture) {
  Sub->add_option("FILE", O.File, "input table: CSV, ASC (.asc) or table XML (.xml); - reads standard input")
      ->required();
  Sub->add_option("-c,--columns", O.Columns,
                  "columns: 1-based indices, ranges such as 2-5 and names, comma-separated "
                  "(default: every numeric column)");
  AddInputOptions(Sub, O);
  Sub->add_flag("--json", O.Json, "write one JSON object");
  Sub->add_flag("--csv", O.Csv, "write CSV")->excludes("--json");
  Sub->add_option("-o,--output", O.Output, "write the output to this file");
  if (Picture) Sub->add_option("--plot", O.Plot, "draw the picture into this SVG file");
}

Dataset LoadInput(const CommonOptions& O) {
  SetUpProgress(O.Quiet);
  CsvOptions Csv;
  // --header forces a header line, --no-header forbids one, and with neither the reader detects
  // it.
  Csv.Header = O.Header ? HeaderMode::Yes : O.NoHeader ? HeaderMode::No : HeaderMode::Detect;
  if (!O.Delimiter.empty()) {
    // "tab" and the two characters backslash-t both mean a tab. Any other value must be a single
    // character other than the quote or the newline.
    if (O.Delimiter == "tab" || O.Delimiter == "\\t") Csv.Delimiter = '\t';
    else if (O.Delimiter.size() == 1 && O.Delimiter != "\"" && O.Delimiter != "\n") Csv.Delimiter = O.Delimiter[0];
    else throw UsageError("--delimiter takes one character (or tab)");
  }
  // "auto" and any unlisted name leave the format to the file's extension.
  const Format F = O.FormatName == "csv" ? Format::Csv
                   : O.FormatName == "asc" ? Format::Asc
                   : O.FormatName == "xml" ? Format::Xml
                                           : Format::Auto;
  ProgressBar Bar("reading");
  // The callback updates the bar and checks for an interrupt each time the reader reports
  // progress.
  Dataset D = ReadTable(O.File, F, Csv, [&](double Fraction) {
    Bar.Set(Fraction);
    CheckInterrupted();
  });
  return D;
}

namespace {

// Strips spaces and tabs at both ends; a blank string yields an empty one, so " a b\t" becomes "a
// b".
std::string Trimmed(std::string s) {
  const auto b = s.find_first_not_of(" \t");
  const auto e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Accepts only plain digits, so signs, blanks and empty strings fail; from_chars also fails on a
// value that overflows size_t.
bool ParseIndex(const std::string& s, std::size_t& v) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

// The first 12 column names, followed by ", ..." when there are more; used in error messages.
std::string ColumnList(const Dataset& D) {
  std::string L;
  for (std::size_t c = 0; c < D.Columns.size() && c < 12; ++c) L += (c ? ", " : "") + D.Columns[c].Name;
  if (D.Columns.size() > 12) L += ", ...";
  return L;
}

}  // namespace

// An exact name match (after trimming) is tried before an index, so a column named "3" wins over
// column 3.
std::size_t FindColumn(const Dataset& D, const std::string& Raw) {
  const std::string Token = Trimmed(Raw);
  for (std::size_t c = 0; c < D.Columns.size(); ++c)
    if (D.Columns[c].Name == Token) return c;
  std::size_t Index = 0;
  if (ParseIndex(Token, Index)) {
    if (Index >= 1 && Index <= D.Columns.size()) return Index - 1;
    throw UsageError(D.Source + ": no column " + Token + " (the table has " + std::to_string(D.Columns.size()) +
                     " columns)");
  }
  throw UsageError(D.Source + ": no column '" + Token + "' (columns: " + ColumnList(D) + ")");
}

// An empty spec means every numeric column in table order. Otherwise items are used in the given
// order, duplicates included. "2-4,x" gives indices 1, 2, 3 and then x's index; an item such as
// "a-b" whose halves are not both numbers is looked up as a name.
std::vector<std::size_t> SelectColumns(const Dataset& D, const std::string& Spec) {
  std::vector<std::size_t> Cols;
  if (Trimmed(Spec).empty()) {
    for (std::size_t c = 0; c < D.Columns.size(); ++c)
      if (!D.Columns[c].IsText) Cols.push_back(c);
    if (Cols.empty()) throw DataError(D.Source + ": no numeric column");
    return Cols;
  }
  std::stringstream In(Spec);
  for (std::string Item; std::getline(In, Item, ',');) {
    Item = Trimmed(Item);
    const auto Dash = Item.find('-');
    std::size_t A = 0, B = 0;
    if (Dash != std::string::npos && ParseIndex(Item.substr(0, Dash), A) && ParseIndex(Item.substr(Dash + 1), B)) {
      if (A < 1 || B < A || B > D.Columns.size())
        throw UsageError(D.Source + ": column range " + Item + " is outside 1-" + std::to_string(D.Columns.size()));
      for (std::size_t c = A; c <= B; ++c) Cols.push_back(c - 1);
    } else {
      Cols.push_back(FindColumn(D, Item));
    }
  }
  return Cols;
}

// The error names the line of the first text cell when the reader recorded one, and otherwise says
// the column holds categories.
void RequireNumeric(const Dataset& D, std::size_t c) {
  const Column& Col = D.Columns[c];
  if (!Col.IsText) return;
  std::string Where = D.Source;
  if (Col.FirstTextLine > 0) Where += ":" + std::to_string(Col.FirstTextLine);
  const std::string What = Col.FirstTextLine > 0 ? "'" + Col.FirstText + "' is not a number"
                                                 : "holds categories, not numbers";
  throw DataError(Where + ": column " + std::to_string(c + 1) + " '" + Col.Name + "': " + What);
}

// A Max below Min is raised to Min, so passing 0 for Max asks for exactly Min columns.
void RequireColumnCount(const std::vector<std::size_t>& Cols, std::size_t Min, std::size_t Max, const char* What) {
  if (Max < Min) Max = Min;
  if (Cols.size() < Min || Cols.size() > Max) {
    const std::string Want = Min == Max ? std::to_string(Min) : std::to_string(Min) + " to " + std::to_string(Max);
    throw UsageError(std::string(What) + " needs " + Want + " column" + (Max == 1 ? "" : "s") + " in -c, got " +
                     std::to_string(Cols.size()));
  }
}

// Keeps only the rows with no NaN in any selected column and stores them column by column: column
// k takes Rows.size() consecutive values. With five rows and a NaN in the second, Kept becomes {0,
// 2, 3, 4} and 1 is returned.
std::size_t NumericBlock(const Dataset& D, const std::vector<std::size_t>& Cols, nuv::TMatrix& M,
                         std::vector<std::size_t>* Kept) {
  for (std::size_t c : Cols) RequireNumeric(D, c);
  std::vector<std::size_t> Rows;
  for (std::size_t r = 0; r < D.NRows; ++r) {
    bool Complete = true;
    for (std::size_t c : Cols) Complete = Complete && !std::isnan(D.Columns[c].Values[r]);
    if (Complete) Rows.push_back(r);
  }
  M.Resize(static_cast<int>(Cols.size()), static_cast<int>(Rows.size()));
  double* Store = M.Data();
  for (std::size_t k = 0; k < Cols.size(); ++k)
    for (std::size_t i = 0; i < Rows.size(); ++i) Store[k * Rows.size() + i] = D.Columns[Cols[k]].Values[Rows[i]];
  const std::size_t Skipped = D.NRows - Rows.size();
  if (Kept) *Kept = std::move(Rows);
  return Skipped;
}

// Drops the NaNs of one column and reports their count through Skipped.
std::vector<double> ColumnValues(const Dataset& D, std::size_t c, std::size_t& Skipped) {
  RequireNumeric(D, c);
  std::vector<double> V;
  V.reserve(D.NRows);
  for (double x : D.Columns[c].Values)
    if (!std::isnan(x)) V.push_back(x);
  Skipped = D.NRows - V.size();
  return V;
}

void RequireRows(const Dataset& D, std::size_t N, std::size_t Min, const std::string& What) {
  if (N < Min)
    throw DataError(D.Source + ": " + What + " needs at least " + std::to_string(Min) + " values, the data have " +
                    std::to_string(N));
}

// Standard input is named "-"; for a path, only the part after the last '/' is kept.
std::string DataName(const Dataset& D) {
  if (D.Source == "-") return "standard input";
  const std::size_t Slash = D.Source.find_last_of('/');
  return Slash == std::string::npos ? D.Source : D.Source.substr(Slash + 1);
}

// A missing or empty row name falls back to the 1-based row number.
std::string RowLabel(const Dataset& D, std::size_t Row) {
  if (Row < D.RowNames.size() && !D.RowNames[Row].empty()) return D.RowNames[Row];
  return std::to_string(Row + 1);
}

// The shortest form round-trips and is used for CSV; the other form uses 6 significant digits, so
// 1/3 becomes "0.333333". NaN gives an empty CSV field or "-" in text.
std::string FormatNumber(double v, bool Shortest) {
  if (std::isnan(v)) return Shortest ? "" : "-";
  char Buf[64];
  auto R = Shortest ? std::to_chars(Buf, Buf + sizeof Buf, v)
                    : std::to_chars(Buf, Buf + sizeof Buf, v, std::chars_format::general, 6);
  return std::string(Buf, R.ptr);
}

// The note appears only for a nonzero count, but the JSON always gets "skipped", even 0.
void NoteSkipped(Report& R, std::size_t N, const std::string& What) {
  if (N > 0) R.Notes.push_back("skipped " + std::to_string(N) + " " + What);
  R.Json["skipped"] = N;
}

// Quotes a field holding a comma, quote, CR or LF and doubles its quotes, so a"b becomes "a""b".
std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string q = "\"";
  for (char ch : s) {
    if (ch == '"') q += '"';
    q += ch;
  }
  return q + "\"";
}

namespace {

std::string CellText(const Cell& C, bool Shortest) {
  if (const auto* s = std::get_if<std::string>(&C)) return *s;
  return FormatNumber(std::get<double>(C), Shortest);
}

// Tables are separated by a blank line. A column is right-aligned when none of its data cells is
// text; columns beyond the header stay left-aligned.
void WriteText(std::ostream& Out, const Report& R) {
  bool First = true;
  for (const TextTable& T : R.Tables) {
    if (!First) Out << '\n';
    First = false;
    if (!T.Title.empty()) Out << T.Title << "\n\n";
    std::vector<std::vector<std::string>> Cells;
    Cells.push_back(T.Header);
    for (const auto& Row : T.Rows) {
      std::vector<std::string> Line;
      for (const Cell& C : Row) Line.push_back(CellText(C, false));
      Cells.push_back(std::move(Line));
    }
    std::vector<std::size_t> Width;
    std::vector<bool> Numeric(T.Header.size(), true);
    for (const auto& Row : T.Rows)
      for (std::size_t k = 0; k < Row.size() && k < Numeric.size(); ++k)
        if (std::holds_alternative<std::string>(Row[k])) Numeric[k] = false;
    for (const auto& Line : Cells)
      for (std::size_t k = 0; k < Line.size(); ++k) {
        if (Width.size() <= k) Width.push_back(0);
        Width[k] = std::max(Width[k], Line[k].size());
      }
    for (const auto& Line : Cells) {
      std::string Text;
      for (std::size_t k = 0; k < Line.size(); ++k) {
        const std::size_t Pad = Width[k] - Line[k].size();
        const bool Right = k < Numeric.size() && Numeric[k];
        if (k) Text += "  ";
        Text += Right ? std::string(Pad, ' ') + Line[k] : Line[k] + std::string(Pad, ' ');
      }
      // Removes the padding of the last column; an all-blank line becomes empty.
      Text.erase(Text.find_last_not_of(' ') + 1);
      Out << Text << '\n';
    }
  }
  if (!R.Notes.empty()) Out << '\n';
  for (const std::string& N : R.Notes) Out << "# " << N << '\n';
}

// CSV carries only the headers and rows: no titles or notes, and a blank line between tables.
void WriteCsv(std::ostream& Out, const Report& R) {
  bool First = true;
  for (const TextTable& T : R.Tables) {
    if (!First) Out << '\n';
    First = false;
    for (std::size_t k = 0; k < T.Header.size(); ++k) Out << (k ? "," : "") << CsvField(T.Header[k]);
    Out << '\n';
    for (const auto& Row : T.Rows) {
      for (std::size_t k = 0; k < Row.size(); ++k) Out << (k ? "," : "") << CsvField(CellText(Row[k], true));
      Out << '\n';
    }
  }
}

}  // namespace

// The whole output is built in memory first and then written in one piece.
void Emit(const Report& R, const CommonOptions& O) {
  std::ostringstream Text;
  if (O.Json) Text << R.Json.dump(2) << '\n';
  else if (O.Csv) WriteCsv(Text, R);
  else WriteText(Text, R);
  // The notes are written to standard error because the JSON and CSV writers leave them out;
  // --quiet suppresses them.
  if ((O.Json || O.Csv) && !O.Quiet)
    for (const std::string& N : R.Notes) std::cerr << "nuvcalq: " << N << '\n';
  if (O.Output.empty() || O.Output == "-") {
    std::cout << Text.str() << std::flush;
    return;
  }
  // Opened in binary mode so the output bytes are written unchanged; a failed flush turns into a
  // DataError.
  std::ofstream Out(O.Output, std::ios::binary);
  Out << Text.str();
  if (!Out.flush()) throw DataError(O.Output + ": cannot write");
}

// The example is shown in the help footer, and Action runs only when this subcommand is chosen.
CLI::App* AddCommand(CLI::App& App, const std::string& Name, const std::string& Description,
                     const std::string& Example, std::function<void()> Action) {
  CLI::App* Sub = App.add_subcommand(Name, Description);
  Sub->footer("\nExample:\n  " + Example);
  Sub->callback(std::move(Action));
  return Sub;
}

}  // namespace nuvcalq
