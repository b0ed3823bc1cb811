// File: tools/nuvcalq/pca.cpp
// pca: shares, cumulative shares, loadings and scores; scree plot and biplot.
#include <algorithm>
#include <cmath>

#include "commands.h"
#include "nuv/base/Strings.h"
#include "nuv/math2/multivariate.h"
#include "progress.h"

namespace nuvcalq {

// Runs the library's principal component routine on all m columns of M, in mode 2 for the
// correlation matrix or mode 1 for the covariance matrix. It reads each component's share and
// loadings back from the library's eigen results, then frees them. It also computes each column's
// mean and scale, which ComponentScores needs. M is addressed as Elem(column, row), both 1-based.
Components PrincipalComponents(nuv::TMatrix& M, bool Corr, const std::string& Source) {
  const int m = M.NrOfColumns(), n = M.NrOfRows();
  Components P;
  bool Ok = false;
  {
    // The expected step count is n·(1 + m(m+1)/2) + 6m². For example, n = 150 and m = 4 give
    // 150·11 + 96 = 1746 steps. The bar's scope closes before CheckInterrupted, so the library's
    // feedback hook is already removed when the interruption is thrown.
    ProgressBar Bar("principal components", n * (1.0 + m * (m + 1) / 2.0) + 6.0 * m * m);
    Ok = nuv::CalcPrincComp(&M, 1, m, 0, 0, Corr ? 2 : 1, true);
  }
  // The interruption check comes before the Ok test, so a computation that was aborted by Ctrl-C
  // is reported as Interrupted and not as a convergence failure.
  CheckInterrupted();
  if (!Ok) {
    nuv::RemoveEigenMatrix();
    throw DataError(Source + ": the eigenvalues of the " + (Corr ? "correlation" : "covariance") +
                    " matrix did not converge");
  }
  for (int i = 1; i <= m; ++i) {
    // Result column 0 is component i's share, stored as returned. The scree axis runs from 0 to 1
    // and the biplot labels print 100·share as a percentage, so the share is shown as a fraction.
    P.Shares.push_back(nuv::GetEigenResult(i, 0));
    std::vector<double> L;
    for (int k = 1; k <= m; ++k) L.push_back(nuv::GetEigenResult(i, k));
    // An eigenvector's sign is arbitrary, so the loadings are flipped to make the
    // largest-magnitude loading positive. Ties keep the first one. For example, {0.3, -0.8, 0.5}
    // becomes {-0.3, 0.8, -0.5}.
    const auto Big = std::max_element(L.begin(), L.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    if (*Big < 0)
      for (double& v : L) v = -v;
    P.Loadings.push_back(std::move(L));
  }
  // The eigen results are freed here on success, just as before the throw above.
  nuv::RemoveEigenMatrix();
  for (int c = 1; c <= m; ++c) {
    double s = 0, q = 0;
    for (int r = 1; r <= n; ++r) s += M.Elem(c, r);
    const double Mean = s / n;
    for (int r = 1; r <= n; ++r) q += (M.Elem(c, r) - Mean) * (M.Elem(c, r) - Mean);
    // This is the sample standard deviation, with divisor n - 1. With a single row it is set to 0,
    // which leads to a scale of 1.
    const double Sd = n > 1 ? std::sqrt(q / (n - 1)) : 0;
    P.Mean.push_back(Mean);
    // Covariance mode only centres, so its scale is 1. In correlation mode a constant column,
    // whose Sd is 0, also gets scale 1 so that scoring never divides by zero.
    P.Scale.push_back(Corr && Sd > 0 ? Sd : 1.0);
  }
  return P;
}

// Projects every row onto one component: the sum over variables of (x - mean) / scale · loading.
// Component is 0-based, while M is addressed 1-based. For example, x = 7, mean 5, scale 2 and
// loading 0.5 add 0.5 to that row's score.
std::vector<double> ComponentScores(const Components& P, const nuv::TMatrix& M, std::size_t Component) {
  std::vector<double> S(static_cast<std::size_t>(M.NrOfRows()), 0.0);
  for (std::size_t k = 0; k < P.Mean.size(); ++k)
    for (std::size_t r = 0; r < S.size(); ++r)
      S[r] += (M.Elem(static_cast<int>(k + 1), static_cast<int>(r + 1)) - P.Mean[k]) / P.Scale[k] *
              P.Loadings[Component][k];
  return S;
}

namespace {

// Cov only exists so the CLI can make --cov and --corr exclusive. The mode is decided by Corr
// alone.
struct PcaOptions {
  bool Cov = false, Corr = false, Scores = false;
} POpt;

// Loads the data, keeps rows with no missing value in the chosen columns, and computes the
// components. It builds JSON and tables for shares, cumulative shares and loadings, plus optional
// scores, and optionally draws the scree plot and biplot before emitting the report.
void RunPca(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  const auto Cols = SelectColumns(D, O.Columns);
  RequireColumnCount(Cols, 2, 10000, "pca");
  nuv::TMatrix M;
  std::vector<std::size_t> Kept;
  // Kept receives the dataset indices of the rows that entered M, so output can refer back to the
  // original rows. Skipped counts the rows that were dropped.
  const std::size_t Skipped = NumericBlock(D, Cols, M, &Kept);
  RequireRows(D, Kept.size(), 3, "pca");
  const Components P = PrincipalComponents(M, POpt.Corr, D.Source);
  const std::size_t m = Cols.size();
  std::vector<std::string> Names, PcNames;
  for (std::size_t c : Cols) Names.push_back(D.Columns[c].Name);
  for (std::size_t i = 0; i < m; ++i) PcNames.push_back("PC" + std::to_string(i + 1));

  Report R;
  R.Json["mode"] = POpt.Corr ? "corr" : "cov";
  R.Json["variables"] = Names;
  R.Json["n"] = Kept.size();
  R.Json["shares"] = P.Shares;
  std::vector<double> Cumulative;
  double Sum = 0;
  // The running sum turns shares 0.7, 0.2, 0.1 into 0.7, 0.9, 1.0.
  for (double s : P.Shares) Cumulative.push_back(Sum += s);
  R.Json["cumulative"] = Cumulative;
  R.Json["loadings"] = P.Loadings;
  TextTable Shares;
  Shares.Title = std::string("principal components of the ") + (POpt.Corr ? "correlation" : "covariance") +
                 " matrix (n = " + std::to_string(Kept.size()) + ")";
  Shares.Header = {"component", "share", "cumulative"};
  for (std::size_t i = 0; i < m; ++i) Shares.Rows.push_back({PcNames[i], P.Shares[i], Cumulative[i]});
  R.Tables.push_back(std::move(Shares));
  TextTable Load;
  Load.Title = "loadings";
  Load.Header = {"variable"};
  Load.Header.insert(Load.Header.end(), PcNames.begin(), PcNames.end());
  for (std::size_t k = 0; k < m; ++k) {
    std::vector<Cell> Row{Names[k]};
    // The table is transposed relative to Loadings: one row per variable and one column per
    // component.
    for (std::size_t i = 0; i < m; ++i) Row.emplace_back(P.Loadings[i][k]);
    Load.Rows.push_back(std::move(Row));
  }
  R.Tables.push_back(std::move(Load));
  std::vector<std::vector<double>> Scores;
  // With --scores, all m components are scored. With only a plot, the first two are scored, which
  // the biplot needs; at least 2 columns are guaranteed. Without either option, no scores are
  // computed.
  for (std::size_t i = 0; i < m && (POpt.Scores || (i < 2 && !O.Plot.empty())); ++i)
    Scores.push_back(ComponentScores(P, M, i));
  if (POpt.Scores) {
    TextTable T;
    T.Title = "scores";
    T.Header = {"row"};
    T.Header.insert(T.Header.end(), PcNames.begin(), PcNames.end());
    json J = json::array();
    for (std::size_t r = 0; r < Kept.size(); ++r) {
      std::vector<Cell> Row{RowLabel(D, Kept[r])};
      std::vector<double> V;
      for (std::size_t i = 0; i < m; ++i) Row.emplace_back(Scores[i][r]), V.push_back(Scores[i][r]);
      T.Rows.push_back(std::move(Row));
      // The JSON row number is the 1-based dataset row, not the position among the kept rows.
      J.push_back({{"row", Kept[r] + 1}, {"scores", V}});
    }
    R.Json["scores"] = J;
    R.Tables.push_back(std::move(T));
  }
  NoteSkipped(R, Skipped);
  if (!O.Plot.empty()) {
    svg::Canvas C;
    C.Title(std::string("PCA of ") + DataName(D) + " (" + (POpt.Corr ? "correlation" : "covariance") + ")");
    {
      std::vector<double> X;
      for (std::size_t i = 0; i < m; ++i) X.push_back(static_cast<double>(i + 1));
      // The scree plot takes the left 300 px below a 36 px title band. The biplot takes the rest
      // of the width.
      svg::Plot Scree(C, {0, 36, 300, C.Height() - 36}, "scree plot", "component", "share of variance",
                      svg::Axis::Categories(PcNames), svg::Axis::Linear(0, 1, 5));
      for (std::size_t i = 0; i < m; ++i) {
        // Each bar is 60% of one component's slot, capped at 30 px, and centred on its category.
        const double x = Scree.PX(X[i]), w = std::min(30.0, Scree.Inner().W / static_cast<double>(m) * 0.6);
        const svg::Box Bar{x - w / 2, Scree.PY(P.Shares[i]), w, Scree.PY(0) - Scree.PY(P.Shares[i])};
        C.Rect(Bar.X, Bar.Y, Bar.W, Bar.H, svg::Category(5), "", PcNames[i] + ": " + FormatNumber(P.Shares[i], false));
        Scree.Occupy(Bar);
      }
      Scree.Curve(X, Cumulative, svg::Category(1), 2);
      Scree.Points(X, Cumulative, svg::Category(1), 3.5, 1);
      Scree.Legend({{"share", svg::Category(5)}, {"cumulative", svg::Category(1)}}, false, false);
    }
    auto [X0, X1] = svg::Range(Scores[0]);
    auto [Y0, Y1] = svg::Range(Scores[1]);
    // Loading arrows scaled to 80 % of the scores' reach.
    double Reach = 0, LMax = 0;
    // F scales the loadings so the largest loading coordinate reaches 80% of the largest absolute
    // score extent. For example, a reach of 4 and LMax 0.9 give F ≈ 3.56, putting the tip at 3.2.
    // If every loading is 0, F is 1.
    for (double v : {X0, X1, Y0, Y1}) Reach = std::max(Reach, std::abs(v));
    for (std::size_t k = 0; k < m; ++k) LMax = std::max({LMax, std::abs(P.Loadings[0][k]), std::abs(P.Loadings[1][k])});
    const double F = LMax > 0 ? 0.8 * Reach / LMax : 1;
    // The axis ranges are widened so every arrow tip lies inside the biplot.
    for (std::size_t k = 0; k < m; ++k) {
      X0 = std::min(X0, F * P.Loadings[0][k]), X1 = std::max(X1, F * P.Loadings[0][k]);
      Y0 = std::min(Y0, F * P.Loadings[1][k]), Y1 = std::max(Y1, F * P.Loadings[1][k]);
    }
    svg::Plot Bi(C, {300, 36, C.Width() - 300, C.Height() - 36}, "biplot",
                 "PC1 (" + nuv::strff(100 * P.Shares[0], 1, 1) + " %)",
                 "PC2 (" + nuv::strff(100 * P.Shares[1], 1, 1) + " %)", svg::Axis::Around(X0, X1),
                 svg::Axis::Around(Y0, Y1));
    Bi.Points(Scores[0], Scores[1], svg::Category(0), 3, 0.6);
    std::vector<svg::Box> Labels;
    for (std::size_t k = 0; k < m; ++k) {
      const double x = Bi.PX(F * P.Loadings[0][k]), y = Bi.PY(F * P.Loadings[1][k]);
      Bi.Curve({0, F * P.Loadings[0][k]}, {0, F * P.Loadings[1][k]}, svg::Category(1), 2);
      C.Circle(x, y, 3, svg::Category(1));
      // The label beside the tip, moved up or down off the labels placed before it.
      const bool Right = x >= Bi.PX(0);
      const double W = std::min(svg::TextWidth(Names[k], 12), 140.0);
      // The 14 px label box sits beside the tip, on the side away from the origin. It goes above
      // the tip when the tip is above the origin on screen (smaller y) and below it otherwise.
      // Subtracting 11 converts the baseline position to the box top.
      svg::Box L{Right ? x + 5 : x - 5 - W, y + (y <= Bi.PY(0) ? -5 : 14) - 11, W, 14};
      // This makes at most Labels.size() + 1 attempts. Each one moves L clear of the first box it
      // overlaps, so if the attempts run out the label may still overlap another.
      for (std::size_t Tries = 0; Tries <= Labels.size(); ++Tries) {
        const auto Hit = std::find_if(Labels.begin(), Labels.end(), [&](const svg::Box& B) { return B.Overlaps(L); });
        if (Hit == Labels.end()) break;
        // A label at or above the box it hits moves to 1 px above that box. Otherwise it moves to
        // 1 px below it.
        L.Y = L.Y <= Hit->Y ? Hit->Y - L.H - 1 : Hit->Y + Hit->H + 1;
      }
      Labels.push_back(L);
      Bi.Occupy(L);
      // Right-side labels are anchored at the box's left edge and left-side labels at its right
      // edge. The baseline is 11 px below the box top.
      C.Text(Right ? L.X : L.X + W, L.Y + 11, Names[k], 12, Right ? "start" : "end", 0, 140);
    }
    Bi.Legend({{"rows (scores)", svg::Category(0)}, {"variables (loadings)", svg::Category(1)}}, true, false);
    SavePicture(C, O);
  }
  Emit(R, O);
}

}  // namespace

// Registers the pca subcommand. The callback captures O by reference, so RunPca sees the options
// exactly as the CLI parsed them.
void AddPcaCommand(CLI::App& App, CommonOptions& O) {
  auto* Sub = AddCommand(App, "pca",
                         "Principal component analysis of the covariance (default) or correlation matrix: "
                         "shares of variance, cumulative shares, loadings (each component's largest loading "
                         "positive) and, with --scores, the scores per row. Rows with a missing value are "
                         "skipped. Picture: scree plot and biplot.",
                         "nuvcalq pca --corr examples/pca/iris.csv --plot pca.svg", [&O] { RunPca(O); });
  AddCommonOptions(Sub, O, true);
  auto* Cov = Sub->add_flag("--cov", POpt.Cov, "use the covariance matrix (default)");
  // Giving both --corr and --cov is rejected by the CLI.
  Sub->add_flag("--corr", POpt.Corr, "use the correlation matrix")->excludes(Cov);
  Sub->add_flag("--scores", POpt.Scores, "print the scores of every row");
}

}  // namespace nuvcalq
