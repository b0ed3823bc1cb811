// Plane geometry: convex hull of random point sets, point-in-polygon and
// point-in-convex-hull tests, polygon area; Boost.Geometry as the peer when present.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "nuv/Nuv_math2.h"
#include "nuv/Nuv_sline.h"

#ifdef NUV_HAVE_BOOST
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#endif

namespace {

constexpr double kPi = std::numbers::pi;

// Deterministic uniform doubles in [0, 1).
struct TLcg {
  // Fixed starting state, so every TLcg starts the same sequence and each benchmark sees identical
  // inputs on every run.
  uint64_t S = 0x9E3779B97F4A7C15ull;
  double Next() {
    S = S * 6364136223846793005ull + 1442695040888963407ull;
    // Keeping the top 53 bits of the state and scaling by 2^-53 gives a double in [0, 1) with full
    // double precision.
    return static_cast<double>(S >> 11) * 0x1.0p-53;
  }
};

// n points uniform in the square [-1, 1)^2 (Square) or in the unit disc.
nuv::TPDblArray RandomPoints(size_t n, bool Square) {
  // A new generator per call, so RandomPoints returns the same points for the same n and Square
  // every time it is called.
  TLcg G;
  nuv::TPDblArray P;
  P.reserve(n);
  // Rejection sampling: with Square false, pairs outside the disc are dropped and drawing
  // continues, so about pi/4 of the pairs are kept, e.g. roughly 127,000 pairs for 100,000 points.
  while (P.size() < n) {
    const double x = 2 * G.Next() - 1, y = 2 * G.Next() - 1;
    if (Square || x * x + y * y <= 1) P.push_back({x, y});
  }
  return P;
}

// A star-shaped polygon of n vertices with random radii in [0.5, 1).
nuv::TPDblArray StarPolygon(size_t n) {
  TLcg G;
  nuv::TPDblArray P(n);
  for (size_t i = 0; i < n; ++i) {
    // Angles step evenly, so vertices come in counter-clockwise order and each ray from the origin
    // meets the boundary once, which keeps the polygon simple.
    const double a = 2 * kPi * static_cast<double>(i) / static_cast<double>(n);
    // Next is in [0, 1), so r lies in [0.5, 1) and every vertex stays inside the unit disc.
    const double r = 0.5 + 0.5 * G.Next();
    P[i] = {r * std::cos(a), r * std::sin(a)};
  }
  return P;
}

// range(0) is the point count and range(1) chooses the square (1) or the disc (0); Hull is reused
// across iterations.
void BM_Convex2DHull(benchmark::State& State) {
  const auto P = RandomPoints(static_cast<size_t>(State.range(0)), State.range(1) != 0);
  nuv::TPDblArray Hull;
  for (auto _ : State) {
    nuv::Convex2DHull(P, Hull);
    benchmark::DoNotOptimize(Hull.data());
  }
  // Hull holds the last iteration's result; its vertex count shows how the point cloud's shape
  // changes the output size.
  State.counters["hull"] = static_cast<double>(Hull.size());
  // Items are input points, so the reported rate is points per second.
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_Convex2DHull)
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond);

void BM_PointIsInsidePolygon(benchmark::State& State) {
  const auto Poly = StarPolygon(static_cast<size_t>(State.range(0)));
  // Queries span [-1, 1)^2 while the polygon lies inside the unit disc, so the tests return a mix
  // of inside and outside answers.
  const auto Q = RandomPoints(4096, true);
  for (auto _ : State) {
    int Inside = 0;
    for (const auto& q : Q) Inside += nuv::PointIsInsidePolygon(q.X, q.Y, Poly);
    benchmark::DoNotOptimize(Inside);
  }
  State.SetItemsProcessed(State.iterations() * 4096);
}
BENCHMARK(BM_PointIsInsidePolygon)->Arg(16)->Arg(1000)->Arg(100000);

void BM_PointIsInsideConvexHull(benchmark::State& State) {
  nuv::TPDblArray Hull;
  // The hull is built once, before timing, so only the queries are measured.
  nuv::Convex2DHull(RandomPoints(static_cast<size_t>(State.range(0)), false), Hull);
  const auto Q = RandomPoints(4096, true);
  for (auto _ : State) {
    int Inside = 0;
    for (const auto& q : Q) Inside += nuv::PointIsInsideConvexHull(q.X, q.Y, Hull);
    benchmark::DoNotOptimize(Inside);
  }
  // The vertex count sets the size of the polygon each query works against.
  State.counters["hull"] = static_cast<double>(Hull.size());
  State.SetItemsProcessed(State.iterations() * 4096);
}
BENCHMARK(BM_PointIsInsideConvexHull)->Arg(100000);

void BM_PolygonArea(benchmark::State& State) {
  const auto Poly = StarPolygon(static_cast<size_t>(State.range(0)));
  for (auto _ : State) benchmark::DoNotOptimize(nuv::PolygonArea(Poly));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_PolygonArea)->Arg(1000000);

void BM_SphereGreatCircleDist(benchmark::State& State) {
  // P lies in [-1, 1)^2, so the scaled arguments fall in [-90, 90) and [-180, 180).
  const auto P = RandomPoints(4096, true);
  for (auto _ : State) {
    double s = 0;
    // Consecutive pairs give 4095 distances per iteration, hence the 4095 items below.
    for (size_t i = 1; i < P.size(); ++i)
      s += nuv::SphereGreatCircleDist(6371, 90 * P[i - 1].X, 180 * P[i - 1].Y, 90 * P[i].X, 180 * P[i].Y);
    benchmark::DoNotOptimize(s);
  }
  State.SetItemsProcessed(State.iterations() * 4095);
}
BENCHMARK(BM_SphereGreatCircleDist);

void BM_SLineClipBox(benchmark::State& State) {
  nuv::TSLine L;
  const auto P = RandomPoints(4096, true);
  for (auto _ : State) {
    int Hits = 0;
    // Clipped end points are overwritten for each segment and never read; only the count of
    // ClipBox hits is kept.
    double x1, y1, x2, y2;
    for (size_t i = 1; i < P.size(); ++i) {
      L.LineFrom2Points(P[i - 1].X, P[i - 1].Y, P[i].X, P[i].Y);
      Hits += L.ClipBox(-0.5, -0.5, 0.5, 0.5, x1, y1, x2, y2);
    }
    benchmark::DoNotOptimize(Hits);
  }
  State.SetItemsProcessed(State.iterations() * 4095);
}
BENCHMARK(BM_SLineClipBox);

#ifdef NUV_HAVE_BOOST
namespace bg = boost::geometry;
using TBPoint = bg::model::d2::point_xy<double>;
using TBPolygon = bg::model::polygon<TBPoint, false>;  // counter-clockwise
using TBMultiPoint = bg::model::multi_point<TBPoint>;

// Same inputs and arguments as BM_Convex2DHull, so the rows compare directly; copying into the
// multi_point is untimed.
void BM_BoostConvexHull(benchmark::State& State) {
  const auto P = RandomPoints(static_cast<size_t>(State.range(0)), State.range(1) != 0);
  TBMultiPoint MP;
  for (const auto& p : P) MP.emplace_back(p.X, p.Y);
  for (auto _ : State) {
    // Hull is created anew in each iteration, so its allocation is timed, unlike the reused nuv
    // Hull.
    TBPolygon Hull;
    bg::convex_hull(MP, Hull);
    benchmark::DoNotOptimize(Hull.outer().data());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_BoostConvexHull)
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond);

void BM_BoostWithin(benchmark::State& State) {
  const auto Poly = StarPolygon(static_cast<size_t>(State.range(0)));
  TBPolygon BP;
  for (const auto& p : Poly) BP.outer().emplace_back(p.X, p.Y);
  // Appending the first vertex again closes the ring, as Boost's polygon model with its default
  // closed setting expects.
  BP.outer().emplace_back(Poly[0].X, Poly[0].Y);
  const auto Q = RandomPoints(4096, true);
  for (auto _ : State) {
    int Inside = 0;
    for (const auto& q : Q) Inside += bg::within(TBPoint(q.X, q.Y), BP);
    benchmark::DoNotOptimize(Inside);
  }
  State.SetItemsProcessed(State.iterations() * 4096);
}
BENCHMARK(BM_BoostWithin)->Arg(16)->Arg(1000)->Arg(100000);
#endif

}  // namespace

// Defines main, which runs every registered benchmark; the Boost ones exist only when
// NUV_HAVE_BOOST is defined.
BENCHMARK_MAIN();
