// File: tools/nuvcalq/fit.cpp
// fit -c X,Y --model M: the curve fitter's models (TCurveFit) with coefficients, r^2 and
// the residual standard deviation; points with the fitted curve over the residuals.
#include <algorithm>
#include <cmath>
#include <functional>

#include "commands.h"
#include "nuv/math2/TCurveFit.h"

namespace nuvcalq {

namespace {

// The settings of fit: --degree is used only by poly, and --lambda only by smoothing-spline.
struct FitOptions {
  std::string Model = "linear";
  int Degree = 3;
  double Lambda = 0.5;
} FOpt;

// The result of one fit. An empty F marks the circle, and RunFit uses that to switch to radial
// residuals and a drawn circle.
struct Model {
  std::vector<std::string> Names;          // coefficient names
  std::vector<double> Coefficients;
  double R2 = Missing;
  std::string Formula;
  std::function<double(double)> F;        // fitted y at x (circles: none)
};

// Dispatches on the model name. Each branch runs one fit on Fit's points and fills the names,
// coefficients, r2, formula and F.
Model FitModel(nuv::TCurveFit& Fit, const std::string& Name) {
  Model M;
  double a = 0, b = 0, c = 0, q = 0;
  // The helper for two-coefficient models. It reads a, b and q when it is called, so it must come
  // after the fit call has set them.
  auto Two = [&](const char* Formula, std::function<double(double)> F) {
    M.Names = {"k0", "k1"}, M.Coefficients = {a, b}, M.R2 = q, M.Formula = Formula, M.F = std::move(F);
  };
  if (Name == "linear") {
    // CalcLinFit is passed the slope variable first and the intercept variable second, so a ends
    // up as the intercept k0.
    Fit.CalcLinFit(b, a, q);
    Two("y = k0 + k1 x", [=](double x) { return a + b * x; });
  } else if (Name == "parabola") {
    Fit.CalcParabolFit(a, b, c, q);
    M.Names = {"k0", "k1", "k2"}, M.Coefficients = {a, b, c}, M.R2 = q, M.Formula = "y = k0 + k1 x + k2 x^2";
    M.F = [=](double x) { return a + b * x + c * x * x; };
  } else if (Name == "poly") {
    std::vector<double> K(static_cast<std::size_t>(FOpt.Degree) + 1);
    bool Near = false;
    // The degree fits uint8_t because the option is limited to 1..20. K holds k0 first.
    if (!Fit.CalcPolyFit(static_cast<uint8_t>(FOpt.Degree), K, q, Near)) throw DataError("the polynomial fit failed");
    for (std::size_t j = 0; j < K.size(); ++j) M.Names.push_back("k" + std::to_string(j));
    M.Coefficients = K, M.R2 = q, M.Formula = "y = sum k_j x^j, j = 0.." + std::to_string(FOpt.Degree);
    M.F = [K](double x) {
      double y = 0, p = 1;
      // p runs through x^j. For example, K = {1, 2, 3} at x = 2 gives 1 + 4 + 12 = 17.
      for (double k : K) y += k * p, p *= x;
      return y;
    };
  } else if (Name == "circle") {
    // The radius comes back first, then the centre. R2 stays Missing and F stays empty.
    Fit.CalcCircleFit(c, a, b);
    M.Names = {"centre_x", "centre_y", "radius"}, M.Coefficients = {a, b, c}, M.Formula = "(x - cx)^2 + (y - cy)^2 = r^2";
  } else if (Name == "hyperbola") {
    Fit.CalcHyperbolFit(a, b, q);
    Two("y = k0 + k1 / x", [=](double x) { return a + b / x; });
  } else if (Name == "reciprocal") {
    Fit.CalcReciLinFit(a, b, q);
    Two("y = 1 / (k0 + k1 x)", [=](double x) { return 1 / (a + b * x); });
  } else if (Name == "rational") {
    Fit.CalcReciHyperbolFit(a, b, q);
    Two("y = x / (k0 x + k1)", [=](double x) { return x / (a * x + b); });
  } else if (Name == "log") {
    Fit.CalcLogFit(a, b, q);
    Two("y = k0 + k1 ln x", [=](double x) { return a + b * std::log(x); });
  } else if (Name == "reciprocal-log") {
    Fit.CalcReciLogFit(a, b, q);
    Two("y = 1 / (k0 + k1 ln x)", [=](double x) { return 1 / (a + b * std::log(x)); });
  } else if (Name == "power") {
    Fit.CalcPowerFit(a, b, q);
    Two("y = k0 x^k1", [=](double x) { return a * std::pow(x, b); });
  } else if (Name == "exp") {
    Fit.CalcExponentialFit(a, b, q);
    Two("y = k0 exp(k1 x)", [=](double x) { return a * std::exp(b * x); });
  } else if (Name == "hoerl") {
    Fit.CalcHoerlFit(a, b, c, q);
    M.Names = {"a", "b", "c"}, M.Coefficients = {a, b, c}, M.R2 = q, M.Formula = "y = a b^x x^c";
    M.F = [=](double x) { return a * std::pow(b, x) * std::pow(x, c); };
  } else if (Name == "gauss") {
    Fit.CalcGaussFit(a, b, c, q);
    M.Names = {"height", "centre", "width"}, M.Coefficients = {a, b, c}, M.R2 = q;
    M.Formula = "y = height exp(-(x - centre)^2 / (2 width^2))";
    // A width of 0 gives Missing instead of dividing by zero.
    M.F = [=](double x) { return c != 0 ? a * std::exp(-(x - b) * (x - b) / (2 * c * c)) : Missing; };
  } else if (Name == "spline") {
    // The interpolating spline passes through every point, so r2 is set to 1 and there are no
    // coefficients. F captures Fit by reference, so the Model must not outlive Fit; RunFit keeps
    // both in the same scope.
    M.Formula = "interpolating natural cubic spline", M.R2 = 1;
    M.F = [&Fit](double x) { return Fit.CubicSpline(x); };
  } else {  // smoothing spline
    Fit.SetSplineSmoothingFactor(FOpt.Lambda);
    bool Valid = false;
    // Evaluated once at the first x only to learn q and whether the spline is valid.
    Fit.SmoothedSpline(Fit.DataX(1), q, Valid);
    if (!Valid) throw DataError("the smoothing spline needs at least 3 distinct x values");
    M.Formula = "smoothing spline, lambda " + FormatNumber(FOpt.Lambda, false), M.R2 = q;
    // The quality and validity outputs are ignored for each point drawn.
    M.F = [&Fit](double x) {
      double Q;
      bool V;
      return Fit.SmoothedSpline(x, Q, V);
    };
  }
  return M;
}

void RunFit(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  const auto Cols = SelectColumns(D, O.Columns);
  RequireColumnCount(Cols, 2, 2, "fit");
  nuv::TMatrix Data;
  const std::size_t Skipped = NumericBlock(D, Cols, Data);
  const int n = Data.NrOfRows();
  RequireRows(D, static_cast<std::size_t>(n), 2, "fit");
  nuv::TCurveFit Fit;
  // The slicing reads Data's storage as column after column: the first n doubles are x and the
  // next n are y.
  std::vector<double> X(Data.Data(), Data.Data() + n), Y(Data.Data() + n, Data.Data() + 2 * n);
  for (int i = 0; i < n; ++i) Fit.EnterStatValue(X[static_cast<std::size_t>(i)], Y[static_cast<std::size_t>(i)]);
  Model M;
  try {
    // Any exception from the fit is rethrown as a DataError naming the file and the model.
    M = FitModel(Fit, FOpt.Model);
  } catch (const std::exception& e) {
    throw DataError(D.Source + ": fit " + FOpt.Model + ": " + e.what());
  }
  // Residuals: vertical, or radial for the circle.
  std::vector<double> Res;
  double SS = 0;
  for (int i = 0; i < n; ++i) {
    const double x = X[static_cast<std::size_t>(i)], y = Y[static_cast<std::size_t>(i)];
    // For the circle the residual is the distance to the centre minus the radius. For example,
    // centre (0, 0), radius 1 and the point (2, 0) give 1.
    const double e = M.F ? y - M.F(x)
                         : std::hypot(x - M.Coefficients[0], y - M.Coefficients[1]) - M.Coefficients[2];
    Res.push_back(e);
    SS += e * e;
  }
  // The degrees of freedom are n minus the number of coefficients. For example, a linear fit of 10
  // points gives 8, so ResSd is sqrt(SS / 8). The splines have no coefficients, so theirs is n,
  // and the interpolating spline reports 0.
  const int Dof = n - static_cast<int>(M.Coefficients.size());
  const double ResSd = FOpt.Model == "spline" ? 0.0 : Dof > 0 ? std::sqrt(SS / Dof) : Missing;
  Report R;
  R.Json["model"] = FOpt.Model;
  R.Json["formula"] = M.Formula;
  R.Json["names"] = M.Names;
  R.Json["coefficients"] = M.Coefficients;
  R.Json["r2"] = M.R2;
  R.Json["residual_sd"] = ResSd;
  R.Json["n"] = n;
  TextTable T;
  T.Title = "fit " + FOpt.Model + ": " + M.Formula + " (" + D.Columns[Cols[1]].Name + " over " +
            D.Columns[Cols[0]].Name + ", n = " + std::to_string(n) + ")";
  T.Header = {"coefficient", "value"};
  for (std::size_t k = 0; k < M.Names.size(); ++k) T.Rows.push_back({M.Names[k], M.Coefficients[k]});
  T.Rows.push_back({"r2", M.R2});
  T.Rows.push_back({"residual_sd", ResSd});
  R.Tables.push_back(std::move(T));
  // The note applies to every model but these five kinds; the "spline" search covers both splines.
  if (FOpt.Model != "linear" && FOpt.Model != "parabola" && FOpt.Model != "poly" && FOpt.Model != "circle" &&
      FOpt.Model.find("spline") == std::string::npos)
    R.Notes.push_back("r2 is that of the straight-line fit in the transformed variables");
  NoteSkipped(R, Skipped);
  if (!O.Plot.empty()) {
    svg::Canvas C;
    C.Title("fit " + FOpt.Model + ": " + M.Formula);
    std::vector<double> CX, CY;
    // X0 and X1 are not const because the circle widens them.
    auto [X0, X1] = svg::Range(X);
    if (M.F) {
      // 301 samples taken evenly across the x range of the data.
      for (int i = 0; i <= 300; ++i) {
        CX.push_back(X0 + (X1 - X0) * i / 300.0);
        CY.push_back(M.F(CX.back()));
      }
    } else {
      for (int i = 0; i <= 300; ++i) {
        // The circle is drawn around a full turn. The x range is widened to hold it, and AllY adds
        // its y values to the y range.
        const double t = 2 * M_PI * i / 300.0;
        CX.push_back(M.Coefficients[0] + M.Coefficients[2] * std::cos(t));
        CY.push_back(M.Coefficients[1] + M.Coefficients[2] * std::sin(t));
      }
      const auto [A, B] = svg::Range(CX);
      X0 = std::min(X0, A), X1 = std::max(X1, B);
    }
    std::vector<double> AllY = Y;
    if (!M.F) AllY.insert(AllY.end(), CY.begin(), CY.end());
    const auto [Y0, Y1] = svg::Range(AllY);
    const std::string& XN = D.Columns[Cols[0]].Name;
    // The fit plot takes 300 units starting at 36. The residual plot sits below it, at 336, for
    // 164.
    svg::Plot P(C, {0, 36, C.Width(), 300}, "", XN, D.Columns[Cols[1]].Name, svg::Axis::Around(X0, X1),
                svg::Axis::Around(Y0, Y1));
    P.Points(X, Y, svg::Category(0), 3.5);
    P.Curve(CX, CY, svg::Category(1), 2.5);
    P.Legend({{"data", svg::Category(0)},
              {"fit, r2 = " + FormatNumber(M.R2, false) + ", residual sd " + FormatNumber(ResSd, false), svg::Category(1)}},
             false, true);
    const auto [R0, R1] = svg::Range(Res);
    // The residual axis is symmetric around 0, reaching the largest absolute residual.
    const double RR = std::max(std::abs(R0), std::abs(R1));
    svg::Plot PR(C, {0, 336, C.Width(), 164}, "", XN, "residual", svg::Axis::Around(X0, X1),
                 svg::Axis::Linear(-RR, RR, 4));
    PR.HLine(0, svg::Muted);
    PR.Points(X, Res, svg::Category(0), 2.5);
    SavePicture(C, O);
  }
  Emit(R, O);
}

}  // namespace

void AddFitCommand(CLI::App& App, CommonOptions& O) {
  auto* Sub = AddCommand(
      App, "fit",
      "Fits y (second column of -c) over x (first): linear, parabola, poly (--degree N), circle (algebraic), "
      "the transformed fits hyperbola (k0 + k1/x), reciprocal (1/(k0 + k1 x)), rational (x/(k0 x + k1)), log, "
      "reciprocal-log, power, exp, hoerl (a b^x x^c), gauss, and the splines spline (interpolating) and "
      "smoothing-spline (--lambda). Prints the coefficients, r2 (of the fit in its transformed variables for "
      "the transformed fits) and the residual sd (sqrt(SS / (n - number of coefficients)), radial for the "
      "circle). Rows with a missing x or y are skipped. Picture: points, fitted curve, residuals.",
      "nuvcalq fit -c petal_length,petal_width --model linear examples/pca/iris.csv --plot fit.svg",
      [&O] { RunFit(O); });
  AddCommonOptions(Sub, O, true);
  Sub->add_option("--model", FOpt.Model, "the model (default linear)")
      ->check(CLI::IsMember({"linear", "parabola", "poly", "circle", "hyperbola", "reciprocal", "rational", "log",
                             "reciprocal-log", "power", "exp", "hoerl", "gauss", "spline", "smoothing-spline"}));
  // The 1..20 check keeps the degree within the uint8_t that CalcPolyFit takes.
  Sub->add_option("--degree", FOpt.Degree, "degree of the polynomial, 1..20 (default 3)")->check(CLI::Range(1, 20));
  Sub->add_option("--lambda", FOpt.Lambda, "smoothing factor of the smoothing spline (default 0.5)")
      ->check(CLI::NonNegativeNumber);
}

}  // namespace nuvcalq
