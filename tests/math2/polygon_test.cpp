// Polygons and point sets: great-circle distance, point-in-polygon, signed area,
// bounding rectangle, point-in-convex-hull and the convex hull.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "nuv/Nuv_math2.h"

namespace nuv {
namespace {

constexpr double kPi = std::numbers::pi;

// ---- SphereGreatCircleDist ----

struct TGreatCircleCase {
  const char* Name;
  double Radius, Lat1, Long1, Lat2, Long2;
  double Expected, Tolerance;
};

class SphereGreatCircle : public ::testing::TestWithParam<TGreatCircleCase> {};

TEST_P(SphereGreatCircle, Distance) {
  const TGreatCircleCase& C = GetParam();
  EXPECT_NEAR(SphereGreatCircleDist(C.Radius, C.Lat1, C.Long1, C.Lat2, C.Long2), C.Expected, C.Tolerance);
  // The distance is symmetric in the two points.
  EXPECT_NEAR(SphereGreatCircleDist(C.Radius, C.Lat2, C.Long2, C.Lat1, C.Long1), C.Expected, C.Tolerance);
}

// City references: haversine formula with R = 6371 km, evaluated in 40-digit arithmetic
// (an independent formula; London-Paris is the commonly published 343.5 km).
INSTANTIATE_TEST_SUITE_P(
    Cases, SphereGreatCircle,
    ::testing::Values(
        TGreatCircleCase{"QuarterEquator", 6371, 0, 0, 0, 90, 6371 * kPi / 2, 1e-9},
        TGreatCircleCase{"OneDegreeOfEquator", 6371, 0, 0, 0, 1, 111.19492664455873735, 1e-9},
        TGreatCircleCase{"PoleToPole", 6371, 90, 0, -90, 0, 6371 * kPi, 1e-9},
        TGreatCircleCase{"AntipodesOnEquator", 6371, 0, -30, 0, 150, 6371 * kPi, 1e-6},
        TGreatCircleCase{"MeridianQuarter", 1, 0, 45, 90, 0, kPi / 2, 4e-16},
        TGreatCircleCase{"LondonParis", 6371, 51.5074, -0.1278, 48.8566, 2.3522, 343.55606034104167377, 1e-8},
        TGreatCircleCase{"ViennaNewYork", 6371, 48.2082, 16.3738, 40.7128, -74.0060, 6796.3287469251078193, 1e-8},
        TGreatCircleCase{"SydneySantiago", 6371, -33.8688, 151.2093, -33.4489, -70.6693, 11346.715121335077286,
                         1e-8},
        TGreatCircleCase{"QuitoSingapore", 6371, -0.1807, -78.4678, 1.3521, 103.8198, 19729.331562903671777,
                         1e-8}),
    [](const ::testing::TestParamInfo<TGreatCircleCase>& Info) { return std::string(Info.param.Name); });

TEST(SphereGreatCircleIdentical, IdenticalPointsGiveZero) {
  for (double Lat = -90; Lat <= 90; Lat += 0.37)
    EXPECT_EQ(SphereGreatCircleDist(6371, Lat, 16.3738, Lat, 16.3738), 0.0) << Lat;
}

// ---- PolygonArea ----

struct TAreaCase {
  const char* Name;
  TPDblArray Polygon;
  double Expected;
};

class PolygonAreaTest : public ::testing::TestWithParam<TAreaCase> {};

TEST_P(PolygonAreaTest, SignedArea) {
  const TAreaCase& C = GetParam();
  EXPECT_EQ(PolygonArea(C.Polygon), C.Expected);
  // Reversing the vertices flips the sign; starting elsewhere changes nothing.
  TPDblArray Reversed(C.Polygon.rbegin(), C.Polygon.rend());
  EXPECT_EQ(PolygonArea(Reversed), -C.Expected + 0.0);
  if (!C.Polygon.empty()) {
    TPDblArray Rotated(C.Polygon.begin() + 1, C.Polygon.end());
    Rotated.push_back(C.Polygon.front());
    EXPECT_EQ(PolygonArea(Rotated), C.Expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, PolygonAreaTest,
    ::testing::Values(
        TAreaCase{"UnitSquareCcw", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
        TAreaCase{"UnitSquareCw", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, -1},
        TAreaCase{"RightTriangle", {{0, 0}, {4, 0}, {0, 3}}, 6},
        TAreaCase{"OffsetRectangle", {{10, 10}, {13, 10}, {13, 12}, {10, 12}}, 6},
        // L shape: 2 x 2 square without its upper right unit square.
        TAreaCase{"LShape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3},
        // Trapezoid with parallel sides 6 and 2 and height 3: (6 + 2) / 2 * 3.
        TAreaCase{"Trapezoid", {{-3, -1}, {3, -1}, {1, 2}, {-1, 2}}, 12},
        // Bow tie: the two triangles have opposite orientation and cancel.
        TAreaCase{"BowTie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 0},
        TAreaCase{"Empty", {}, 0},
        TAreaCase{"OneVertex", {{3, 4}}, 0},
        TAreaCase{"TwoVertices", {{3, 4}, {-1, 7}}, 0}),
    [](const ::testing::TestParamInfo<TAreaCase>& Info) { return std::string(Info.param.Name); });

TEST(PolygonAreaRegular, RegularPolygonApproachesFormula) {
  // A regular n-gon of circumradius 1 has area n/2 * sin(2 pi / n).
  for (int n : {3, 5, 12, 100}) {
    TPDblArray P;
    for (int i = 0; i < n; ++i) P.push_back({std::cos(2 * kPi * i / n), std::sin(2 * kPi * i / n)});
    EXPECT_NEAR(PolygonArea(P), n / 2.0 * std::sin(2 * kPi / n), 16 * DBL_EPSILON) << n;
  }
}

// ---- OuterRectOfPolygon ----

TEST(OuterRectOfPolygonTest, LastVertexCounts) {
  double MinX = 9, MinY = 9, MaxX = 9, MaxY = 9;
  OuterRectOfPolygon({{0, 0}, {1, 2}, {5, -1}}, MinX, MinY, MaxX, MaxY);
  EXPECT_EQ(MinX, 0.0);
  EXPECT_EQ(MinY, -1.0);
  EXPECT_EQ(MaxX, 5.0);
  EXPECT_EQ(MaxY, 2.0);
  OuterRectOfPolygon({{-2, 3}, {4, -8}, {1, 1}, {-7, 0.5}}, MinX, MinY, MaxX, MaxY);
  EXPECT_EQ(MinX, -7.0);
  EXPECT_EQ(MinY, -8.0);
  EXPECT_EQ(MaxX, 4.0);
  EXPECT_EQ(MaxY, 3.0);
}

TEST(OuterRectOfPolygonTest, OneVertexAndEmpty) {
  double MinX = 9, MinY = 9, MaxX = 9, MaxY = 9;
  OuterRectOfPolygon({{2.5, -1.5}}, MinX, MinY, MaxX, MaxY);
  EXPECT_EQ(MinX, 2.5);
  EXPECT_EQ(MaxX, 2.5);
  EXPECT_EQ(MinY, -1.5);
  EXPECT_EQ(MaxY, -1.5);
  OuterRectOfPolygon({}, MinX, MinY, MaxX, MaxY);
  EXPECT_EQ(MinX, 0.0);
  EXPECT_EQ(MinY, 0.0);
  EXPECT_EQ(MaxX, 0.0);
  EXPECT_EQ(MaxY, 0.0);
}

// ---- PointIsInsidePolygon ----

const TPDblArray kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const TPDblArray kUnitSquareCw = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const TPDblArray kLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
const TPDblArray kDiamond = {{1, 0}, {2, 1}, {1, 2}, {0, 1}};
const TPDblArray kBowTie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};

struct TInsideCase {
  const char* Name;
  const TPDblArray* Polygon;
  double x, y;
  bool Inside;
};

class PointIsInsidePolygonTest : public ::testing::TestWithParam<TInsideCase> {};

TEST_P(PointIsInsidePolygonTest, StrictlyInside) {
  const TInsideCase& C = GetParam();
  EXPECT_EQ(PointIsInsidePolygon(C.x, C.y, *C.Polygon), C.Inside);
}

INSTANTIATE_TEST_SUITE_P(
    Points, PointIsInsidePolygonTest,
    ::testing::Values(
        TInsideCase{"SquareCentre", &kUnitSquare, 0.5, 0.5, true},
        TInsideCase{"SquareCentreCw", &kUnitSquareCw, 0.5, 0.5, true},
        TInsideCase{"SquareRightEdge", &kUnitSquare, 1, 0.5, false},
        TInsideCase{"SquareLeftEdge", &kUnitSquare, 0, 0.5, false},
        TInsideCase{"SquareBottomEdge", &kUnitSquare, 0.5, 0, false},
        TInsideCase{"SquareTopEdgeCw", &kUnitSquareCw, 0.5, 1, false},
        TInsideCase{"SquareVertex", &kUnitSquare, 0, 0, false},
        TInsideCase{"SquareUpperVertex", &kUnitSquare, 1, 1, false},
        TInsideCase{"SquareRightOutside", &kUnitSquare, 2, 0.5, false},
        TInsideCase{"SquareLeftOutside", &kUnitSquare, -2, 0.5, false},
        TInsideCase{"SquareBelow", &kUnitSquare, 0.5, -1, false},
        TInsideCase{"RayAlongTopEdge", &kUnitSquare, -1, 1, false},
        TInsideCase{"RayAlongBottomEdge", &kUnitSquare, -1, 0, false},
        TInsideCase{"LInside", &kLShape, 0.5, 1.5, true},
        TInsideCase{"LInsideLower", &kLShape, 1.5, 0.5, true},
        TInsideCase{"LNotch", &kLShape, 1.5, 1.5, false},
        TInsideCase{"LInnerCorner", &kLShape, 1, 1, false},
        // The horizontal ray through the diamond's side vertices.
        TInsideCase{"DiamondRayThroughVertex", &kDiamond, 0.5, 1, true},
        TInsideCase{"DiamondLeftOfBothVertices", &kDiamond, -0.5, 1, false},
        TInsideCase{"DiamondRightOfBothVertices", &kDiamond, 2.5, 1, false},
        TInsideCase{"DiamondCorner", &kDiamond, 1.9, 0.1, false},
        TInsideCase{"BowTieRight", &kBowTie, 1.5, 1, true},
        TInsideCase{"BowTieLeft", &kBowTie, 0.5, 1, true},
        TInsideCase{"BowTieBetween", &kBowTie, 1, 0.5, false},
        TInsideCase{"BowTieCrossing", &kBowTie, 1, 1, false}),
    [](const ::testing::TestParamInfo<TInsideCase>& Info) { return std::string(Info.param.Name); });

TEST(PointIsInsidePolygonDegenerate, FewVertices) {
  EXPECT_FALSE(PointIsInsidePolygon(0, 0, {}));
  EXPECT_FALSE(PointIsInsidePolygon(1, 2, {{1, 2}}));
  EXPECT_FALSE(PointIsInsidePolygon(0, 2, {{1, 2}}));
  EXPECT_FALSE(PointIsInsidePolygon(0.5, 0.5, {{0, 0}, {1, 1}}));
  EXPECT_FALSE(PointIsInsidePolygon(0.5, 0.5, {{0, 0}, {1, 1}, {1, 1}}));
}

TEST(PointIsInsidePolygonStar, AgreesWithWindingNumber) {
  // A star-shaped polygon with 40 vertices at random radii around the origin; points
  // on a grid, away from the edges, are classified by an independent winding number.
  std::mt19937_64 Gen(7);
  std::uniform_real_distribution<double> R(0.3, 1.0);
  TPDblArray P;
  const int N = 40;
  for (int i = 0; i < N; ++i) {
    const double Rho = R(Gen);
    P.push_back({Rho * std::cos(2 * kPi * i / N), Rho * std::sin(2 * kPi * i / N)});
  }
  auto Winding = [&](double x, double y) {
    double Total = 0;
    for (int i = 0; i < N; ++i) {
      const TPointDouble& A = P[i];
      const TPointDouble& B = P[(i + 1) % N];
      Total += std::atan2((A.X - x) * (B.Y - y) - (A.Y - y) * (B.X - x), (A.X - x) * (B.X - x) + (A.Y - y) * (B.Y - y));
    }
    return std::lround(Total / (2 * kPi));
  };
  int Inside = 0;
  for (double x = -1.05; x < 1.06; x += 0.0137)
    for (double y = -1.05; y < 1.06; y += 0.0113) {
      const bool Expected = Winding(x, y) != 0;
      Inside += Expected;
      EXPECT_EQ(PointIsInsidePolygon(x, y, P), Expected) << x << ", " << y;
    }
  EXPECT_GT(Inside, 1000);
}

// ---- PointIsInsideConvexHull ----

TEST(PointIsInsideConvexHullTest, CounterClockwiseSquare) {
  EXPECT_TRUE(PointIsInsideConvexHull(0.5, 0.5, kUnitSquare));
  EXPECT_TRUE(PointIsInsideConvexHull(0.01, 0.99, kUnitSquare));
  EXPECT_FALSE(PointIsInsideConvexHull(0, 0, kUnitSquare));     // vertex
  EXPECT_FALSE(PointIsInsideConvexHull(1, 1, kUnitSquare));     // vertex
  EXPECT_FALSE(PointIsInsideConvexHull(0.5, 0, kUnitSquare));   // edge
  EXPECT_FALSE(PointIsInsideConvexHull(0, 0.5, kUnitSquare));   // closing edge
  EXPECT_FALSE(PointIsInsideConvexHull(1.5, 0.5, kUnitSquare));
  EXPECT_FALSE(PointIsInsideConvexHull(0.5, -0.5, kUnitSquare));
  EXPECT_FALSE(PointIsInsideConvexHull(-0.5, 0.5, kUnitSquare));
}

TEST(PointIsInsideConvexHullTest, ClockwiseAndDegenerateHulls) {
  EXPECT_FALSE(PointIsInsideConvexHull(0.5, 0.5, kUnitSquareCw));
  EXPECT_FALSE(PointIsInsideConvexHull(0, 0, {}));
  EXPECT_FALSE(PointIsInsideConvexHull(1, 1, {{1, 1}}));
  EXPECT_FALSE(PointIsInsideConvexHull(0.5, 0.5, {{0, 0}, {1, 1}}));
}

TEST(PointIsInsideConvexHullTest, RegularHexagon) {
  TPDblArray Hex;
  for (int i = 0; i < 6; ++i) Hex.push_back({2 * std::cos(kPi * i / 3), 2 * std::sin(kPi * i / 3)});
  // The inscribed circle has radius sqrt(3): inside below it, outside beyond 2.
  for (int k = 0; k < 36; ++k) {
    const double c = std::cos(2 * kPi * k / 36), s = std::sin(2 * kPi * k / 36);
    EXPECT_TRUE(PointIsInsideConvexHull(1.7 * c, 1.7 * s, Hex)) << k;
    EXPECT_FALSE(PointIsInsideConvexHull(2.01 * c, 2.01 * s, Hex)) << k;
  }
}

// ---- Convex2DHull ----

// Independent reference: Andrew's monotone chain, counter-clockwise, without
// collinear or repeated points.
TPDblArray ReferenceHull(TPDblArray P) {
  std::sort(P.begin(), P.end(), [](const TPointDouble& a, const TPointDouble& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
  });
  auto Cross = [](const TPointDouble& o, const TPointDouble& a, const TPointDouble& b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
  };
  TPDblArray H(2 * P.size());
  size_t k = 0;
  for (size_t i = 0; i < P.size(); ++i) {
    while (k >= 2 && Cross(H[k - 2], H[k - 1], P[i]) <= 0) --k;
    H[k++] = P[i];
  }
  for (size_t i = P.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && Cross(H[k - 2], H[k - 1], P[i]) <= 0) --k;
    H[k++] = P[i];
  }
  H.resize(k - 1);
  return H;
}

bool SamePoint(const TPointDouble& a, const TPointDouble& b) { return a.X == b.X && a.Y == b.Y; }

// Hull equals Expected as a cyclic sequence (same points, same orientation).
::testing::AssertionResult SameCycle(const TPDblArray& Hull, const TPDblArray& Expected) {
  if (Hull.size() != Expected.size())
    return ::testing::AssertionFailure() << "hull has " << Hull.size() << " points, expected " << Expected.size();
  if (Hull.empty()) return ::testing::AssertionSuccess();
  size_t Start = 0;
  while (Start < Hull.size() && !SamePoint(Hull[Start], Expected[0])) ++Start;
  if (Start == Hull.size())
    return ::testing::AssertionFailure() << "(" << Expected[0].X << ", " << Expected[0].Y << ") missing";
  for (size_t i = 0; i < Hull.size(); ++i) {
    const TPointDouble& h = Hull[(Start + i) % Hull.size()];
    if (!SamePoint(h, Expected[i]))
      return ::testing::AssertionFailure() << "position " << i << ": (" << h.X << ", " << h.Y << ") instead of ("
                                           << Expected[i].X << ", " << Expected[i].Y << ")";
  }
  return ::testing::AssertionSuccess();
}

// Hull is a convex hull of Points, counter-clockwise: the vertices of the strict
// reference hull appear in Hull in their cyclic order, and every further point of Hull
// is an input point on an edge of the reference hull (exactly collinear; the scan may
// keep such points when rounding puts them a hair outside the chord).
::testing::AssertionResult IsHullOf(const TPDblArray& Hull, const TPDblArray& Points) {
  const TPDblArray R = ReferenceHull(Points);
  const size_t r = R.size();
  if (Hull.size() < r) return ::testing::AssertionFailure() << "hull has " << Hull.size() << " points, expected " << r;
  size_t Start = 0;
  while (Start < Hull.size() && !SamePoint(Hull[Start], R[0])) ++Start;
  if (Start == Hull.size()) return ::testing::AssertionFailure() << "(" << R[0].X << ", " << R[0].Y << ") missing";
  size_t j = 0;
  for (size_t i = 0; i < Hull.size(); ++i) {
    const TPointDouble& h = Hull[(Start + i) % Hull.size()];
    if (j < r && SamePoint(h, R[j])) {
      ++j;
      continue;
    }
    const TPointDouble& a = R[(j + r - 1) % r];
    const TPointDouble& b = R[j % r];
    const bool OnEdge = (b.X - a.X) * (h.Y - a.Y) - (b.Y - a.Y) * (h.X - a.X) == 0 &&
                        std::min(a.X, b.X) <= h.X && h.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= h.Y &&
                        h.Y <= std::max(a.Y, b.Y);
    if (!OnEdge)
      return ::testing::AssertionFailure() << "(" << h.X << ", " << h.Y << ") at position " << i
                                           << " is neither the next vertex nor on the edge before it";
  }
  if (j != r) return ::testing::AssertionFailure() << "only " << j << " of " << r << " vertices found in order";
  return ::testing::AssertionSuccess();
}

// Largest distance of a point outside the counter-clockwise convex polygon H (<= 0 when
// every point is inside or on the border).
double MaxOutside(const TPDblArray& H, const TPDblArray& Points) {
  double Worst = -INFINITY;
  for (const TPointDouble& q : Points) {
    double Out = -INFINITY;
    for (size_t i = 0; i < H.size(); ++i) {
      const TPointDouble& a = H[i];
      const TPointDouble& b = H[(i + 1) % H.size()];
      const double L = std::hypot(b.X - a.X, b.Y - a.Y);
      Out = std::max(Out, -((b.X - a.X) * (q.Y - a.Y) - (b.Y - a.Y) * (q.X - a.X)) / L);
    }
    Worst = std::max(Worst, Out);
  }
  return Worst;
}

void ExpectPoints(const TPDblArray& Hull, const TPDblArray& Expected) {
  ASSERT_EQ(Hull.size(), Expected.size());
  for (size_t i = 0; i < Hull.size(); ++i) {
    EXPECT_EQ(Hull[i].X, Expected[i].X) << i;
    EXPECT_EQ(Hull[i].Y, Expected[i].Y) << i;
  }
}

TEST(Convex2DHullTest, SquareWithCentre) {
  // Angle order starts just right of the downward direction from the centroid.
  TPDblArray Hull;
  Convex2DHull({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}}, Hull);
  ExpectPoints(Hull, {{1, 0}, {1, 1}, {0, 1}, {0, 0}});
  Convex2DHull({{0.5, 0.5}, {0, 1}, {1, 1}, {0, 0}, {1, 0}}, Hull);
  ExpectPoints(Hull, {{1, 0}, {1, 1}, {0, 1}, {0, 0}});
}

TEST(Convex2DHullTest, UpToThreePointsAreCopied) {
  const TPDblArray Cases[] = {{}, {{1, 2}}, {{1, 2}, {1, 2}}, {{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {0, 1}, {1, 0}}};
  for (const TPDblArray& P : Cases) {
    TPDblArray Hull = {{9, 9}};
    Convex2DHull(P, Hull);
    ExpectPoints(Hull, P);
  }
}

TEST(Convex2DHullTest, KnownHullOfAPointSet) {
  // Hexagon (0,-2), (2,-1), (2,1), (0,2), (-2,1), (-2,-1) with interior points, edge
  // midpoints and a repeated vertex.
  const TPDblArray Points = {{0, 0},  {2, 1},  {0.5, 0.3}, {-2, 1},  {0, -2}, {1, -1.5}, {2, 0}, {-1, -0.5},
                             {2, -1}, {0, 2},  {-2, -1},   {-1, 1.5}, {2, 1}, {1, 0.5},  {-0.3, 1.8}};
  TPDblArray Hull;
  Convex2DHull(Points, Hull);
  // Centroid (0.28, 0.2): the order runs counter-clockwise from straight down, so
  // (0, -2), left of straight down, comes last.
  ExpectPoints(Hull, {{2, -1}, {2, 1}, {0, 2}, {-2, 1}, {-2, -1}, {0, -2}});
  EXPECT_TRUE(SameCycle(Hull, ReferenceHull(Points)));
}

TEST(Convex2DHullTest, TrianglesWithFewSurvivors) {
  // Seen from the centroid (-5, -1.75), (10, -3) and (-10, -8) are more than pi apart;
  // (-10, 2) lies between them and is a vertex although its parallel to their chord is
  // as far from the centroid as the chord.
  TPDblArray Hull;
  Convex2DHull({{-10, -8}, {-10, 2}, {10, -3}, {-10, 2}}, Hull);
  ExpectPoints(Hull, {{10, -3}, {-10, 2}, {-10, -8}});
  const TPDblArray P = {{4, -3}, {3, -3}, {-6, -1}, {0, 9}, {-10, -4}, {0, -3}, {2, -2}};
  Convex2DHull(P, Hull);
  EXPECT_TRUE(SameCycle(Hull, {{-10, -4}, {4, -3}, {0, 9}}));
}

TEST(Convex2DHullTest, HullMayAliasThePoints) {
  TPDblArray P = {{0, 0}, {4, 0}, {1, 1}, {4, 4}, {0, 4}, {2, 3}};
  Convex2DHull(P, P);
  ExpectPoints(P, {{4, 0}, {4, 4}, {0, 4}, {0, 0}});
}

TEST(Convex2DHullTest, DegenerateSets) {
  TPDblArray Hull;
  // All points equal: one point.
  Convex2DHull({{0.1, 0.7}, {0.1, 0.7}, {0.1, 0.7}, {0.1, 0.7}, {0.1, 0.7}}, Hull);
  ExpectPoints(Hull, {{0.1, 0.7}});
  // Collinear points: the two ends, also when one point is the centroid.
  Convex2DHull({{1, 1}, {3, 3}, {0, 0}, {2, 2}, {4, 4}}, Hull);
  ASSERT_EQ(Hull.size(), 2u);
  EXPECT_TRUE(SameCycle(Hull, {{0, 0}, {4, 4}}));
  Convex2DHull({{0.1, 0.3}, {0.4, 1.2}, {0.2, 0.6}, {0.7, 2.1}, {0.3, 0.9}, {0.1, 0.3}}, Hull);
  ASSERT_EQ(Hull.size(), 2u);
  EXPECT_TRUE(SameCycle(Hull, {{0.1, 0.3}, {0.7, 2.1}}));
  Convex2DHull({{5, -1}, {5, 3}, {5, 0}, {5, 1}}, Hull);
  EXPECT_TRUE(SameCycle(Hull, {{5, -1}, {5, 3}}));
  // Two distinct points, repeated.
  Convex2DHull({{0, 0}, {1, 0}, {0, 0}, {1, 0}}, Hull);
  EXPECT_TRUE(SameCycle(Hull, {{1, 0}, {0, 0}}));
}

TEST(Convex2DHullTest, HullPointsAreTheInputPoints) {
  // Coordinates whose offsets from the centroid do not add back exactly.
  const TPDblArray Points = {{1e6 + 0.1, 0.3}, {1e6 + 0.7, 0.1}, {1e6 + 0.9, 0.9}, {1e6 + 0.2, 0.8}, {1e6 + 0.5, 0.5}};
  TPDblArray Hull;
  Convex2DHull(Points, Hull);
  EXPECT_TRUE(SameCycle(Hull, ReferenceHull(Points)));
}

TEST(Convex2DHullTest, NonFiniteCoordinatesEndSafely) {
  // No meaningful hull exists; the call must end without reading out of bounds.
  const double Nan = std::nan(""), Inf = INFINITY;
  const TPDblArray Sets[] = {{{0, 0}, {1, 0}, {Nan, 1}, {0, 1}, {0.5, 0.5}},
                             {{Nan, Nan}, {Nan, Nan}, {Nan, Nan}, {Nan, Nan}},
                             {{0, 0}, {Inf, 0}, {1, 1}, {0, 1}, {-Inf, -Inf}},
                             {{1e308, 1e308}, {-1e308, 1e308}, {-1e308, -1e308}, {1e308, -1e308}, {0, 0}}};
  for (const TPDblArray& P : Sets) {
    TPDblArray Hull;
    Convex2DHull(P, Hull);
    EXPECT_LE(Hull.size(), P.size());
  }
  EXPECT_FALSE(PointIsInsidePolygon(Nan, 0.5, kUnitSquare));
  EXPECT_FALSE(PointIsInsideConvexHull(Nan, 0.5, kUnitSquare));
}

struct TRandomHullCase {
  const char* Name;
  int N;
  int Kind;  // 0 square, 1 disc, 2 normal, 3 integer grid, 4 circle plus interior
  uint64_t Seed;
};

TPDblArray RandomPoints(const TRandomHullCase& C) {
  std::mt19937_64 Gen(C.Seed);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  std::normal_distribution<double> G(0.0, 1.0);
  std::uniform_int_distribution<int> I(-10, 10);
  TPDblArray P;
  while (static_cast<int>(P.size()) < C.N) {
    switch (C.Kind) {
      case 0: P.push_back({U(Gen), U(Gen)}); break;
      case 1: {
        const double x = U(Gen), y = U(Gen);
        if (x * x + y * y <= 1) P.push_back({x, y});
        break;
      }
      case 2: P.push_back({3 + G(Gen), -5 + 0.2 * G(Gen)}); break;
      case 3: P.push_back({static_cast<double>(I(Gen)), static_cast<double>(I(Gen))}); break;
      default: {
        const double a = 2 * kPi * (U(Gen) + 1) / 2;
        const double r = P.size() % 3 == 0 ? 1.0 : 0.5 * (U(Gen) + 1);
        P.push_back({r * std::cos(a), r * std::sin(a)});
      }
    }
  }
  return P;
}

class Convex2DHullRandom : public ::testing::TestWithParam<TRandomHullCase> {};

TEST_P(Convex2DHullRandom, AgreesWithMonotoneChain) {
  const TPDblArray P = RandomPoints(GetParam());
  TPDblArray Hull;
  Convex2DHull(P, Hull);
  EXPECT_TRUE(IsHullOf(Hull, P));
  EXPECT_GT(PolygonArea(Hull), 0.0);
  EXPECT_LE(MaxOutside(Hull, P), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, Convex2DHullRandom,
    ::testing::Values(TRandomHullCase{"Square10", 10, 0, 1}, TRandomHullCase{"Square1000", 1000, 0, 2},
                      TRandomHullCase{"Square100000", 100000, 0, 3}, TRandomHullCase{"Disc5000", 5000, 1, 4},
                      TRandomHullCase{"Normal20000", 20000, 2, 5}, TRandomHullCase{"Grid50", 50, 3, 6},
                      TRandomHullCase{"Grid3000", 3000, 3, 7},
                      TRandomHullCase{"Square4", 4, 0, 9}, TRandomHullCase{"Square5", 5, 0, 10},
                      TRandomHullCase{"Square6", 6, 0, 11}),
    [](const ::testing::TestParamInfo<TRandomHullCase>& Info) { return std::string(Info.param.Name); });

TEST(Convex2DHullCircle, DirectionsWithin1e4AreMerged) {
  // 1000 of 3000 points lie on the unit circle, all of them hull vertices. Of two that
  // are closer than 1e-4 rad as seen from the centroid only the farther one is kept,
  // so the hull may miss a few vertices; a missed vertex lies outside by at most about
  // 1e-4 * g / 2, g the angle to its other neighbour (g < 0.03 here).
  const TPDblArray P = RandomPoints({"", 3000, 4, 8});
  const TPDblArray R = ReferenceHull(P);
  ASSERT_EQ(R.size(), 1000u);
  TPDblArray Hull;
  Convex2DHull(P, Hull);
  EXPECT_LT(Hull.size(), R.size());
  EXPECT_GT(Hull.size(), 950u);
  // What is left is a subsequence of the reference vertices in their cyclic order.
  size_t Start = 0;
  while (Start < R.size() && !SamePoint(R[Start], Hull[0])) ++Start;
  ASSERT_LT(Start, R.size());
  size_t j = 0;
  for (size_t i = 0; i < R.size() && j < Hull.size(); ++i)
    if (SamePoint(R[(Start + i) % R.size()], Hull[j])) ++j;
  EXPECT_EQ(j, Hull.size());
  const double Outside = MaxOutside(Hull, P);
  EXPECT_GT(Outside, 0.0);
  EXPECT_LE(Outside, 1.5e-6);
}

TEST(Convex2DHullSmall, ManySmallSets) {
  // Small sets are where the scan's start and its wrap-around matter most.
  int Failures = 0;
  for (uint64_t Seed = 100; Seed < 2100; ++Seed) {
    const int N = 4 + static_cast<int>(Seed % 9);
    const TPDblArray P = RandomPoints({"", N, static_cast<int>(Seed % 3 == 0 ? 3 : 0), Seed});
    TPDblArray Hull;
    Convex2DHull(P, Hull);
    if (!IsHullOf(Hull, P)) {
      ++Failures;
      ADD_FAILURE() << "seed " << Seed << ": " << IsHullOf(Hull, P).message();
    }
  }
  EXPECT_EQ(Failures, 0);
}

}  // namespace
}  // namespace nuv
