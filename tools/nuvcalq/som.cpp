// File: tools/nuvcalq/som.cpp
// som: a self-organizing map (TKohonen) trained on the standardised rows: the map's
// weights in the data's units, the winning cell of every row, the U-matrix; heat map of
// the U-matrix with the hit counts.
#include <cmath>

#include "commands.h"
#include "nuv/kohonen/TKohonen.h"
#include "nuv/platform/Random.h"
#include "progress.h"

namespace nuvcalq {

namespace {

// Neighbors 0 selects the default radius in RunSom. Seed feeds the library's random generator
// before training.
struct SomOptions {
  int Width = 6, Height = 4, Steps = 100, Neighbors = 0;
  double Alpha = 0.5;
  int Seed = 1;
} SOpt;

// Builds the numeric block of complete rows, trains a W×H map on standardised data, and computes
// each cell's U value. It then finds every row's winning cell, counts hits per cell, and reports
// weights, winners, the U-matrix and an optional heat map.
void RunSom(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  const auto Cols = SelectColumns(D, O.Columns);
  nuv::TMatrix M;
  std::vector<std::size_t> Kept;
  const std::size_t Skipped = NumericBlock(D, Cols, M, &Kept);
  RequireRows(D, Kept.size(), 2, "som");
  const int W = SOpt.Width, H = SOpt.Height, m = M.NrOfColumns(), n = M.NrOfRows();
  nuv::TKohonen K;
  K.SetSizeX(W);
  K.SetSizeY(H);
  K.SetDataMat(&M);
  K.StandardizeData();
  K.SetNrOfTrnSteps(SOpt.Steps);
  // The default radius is half the larger side, at least 1. A 6×4 map gives 3, and a 1×1 map gives
  // 1.
  K.SetInitialNeighbors(SOpt.Neighbors > 0 ? SOpt.Neighbors : std::max(1, std::max(W, H) / 2));
  K.SetInitialAlpha(SOpt.Alpha);
  // The seed is set immediately before training, so the same seed reproduces the same run.
  nuv::RandSeed(static_cast<uint64_t>(SOpt.Seed));
  {
    ProgressBar Bar("training the map");
    // The callback moves the bar and stops training on Ctrl-C. The bar's scope ends before
    // CheckInterrupted throws.
    K.SetOnFeedback([&](nuv::TObject*, int Percent) {
      Bar.Set(Percent / 100.0);
      if (WasInterrupted()) K.AbortTraining();
    });
    K.Trainit();
  }
  CheckInterrupted();
  // Weights in standardised units, for distances.
  auto Z = [&](int x, int y, int e) {
    const double Sd = K.StdDevVec()->Elem(e);
    // GetWeight is standardised again here with the map's means and standard deviations. A zero
    // deviation divides by 1.
    return (K.GetWeight(x, y, e) - K.MeanVec()->Elem(e)) / (Sd > 0 ? Sd : 1);
  };
  std::vector<double> U(static_cast<std::size_t>(W * H)), Hits(static_cast<std::size_t>(W * H), 0.0);
  for (int y = 1; y <= H; ++y)
    for (int x = 1; x <= W; ++x) {
      double Sum = 0;
      int Count = 0;
      // Only the four edge neighbours count, so border cells average over fewer. On a 1×1 map
      // Count stays 0 and U is 0.
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int xx = x + dx, yy = y + dy;
        if (xx < 1 || xx > W || yy < 1 || yy > H) continue;
        double d = 0;
        for (int e = 1; e <= m; ++e) d += (Z(x, y, e) - Z(xx, yy, e)) * (Z(x, y, e) - Z(xx, yy, e));
        Sum += std::sqrt(d), ++Count;
      }
      // U is stored row by row in y. For example, with W = 6, cell (2, 3) is at index 2·6 + 1 =
      // 13.
      U[static_cast<std::size_t>((y - 1) * W + (x - 1))] = Count ? Sum / Count : 0;
    }
  Report R;
  std::vector<std::string> Names;
  for (std::size_t c : Cols) Names.push_back(D.Columns[c].Name);
  R.Json["width"] = W;
  R.Json["height"] = H;
  R.Json["variables"] = Names;
  R.Json["weights"] = json::array();
  TextTable Tw;
  Tw.Title = "map weights (" + std::to_string(W) + " x " + std::to_string(H) + ", " + std::to_string(SOpt.Steps) + " steps)";
  Tw.Header = {"x", "y"};
  Tw.Header.insert(Tw.Header.end(), Names.begin(), Names.end());
  Tw.Header.push_back("u");
  // The weights table runs x outer and y inner, unlike U's storage order, so U is indexed
  // explicitly.
  for (int x = 1; x <= W; ++x)
    for (int y = 1; y <= H; ++y) {
      std::vector<double> Wv;
      std::vector<Cell> Row{static_cast<double>(x), static_cast<double>(y)};
      for (int e = 1; e <= m; ++e) Wv.push_back(K.GetWeight(x, y, e)), Row.emplace_back(Wv.back());
      Row.emplace_back(U[static_cast<std::size_t>((y - 1) * W + (x - 1))]);
      R.Json["weights"].push_back({{"x", x}, {"y", y}, {"w", Wv}});
      Tw.Rows.push_back(std::move(Row));
    }
  TextTable Tr;
  Tr.Title = "winning cell per row";
  Tr.Header = {"row", "x", "y", "distance"};
  R.Json["winners"] = json::array();
  nuv::TVector In;
  In.Resize(m);
  for (int r = 1; r <= n; ++r) {
    for (int e = 1; e <= m; ++e) In.SetElem(e, M.Elem(e, r));
    int Bx = 0, By = 0;
    double Dist = 0;
    // Dist is reported through sqrt, so it is taken as a squared distance. A winner outside 1..W ×
    // 1..H adds no hit.
    K.ApplyIt(&In, Bx, By, Dist);
    if (Bx >= 1 && By >= 1) Hits[static_cast<std::size_t>((By - 1) * W + (Bx - 1))] += 1;
    R.Json["winners"].push_back({{"row", Kept[static_cast<std::size_t>(r - 1)] + 1}, {"x", Bx}, {"y", By}});
    Tr.Rows.push_back({RowLabel(D, Kept[static_cast<std::size_t>(r - 1)]), static_cast<double>(Bx), static_cast<double>(By), std::sqrt(Dist)});
  }
  json Uj = json::array();
  // The JSON U-matrix has H rows of W values each, matching the heat map's layout.
  for (int y = 0; y < H; ++y) Uj.push_back(std::vector<double>(U.begin() + y * W, U.begin() + (y + 1) * W));
  R.Json["umatrix"] = Uj;
  R.Tables.push_back(std::move(Tw));
  R.Tables.push_back(std::move(Tr));
  NoteSkipped(R, Skipped);
  if (!O.Plot.empty()) {
    svg::Canvas C;
    std::vector<std::string> Texts, XL, YL;
    for (double h : Hits) Texts.push_back(FormatNumber(h, false));
    for (int x = 1; x <= W; ++x) XL.push_back(std::to_string(x));
    for (int y = 1; y <= H; ++y) YL.push_back(std::to_string(y));
    const auto [Lo, Hi] = svg::Range(U);
    // The heat map has H rows and W columns of U values, with each cell's hit count printed as its
    // text.
    svg::HeatMap(C, {0, 0, C.Width(), C.Height()},
                 "Self-organizing map of " + D.Source + ": U-matrix, numbers are hits", U,
                 static_cast<std::size_t>(H), static_cast<std::size_t>(W), Lo, Hi, YL, XL, Texts,
                 "U value");
    SavePicture(C, O);
  }
  Emit(R, O);
}

}  // namespace

void AddSomCommand(CLI::App& App, CommonOptions& O) {
  auto* Sub = AddCommand(App, "som",
                         "Trains a rectangular self-organizing map on the standardised rows: the weights of every "
                         "cell in the data's units with its U-matrix value (mean standardised distance to the 4 "
                         "neighbours), and the winning cell of every row. Rows with a missing value are skipped. "
                         "Picture: U-matrix heat map with the hit counts.",
                         "nuvcalq som --width 8 --height 6 --steps 200 examples/pca/iris.csv --plot som.svg",
                         [&O] { RunSom(O); });
  AddCommonOptions(Sub, O, true);
  Sub->add_option("--width", SOpt.Width, "cells across (default 6)")->check(CLI::Range(1, 1000));
  Sub->add_option("--height", SOpt.Height, "cells down (default 4)")->check(CLI::Range(1, 1000));
  Sub->add_option("--steps", SOpt.Steps, "training steps over all rows (default 100)")->check(CLI::Range(1, 1000000));
  Sub->add_option("--neighbors", SOpt.Neighbors, "initial neighbourhood radius (default: half the larger side)")
      ->check(CLI::Range(1, 1000));
  Sub->add_option("--alpha", SOpt.Alpha, "initial learning rate (default 0.5)")->check(CLI::Range(1e-6, 1.0));
  Sub->add_option("--seed", SOpt.Seed, "random seed of the initial weights (default 1)");
}

}  // namespace nuvcalq
