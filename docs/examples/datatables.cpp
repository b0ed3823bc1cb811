// A data table with names, a categorical column and an empty cell: statistics over
// the valid cells and the round trips through the CSV, ASC and XML texts. Files go to
// a fresh folder under the system's temporary directory.
#include "guide.h"
#include "nuv/nuvcalqpack.h"

#include <filesystem>

using guide::Check;
using guide::Near;

int main() {
  using namespace nuv;
  namespace fs = std::filesystem;
  const fs::path Folder = fs::temp_directory_path() / "nuvcalqpack-guide-datatables";
  fs::remove_all(Folder);
  fs::create_directories(Folder);

  // [build]
  TDataTable Table;
  Table.Resize(3, 5);  // 3 columns (variables) x 5 rows (objects)
  Table.SetComment("five flowers");
  Table.SetColName(1, "length");
  Table.SetColName(2, "width");
  Table.SetColName(3, "species");
  Table.SetMScaleType(3, TMScaleType::stNominal);  // categories stored as ordinals 1..50
  const double Length[5] = {5.1, 4.9, 7.0, 6.4, 6.3};
  const double Width[5] = {3.5, 3.0, 3.2, 3.2, 3.3};
  const char* Species[5] = {"setosa", "setosa", "versicolor", "versicolor", "virginica"};
  for (int r = 1; r <= 5; ++r) {
    Table.SetRowName(r, "flower " + std::to_string(r));
    Table.SetElem(1, r, Length[r - 1]);
    Table.SetElem(2, r, Width[r - 1]);
    Table.SetElemNominal(3, r, Species[r - 1]);  // a new label takes the next free slot
  }
  Table.SetIsEmpty(2, 4, true);  // the width of flower 4 was not measured
  Check(Table.Elem(3, 3) == 2 && Table.ElemNominal(3, 5) == "virginica", "labels and their ordinals");
  // [build]

  // [statistics]
  // Statistics over the numeric cells skip the empty one.
  double Mean = 0, Variance = 0;
  const int n = Table.MeanVarOfNumCells(2, 1, 2, 5, Mean, Variance);  // column 2, rows 1..5
  Check(n == 4, "four valid widths");
  Near(Mean, (3.5 + 3.0 + 3.2 + 3.3) / 4, 1e-12, "mean width");
  // The values themselves live in a TMatrix: Table.NumericData->Elem(column, row).
  Near(Table.NumericData->Elem(1, 3), 7.0, 0, "cell (1, 3) of the value matrix");
  // [statistics]

  // [csv]
  const std::string Csv = (Folder / "flowers.csv").string();
  // Precision 1, comma, column headers and row headers; "" means success.
  Check(Table.ExportAsCSV(Csv, 1, TCSVDelimiters::csvComma, true, true).empty(), "CSV written");
  TDataTable FromCsv;
  Check(FromCsv.ImportFromCSV(Csv, TCSVDelimiters::csvUnknown, true, true) == 0, "CSV read, delimiter detected");
  Check(FromCsv.NrOfColumns() == 3 && FromCsv.NrOfRows() == 5, "3 x 5 again");
  Check(FromCsv.ColName(3) == "species" && FromCsv.RowName(2) == "flower 2", "names kept");
  Check(FromCsv.MScaleType(3) == TMScaleType::stNominal && FromCsv.ElemNominal(3, 3) == "versicolor",
        "a text column becomes nominal");
  Check(FromCsv.IsEmpty(2, 4), "an empty field gives an empty cell");
  // [csv]

  // [xml]
  const std::string Xml = (Folder / "flowers.xml").string();
  // Precision -1: the shortest text that reads back as the same double.
  Check(Table.SaveAsXMLFile(Xml, -1, "flowers"), "XML written");
  TDataTable FromXml;
  Check(FromXml.LoadFromXMLFile(Xml, "flowers"), "XML read");
  Check(FromXml.NumericData->CRCofData() == Table.NumericData->CRCofData(), "values identical (check sums)");
  Check(FromXml.CRCofCellStates() == Table.CRCofCellStates(), "cell states identical");
  Check(FromXml.CRCofNamesAndAttributes() == Table.CRCofNamesAndAttributes(), "names, labels, scales identical");
  // [xml]

  // [asc]
  const std::string Asc = (Folder / "flowers.asc").string();
  Check(Table.ExportAsASC(Asc, 2).empty(), "ASC written");
  TDataTable FromAsc;
  Check(FromAsc.ImportASC(Asc) == 0, "ASC read");
  Check(FromAsc.Comment() == "five flowers" && FromAsc.ColName(1) == "length", "comment and names kept");
  Near(FromAsc.Elem(1, 4), 6.4, 1e-12, "a value kept (two decimals)");
  // [asc]

  fs::remove_all(Folder);
  return guide::Result();
}
