// File: tools/nuvcalq/test.cpp
// test NAME: normality (shapiro, lilliefors, ks), outliers (grubbs, dixon), two samples
// (t, welch, paired, mannwhitney), groups (anova) and runs. Q-Q plot for one-sample
// tests, box plots for the group tests.
#include <algorithm>
#include <cmath>
#include <map>

#include "commands.h"
#include "nuv/base/TBitFld.h"
#include "nuv/statis/distributions.h"
#include "nuv/statis/hypotests.h"
#include "nuv/statis/kolmogorov.h"
#include "nuv/vector/TIntVector.h"
#include "nuv/vector/TVector.h"

namespace nuvcalq {

namespace {

// Shared file-level state. CLI parsing in AddTestCommand fills it, and every function below reads
// it while RunTest runs.
struct TestOptions {
  std::string Name;
  std::string By;
  double Alpha = 0.05;
} TOpt;

// Copies X into a library vector. An empty X still gives a vector of size 1, with nothing copied
// into it.
std::unique_ptr<nuv::TVector> ToVector(const std::vector<double>& X) {
  auto V = std::make_unique<nuv::TVector>();
  V->Resize(static_cast<int>(std::max<std::size_t>(1, X.size())));
  std::copy(X.begin(), X.end(), V->Data());
  return V;
}

// Statistic and P start as Missing, so dixon, which never sets P, reports it as missing. Each
// Extra entry becomes both a JSON field and a note.
struct Outcome {
  double Statistic = Missing, P = Missing;
  json Df;          // null, a number, or [between, within]
  std::size_t N = 0;
  bool Reject = false;
  json Extra = json::object();
};

// Samples of the test: named groups of values.
struct Samples {
  std::vector<std::string> Names;
  std::vector<std::vector<double>> Values;
  // Number of cells or rows dropped as missing, passed to NoteSkipped.
  std::size_t Skipped = 0;
};

// A NaN group cell gives an empty label, which GatherSamples counts as skipped.
std::string GroupLabel(const Column& Col, std::size_t r) {
  if (Col.IsText) return Col.Text[r];
  return std::isnan(Col.Values[r]) ? std::string() : FormatNumber(Col.Values[r], true);
}

// With --by, one numeric column is split by the group labels, in order of first appearance. For
// paired tests, NumericBlock's count becomes Skipped, and column k is read as the k-th contiguous
// block of NrOfRows values in M. Otherwise each column keeps its own non-missing values, so the
// samples may differ in length.
Samples GatherSamples(const Dataset& D, const std::vector<std::size_t>& Cols, bool Paired) {
  Samples S;
  if (!TOpt.By.empty()) {
    const std::size_t By = FindColumn(D, TOpt.By);
    RequireColumnCount(Cols, 1, 1, ("test " + TOpt.Name + " with --by").c_str());
    RequireNumeric(D, Cols[0]);
    std::map<std::string, std::size_t> Index;
    for (std::size_t r = 0; r < D.NRows; ++r) {
      const std::string G = GroupLabel(D.Columns[By], r);
      const double x = D.Columns[Cols[0]].Values[r];
      if (G.empty() || std::isnan(x)) {
        ++S.Skipped;
        continue;
      }
      // emplace keeps an existing index, so New is true only for a label's first row. That row
      // appends the name and an empty sample.
      auto [It, New] = Index.emplace(G, S.Names.size());
      if (New) S.Names.push_back(G), S.Values.emplace_back();
      S.Values[It->second].push_back(x);
    }
    return S;
  }
  if (Paired) {
    nuv::TMatrix M;
    S.Skipped = NumericBlock(D, Cols, M);
    for (std::size_t k = 0; k < Cols.size(); ++k) {
      S.Names.push_back(D.Columns[Cols[k]].Name);
      S.Values.emplace_back(M.Data() + k * static_cast<std::size_t>(M.NrOfRows()),
                            M.Data() + (k + 1) * static_cast<std::size_t>(M.NrOfRows()));
    }
    return S;
  }
  for (std::size_t c : Cols) {
    std::size_t Skipped = 0;
    S.Names.push_back(D.Columns[c].Name);
    S.Values.push_back(ColumnValues(D, c, Skipped));
    S.Skipped += Skipped;
  }
  return S;
}

// Returns the index of the table entry equal to Alpha within 1e-12. Any other Alpha is a usage
// error.
nuv::TSignifLevelEx DixonLevel(double Alpha) {
  for (std::size_t k = 0; k < nuv::NumericSigLevel.size(); ++k)
    if (std::abs(nuv::NumericSigLevel[k] - Alpha) < 1e-12) return static_cast<nuv::TSignifLevelEx>(k);
  throw UsageError("test dixon: --alpha must be one of 0.001 0.002 0.005 0.01 0.02 0.05 0.1 0.2 0.5");
}

Outcome OneSample(const Dataset& D, const std::vector<double>& X) {
  const std::string& Name = TOpt.Name;
  Outcome Out;
  Out.N = X.size();
  auto V = ToVector(X);
  const int n = static_cast<int>(X.size());
  if (Name == "shapiro") {
    RequireRows(D, X.size(), 3, "shapiro");
    double W = 0, p = 0;
    // Return codes as read here: -1 is the size range, -3 is all values equal, and any other
    // non-zero code is a non-finite value.
    const int Code = nuv::ShapiroWilkTest(V.get(), 0, W, p);
    if (Code == -1) throw DataError(D.Source + ": shapiro takes 3 to 5000 values, the data have " + std::to_string(n));
    if (Code == -3) throw DataError(D.Source + ": shapiro: all values are equal");
    if (Code != 0) throw DataError(D.Source + ": shapiro: a value is not finite");
    Out.Statistic = W, Out.P = p;
  } else if (Name == "lilliefors") {
    RequireRows(D, X.size(), 6, "lilliefors");
    Out.Statistic = nuv::PerformLillieforsTest(V.get(), false);
    Out.P = nuv::LillieforsPValue(n, Out.Statistic);
  } else if (Name == "ks") {
    RequireRows(D, X.size(), 1, "ks");
    Out.Statistic = nuv::PerformKSNormalityTest(V.get(), false);
    Out.P = nuv::KSPValue(n, Out.Statistic);
  } else if (Name == "grubbs") {
    RequireRows(D, X.size(), 4, "grubbs");
    double G = 0;
    const int Index = nuv::GrubbsTest(V.get(), TOpt.Alpha, G);
    Out.Statistic = G;
    // p = min(1, 2n P(T > t)) with t from G (the two-sided Bonferroni bound).
    const double nn = n, Den = (nn - 1) * (nn - 1) - nn * G * G;
    // Den ≤ 0 when G² ≥ (n - 1)² / n; t is then infinite. For example, n = 10 and G = 2 give Den =
    // 81 - 40 = 41 and t = √(320 / 41) ≈ 2.79 with 8 degrees of freedom.
    const double t = Den > 0 ? std::sqrt(nn * (nn - 2) * G * G / Den) : INFINITY;
    Out.P = std::min(1.0, 2 * nn * nuv::tDistriIntegral(-t, n - 2));
    // Index is a 1-based position in X, hence X[Index - 1], and 0 or less when no outlier is
    // found. It counts only the non-missing values, so it can differ from the dataset row when
    // cells were skipped.
    Out.Reject = Index > 0;
    Out.Extra["outlier_row"] = Index > 0 ? json(Index) : json(nullptr);
    Out.Extra["outlier_value"] = Index > 0 ? json(X[static_cast<std::size_t>(Index - 1)]) : json(nullptr);
    Out.Extra["critical"] = nuv::GrubbsCriticalValues(n, TOpt.Alpha, true);
    return Out;
  } else if (Name == "dixon") {
    if (n < 3 || n > 100) throw DataError(D.Source + ": dixon takes 3 to 100 values, the data have " + std::to_string(n));
    const auto Level = DixonLevel(TOpt.Alpha);
    double Q = 0;
    const int Index = nuv::DeanDixonTest(V.get(), Level, Q);
    Out.Statistic = Q;
    Out.Reject = Index > 0;
    Out.Extra["outlier_row"] = Index > 0 ? json(Index) : json(nullptr);
    Out.Extra["outlier_value"] = Index > 0 ? json(X[static_cast<std::size_t>(Index - 1)]) : json(nullptr);
    Out.Extra["critical"] = nuv::DeanDixonCriticalValues(n, Level);
    return Out;
  } else {  // runs about the median
    RequireRows(D, X.size(), 2, "runs");
    // p starts at -1 and RunsTestSerial sets it. The run count is rebuilt from the median Q2:
    // values above it against the rest, so a value equal to the median falls on the lower side.
    // For example, 1 5 2 6 with median 3.5 gives 4 runs.
    double p = -1, Q1 = 0, Q2 = 0, Q3 = 0;
    nuv::RunsTestSerial(V.get(), p);
    V->Quartiles(1, n, Q1, Q2, Q3);
    int Runs = 1;
    for (std::size_t i = 1; i < X.size(); ++i) Runs += (X[i] > Q2) != (X[i - 1] > Q2);
    Out.Statistic = Runs, Out.P = p;
    Out.Extra["median"] = Q2;
  }
  Out.Reject = Out.P < TOpt.Alpha;
  return Out;
}

Outcome GroupTest(const Dataset& D, const Samples& S) {
  const std::string& Name = TOpt.Name;
  Outcome Out;
  // N is the total count across all samples.
  for (const auto& V : S.Values) Out.N += V.size();
  if (Name == "anova") {
    if (S.Values.size() < 2) throw DataError(D.Source + ": anova needs at least 2 groups, found " + std::to_string(S.Values.size()));
    std::vector<double> All;
    nuv::TIntVector G;
    G.Resize(static_cast<int>(Out.N));
    for (std::size_t g = 0; g < S.Values.size(); ++g)
      for (double x : S.Values[g]) {
        All.push_back(x);
        // Group codes are 1-based and are stored at the 1-based position of each value in All.
        G.SetElem(static_cast<int>(All.size()), static_cast<int>(g + 1));
      }
    auto V = ToVector(All);
    double SSB, SSW, SST, F;
    int dfB, dfW, dfT;
    const double p = nuv::Anova1F(V.get(), &G, SSB, SSW, SST, dfB, dfW, dfT, F);
    // Of the negative codes, -3 does not stop the command: F is kept, p is reported as Missing and
    // nothing is rejected. Other negative codes are errors.
    if (p == -2) throw DataError(D.Source + ": anova: every group has a single value");
    if (p < 0 && p != -3) throw DataError(D.Source + ": anova needs at least 2 groups");
    Out.Statistic = F, Out.P = p < 0 ? Missing : p, Out.Df = {dfB, dfW};
    Out.Extra = {{"ss_between", SSB}, {"ss_within", SSW}, {"ss_total", SST}};
    Out.Reject = p >= 0 && p < TOpt.Alpha;
    return Out;
  }
  if (S.Values.size() != 2)
    throw DataError(D.Source + ": test " + Name + " needs two samples, found " + std::to_string(S.Values.size()) +
                    (TOpt.By.empty() ? " columns" : " groups in " + TOpt.By));
  // Each of the two samples needs at least 2 values.
  RequireRows(D, std::min(S.Values[0].size(), S.Values[1].size()), 2, "test " + Name);
  auto A = ToVector(S.Values[0]), B = ToVector(S.Values[1]);
  if (Name == "mannwhitney") {
    double U = 0;
    Out.P = nuv::PerformMannWhitneyUTest(A.get(), B.get(), true, U);
    Out.Statistic = U;
  } else {
    const auto Version = Name == "paired" ? nuv::TtTestVersion::ttPaired
                         : Name == "welch" ? nuv::TtTestVersion::ttHeteroScedastic
                                           : nuv::TtTestVersion::ttHomoScedastic;
    // Without --by, paired samples come from NumericBlock and are always the same length. With
    // --by, the two groups can differ in size.
    if (Name == "paired" && S.Values[0].size() != S.Values[1].size())
      throw DataError(D.Source + ": paired samples of different sizes (" + std::to_string(S.Values[0].size()) +
                      " and " + std::to_string(S.Values[1].size()) + ")");
    double t, m1, m2, s1, s2, se;
    int df;
    Out.P = nuv::Perform2SampleTTest(A.get(), B.get(), Version, true, t, m1, m2, s1, s2, se, df);
    Out.Statistic = t, Out.Df = df;
    Out.Extra = {{"mean1", m1}, {"mean2", m2}, {"sd1", s1}, {"sd2", s2}};
  }
  Out.Reject = Out.P < TOpt.Alpha;
  return Out;
}

// Plots the sorted values against normal quantiles at (i + 0.625) / (n + 0.25); for n = 3 these
// are 0.1923, 0.5 and 0.8077. X must not be empty, since S.front() is read, and RunTest checks
// this. The reference line is mean + sd·z, and flat when sd is undefined.
void QQPlot(svg::Canvas& C, const std::vector<double>& X, const std::string& Name) {
  std::vector<double> S = X, Z;
  std::sort(S.begin(), S.end());
  const double n = static_cast<double>(S.size());
  for (std::size_t i = 0; i < S.size(); ++i) Z.push_back(nuv::nDistriQuantile((static_cast<double>(i) + 0.625) / (n + 0.25)));
  const Summary Sum = Summarise(X);
  const auto [Zl, Zh] = svg::Range(Z);
  // The panel starts 36 pixels down, leaving room for the canvas title drawn by RunTest.
  svg::Plot P(C, {0, 36, C.Width(), C.Height() - 36}, "", "normal quantile", Name, svg::Axis::Around(Zl, Zh),
              svg::Axis::Around(S.front(), S.back()));
  const double Sd = std::isnan(Sum.Sd) ? 0 : Sum.Sd;
  P.Curve({Zl, Zh}, {Sum.Mean + Sd * Zl, Sum.Mean + Sd * Zh}, svg::Category(1), 2);
  P.Points(Z, S, svg::Category(0), 3.5);
  P.Legend({{"data", svg::Category(0)}, {"normal with the sample's mean and sd", svg::Category(1)}}, false, true);
}

void RunTest(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  auto Cols = SelectColumns(D, O.Columns);
  const std::string& Name = TOpt.Name;
  // These five names are the group tests; all the others take one column.
  const bool Group = Name == "t" || Name == "welch" || Name == "paired" || Name == "mannwhitney" || Name == "anova";
  if (!TOpt.By.empty()) {
    const std::size_t By = FindColumn(D, TOpt.By);
    // When no columns were chosen, the --by column is removed from the default selection so that
    // it is not tested as a sample.
    if (O.Columns.empty()) Cols.erase(std::remove(Cols.begin(), Cols.end(), By), Cols.end());
  }
  Outcome Out;
  Report R;
  svg::Canvas C;
  if (Group) {
    // anova needs --by. The two-sample tests without --by need exactly two columns.
    if (TOpt.By.empty() && Name == "anova") throw UsageError("test anova needs --by COLUMN");
    if (TOpt.By.empty()) RequireColumnCount(Cols, 2, 2, ("test " + Name).c_str());
    const Samples S = GatherSamples(D, Cols, Name == "paired");
    Out = GroupTest(D, S);
    NoteSkipped(R, S.Skipped, TOpt.By.empty() ? "missing cells" : "rows with a missing value or group");
    if (!O.Plot.empty()) {
      std::vector<Summary> Boxes;
      for (const auto& V : S.Values) Boxes.push_back(Summarise(V));
      C.Title("test " + Name + ": p = " + FormatNumber(Out.P, false));
      BoxPlots(C, {0, 36, C.Width(), C.Height() - 36}, "", S.Names, Boxes,
               TOpt.By.empty() ? "value" : D.Columns[Cols[0]].Name);
    }
  } else {
    RequireColumnCount(Cols, 1, 1, ("test " + Name).c_str());
    std::size_t Skipped = 0;
    const std::vector<double> X = ColumnValues(D, Cols[0], Skipped);
    Out = OneSample(D, X);
    NoteSkipped(R, Skipped, "missing cells");
    if (!O.Plot.empty() && !X.empty()) {
      C.Title("Normal Q-Q plot of " + D.Columns[Cols[0]].Name + " (test " + Name + ")");
      QQPlot(C, X, D.Columns[Cols[0]].Name);
    }
  }
  R.Json["test"] = Name;
  R.Json["statistic"] = Out.Statistic;
  R.Json["p"] = Out.P;
  R.Json["df"] = Out.Df;
  R.Json["n"] = Out.N;
  R.Json["reject"] = Out.Reject;
  R.Json["alpha"] = TOpt.Alpha;
  // Extra keys are copied after the fixed fields, so a key with the same name would override one.
  for (auto& [k, v] : Out.Extra.items()) R.Json[k] = v;
  TextTable T;
  T.Header = {"test", "statistic", "p", "df", "n", "decision"};
  // df shows "-" when absent, both numbers for anova, and the single value otherwise.
  std::string Df = Out.Df.is_null() ? "-" : Out.Df.is_array() ? Out.Df[0].dump() + ", " + Out.Df[1].dump() : Out.Df.dump();
  T.Rows.push_back({Name, Out.Statistic, Out.P, Df, static_cast<double>(Out.N),
                    std::string(Out.Reject ? "reject" : "do not reject") + " at alpha " + FormatNumber(TOpt.Alpha, false)});
  R.Tables.push_back(std::move(T));
  for (auto& [k, v] : Out.Extra.items())
    R.Notes.push_back(k + " = " + (v.is_number() ? FormatNumber(v.get<double>(), false) : v.dump()));
  SavePicture(C, O);
  Emit(R, O);
}

}  // namespace

// Registers the test subcommand. NAME must be one of the eleven test names and --alpha must lie in
// 1e-6..0.5; NAME, --by and --alpha all write into TOpt.
void AddTestCommand(CLI::App& App, CommonOptions& O) {
  auto* Sub = AddCommand(
      App, "test",
      "Hypothesis tests: shapiro (Shapiro-Wilk W), lilliefors (D, Lilliefors p), ks (D of the raw values "
      "against the standard normal, exact p), grubbs (G, two-sided, Bonferroni p), dixon (Dean-Dixon ratio, "
      "--alpha from its table, no p), runs (runs about the median, one-sided p) on one column; t (pooled), welch "
      "(df rounded down), paired and mannwhitney (U of the first sample) on two columns or one column --by a "
      "two-level group; anova (F) on one column --by a group. p-values are two-sided unless said otherwise. "
      "Missing cells are skipped (paired: the pair). Picture: Q-Q plot for one-column tests, box plots for "
      "group tests.",
      "nuvcalq test shapiro -c sepal_width examples/pca/iris.csv --plot qq.svg", [&O] { RunTest(O); });
  Sub->add_option("NAME", TOpt.Name, "the test")
      ->required()
      ->check(CLI::IsMember({"shapiro", "lilliefors", "ks", "grubbs", "dixon", "t", "welch", "paired",
                             "mannwhitney", "anova", "runs"}));
  AddCommonOptions(Sub, O, true);
  Sub->add_option("--by", TOpt.By, "grouping column (index or name) for the group tests");
  Sub->add_option("--alpha", TOpt.Alpha, "level of significance (default 0.05)")->check(CLI::Range(1e-6, 0.5));
}

}  // namespace nuvcalq
