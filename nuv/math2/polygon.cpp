#include "nuv/math2/polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "nuv/math1/CombSortKernel.h"
#include "nuv/math1/scalar.h"

namespace nuv {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Two offsets from the centroid whose angles differ by less than this share a direction.
constexpr double kSameDirection = 1.0e-4;

double DegToRad(double Degrees) { return Degrees * kPi / 180.0; }

// Contribution of the edge B-C to the crossing test of Q: -1 when the horizontal ray
// from Q to the right crosses the edge, 0 when Q lies on the edge, +1 otherwise.
// Half-open in y (lower end excluded), so a ray through a vertex counts once.
int EdgeValue(double Qx, double Qy, TPointDouble B, TPointDouble C) {
  if (Qy == B.Y && Qy == C.Y) {
    if ((B.X <= Qx && Qx <= C.X) || (C.X <= Qx && Qx <= B.X)) return 0;
    return 1;
  }
  if (B.Y > C.Y) std::swap(B, C);
  if (Qx == B.X && Qy == B.Y) return 0;
  if (Qy <= B.Y || Qy > C.Y) return 1;
  const double Delta = (B.X - Qx) * (C.Y - Qy) - (B.Y - Qy) * (C.X - Qx);
  if (Delta > 0) return -1;
  if (Delta < 0) return 1;
  return 0;
}

}  // namespace

double SphereGreatCircleDist(double Radius, double Lat1, double Long1, double Lat2, double Long2) {
  // cos^2 + sin^2 of one latitude may round just below 1, which arccos would turn into
  // a distance of about 1e-8 radians: identical points are answered directly.
  if (Lat1 == Lat2 && Long1 == Long2) return 0.0;
  const double Phi1 = DegToRad(Lat1);
  const double Phi2 = DegToRad(Lat2);
  const double Lambda1 = DegToRad(Long1);
  const double Lambda2 = DegToRad(Long2);
  double H = std::cos(Phi1) * std::cos(Phi2) * std::cos(Lambda1 - Lambda2) + std::sin(Phi1) * std::sin(Phi2);
  if (H > 1.0) H = 1.0;
  if (H < -1.0) H = -1.0;
  return Radius * std::acos(H);
}

bool PointIsInsidePolygon(double x, double y, const TPDblArray& Polygon) {
  const size_t N = Polygon.size();
  if (N == 0) return false;
  const TPointDouble* P = Polygon.data();
  int T = -1;
  T *= EdgeValue(x, y, P[N - 1], P[0]);
  for (size_t i = 1; i < N; ++i) {
    // An edge wholly above or wholly below the point contributes +1: skip it.
    const double Y0 = P[i - 1].Y, Y1 = P[i].Y;
    if ((Y0 > y && Y1 > y) || (Y0 < y && Y1 < y)) continue;
    T *= EdgeValue(x, y, P[i - 1], P[i]);
  }
  return T == 1;
}

double PolygonArea(const TPDblArray& Polygon) {
  const size_t N = Polygon.size();
  if (N == 0) return 0.0;
  const TPointDouble* P = Polygon.data();
  const size_t Last = N - 1;
  double Sum = (P[Last].X - P[0].X) * (P[Last].Y + P[0].Y);
  for (size_t i = 0; i < Last; ++i) Sum += (P[i].X - P[i + 1].X) * (P[i].Y + P[i + 1].Y);
  return 0.5 * Sum;
}

void OuterRectOfPolygon(const TPDblArray& Polygon, double& MinX, double& MinY, double& MaxX, double& MaxY) {
  if (Polygon.empty()) {
    MinX = MinY = MaxX = MaxY = 0.0;
    return;
  }
  MinX = MaxX = Polygon[0].X;
  MinY = MaxY = Polygon[0].Y;
  for (size_t i = 1; i < Polygon.size(); ++i) {
    const TPointDouble& P = Polygon[i];
    if (P.X < MinX) MinX = P.X;
    if (P.X > MaxX) MaxX = P.X;
    if (P.Y < MinY) MinY = P.Y;
    if (P.Y > MaxY) MaxY = P.Y;
  }
}

bool PointIsInsideConvexHull(double x, double y, const TPDblArray& Hull) {
  const size_t N = Hull.size();
  if (N == 0) return false;
  const TPointDouble* P = Hull.data();
  // Q strictly left of the directed edge I -> J.
  auto LeftOf = [x, y](const TPointDouble& I, const TPointDouble& J) {
    return (x - I.X) * (I.Y - J.Y) + (y - I.Y) * (J.X - I.X) > 0;
  };
  if (!LeftOf(P[N - 1], P[0])) return false;
  for (size_t i = 0; i + 1 < N; ++i)
    if (!LeftOf(P[i], P[i + 1])) return false;
  return true;
}

void Convex2DHull(const TPDblArray& Points, TPDblArray& Hull) {
  const size_t N = Points.size();
  if (N <= 3) {
    if (&Points != &Hull) Hull = Points;
    return;
  }

  // Centroid and the angle of every offset, turned by pi/2 so that the order starts
  // just right of the downward direction.
  double SumX = 0.0;
  double SumY = 0.0;
  for (const TPointDouble& P : Points) {
    SumX += P.X;
    SumY += P.Y;
  }
  const double Cx = SumX / static_cast<double>(N);
  const double Cy = SumY / static_cast<double>(N);
  std::vector<double> Angles(N);
  std::vector<uint64_t> Order(N);
  for (size_t i = 0; i < N; ++i) {
    double Angle = AngleToXAxis(Points[i].X - Cx, Points[i].Y - Cy) + kPi / 2;
    if (Angle > kTwoPi) Angle -= kTwoPi;
    Angles[i] = Angle;
    Order[i] = i;
  }
  // Ascending comb sort of the angles, the point indices moving along; the gap starts
  // at n - 1, as in the sorts of positions.
  combsort::CombSortKeys<true>(Angles.data(), Order.data(), N, N - 1, [] {});

  // Offsets in angle order.
  std::vector<double> Dx(N), Dy(N);
  for (size_t r = 0; r < N; ++r) {
    Dx[r] = Points[Order[r]].X - Cx;
    Dy[r] = Points[Order[r]].Y - Cy;
  }
  std::vector<uint8_t> Removed(N, 0);
  size_t Alive = N;

  // A point at the centroid itself has no direction and is never a vertex of the hull
  // (the centroid lies in the relative interior of the hull): drop it unless every
  // point sits there.
  size_t AtCentroid = 0;
  for (size_t r = 0; r < N; ++r)
    if (Dx[r] == 0 && Dy[r] == 0) ++AtCentroid;
  if (AtCentroid > 0 && AtCentroid < N) {
    for (size_t r = 0; r < N; ++r)
      if (Dx[r] == 0 && Dy[r] == 0) Removed[r] = 1;
    Alive -= AtCentroid;
  }

  // Equal directions: of points in one direction keep the farthest (the later one of
  // two equally far), comparing onwards cyclically at most once round.
  for (size_t i = 0; i < N; ++i) {
    if (Removed[i]) continue;
    const double Di = Dx[i] * Dx[i] + Dy[i] * Dy[i];
    size_t j = i + 1 == N ? 0 : i + 1;
    for (size_t Steps = 1; Steps < N; ++Steps, j = j + 1 == N ? 0 : j + 1) {
      if (!(std::fabs(Angles[i] - Angles[j]) < kSameDirection)) break;
      if (Removed[j]) continue;
      const double Dj = Dx[j] * Dx[j] + Dy[j] * Dy[j];
      Removed[Dj <= Di ? j : i] = 1;
      --Alive;
      if (Removed[i]) break;
    }
  }

  // Cyclic scan over the survivors, linked both ways.
  if (Alive >= 3) {
    std::vector<size_t> Next(N), Prev(N);
    size_t First = N, Before = N;
    for (size_t r = 0; r < N; ++r) {
      if (Removed[r]) continue;
      if (First == N)
        First = r;
      else {
        Next[Before] = r;
        Prev[r] = Before;
      }
      Before = r;
    }
    Next[Before] = First;
    Prev[First] = Before;

    size_t P = First;
    size_t M = Next[P];
    size_t Q = Next[M];
    const size_t Steps = 2 * N;
    for (size_t Step = 0; Step < Steps; ++Step) {
      bool Remove;
      if (Dx[P] != Dx[Q] && Dx[P] * Dy[Q] - Dy[P] * Dx[Q] > 0) {
        // p to q turns by less than pi about the centroid: m lies in the wedge between
        // them, and it is inside when its parallel to the chord is not farther from
        // the centroid than the chord.
        const double K = (Dy[P] - Dy[Q]) / (Dx[P] - Dx[Q]);
        Remove = std::fabs(Dy[M] - K * Dx[M]) <= std::fabs(Dy[P] - K * Dx[P]);
      } else if (Dx[P] == Dx[Q]) {
        // Vertical chord: m is inside when it is not beyond the chord.
        Remove = (Dx[P] - Dx[M]) * (Dy[P] - Dy[Q]) <= 0;
      } else {
        // p to q turns by pi or more (few points left): the distance comparison no
        // longer tells the sides apart; m is inside when p, m, q make no left turn.
        Remove = (Dx[Q] - Dx[P]) * (Dy[M] - Dy[P]) - (Dy[Q] - Dy[P]) * (Dx[M] - Dx[P]) >= 0;
      }
      if (Remove) {
        Removed[M] = 1;
        Next[P] = Q;
        Prev[Q] = P;
        if (--Alive < 3) break;
        M = P;
        P = Prev[P];
      } else {
        P = M;
        M = Q;
        Q = Next[Q];
      }
    }
  }

  TPDblArray Result;
  Result.reserve(Alive);
  for (size_t r = 0; r < N; ++r)
    if (!Removed[r]) Result.push_back(Points[Order[r]]);
  Hull.swap(Result);
}

}  // namespace nuv
