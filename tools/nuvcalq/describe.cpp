// File: tools/nuvcalq/describe.cpp
// describe (per-column statistics, box plots) and hist (bins with counts, histogram with
// the fitted normal curve).
#include <algorithm>
#include <cmath>

#include "commands.h"
#include "nuv/math1/sorting.h"
#include "nuv/statis/distributions.h"
#include "nuv/vector/TIntVector.h"
#include "nuv/vector/TVector.h"
#include "progress.h"

namespace nuvcalq {

// Does nothing without --plot. A failed save becomes a DataError naming the picture's path.
void SavePicture(const svg::Canvas& C, const CommonOptions& O) {
  if (O.Plot.empty()) return;
  if (!C.Save(O.Plot)) throw DataError(O.Plot + ": cannot write the picture");
}

// Computes n, mean, sd, skewness, kurtosis, quartiles, whiskers and outliers of the given values.
// Callers pass values that have no missing cells, for example from ColumnValues.
Summary Summarise(const std::vector<double>& Values) {
  Summary S;
  S.N = Values.size();
  const double NaN = Missing;
  // No values: every statistic is NaN and the outlier list stays empty, so an empty column still
  // yields a printable row.
  if (S.N == 0) {
    S.Mean = S.Sd = S.Min = S.Q1 = S.Median = S.Q3 = S.Max = S.Skewness = S.Kurtosis = NaN;
    S.WhiskerLo = S.WhiskerHi = NaN;
    return S;
  }
  const int n = static_cast<int>(S.N);
  nuv::TVector V;
  V.Resize(n);
  std::copy(Values.begin(), Values.end(), V.Data());
  double Var = 0;
  V.MeanVar(1, n, S.Mean, Var);
  // The sd needs at least 3 values, and skewness and kurtosis need at least 4. With fewer, they
  // are NaN.
  S.Sd = n >= 3 ? std::sqrt(Var) : NaN;
  if (n >= 4) V.SkewKurtSample(1, n, S.Skewness, S.Kurtosis);
  else S.Skewness = S.Kurtosis = NaN;
  const std::span<double> T(V.Data(), S.N);
  // T views V's storage, so the sort reorders only this copy, never Values. The order is
  // ascending, as Min = front relies on.
  nuv::SortArray(T, true);
  // Linear interpolation at position (n - 1) p. For example, {1, 2, 3, 4} at p = 0.25 gives
  // position 0.75, so 1 + (2 - 1) 0.75 = 1.75. At p = 1 the position is n - 1 and the maximum is
  // returned.
  auto Quantile = [&](double p) {
    const double Pos = (S.N - 1) * p;
    const auto k = static_cast<std::size_t>(Pos);
    return k + 1 < S.N ? T[k] + (T[k + 1] - T[k]) * (Pos - static_cast<double>(k)) : T[S.N - 1];
  };
  S.Min = T.front();
  S.Max = T.back();
  S.Q1 = Quantile(0.25);
  S.Median = Quantile(0.5);
  S.Q3 = Quantile(0.75);
  // Whiskers reach 1.5 IQR beyond the quartiles but end on real values. WhiskerLo is the smallest
  // value at or above Q1 - Reach, and WhiskerHi is the largest value at or below Q3 + Reach. Both
  // searches always find an element, because Q1 - Reach ≤ max and Q3 + Reach ≥ min. For example,
  // with {1, 2, 3, 4, 10} the quartiles are 2 and 4 and the reach is 3. WhiskerHi is then 4, so 10
  // is an outlier.
  const double Reach = 1.5 * (S.Q3 - S.Q1);
  S.WhiskerLo = *std::lower_bound(T.begin(), T.end(), S.Q1 - Reach);
  S.WhiskerHi = *(std::upper_bound(T.begin(), T.end(), S.Q3 + Reach) - 1);
  // The most extreme outliers on both sides, at most 200 each.
  for (std::size_t i = 0; i < S.N && T[i] < S.WhiskerLo && i < 200; ++i) S.Outliers.push_back(T[i]);
  // High outliers are collected from the maximum downwards. The S.N - i <= 200 test caps them at
  // 200, as on the low side.
  for (std::size_t i = S.N; i-- > 0 && T[i] > S.WhiskerHi && S.N - i <= 200;) S.Outliers.push_back(T[i]);
  return S;
}

// Draws one box for each summary at category positions 1..k. The y range spans every box's minimum
// and maximum, so all outliers fit.
void BoxPlots(svg::Canvas& C, svg::Box Area, const std::string& Title, const std::vector<std::string>& Names,
              const std::vector<Summary>& Boxes, const std::string& YLabel) {
  std::vector<double> Ends;
  for (const Summary& S : Boxes) Ends.insert(Ends.end(), {S.Min, S.Max});
  const auto [Lo, Hi] = svg::Range(Ends);
  svg::Plot P(C, Area, Title, "", YLabel, svg::Axis::Categories(Names), svg::Axis::Linear(Lo, Hi));
  // Half the box width is 30% of each category's share of the inner width, at most 40. max(1, …)
  // avoids dividing by zero with no names. For example, an inner width of 600 with 4 names gives
  // 45, which is capped to 40.
  const double Half = std::min(40.0, P.Inner().W / static_cast<double>(std::max<std::size_t>(1, Names.size())) * 0.3);
  for (std::size_t k = 0; k < Boxes.size(); ++k) {
    const Summary& S = Boxes[k];
    // An empty column keeps its slot on the axis but gets no box.
    if (S.N == 0) continue;
    const double x = P.PX(static_cast<double>(k + 1));
    const std::string Colour = svg::Category(k);
    // Whisker lines run from each quartile out to its whisker. The caps drawn next are half the
    // box width.
    C.Line(x, P.PY(S.WhiskerLo), x, P.PY(S.Q1), svg::Ink, 1.2);
    C.Line(x, P.PY(S.Q3), x, P.PY(S.WhiskerHi), svg::Ink, 1.2);
    C.Line(x - Half / 2, P.PY(S.WhiskerLo), x + Half / 2, P.PY(S.WhiskerLo), svg::Ink, 1.2);
    C.Line(x - Half / 2, P.PY(S.WhiskerHi), x + Half / 2, P.PY(S.WhiskerHi), svg::Ink, 1.2);
    // The rectangle's top is at Q3, so the height PY(Q1) - PY(Q3) is positive, since pixel y grows
    // downwards.
    C.Rect(x - Half, P.PY(S.Q3), 2 * Half, P.PY(S.Q1) - P.PY(S.Q3), Colour, svg::Ink,
           Names[k] + ": q1 " + FormatNumber(S.Q1, false) + ", median " + FormatNumber(S.Median, false) + ", q3 " +
               FormatNumber(S.Q3, false));
    C.Line(x - Half, P.PY(S.Median), x + Half, P.PY(S.Median), "#FFFFFF", 2.5);
    for (double v : S.Outliers) C.Circle(x, P.PY(v), 3, "none", Colour, P.Clip());
  }
}

namespace {

// Each column drops its own missing cells, so n can differ from column to column, unlike corr,
// which drops whole rows.
void RunDescribe(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  const auto Cols = SelectColumns(D, O.Columns);
  Report R;
  TextTable T;
  T.Header = {"column", "n", "missing", "mean", "sd", "min", "q1", "median", "q3", "max", "skewness", "kurtosis"};
  R.Json["columns"] = json::array();
  std::vector<Summary> Boxes;
  std::vector<std::string> Names;
  ProgressBar Bar("describe");
  for (std::size_t k = 0; k < Cols.size(); ++k) {
    std::size_t Skipped = 0;
    const Summary S = Summarise(ColumnValues(D, Cols[k], Skipped));
    const std::string& Name = D.Columns[Cols[k]].Name;
    // Counts become double because a Cell holds only text or a double.
    T.Rows.push_back({Name, static_cast<double>(S.N), static_cast<double>(Skipped), S.Mean, S.Sd, S.Min, S.Q1,
                      S.Median, S.Q3, S.Max, S.Skewness, S.Kurtosis});
    R.Json["columns"].push_back({{"name", Name}, {"n", S.N}, {"missing", Skipped}, {"mean", S.Mean}, {"sd", S.Sd},
                                 {"min", S.Min}, {"q1", S.Q1}, {"median", S.Median}, {"q3", S.Q3},
                                 {"max", S.Max}, {"skewness", S.Skewness}, {"kurtosis", S.Kurtosis}});
    // Summaries are kept for the box plots only when a picture is asked for.
    if (!O.Plot.empty()) Boxes.push_back(S), Names.push_back(Name);
    Bar.Set(static_cast<double>(k + 1) / static_cast<double>(Cols.size()));
    CheckInterrupted();
  }
  R.Tables.push_back(std::move(T));
  if (!O.Plot.empty()) {
    svg::Canvas C;
    C.Title("Box plots of " + DataName(D));
    // The plot area starts 36 down, leaving room for the canvas title above it.
    BoxPlots(C, {0, 36, C.Width(), C.Height() - 36}, "", Names, Boxes, "value");
    SavePicture(C, O);
  }
  Emit(R, O);
}

// A Bins value of 0 means no --bins was given, so RunHist uses Sturges' rule.
struct HistOptions {
  int Bins = 0;
} HOpt;

void RunHist(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  const auto Cols = SelectColumns(D, O.Columns);
  RequireColumnCount(Cols, 1, 1, "hist");
  std::size_t Skipped = 0;
  const std::vector<double> X = ColumnValues(D, Cols[0], Skipped);
  RequireRows(D, X.size(), 1, "hist");
  const int n = static_cast<int>(X.size());
  // Sturges' rule: for example, n = 150 gives ceil(7.23) + 1 = 9 bins, and n = 1 gives 1 bin.
  int Bins = HOpt.Bins > 0 ? HOpt.Bins : static_cast<int>(std::ceil(std::log2(static_cast<double>(n)))) + 1;
  // This bounds the derived Sturges value as well as the option.
  if (Bins > 500) throw UsageError("--bins takes at most 500");
  const auto [Lo, Hi] = svg::Range(X);
  double First = Lo, Width = (Hi - Lo) / Bins;
  // When all values are equal, the width is 0 (and the test also catches NaN). The bins then span
  // Lo - 0.5 to Lo + 0.5. For example, Lo = 3 with 2 bins gives [2.5, 3) and [3, 3.5].
  if (!(Width > 0)) First = Lo - 0.5, Width = 1.0 / Bins;
  nuv::TVector V;
  V.Resize(n);
  std::copy(X.begin(), X.end(), V.Data());
  nuv::TIntVector H;
  int Under = 0, Over = 0, MaxCnt = 0;
  // The library takes the lower edge of the first bin, the lower edge of the last bin and the
  // width. Values outside go to Under and Over.
  if (!V.Histogram(1, n, First, First + (Bins - 1) * Width, Width, &H, Under, Over, MaxCnt))
    throw DataError(D.Source + ": the values cannot be binned");
  // The upper edge of the last bin belongs to it (numpy's rule); the library counts it
  // as overflow, and no value lies beyond it.
  std::vector<double> Counts(static_cast<std::size_t>(Bins));
  // H is addressed from 1.
  for (int b = 1; b <= Bins; ++b) Counts[static_cast<std::size_t>(b - 1)] = H.Elem(b);
  Counts.back() += Over;
  double Mean = 0, Var = 0;
  V.MeanVar(1, n, Mean, Var);
  // The same sd rule as Summarise: NaN below 3 values.
  const double Sd = n >= 3 ? std::sqrt(Var) : Missing;

  Report R;
  TextTable T;
  T.Header = {"bin", "lower", "upper", "count"};
  R.Json["column"] = D.Columns[Cols[0]].Name;
  R.Json["n"] = n;
  R.Json["mean"] = Mean;
  R.Json["sd"] = Sd;
  R.Json["bins"] = json::array();
  for (int b = 0; b < Bins; ++b) {
    const double L = First + b * Width, U = First + (b + 1) * Width;
    T.Rows.push_back({static_cast<double>(b + 1), L, U, Counts[static_cast<std::size_t>(b)]});
    R.Json["bins"].push_back({{"lower", L}, {"upper", U}, {"count", Counts[static_cast<std::size_t>(b)]}});
  }
  R.Tables.push_back(std::move(T));
  NoteSkipped(R, Skipped, "missing cells");
  if (!O.Plot.empty()) {
    const std::string& Name = D.Columns[Cols[0]].Name;
    std::vector<double> CurveX, CurveY;
    // 201 points span the bin range. A non-positive or NaN sd fails the test, so no curve is
    // drawn.
    for (int i = 0; i <= 200 && Sd > 0; ++i) {
      const double x = First + Bins * Width * i / 200.0;
      CurveX.push_back(x);
      // The normal density is scaled by n × Width, so the curve's area matches the bar area. For
      // example, n = 150, width 0.5 and sd 1 give 150 × 0.5 × 0.399 ≈ 29.9 at the mean.
      CurveY.push_back(n * Width * nuv::nDistriDensity((x - Mean) / Sd) / Sd);
    }
    // The y axis reaches the taller of the highest bar and the curve's peak.
    const double Top = std::max(*std::max_element(Counts.begin(), Counts.end()), svg::Range(CurveY).second);
    svg::Canvas C;
    C.Title("Histogram of " + Name + " (n = " + std::to_string(n) + ")");
    svg::Plot P(C, {0, 36, C.Width(), C.Height() - 36}, "", Name, "count",
                svg::Axis::Linear(First, First + Bins * Width), svg::Axis::Linear(0, Top));
    for (int b = 0; b < Bins; ++b) {
      const double x0 = P.PX(First + b * Width), x1 = P.PX(First + (b + 1) * Width);
      const double c = Counts[static_cast<std::size_t>(b)];
      C.Rect(x0, P.PY(c), x1 - x0, P.PY(0) - P.PY(c), svg::Category(5), "#FFFFFF",
             FormatNumber(First + b * Width, false) + " to " + FormatNumber(First + (b + 1) * Width, false) + ": " +
                 FormatNumber(c, false));
    }
    P.Curve(CurveX, CurveY, svg::Category(1), 2.5);
    P.Legend({{"counts", svg::Category(5)},
              {"normal, mean " + FormatNumber(Mean, false) + ", sd " + FormatNumber(Sd, false), svg::Category(1)}});
    SavePicture(C, O);
  }
  Emit(R, O);
}

}  // namespace

// Both commands share the same CommonOptions O. Only hist adds --bins.
void AddDescribeCommands(CLI::App& App, CommonOptions& O) {
  auto* Describe = AddCommand(
      App, "describe",
      "Per column: name, n, missing, mean, sd, min, q1, median, q3, max, skewness, kurtosis (quartiles "
      "interpolated at (n - 1) p as numpy and pandas do; sample skewness and excess kurtosis as pandas). "
      "Missing cells are left out of each column. Picture: box plots (whiskers at 1.5 IQR).",
      "nuvcalq describe examples/pca/iris.csv --plot iris-box.svg", [&O] { RunDescribe(O); });
  AddCommonOptions(Describe, O, true);
  auto* Hist = AddCommand(App, "hist",
                          "Equal-width bins from the minimum to the maximum with their counts (the last bin "
                          "includes its upper edge). Missing cells are skipped. Picture: histogram with the "
                          "fitted normal curve.",
                          "nuvcalq hist -c petal_length --bins 12 examples/pca/iris.csv --plot hist.svg",
                          [&O] { RunHist(O); });
  AddCommonOptions(Hist, O, true);
  Hist->add_option("--bins", HOpt.Bins, "number of bins, 1..500 (default: Sturges' rule, ceil(log2 n) + 1)")
      ->check(CLI::Range(1, 500));
}

}  // namespace nuvcalq
