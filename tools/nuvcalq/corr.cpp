// File: tools/nuvcalq/corr.cpp
// corr: Pearson (CalcCovar), Spearman and Kendall (TCurveFit) coefficient matrices with
// p-values; heat map with the values.
#include <cmath>

#include "commands.h"
#include "nuv/base/Strings.h"
#include "nuv/math2/TCurveFit.h"
#include "nuv/math2/multivariate.h"
#include "nuv/statis/distributions.h"
#include "progress.h"

namespace nuvcalq {

namespace {

// The settings of corr, filled by the command line in AddCorrCommand and read by RunCorr: the
// method name, and whether a second table of p-values is printed.
struct CorrOptions {
  std::string Method = "pearson";
  bool P = false;
} COpt;

// Two-sided p-value of r through t = r sqrt((n - 2) / (1 - r^2)) with n - 2 degrees of freedom.
double TTestOfR(double r, std::size_t n) {
  // With fewer than 3 pairs there are no degrees of freedom (n - 2 would be 0 or less), so the
  // p-value is Missing.
  if (n < 3) return Missing;
  // |r| >= 1 would make 1 - r^2 zero or negative under the root, so a perfect correlation returns
  // 0 at once.
  if (std::abs(r) >= 1) return 0;
  const double t = r * std::sqrt((static_cast<double>(n) - 2) / (1 - r * r));
  // Doubling the lower tail at -|t| gives the two-sided value. For example, r = 0.5 and n = 27
  // give t = 0.5 sqrt(25 / 0.75) ≈ 2.89 with 25 degrees of freedom.
  return 2 * nuv::tDistriIntegral(-std::abs(t), static_cast<int>(n) - 2);
}

void RunCorr(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  const auto Cols = SelectColumns(D, O.Columns);
  RequireColumnCount(Cols, 2, 100000, "corr");
  nuv::TMatrix M;
  // NumericBlock drops every row with a missing value in any chosen column, so all coefficients
  // share the same n rows.
  const std::size_t Skipped = NumericBlock(D, Cols, M);
  const std::size_t n = static_cast<std::size_t>(M.NrOfRows()), m = Cols.size();
  RequireRows(D, n, 3, "corr");
  // Rm and Pm are m×m and stored row by row. The diagonal starts at r = 1 and p = 0 because the
  // rank methods below fill only the pairs off the diagonal.
  std::vector<double> Rm(m * m, 1.0), Pm(m * m, 0.0);
  if (COpt.Method == "pearson") {
    nuv::TMatrix C;
    C.Resize(static_cast<int>(m), static_cast<int>(m));
    {
      // The progress total counts one pass over the n rows plus one pass for each of the m(m + 1)
      // / 2 covariance entries. The bar lives only inside the braces, around the CalcCovar call.
      ProgressBar Bar("correlations", static_cast<double>(n) * (1 + static_cast<double>(m * (m + 1) / 2)));
      if (!nuv::CalcCovar(&M, &C, 1, static_cast<int>(m), 0, 0, 2)) CheckInterrupted();
    }
    CheckInterrupted();
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t j = 0; j < m; ++j) Rm[i * m + j] = C.Elem(static_cast<int>(j + 1), static_cast<int>(i + 1));
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t j = 0; j < m; ++j) Pm[i * m + j] = i == j ? 0 : TTestOfR(Rm[i * m + j], n);
  } else {
    ProgressBar Bar("correlations");
    // Only pairs with j < i are computed, and each result is mirrored, since both rank
    // coefficients are symmetric.
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t j = 0; j < i; ++j) {
        // A fresh fitter for each pair, fed the n (column i, column j) pairs.
        nuv::TCurveFit F;
        for (std::size_t r = 0; r < n; ++r)
          F.EnterStatValue(M.Elem(static_cast<int>(i + 1), static_cast<int>(r + 1)),
                           M.Elem(static_cast<int>(j + 1), static_cast<int>(r + 1)));
        double r = 0, p = 0;
        if (COpt.Method == "spearman") {
          r = F.SpearmanRankCorr();
          // The Spearman p-value uses the same t approximation as Pearson. The Kendall p-value
          // comes back from KendallsTau through its reference argument.
          p = TTestOfR(r, n);
        } else {
          r = F.KendallsTau(p);
        }
        Rm[i * m + j] = Rm[j * m + i] = r;
        Pm[i * m + j] = Pm[j * m + i] = p;
        Bar.Set(static_cast<double>(i * i + j) / static_cast<double>(m * m));
        CheckInterrupted();
      }
  }

  Report R;
  std::vector<std::string> Names;
  for (std::size_t c : Cols) Names.push_back(D.Columns[c].Name);
  R.Json["method"] = COpt.Method;
  R.Json["variables"] = Names;
  R.Json["n"] = n;
  // Each row of the row-major buffers becomes one JSON array, so "r" and "p" are nested arrays.
  // "p" is always present.
  json Jr = json::array(), Jp = json::array();
  for (std::size_t i = 0; i < m; ++i) {
    Jr.push_back(std::vector<double>(Rm.begin() + static_cast<std::ptrdiff_t>(i * m),
                                     Rm.begin() + static_cast<std::ptrdiff_t>((i + 1) * m)));
    Jp.push_back(std::vector<double>(Pm.begin() + static_cast<std::ptrdiff_t>(i * m),
                                     Pm.begin() + static_cast<std::ptrdiff_t>((i + 1) * m)));
  }
  R.Json["r"] = Jr;
  R.Json["p"] = Jp;
  // The first pass builds the coefficient table. A second pass, only with --p, builds the p-value
  // table.
  for (int Which = 0; Which < (COpt.P ? 2 : 1); ++Which) {
    TextTable T;
    T.Title = Which == 0 ? COpt.Method + " correlation (n = " + std::to_string(n) + ")" : "two-sided p-values";
    // The empty first header cell sits above the column of row names.
    T.Header = {""};
    T.Header.insert(T.Header.end(), Names.begin(), Names.end());
    for (std::size_t i = 0; i < m; ++i) {
      std::vector<Cell> Row{Names[i]};
      for (std::size_t j = 0; j < m; ++j) Row.emplace_back(Which == 0 ? Rm[i * m + j] : Pm[i * m + j]);
      T.Rows.push_back(std::move(Row));
    }
    R.Tables.push_back(std::move(T));
  }
  NoteSkipped(R, Skipped);
  if (!O.Plot.empty()) {
    svg::Canvas C;
    std::vector<std::string> Texts;
    // The labels follow Rm's row-major order, so each label lands on its own cell of the heat map.
    for (double r : Rm) Texts.push_back(nuv::strff(r, 1, 2));
    // The colour scale is fixed at -1..1, the whole range any coefficient can take, so pictures of
    // different data compare directly.
    svg::HeatMap(C, {0, 0, C.Width(), C.Height()},
                 (COpt.Method == "pearson" ? "Pearson" : COpt.Method == "spearman" ? "Spearman" : "Kendall") +
                     std::string(" correlation of ") + DataName(D) + " (n = " + std::to_string(n) + ")",
                 Rm, m, m, -1, 1, Names, Names, Texts, "r");
    SavePicture(C, O);
  }
  Emit(R, O);
}

}  // namespace

void AddCorrCommand(CLI::App& App, CommonOptions& O) {
  auto* Sub = AddCommand(App, "corr",
                         "Correlation matrix of the chosen columns: Pearson, Spearman (mid-ranks) or Kendall's "
                         "tau-b, with two-sided p-values (t with n - 2 df for Pearson and Spearman, the normal "
                         "approximation for Kendall). Rows with a missing value in any chosen column are "
                         "skipped. Picture: heat map with the values.",
                         "nuvcalq corr --method spearman --p examples/pca/iris.csv --plot corr.svg",
                         [&O] { RunCorr(O); });
  AddCommonOptions(Sub, O, true);
  Sub->add_option("--method", COpt.Method, "pearson (default), spearman or kendall")
      ->check(CLI::IsMember({"pearson", "spearman", "kendall"}));
  Sub->add_flag("--p", COpt.P, "print the p-values too (JSON always has them)");
}

}  // namespace nuvcalq
