// File: tools/nuvcalq/convert.cpp
// convert IN OUT: between CSV, the library's ASC text and the table XML. ASC and XML
// are written by TDataTable; CSV holds names in the first line, missing cells empty.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "commands.h"
#include "nuv/Nuv_datatable.h"
#include "nuv/platform/Streams.h"

namespace nuvcalq {

namespace {

struct ConvertOptions {
  std::string Out;
  std::string To = "auto";
} VOpt;

// Builds the whole CSV text in memory: a header line of column names, then one line per row. When
// the input has row names, an extra first column headed "name" holds them, and that is why the
// comma test is `k || Names`: only the very first field of a line has no comma before it. For
// example, columns a and b with row names give the header "name,a,b". Text cells go through
// CsvField, and numbers go through FormatNumber with Shortest set.
std::string CsvText(const Dataset& D, const std::vector<std::size_t>& Cols) {
  const auto& Field = CsvField;
  const bool Names = !D.RowNames.empty();
  std::string T = Names ? "name" : "";
  for (std::size_t k = 0; k < Cols.size(); ++k) T += (k || Names ? "," : "") + Field(D.Columns[Cols[k]].Name);
  T += '\n';
  for (std::size_t r = 0; r < D.NRows; ++r) {
    if (Names) T += Field(D.RowNames[r]);
    for (std::size_t k = 0; k < Cols.size(); ++k) {
      const Column& C = D.Columns[Cols[k]];
      if (k || Names) T += ',';
      T += C.IsText ? Field(C.Text[r]) : FormatNumber(C.Values[r], true);
    }
    T += '\n';
  }
  return T;
}

// The chosen columns as a data table: text columns nominal with their labels, missing
// cells empty (state 2).
void FillTable(const Dataset& D, const std::vector<std::size_t>& Cols, nuv::TDataTable& T, bool Asc) {
  // Resize takes the column count first and then the row count. The table is addressed from 1,
  // which is why c is k + 1 and rr is r + 1 below.
  T.Resize(static_cast<int>(Cols.size()), static_cast<int>(D.NRows));
  for (std::size_t k = 0; k < Cols.size(); ++k) {
    const Column& C = D.Columns[Cols[k]];
    const int c = static_cast<int>(k + 1);
    T.SetColName(c, C.Name);
    if (C.IsText) {
      // ASC holds only numbers, so a text column is refused before any of its cells are written.
      if (Asc) throw DataError(D.Source + ": column '" + C.Name + "' holds text, which the ASC format cannot carry");
      T.SetMScaleType(c, nuv::TMScaleType::stNominal);
    }
    for (std::size_t r = 0; r < D.NRows; ++r) {
      const int rr = static_cast<int>(r + 1);
      // A cell counts as missing when its text is empty or its number is NaN. Such a cell is
      // refused for ASC and stays empty for XML.
      const bool Absent = C.IsText ? C.Text[r].empty() : std::isnan(C.Values[r]);
      if (Absent) {
        if (Asc)
          throw DataError(D.Source + ":" + std::to_string(D.FirstDataLine + r) + ": column '" + C.Name +
                          "': a missing cell, which the ASC format cannot carry");
        T.SetCellState(c, rr, 2);
      } else if (C.IsText) {
        // Looks the label up among the column's nominal IDs first, so repeated labels share one
        // ID. A result of 0 or less means the label is new, and it is added. If adding also gives
        // 0 or less, the MaxNominalIDs limit has been reached. The cell stores the ID, not the
        // text.
        int Id = T.OrdinalOfNominalID(c, C.Text[r], false);
        if (Id <= 0) Id = T.AddNominalID(c, C.Text[r]);
        if (Id <= 0)
          throw DataError(D.Source + ": column '" + C.Name + "' has more than " +
                          std::to_string(nuv::MaxNominalIDs) + " categories");
        T.NumericData->SetElem(c, rr, Id);
      } else {
        T.NumericData->SetElem(c, rr, C.Values[r]);
      }
    }
  }
  // The loop runs over RowNames, so an input without row names leaves the table's row names unset.
  for (std::size_t r = 0; r < D.RowNames.size(); ++r) T.SetRowName(static_cast<int>(r + 1), D.RowNames[r]);
}

void RunConvert(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  std::vector<std::size_t> Cols;
  // Without -c every column is kept, text columns included. This differs from SelectColumns, where
  // an empty spec gives only the numeric columns.
  if (O.Columns.empty())
    for (std::size_t c = 0; c < D.Columns.size(); ++c) Cols.push_back(c);
  else
    Cols = SelectColumns(D, O.Columns);
  // An explicit --to wins. Otherwise "-" (standard output) gets CSV, and any other path gets
  // FormatOf of its extension. For example, OUT "iris.xml" with --to auto is written as XML.
  const Format To = VOpt.To == "csv" ? Format::Csv : VOpt.To == "asc" ? Format::Asc : VOpt.To == "xml" ? Format::Xml
                    : VOpt.Out == "-" ? Format::Csv : FormatOf(VOpt.Out, Format::Auto);
  std::string Text;
  if (To == Format::Csv) {
    Text = CsvText(D, Cols);
  } else {
    nuv::TDataTable T;
    FillTable(D, Cols, T, To == Format::Asc);
    nuv::TMemoryStream S;
    bool Ok = true;
    // The ASC export returns a string, and the code treats an empty string as success. The XML
    // writer returns a bool.
    if (To == Format::Asc) Ok = T.ExportAsASC(&S, -1).empty();
    else Ok = T.WriteToXMLStream(&S, true, -1, "");
    if (!Ok) throw DataError(VOpt.Out + ": the table could not be written");
    // Copies the memory stream's bytes into Text, so both branches end with the same kind of
    // result to write.
    Text.assign(reinterpret_cast<const char*>(S.Memory()), static_cast<std::size_t>(S.Size()));
  }
  if (VOpt.Out == "-") {
    std::cout << Text << std::flush;
    return;
  }
  // Binary mode writes the text's line ends unchanged, with no newline translation.
  std::ofstream Out(VOpt.Out, std::ios::binary);
  Out << Text;
  // A file that failed to open leaves the stream failed, so this one check catches both a failed
  // open and a failed write.
  if (!Out.flush()) throw DataError(VOpt.Out + ": cannot write");
}

}  // namespace

// Only the input options are added here, not AddCommonOptions, so convert has no --json, --csv, -o
// or --plot options. OUT is positional instead. The action lambda captures O by reference, so O
// must outlive the parsing and the run.
void AddConvertCommand(CLI::App& App, CommonOptions& O) {
  auto* Sub = AddCommand(App, "convert",
                         "Converts a table between CSV, ASC (.asc: numbers only, no missing cells) and table XML "
                         "(.xml: text columns become nominal with their labels, missing cells stay empty), by "
                         "OUT's extension or --to; - writes standard output (CSV unless --to says otherwise). "
                         "-c chooses columns (default all).",
                         "nuvcalq convert examples/pca/iris.csv iris.xml", [&O] { RunConvert(O); });
  Sub->add_option("FILE", O.File, "input table (CSV, .asc or .xml; - reads standard input)")->required();
  Sub->add_option("OUT", VOpt.Out, "output file (- for standard output)")->required();
  Sub->add_option("--to", VOpt.To, "output format: csv, asc or xml (default: by OUT's extension)")
      ->check(CLI::IsMember({"auto", "csv", "asc", "xml"}));
  Sub->add_option("-c,--columns", O.Columns, "columns to keep (default all)");
  AddInputOptions(Sub, O);
}

}  // namespace nuvcalq
