// File: tools/nuvcalq/signal.cpp
// smooth (moving average, median, weighted average, Savitzky-Golay with derivatives),
// fft (spectral lines of a zero-padded block) and wavelet (Daubechies coefficients per
// level). Missing cells are left out, so the signal is the column's values in order.
#include <algorithm>
#include <cmath>
#include <map>

#include "commands.h"
#include "nuv/fourier/TFastFourier.h"
#include "nuv/math2/smoothing.h"
#include "nuv/vector/TVector.h"
#include "nuv/wavelet/TWavelet1D.h"

namespace nuvcalq {

namespace {

// The values of the single column of -c, without missing cells.
std::vector<double> Signal(const Dataset& D, const CommonOptions& O, const char* What, std::size_t Min,
                           std::string& Name, Report& R) {
  // Exactly one column must be selected. Its values are taken in order with missing cells dropped,
  // so signal positions are not dataset row numbers. At least Min values are required.
  const auto Cols = SelectColumns(D, O.Columns);
  RequireColumnCount(Cols, 1, 1, What);
  std::size_t Skipped = 0;
  std::vector<double> X = ColumnValues(D, Cols[0], Skipped);
  RequireRows(D, X.size(), Min, What);
  NoteSkipped(R, Skipped, "missing cells (left out of the signal)");
  Name = D.Columns[Cols[0]].Name;
  return X;
}

// The power of two at or above n (at most 2^23), with "n" and "samples" in the JSON and a
// note when the signal was zero-padded.
std::size_t PaddedSize(const Dataset& D, std::size_t n, Report& R, const char* What) {
  // N doubles until it reaches n, so n = 150 gives 256, and n = 128 stays 128 with no note. The
  // 2^23 limit (8388608) is checked after the loop.
  std::size_t N = 1;
  while (N < n) N *= 2;
  if (N > (std::size_t{1} << 23)) throw DataError(D.Source + ": " + What + " takes at most 2^23 values");
  R.Json["n"] = N;
  R.Json["samples"] = n;
  if (N != n) R.Notes.push_back("zero-padded from " + std::to_string(n) + " to " + std::to_string(N) + " samples");
  return N;
}

// Gives 1-based sample positions 1..n, used as the x values of the smooth plots.
std::vector<double> Positions(std::size_t n) {
  std::vector<double> P(n);
  for (std::size_t i = 0; i < n; ++i) P[i] = static_cast<double>(i + 1);
  return P;
}

// ---- smooth ----

struct SmoothOptions {
  std::string Method = "sg";
  int Window = 5;
  int Deriv = 0;
} SOpt;

// Copies X into a library vector and runs one filter over positions 1..n. A nonzero Deriv
// overrides Method. Any method not matched falls through to the moving median. Library errors
// propagate and are rewrapped by RunSmooth.
std::vector<double> Filter(const std::vector<double>& X, int Deriv, const std::string& Method, int Window) {
  nuv::TVector In, Out;
  In.Resize(static_cast<int>(X.size()));
  Out.Resize(static_cast<int>(X.size()));
  std::copy(X.begin(), X.end(), In.Data());
  const int n = static_cast<int>(X.size());
  if (Deriv == 1) nuv::FirstDeriv(&In, 1, n, &Out, Window);
  else if (Deriv == 2) nuv::SecondDeriv(&In, 1, n, &Out, Window);
  else if (Method == "sg") nuv::PolynomialSmooth(&In, 1, n, &Out, Window);
  else if (Method == "average") nuv::MovingAverageSmooth(&In, 1, n, &Out, Window);
  else if (Method == "weighted") nuv::WeightedAverageSmooth(&In, 1, n, &Out, Window);
  else nuv::MovingMedianSmooth(&In, 1, n, &Out, Window);
  return std::vector<double>(Out.Data(), Out.Data() + n);
}

void RunSmooth(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  Report R;
  std::string Name;
  const std::vector<double> X = Signal(D, O, "smooth", 2, Name, R);
  // This is checked before any filtering, because the derivative branches in Filter ignore Method.
  if (SOpt.Deriv > 0 && SOpt.Method != "sg") throw UsageError("--deriv needs --method sg");
  std::vector<double> Y, Smooth;
  try {
    Y = Filter(X, SOpt.Deriv, SOpt.Method, SOpt.Window);
    // When a derivative is plotted, the top panel needs the Savitzky-Golay smooth as well, so the
    // filter runs a second time with Deriv 0.
    if (SOpt.Deriv > 0 && !O.Plot.empty()) Smooth = Filter(X, 0, "sg", SOpt.Window);
  } catch (const std::exception& e) {
    // The library's message is combined with the value count and window, since a window too large
    // for the signal is a likely cause.
    throw DataError(D.Source + ": " + e.what() + " (" + std::to_string(X.size()) + " values, window " +
                    std::to_string(SOpt.Window) + ")");
  }
  const std::string Out = SOpt.Deriv == 0 ? "filtered" : SOpt.Deriv == 1 ? "first_derivative" : "second_derivative";
  R.Json["column"] = Name;
  R.Json["method"] = SOpt.Method;
  R.Json["window"] = SOpt.Window;
  R.Json["deriv"] = SOpt.Deriv;
  R.Json["values"] = Y;
  TextTable T;
  T.Header = {"index", Name, Out};
  for (std::size_t i = 0; i < X.size(); ++i) T.Rows.push_back({static_cast<double>(i + 1), X[i], Y[i]});
  R.Tables.push_back(std::move(T));
  // Window / 2 is the half-window. For example, window 7 gives "the first and last 3 values".
  R.Notes.push_back("the first and last " + std::to_string(SOpt.Window / 2) +
                    " values repeat the nearest full-window value; derivatives are per index step");
  if (!O.Plot.empty()) {
    svg::Canvas C;
    const std::vector<double> P = Positions(X.size());
    const std::string Label = SOpt.Method == "sg" ? "Savitzky-Golay" : SOpt.Method == "average" ? "moving average"
                              : SOpt.Method == "weighted" ? "weighted average" : "moving median";
    C.Title(Label + " of " + Name + ", window " + std::to_string(SOpt.Window));
    // The top panel shows the smooth. Without a derivative, that is Y itself.
    const std::vector<double>& Shown = SOpt.Deriv > 0 ? Smooth : Y;
    const auto [Lo, Hi] = svg::Range(X);
    // With a derivative, the top panel is shortened to 290 px so the derivative panel fits at y =
    // 326.
    svg::Plot Top(C, {0, 36, C.Width(), SOpt.Deriv > 0 ? 290.0 : 464.0}, "", "index", Name,
                  svg::Axis::Linear(1, static_cast<double>(X.size())), svg::Axis::Linear(Lo, Hi));
    Top.Curve(P, X, svg::Muted, 1);
    // Raw markers are drawn only for up to 400 values, where they stay distinguishable.
    if (X.size() <= 400) Top.Points(P, X, svg::Muted, 2, 1);
    Top.Curve(P, Shown, svg::Category(0), 2.5);
    Top.Legend({{"raw", svg::Muted}, {SOpt.Deriv > 0 ? "Savitzky-Golay smooth" : "filtered", svg::Category(0)}});
    if (SOpt.Deriv > 0) {
      const auto [DLo, DHi] = svg::Range(Y);
      svg::Plot Bottom(C, {0, 326, C.Width(), 174}, "", "index", Out == "first_derivative" ? "1st derivative" : "2nd derivative",
                       svg::Axis::Linear(1, static_cast<double>(X.size())), svg::Axis::Linear(DLo, DHi, 4));
      Bottom.HLine(0, svg::Muted);
      Bottom.Curve(P, Y, svg::Category(1), 2);
    }
    SavePicture(C, O);
  }
  Emit(R, O);
}

// ---- fft ----

struct FftOptions {
  // An empty Imag means the transform gets real parts only.
  std::string Imag;
  std::string Window = "rectangle";
  double SampleTime = 1;
  bool Log = false;
} FOpt;

// The keys match the list the --window option's check accepts, so at() finds every value that
// passes parsing.
const std::map<std::string, nuv::TFastFourierWgtWin> Windows = {
    {"rectangle", nuv::TFastFourierWgtWin::fwRectangle},   {"triangle", nuv::TFastFourierWgtWin::fwTriangle},
    {"cos2", nuv::TFastFourierWgtWin::fwCos2},             {"gauss", nuv::TFastFourierWgtWin::fwGauss},
    {"hamming", nuv::TFastFourierWgtWin::fwHamming},       {"blackman", nuv::TFastFourierWgtWin::fwBlackman},
    {"blackman-harris", nuv::TFastFourierWgtWin::fwBlkmHarris},
    {"blackman-nuttall", nuv::TFastFourierWgtWin::fwBlkmNuttall}};

void RunFft(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  Report R;
  std::string Name;
  const std::vector<double> X = Signal(D, O, "fft", 2, Name, R);
  std::vector<double> Im;
  if (!FOpt.Imag.empty()) {
    std::size_t Skipped = 0;
    // The imaginary column also drops its missing cells. Only the counts are compared, and values
    // pair by position in each list.
    Im = ColumnValues(D, FindColumn(D, FOpt.Imag), Skipped);
    if (Im.size() != X.size())
      throw DataError(D.Source + ": the real and imaginary columns have " + std::to_string(X.size()) + " and " +
                      std::to_string(Im.size()) + " values");
  }
  const std::size_t N = PaddedSize(D, X.size(), R, "fft");
  nuv::TFastFourier F;
  // The library positions are 1-based. Only the first X.size() of the N positions are set here.
  F.SetNumData(static_cast<int>(N));
  F.SetWgtWin(Windows.at(FOpt.Window));
  for (std::size_t i = 0; i < X.size(); ++i) {
    F.SetRealSpec(static_cast<int>(i + 1), X[i]);
    if (!Im.empty()) F.SetImagSpec(static_cast<int>(i + 1), Im[i]);
  }
  F.Transform();
  R.Json["window"] = FOpt.Window;
  R.Json["sample_time"] = FOpt.SampleTime;
  R.Json["lines"] = json::array();
  TextTable T;
  T.Title = "spectrum of " + Name + ": " + std::to_string(X.size()) + " samples" +
            (N != X.size() ? " zero-padded to " + std::to_string(N) : "") + ", " + FOpt.Window + " window";
  T.Header = {"line", "freq", "magnitude", "power", "phase"};
  std::vector<double> Freq, Power;
  // Lines k = 0..N/2 are reported with frequency k / (T·N). For example, with N = 256 and T =
  // 0.001, k = 1 gives 3.90625 and k = 128 gives 500.
  for (int k = 0; k <= static_cast<int>(N / 2); ++k) {
    const double f = k / (FOpt.SampleTime * static_cast<double>(N));
    const double Mag = F.Magnitude(k), Pow = F.PowerSpec(k), Ph = F.Phase(k);
    R.Json["lines"].push_back({{"freq", f}, {"magnitude", Mag}, {"power", Pow}, {"phase", Ph}});
    T.Rows.push_back({static_cast<double>(k), f, Mag, Pow, Ph});
    Freq.push_back(f), Power.push_back(Pow);
  }
  R.Tables.push_back(std::move(T));
  if (!O.Plot.empty()) {
    svg::Canvas C;
    C.Title("Power spectrum of " + Name + " (" + FOpt.Window + " window, N = " + std::to_string(N) + ")");
    const auto [PLo, PHi] = svg::Range(Power);
    // A logarithmic axis shows twelve decades below the peak at most.
    const double Floor = PHi > 0 ? PHi * 1e-12 : 1e-300;
    std::vector<double> Shown = Power;
    if (FOpt.Log)
      for (double& p : Shown) p = std::max(p, Floor);
    const auto [SLo, SHi] = svg::Range(Shown);
    svg::Plot P(C, {0, 36, C.Width(), C.Height() - 36}, "", "frequency (1 / sample time)", "power",
                svg::Axis::Linear(0, Freq.back()),
                FOpt.Log ? svg::Axis::Logarithmic(SLo, SHi) : svg::Axis::Linear(0, PHi > PLo ? PHi : 1));
    P.Curve(Freq, Shown, svg::Category(0), 1.8);
    // Markers are drawn only for up to 130 lines.
    if (Freq.size() <= 130) P.Points(Freq, Shown, svg::Category(0), 2.5, 1);
    SavePicture(C, O);
  }
  Emit(R, O);
}

// ---- wavelet ----

struct WaveletOptions {
  // Levels 0 means as many levels as N allows.
  int Order = 2;
  int Levels = 0;
  std::string Extension = "wrap";
} WOpt;

void RunWavelet(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  Report R;
  std::string Name;
  const std::vector<double> X = Signal(D, O, "wavelet", 2, Name, R);
  const std::size_t N = PaddedSize(D, X.size(), R, "wavelet");
  int MaxLevels = 0;
  while ((std::size_t{1} << MaxLevels) < N) ++MaxLevels;
  const int L = WOpt.Levels > 0 ? std::min(WOpt.Levels, MaxLevels) : MaxLevels;
  nuv::TWavelet1D W;
  W.SetNumData(static_cast<int>(N));
  W.SetOrder(WOpt.Order);
  // Any extension other than zero or symmetric becomes wrap.
  W.SetSignalExtMode(WOpt.Extension == "zero" ? nuv::TWLSigExtMode::wseZeroPad
                     : WOpt.Extension == "symmetric" ? nuv::TWLSigExtMode::wseSymmetric
                                                     : nuv::TWLSigExtMode::wseWrap);
  for (std::size_t i = 0; i < X.size(); ++i) W.SetData(static_cast<int>(i + 1), X[i]);
  // The transform works in place. Afterwards, W.Data holds the coefficients in 1-based positions.
  W.Transform(L);
  // Level l's details stand at positions N/2^l .. N/2^(l-1) - 1 (0-based); the
  // approximation in the first N/2^L.
  std::vector<std::vector<double>> Detail;
  for (int l = 1; l <= L; ++l) {
    std::vector<double> C;
    // For N = 256, level 1 reads 0-based positions 128..255 (128 coefficients) and level 2 reads
    // 64..127.
    for (std::size_t i = N >> l; i < (N >> (l - 1)); ++i) C.push_back(W.Data(static_cast<int>(i + 1)));
    Detail.push_back(std::move(C));
  }
  std::vector<double> Approx;
  // The approximation is the first N >> L values: 1 coefficient for N = 256 and L = 8, or 16 for L
  // = 4.
  for (std::size_t i = 0; i < (N >> L); ++i) Approx.push_back(W.Data(static_cast<int>(i + 1)));
  R.Json["order"] = WOpt.Order;
  R.Json["extension"] = WOpt.Extension;
  R.Json["levels"] = json::array();
  TextTable T;
  T.Title = "Daubechies order " + std::to_string(WOpt.Order) + " coefficients of " + Name + " (" + std::to_string(L) +
            " levels" + (N != X.size() ? ", zero-padded to " + std::to_string(N) : "") + ")";
  T.Header = {"level", "index", "coefficient"};
  for (int l = 1; l <= L; ++l) {
    R.Json["levels"].push_back({{"level", l}, {"detail", Detail[static_cast<std::size_t>(l - 1)]}});
    for (std::size_t i = 0; i < Detail[static_cast<std::size_t>(l - 1)].size(); ++i)
      T.Rows.push_back({"d" + std::to_string(l), static_cast<double>(i + 1), Detail[static_cast<std::size_t>(l - 1)][i]});
  }
  R.Json["approximation"] = Approx;
  for (std::size_t i = 0; i < Approx.size(); ++i) T.Rows.push_back({"a" + std::to_string(L), static_cast<double>(i + 1), Approx[i]});
  R.Tables.push_back(std::move(T));
  if (!O.Plot.empty()) {
    // One row per level; each coefficient a bar over its stretch of the signal, scaled
    // to the largest magnitude of its level.
    svg::Canvas C;
    C.Title("Wavelet coefficients of " + Name + " (Daubechies order " + std::to_string(WOpt.Order) + ")");
    std::vector<std::string> Rows;
    for (int l = 1; l <= L; ++l) Rows.push_back("d" + std::to_string(l));
    Rows.push_back("a" + std::to_string(L));
    svg::Axis Y = svg::Axis::Categories(Rows);
    svg::Plot P(C, {0, 36, C.Width(), C.Height() - 36}, "", "sample position", "level", svg::Axis::Linear(0, static_cast<double>(N)), Y);
    // Row index l maps to category position l + 1. The last row holds the approximation.
    for (std::size_t l = 0; l < Rows.size(); ++l) {
      const std::vector<double>& Co = l < Detail.size() ? Detail[l] : Approx;
      const auto [Lo, Hi] = svg::Range(Co);
      const double Big = std::max(std::abs(Lo), std::abs(Hi));
      // Step is how many sample positions one coefficient covers. For example, N = 256 with 32
      // coefficients gives 8.
      const double Step = static_cast<double>(N) / static_cast<double>(Co.size());
      const double Base = P.PY(static_cast<double>(l + 1));
      // The largest bar reaches 45% of the spacing between category rows, so bars of neighbouring
      // rows, at most 0.9 of a spacing together, never meet.
      const double Room = (P.PY(0.5) - P.PY(1.5)) * 0.45;
      C.Line(P.Inner().X, Base, P.Inner().X + P.Inner().W, Base, "#BBBBBB", 1, "", P.Clip());
      for (std::size_t i = 0; i < Co.size(); ++i) {
        const double x0 = P.PX(Step * static_cast<double>(i)), x1 = P.PX(Step * static_cast<double>(i + 1));
        const double h = Big > 0 ? Co[i] / Big * Room : 0;
        // Positive bars rise from the baseline and negative ones hang below it. Bars are at least
        // 0.5 px wide, with a 1 px gap once wider than 3 px. Colours alternate between rows.
        C.Rect(x0, Base - std::max(h, 0.0), std::max(0.5, x1 - x0 - (x1 - x0 > 3 ? 1 : 0)), std::abs(h),
               svg::Category(l % 2 == 0 ? 0 : 5), "", "", P.Clip());
      }
    }
    SavePicture(C, O);
  }
  Emit(R, O);
}

}  // namespace

void AddSignalCommands(CLI::App& App, CommonOptions& O) {
  auto* S = AddCommand(App, "smooth",
                       "Filters one column (its values in order, missing cells left out) with a centred window: "
                       "sg (Savitzky-Golay quadratic, windows 5..25), average, weighted (triangular) or median; "
                       "--deriv 1 or 2 gives the Savitzky-Golay derivative per index step. Picture: raw and "
                       "filtered (and the derivative).",
                       "nuvcalq smooth -c sepal_length --method sg --window 7 examples/pca/iris.csv --plot smooth.svg",
                       [&O] { RunSmooth(O); });
  AddCommonOptions(S, O, true);
  S->add_option("--method", SOpt.Method, "sg (default), average, weighted or median")
      ->check(CLI::IsMember({"sg", "average", "weighted", "median"}));
  // The range check does not test oddness, and a window too large for the data surfaces as a
  // DataError from RunSmooth.
  S->add_option("--window", SOpt.Window, "odd window length (default 5)")->check(CLI::Range(3, 1000001));
  S->add_option("--deriv", SOpt.Deriv, "0 (default), 1 or 2 (Savitzky-Golay only)")->check(CLI::Range(0, 2));
  auto* F = AddCommand(App, "fft",
                       "Spectrum of one column (the real parts; --imag COL the imaginary parts), zero-padded to a "
                       "power of two (said in the output): per line k = 0..N/2 the frequency k / (N T), the "
                       "magnitude (amplitude of the line), the power and the phase. Missing cells are left out. "
                       "Picture: power spectrum (--log for a logarithmic axis).",
                       "nuvcalq fft -c signal --window hamming --sample-time 0.001 data.csv --plot spectrum.svg",
                       [&O] { RunFft(O); });
  AddCommonOptions(F, O, true);
  F->add_option("--imag", FOpt.Imag, "column of imaginary parts");
  F->add_option("--window", FOpt.Window, "rectangle (default), triangle, cos2, gauss, hamming, blackman, "
                                         "blackman-harris or blackman-nuttall")
      ->check(CLI::IsMember({"rectangle", "triangle", "cos2", "gauss", "hamming", "blackman", "blackman-harris",
                             "blackman-nuttall"}));
  F->add_option("--sample-time", FOpt.SampleTime, "time between samples (default 1)")->check(CLI::PositiveNumber);
  F->add_flag("--log", FOpt.Log, "logarithmic power axis");
  auto* W = AddCommand(App, "wavelet",
                       "Discrete wavelet transform (Mallat's pyramid, orthonormal Daubechies wavelet of order "
                       "1 = Haar, 2 or 3) of one column zero-padded to a power of two: the detail coefficients of "
                       "every level (d1 finest) and the approximation. Missing cells are left out. Picture: the "
                       "coefficients per level.",
                       "nuvcalq wavelet -c sepal_length --order 2 --levels 4 examples/pca/iris.csv --plot wavelet.svg",
                       [&O] { RunWavelet(O); });
  AddCommonOptions(W, O, true);
  W->add_option("--order", WOpt.Order, "1, 2 (default) or 3")->check(CLI::Range(1, 3));
  // The upper bound of 23 matches the 2^23 size limit in PaddedSize.
  W->add_option("--levels", WOpt.Levels, "number of levels (default: all)")->check(CLI::Range(1, 23));
  W->add_option("--extension", WOpt.Extension, "signal edge: wrap (default), zero or symmetric")
      ->check(CLI::IsMember({"wrap", "zero", "symmetric"}));
}

}  // namespace nuvcalq
