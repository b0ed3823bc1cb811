// File: tools/nuvcalq/geometry.cpp
// hull -c X,Y: the convex hull (Convex2DHull), its area and perimeter; points and hull.
#include <cmath>

#include "commands.h"
#include "nuv/math2/polygon.h"

namespace nuvcalq {

namespace {

// Computes the convex hull of the points formed by two selected columns and reports its vertices,
// area and perimeter. The input goes through LoadInput, SelectColumns and NumericBlock, which
// yields a matrix of usable rows and a count of skipped ones. The hull then feeds a JSON report,
// two text tables and, when a plot path is set, an SVG picture, all written at the end by Emit.
void RunHull(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  const auto Cols = SelectColumns(D, O.Columns);
  RequireColumnCount(Cols, 2, 2, "hull");
  nuv::TMatrix M;
  const std::size_t Skipped = NumericBlock(D, Cols, M);
  const std::size_t n = static_cast<std::size_t>(M.NrOfRows());
  RequireRows(D, n, 1, "hull");
  nuv::TPDblArray Points(n), Hull;
  // M is read column-major: with n = 3, Data()[0..2] are the x values and Data()[3..5] the y
  // values.
  for (std::size_t i = 0; i < n; ++i) Points[i] = {M.Data()[i], M.Data()[n + i]};
  nuv::Convex2DHull(Points, Hull);
  const double Area = std::abs(nuv::PolygonArea(Hull));
  double Perimeter = 0;
  // The modulo adds the closing edge from the last vertex back to the first. A single vertex gives
  // 0, and with two vertices both A to B and B to A are added, so the perimeter is twice their
  // distance.
  for (std::size_t i = 0; Hull.size() > 1 && i < Hull.size(); ++i) {
    const auto& A = Hull[i];
    const auto& B = Hull[(i + 1) % Hull.size()];
    Perimeter += std::hypot(B.X - A.X, B.Y - A.Y);
  }
  Report R;
  R.Json["n"] = n;
  R.Json["vertices"] = json::array();
  TextTable T;
  T.Title = "convex hull of " + std::to_string(n) + " points: " + std::to_string(Hull.size()) +
            " vertices, counter-clockwise";
  const std::string& XN = D.Columns[Cols[0]].Name;
  const std::string& YN = D.Columns[Cols[1]].Name;
  T.Header = {"vertex", XN, YN};
  for (std::size_t i = 0; i < Hull.size(); ++i) {
    R.Json["vertices"].push_back({Hull[i].X, Hull[i].Y});
    T.Rows.push_back({static_cast<double>(i + 1), Hull[i].X, Hull[i].Y});
  }
  R.Json["area"] = Area;
  R.Json["perimeter"] = Perimeter;
  R.Tables.push_back(std::move(T));
  R.Tables.push_back({"", {"area", "perimeter"}, {{Area, Perimeter}}});
  NoteSkipped(R, Skipped);
  if (!O.Plot.empty()) {
    svg::Canvas C;
    C.Title("Convex hull of " + XN + " and " + YN + ": area " + FormatNumber(Area, false) + ", perimeter " +
            FormatNumber(Perimeter, false));
    // The picture shows every used point, not only the hull vertices, so X and Y are copied from
    // the whole block.
    std::vector<double> X(M.Data(), M.Data() + n), Y(M.Data() + n, M.Data() + 2 * n);
    const auto [X0, X1] = svg::Range(X);
    const auto [Y0, Y1] = svg::Range(Y);
    svg::Plot P(C, {0, 36, C.Width(), C.Height() - 36}, "", XN, YN, svg::Axis::Around(X0, X1), svg::Axis::Around(Y0, Y1));
    std::vector<std::pair<double, double>> Poly;
    for (const auto& V : Hull) Poly.emplace_back(P.PX(V.X), P.PY(V.Y));
    C.Polygon(Poly, svg::Category(5), 0.25, svg::Category(0), 2, P.Clip());
    P.Points(X, Y, svg::Ink, 2.5, 0.7);
    for (const auto& V : Hull) C.Circle(P.PX(V.X), P.PY(V.Y), 4.5, svg::Category(1), "", P.Clip());
    P.Legend({{"points", svg::Ink}, {"hull vertices", svg::Category(1)}}, true);
    SavePicture(C, O);
  }
  Emit(R, O);
}

}  // namespace

// The callback captures O by reference, so RunHull sees the values parsed into it after
// registration; O must outlive parsing.
void AddGeometryCommands(CLI::App& App, CommonOptions& O) {
  auto* Sub = AddCommand(App, "hull",
                         "Convex hull of the points (x, y) of two columns: its vertices counter-clockwise, its area "
                         "and perimeter. Rows with a missing x or y are skipped. Picture: points and hull.",
                         "nuvcalq hull -c sepal_length,sepal_width examples/pca/iris.csv --plot hull.svg",
                         [&O] { RunHull(O); });
  AddCommonOptions(Sub, O, true);
}

}  // namespace nuvcalq
