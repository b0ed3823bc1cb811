// File: python/src/geometry.cpp
// Plane geometry: TSLine, the polygon functions (points as (n, 2) arrays) and the
// great-circle distance.
#include "common.h"

namespace nuvpy {

// Registers TSLine and the polygon and sphere functions on m. TSLine is bound with nuv::TComponent
// as its base, so pybind11 needs that base registered before this runs. Members whose C++ form
// returns results through reference parameters are wrapped in lambdas that return Python tuples or
// None.
void InitGeometry(py::module_& m) {
  using L = nuv::TSLine;
  py::class_<L, nuv::TComponent>(m, "TSLine",
                                 "The straight line ParA x + ParB y + ParC = 0 (a new line is the x axis).")
      .def(py::init<>(), "The x axis (0, 1, 0).")
      .def("ParA", &L::ParA, "Coefficient A.")
      .def("SetParA", &L::SetParA, py::arg("Value"), "Sets A (SLineError when A and B would both be 0).")
      .def("ParB", &L::ParB, "Coefficient B.")
      .def("SetParB", &L::SetParB, py::arg("Value"), "Sets B (SLineError when A and B would both be 0).")
      .def("ParC", &L::ParC, "Coefficient C.")
      .def("SetParC", &L::SetParC, py::arg("Value"), "Sets C.")
      .def("SubstInf", &L::SubstInf, "Whether CalcX/CalcY divide by 1e-100 instead of failing.")
      .def("SetSubstInf", &L::SetSubstInf, py::arg("Value"), "Sets SubstInf.")
      .def("Slope", &L::Slope, "-A/B (SLineError when B is 0).\n\nReturns: float.")
      .def("Intercept", &L::Intercept, "-C/B (SLineError when B is 0).\n\nReturns: float.")
      .def("Direction", &L::Direction, "Angle of the direction (B, -A) in [0, 2 pi).\n\nReturns: float.")
      .def("LineFrom2Points", &L::LineFrom2Points, py::arg("x1"), py::arg("y1"), py::arg("x2"), py::arg("y2"),
           "The line through two points.\n\nReturns: bool, False for coinciding points.")
      .def("LineFromSlopeIcpt", &L::LineFromSlopeIcpt, py::arg("k"), py::arg("d"), "The line y = k x + d.")
      .def("LineThroughPoint", &L::LineThroughPoint, py::arg("x"), py::arg("y"), py::arg("Angle"),
           "The line through (x, y) at Angle (radians).")
      .def(
          "NormalLine", [](L& l, double x, double y, const L& O) { l.NormalLine(x, y, O); }, py::arg("x"), py::arg("y"),
          py::arg("Other"), "The normal of Other through (x, y).")
      .def(
          "ParallelLine", [](L& l, double x, double y, const L& O) { l.ParallelLine(x, y, O); }, py::arg("x"),
          py::arg("y"), py::arg("Other"), "The parallel of Other through (x, y).")
      .def(
          "InterSection",
          [](const L& l, const L& O) -> py::object {
            // Both coordinates start at 0 and are written by InterSection only when it finds a
            // crossing.
            double x = 0, y = 0;
            // A false result (parallel lines) becomes None, so the zero starting values never
            // reach Python as a point.
            if (!l.InterSection(O, x, y)) return py::none();
            // The point comes back as a plain tuple (x, y), not a named record.
            return py::make_tuple(x, y);
          },
          py::arg("Other"), "The intersection with Other.\n\nReturns: (x, y), or None for parallel lines.")
      .def(
          "AngleBetweenLines", [](const L& l, const L& O) { return l.AngleBetweenLines(O); }, py::arg("Other"),
          "The angle between the lines in [0, pi/2].\n\nReturns: float.")
      .def("Distance", &L::Distance, py::arg("x"), py::arg("y"), "Distance of a point.\n\nReturns: float.")
      .def("CalcX", &L::CalcX, py::arg("y"), "x of the line at y.\n\nReturns: float.")
      .def("CalcY", &L::CalcY, py::arg("x"), "y of the line at x.\n\nReturns: float.")
      .def(
          "CalcKDForm",
          [](const L& l) {
            // CalcKDForm has no success flag, so the pair is always returned; whatever happens for
            // a vertical line is decided inside CalcKDForm.
            double k = 0, d = 0;
            l.CalcKDForm(k, d);
            return py::make_tuple(k, d);
          },
          "Slope and intercept.\n\nReturns: (k, d).")
      .def(
          "ClipBox",
          [](L& l, double Left, double Bottom, double Right, double Top) -> py::object {
            // The four outputs are the two crossings with the box border, filled only on success.
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            // ClipBox reports a miss through its bool, which maps to None here; only a hit returns
            // the 4-tuple (x1, y1, x2, y2).
            if (!l.ClipBox(Left, Bottom, Right, Top, x1, y1, x2, y2)) return py::none();
            return py::make_tuple(x1, y1, x2, y2);
          },
          py::arg("LeftX"), py::arg("BottomY"), py::arg("RightX"), py::arg("TopY"),
          "The crossings of the line with the box border.\n\nReturns: (x1, y1, x2, y2), or None when the line\n"
          "misses the box.");

  // py::vectorize applies the scalar function element by element with numpy broadcasting: five
  // scalars give a float, while an array of 3 latitudes with scalar other arguments gives 3
  // distances.
  m.def("SphereGreatCircleDist", py::vectorize(&nuv::SphereGreatCircleDist), py::arg("Radius"), py::arg("Lat1"),
        py::arg("Long1"), py::arg("Lat2"), py::arg("Long2"),
        "Great-circle distance of two points on a sphere (angles in radians).\n\nReturns: float or ndarray.");
  // PointsFromArray converts the (n, 2) array-like into a point array on every call, so repeated
  // tests on the same polygon pay the conversion each time.
  m.def(
      "PointIsInsidePolygon",
      [](double x, double y, py::handle P) { return nuv::PointIsInsidePolygon(x, y, PointsFromArray(P)); },
      py::arg("x"), py::arg("y"), py::arg("Polygon"),
      "Even-odd point-in-polygon test.\n\nArgs: x, y, Polygon ((n, 2) array-like).\nReturns: bool.");
  // The sign follows the vertex order: a counter-clockwise square of side 2 gives 4, the same
  // square listed clockwise gives -4.
  m.def(
      "PolygonArea", [](py::handle P) { return nuv::PolygonArea(PointsFromArray(P)); }, py::arg("Polygon"),
      "Signed area, positive for counter-clockwise vertices.\n\nArgs: Polygon ((n, 2) array-like).\n"
      "Returns: float.");
  m.def(
      "OuterRectOfPolygon",
      [](py::handle P) {
        // The outputs are filled in the order MinX, MinY, MaxX, MaxY, which is the field order of
        // the named result below.
        double a = 0, b = 0, c = 0, d = 0;
        nuv::OuterRectOfPolygon(PointsFromArray(P), a, b, c, d);
        // NamedResult builds a record type named OuterRect with these field names and applies it
        // to the four values, so Python can read the result by field or by position.
        return NamedResult("OuterRect", {"MinX", "MinY", "MaxX", "MaxY"})(a, b, c, d);
      },
      py::arg("Polygon"), "Bounding rectangle.\n\nReturns: OuterRect(MinX, MinY, MaxX, MaxY).");
  // The hull is expected counter-clockwise, as Convex2DHull produces it; a point on the hull
  // border counts as outside.
  m.def(
      "PointIsInsideConvexHull",
      [](double x, double y, py::handle H) { return nuv::PointIsInsideConvexHull(x, y, PointsFromArray(H)); },
      py::arg("x"), py::arg("y"), py::arg("Hull"),
      "Whether the point lies strictly inside a counter-clockwise convex hull.\n\nReturns: bool.");
  m.def(
      "Convex2DHull",
      [](py::handle P) {
        // The input points are converted once and kept const; the hull goes into a separate array.
        const nuv::TPDblArray Pts = PointsFromArray(P);
        nuv::TPDblArray Hull;
        // Convex2DHull writes the counter-clockwise hull into Hull and leaves Pts unchanged.
        nuv::Convex2DHull(Pts, Hull);
        // The hull is converted back into an (h, 2) ndarray; h can be smaller than the number of
        // input points.
        return PointsToArray(Hull);
      },
      py::arg("Points"),
      "Convex hull (counter-clockwise).\n\nArgs: Points ((n, 2) array-like).\n"
      "Returns: (h, 2) ndarray.");
}

}  // namespace nuvpy
