// Principal component analysis of Fisher's iris measurements (150 flowers, four
// variables in cm; iris.csv beside this file, public domain): the data go into a
// TDataTable, CalcPrincComp decomposes their covariance and their correlation
// matrix, and the normalised eigenvalues and the loadings (eigenvector components)
// are printed as tables.
//
// Usage: pca [folder of iris.csv]
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nuv/nuvcalqpack.h"

namespace {

// Reads a CSV file with one header line of names and rows of numbers.
bool ReadCsv(const std::string& FileName, std::vector<std::string>& Names, std::vector<std::vector<double>>& Rows) {
  std::ifstream In(FileName);
  std::string Line;
  if (!In || !std::getline(In, Line)) return false;
  std::stringstream Header(Line);
  for (std::string Name; std::getline(Header, Name, ',');) Names.push_back(Name);
  while (std::getline(In, Line)) {
    if (Line.empty() || Line == "\r") continue;
    std::stringstream Fields(Line);
    std::vector<double> Row;
    for (std::string Field; std::getline(Fields, Field, ',');) {
      try {
        Row.push_back(std::stod(Field));
      } catch (const std::exception&) {
        return false;
      }
    }
    if (Row.size() != Names.size()) return false;
    Rows.push_back(Row);
  }
  return !Rows.empty();
}

// Runs one analysis and prints its two tables; false when CalcPrincComp failed.
bool Analyse(nuv::TDataTable& Table, int CovarMode, const char* Title) {
  using namespace nuv;
  const int NVar = Table.NrOfColumns();
  int Reports = 0;
  MathFeedBackProc = [&](double) { ++Reports; };
  const bool Ok = CalcPrincComp(Table.NumericData, 1, NVar, 0, 0, CovarMode, true);
  MathFeedBackProc = nullptr;
  if (!Ok) {
    std::printf("%s: CalcPrincComp failed\n", Title);
    return false;
  }
  const int N = GetEigenSize();
  std::printf("\n== %s (%d progress reports) ==\n\n", Title, Reports);
  std::printf("component  share of variance  cumulative\n");
  double Cumulative = 0.0;
  for (int i = 1; i <= N; ++i) {
    Cumulative += GetEigenResult(i, 0);
    std::printf("PC%-7d  %16.2f%%  %9.2f%%\n", i, 100.0 * GetEigenResult(i, 0), 100.0 * Cumulative);
  }
  std::printf("\nloadings      ");
  for (int i = 1; i <= N; ++i) std::printf("      PC%d", i);
  std::printf("\n");
  // Eigenvectors come with an arbitrary sign: show each with its largest component positive.
  std::vector<double> Sign(static_cast<size_t>(N) + 1, 1.0);
  for (int i = 1; i <= N; ++i) {
    int Big = 1;
    for (int k = 2; k <= N; ++k)
      if (std::fabs(GetEigenResult(i, k)) > std::fabs(GetEigenResult(i, Big))) Big = k;
    Sign[static_cast<size_t>(i)] = GetEigenResult(i, Big) < 0 ? -1.0 : 1.0;
  }
  for (int k = 1; k <= N; ++k) {
    std::printf("%-14s", Table.ColName(k).c_str());
    for (int i = 1; i <= N; ++i) std::printf(" %8.4f", Sign[static_cast<size_t>(i)] * GetEigenResult(i, k));
    std::printf("\n");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nuv;
  const std::string Folder = argc > 1 ? argv[1] : ".";
  std::vector<std::string> Names;
  std::vector<std::vector<double>> Rows;
  if (!ReadCsv(Folder + "/iris.csv", Names, Rows)) {
    std::fprintf(stderr, "cannot read %s/iris.csv\n", Folder.c_str());
    return 1;
  }

  // Columns are variables, rows are objects.
  TDataTable Table;
  Table.SetName("Iris");
  Table.Resize(static_cast<int>(Names.size()), static_cast<int>(Rows.size()));
  for (size_t c = 0; c < Names.size(); ++c) Table.SetColName(static_cast<int>(c + 1), Names[c]);
  for (size_t r = 0; r < Rows.size(); ++r)
    for (size_t c = 0; c < Names.size(); ++c)
      Table.NumericData->SetElem(static_cast<int>(c + 1), static_cast<int>(r + 1), Rows[r][c]);
  std::printf("Fisher's iris data: %d flowers, %d variables\n", Table.NrOfRows(), Table.NrOfColumns());

  const bool Ok = Analyse(Table, 1, "PCA of the covariance matrix") &&
                  Analyse(Table, 2, "PCA of the correlation matrix");
  RemoveEigenMatrix();
  return Ok ? 0 : 1;
}
