// The merge sequence of hierarchical agglomerative clustering.
//
// The rule of the search is the plain one: at every step the least distance over the
// active pairs, the first pair in row-major order on ties, then the Lance-Williams
// update of the merged slot. Three searches give exactly its merges:
// - single linkage: a minimum spanning tree (Prim) sorted by weight; the merges of
//   equal weight are ordered as the plain search orders them, from the pairs of that
//   weight between the clusters they join (every such pair is looked at once in the
//   whole run, as those clusters merge);
// - complete linkage: nearest-neighbour chains under the total order (distance,
//   lower slot, higher slot), which the maximum update keeps (a merged node is never
//   nearer than the nearer of its parts), then the merges sorted by that order;
// - the other rules: the plain search with the least distance of every row cached
//   and rescanned only when it may have changed. Their updates round differently
//   when merges are done in another order, so the order of the plain search is kept.
// Minimum and maximum never round, so the first two give the same distances, and
// they run only when every distance is finite, below uc_MaxReal and not -0.0 (the
// plain search handles what else may come, exactly as before).
#include "nuv/math2/agglom.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <queue>
#include <type_traits>

#include "nuv/base/Types.h"
#include "nuv/platform/SimdKernels.h"
#include "nuv/platform/SimdVec.h"

namespace nuv {

namespace {

// One merge: the slots f < g (0-based) and the height.
struct TMerge {
  size_t F, G;
  double H;
};

// Lance-Williams distance of slot k to the union of f and g.
inline double LanceWilliams(TClusterMethod Method, double Alpha, double Dfk, double Dgk, double Dfg, double nf,
                            double ng, double nk) {
  switch (Method) {
    case TClusterMethod::cmSingleLink:
      return std::min(Dfk, Dgk);
    case TClusterMethod::cmCompleteLink:
      return std::max(Dfk, Dgk);
    case TClusterMethod::cmWard:
      return (Dfk * (nf + nk) + Dgk * (ng + nk) - Dfg * nk) / (nf + ng + nk);
    case TClusterMethod::cmAvgLink:
      return (Dfk + Dgk) / 2;
    case TClusterMethod::cmFlexLink:
      return Alpha * (Dfk + Dgk) + (1 - 2 * Alpha) * Dfg;
    case TClusterMethod::cmUpgma:
      return Dfk * nf / (nf + ng) + Dgk * ng / (nf + ng);
    default:
      return Dgk;
  }
}

// ---- wide kernels of the cached search (one variant per instruction-set level) ----

// The first j in [0, n) with x[j] below Bound and below every earlier x[j] (strict
// comparisons, so a NaN never counts and the earliest of equal values wins); n when
// there is none. Each lane keeps its own first least value; the lanes then meet
// under the same rule.
template <int W>
NUV_KERNEL_INLINE size_t FirstMinW(const double* x, size_t n, double Bound) {
  double Best = Bound;
  size_t Arg = n, j = 0;
#if defined(NUV_SIMD_VECTORS)
  if (n >= 2 * W) {
    using V = typename simd::Vec<W>::Type;
    typedef int64_t VI __attribute__((vector_size(W * sizeof(double))));
    V m = V{} + Best;
    static constexpr int64_t Lanes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    VI Ix = VI{} + static_cast<int64_t>(n), Lane;
    std::memcpy(&Lane, Lanes, sizeof Lane);
    for (; j + W <= n; j += W) {
      const V v = NUV_VEC_LOAD(W, x + j);
      const VI Lt = v < m;
      m = reinterpret_cast<V>((reinterpret_cast<VI>(v) & Lt) | (reinterpret_cast<VI>(m) & ~Lt));
      Ix = ((static_cast<int64_t>(j) + Lane) & Lt) | (Ix & ~Lt);
    }
    double Mins[W];
    int64_t Args[W];
    std::memcpy(Mins, &m, sizeof Mins);
    std::memcpy(Args, &Ix, sizeof Args);
    for (int l = 0; l < W; ++l) {
      const size_t i = static_cast<size_t>(Args[l]);
      if (Mins[l] < Best || (Mins[l] == Best && i < Arg)) {
        Best = Mins[l];
        Arg = i;
      }
    }
  }
#endif
  for (; j < n; ++j)
    if (x[j] < Best) {
      Best = x[j];
      Arg = j;
    }
  return Arg;
}

// Row g of the merged pair from rows f and g: Rg[k] = the Lance-Williams distance of
// slot k to the union for every slot of positive size, +infinity for the others
// (slots no longer active).
template <TClusterMethod Method>
void UpdateRowScalar(double* Rg, const double* Rf, const double* Size, size_t m, double Alpha, double Dfg, double nf,
                     double ng) {
  for (size_t k = 0; k < m; ++k)
    Rg[k] = Size[k] > 0 ? LanceWilliams(Method, Alpha, Rf[k], Rg[k], Dfg, nf, ng, Size[k])
                        : std::numeric_limits<double>::infinity();
}

// The same, several slots at once: element by element in the scalar formula's order.
template <TClusterMethod Method, int W>
NUV_KERNEL_INLINE void UpdateRowW(double* __restrict Rg, const double* __restrict Rf, const double* __restrict Size,
                                  size_t m, double Alpha, double Dfg, double nf, double ng) {
  size_t k = 0;
#if defined(NUV_SIMD_VECTORS)
  constexpr double Inf = std::numeric_limits<double>::infinity();
  using V = typename simd::Vec<W>::Type;
  typedef int64_t VI __attribute__((vector_size(W * sizeof(double))));
  const VI InfBits = reinterpret_cast<VI>(Inf - V{});
  for (; k + W <= m; k += W) {
    const V Dfk = NUV_VEC_LOAD(W, Rf + k), Dgk = NUV_VEC_LOAD(W, Rg + k), nk = NUV_VEC_LOAD(W, Size + k);
    V d;
    if constexpr (Method == TClusterMethod::cmSingleLink || Method == TClusterMethod::cmCompleteLink) {
      // std::min(Dfk, Dgk) is Dgk < Dfk ? Dgk : Dfk, std::max(Dfk, Dgk) is Dfk < Dgk ? Dgk : Dfk.
      const VI TakeG = Method == TClusterMethod::cmSingleLink ? Dgk < Dfk : Dfk < Dgk;
      d = reinterpret_cast<V>((reinterpret_cast<VI>(Dgk) & TakeG) | (reinterpret_cast<VI>(Dfk) & ~TakeG));
    } else if constexpr (Method == TClusterMethod::cmWard)
      d = (Dfk * (nf + nk) + Dgk * (ng + nk) - Dfg * nk) / (nf + ng + nk);
    else if constexpr (Method == TClusterMethod::cmAvgLink)
      d = (Dfk + Dgk) / 2;
    else if constexpr (Method == TClusterMethod::cmFlexLink)
      d = Alpha * (Dfk + Dgk) + (1 - 2 * Alpha) * Dfg;
    else
      d = Dfk * nf / (nf + ng) + Dgk * ng / (nf + ng);
    const VI Live = nk > 0.0;
    NUV_VEC_AT(W, Rg + k) = reinterpret_cast<V>((reinterpret_cast<VI>(d) & Live) | (InfBits & ~Live));
  }
#endif
  UpdateRowScalar<Method>(Rg + k, Rf + k, Size + k, m - k, Alpha, Dfg, nf, ng);
}

using TFirstMinFn = size_t (*)(const double*, size_t, double);
using TUpdateRowFn = void (*)(double*, const double*, const double*, size_t, double, double, double, double);

size_t FirstMinBaseline(const double* x, size_t n, double Bound) { return FirstMinW<simd::WidthBaseline>(x, n, Bound); }
NUV_TARGET_AVX2 size_t FirstMinAVX2(const double* x, size_t n, double Bound) {
  return FirstMinW<simd::WidthAVX2>(x, n, Bound);
}
NUV_TARGET_AVX512 size_t FirstMinAVX512(const double* x, size_t n, double Bound) {
  return FirstMinW<simd::WidthAVX512>(x, n, Bound);
}

template <TClusterMethod Method>
void UpdateRowBaseline(double* Rg, const double* Rf, const double* Size, size_t m, double Alpha, double Dfg, double nf,
                       double ng) {
  UpdateRowW<Method, simd::WidthBaseline>(Rg, Rf, Size, m, Alpha, Dfg, nf, ng);
}
template <TClusterMethod Method>
NUV_TARGET_AVX2 void UpdateRowAVX2(double* Rg, const double* Rf, const double* Size, size_t m, double Alpha, double Dfg,
                                   double nf, double ng) {
  UpdateRowW<Method, simd::WidthAVX2>(Rg, Rf, Size, m, Alpha, Dfg, nf, ng);
}
template <TClusterMethod Method>
NUV_TARGET_AVX512 void UpdateRowAVX512(double* Rg, const double* Rf, const double* Size, size_t m, double Alpha,
                                       double Dfg, double nf, double ng) {
  UpdateRowW<Method, simd::WidthAVX512>(Rg, Rf, Size, m, Alpha, Dfg, nf, ng);
}
// The row update of the level in use; an unknown rule stays scalar.
template <TClusterMethod Method>
TUpdateRowFn UpdateRowFn() {
  if constexpr (Method <= TClusterMethod::cmUpgma)
    return simd::SimdPick<TUpdateRowFn>(UpdateRowBaseline<Method>, UpdateRowAVX2<Method>, UpdateRowAVX512<Method>);
  else
    return UpdateRowScalar<Method>;
}

// The working array of the cached search is m x m (row-major) over the active
// slots and some inactive ones, in ascending slot order; an inactive slot has size 0
// and +infinity wherever a scan of an active row meets it, and its own row is read
// no more. Once half the slots are inactive the array is packed to the active ones
// (the order kept, so the order of pairs is too): every scan runs over contiguous
// rows at most twice as long as the active set.
bool TimeToPack(size_t m, size_t Live) { return m >= 64 && 2 * Live <= m; }

// Packs D to the slots of positive size, in order, into a Live x Live array at the
// same address; returns each old slot's new index (m for inactive ones). Every
// element moves to a lower or equal position, later ones later, so the copy runs in
// place.
std::vector<size_t> PackSlots(double* D, size_t m, const std::vector<double>& Size, size_t Live) {
  std::vector<size_t> NewOf(m, m);
  size_t p = 0;
  for (size_t a = 0; a < m; ++a)
    if (Size[a] > 0) NewOf[a] = p++;
  for (size_t a = 0; a < m; ++a) {
    if (NewOf[a] == m) continue;
    const double* From = D + a * m;
    double* To = D + NewOf[a] * Live;
    for (size_t b = 0; b < m; ++b)
      if (NewOf[b] < m) To[NewOf[b]] = From[b];
  }
  return NewOf;
}

// The values of the active slots moved to their new indices.
template <class T>
void PackValues(std::vector<T>& V, const std::vector<size_t>& NewOf) {
  for (size_t a = 0; a < NewOf.size(); ++a)
    if (NewOf[a] < NewOf.size()) V[NewOf[a]] = V[a];
}

// The plain search, each row's least distance to a later active slot cached.
template <TClusterMethod Method>
bool CachedSearch(double Alpha, double* D, size_t N, std::vector<int>& Dend, std::vector<double>& MDist,
                  const std::function<bool(int)>& BeforeStep) {
  constexpr double Inf = std::numeric_limits<double>::infinity();
  const TFirstMinFn FirstMin = simd::SimdPick<TFirstMinFn>(FirstMinBaseline, FirstMinAVX2, FirstMinAVX512);
  const TUpdateRowFn UpdateRow = UpdateRowFn<Method>();
  size_t m = N, Live = N;
  std::vector<int> Id(N);
  std::vector<double> Size(N, 1.0);
  for (size_t i = 0; i < N; ++i) Id[i] = static_cast<int>(i) + 1;
  // Per slot a the least distance to a later slot (strictly below uc_MaxReal) and the
  // first slot giving it (-1: none). The pair search over these row minima finds the
  // same first pair as a search over all pairs in row-major order.
  std::vector<double> RowMin(N, uc_MaxReal);
  std::vector<ptrdiff_t> RowArg(N, -1);
  auto RescanRow = [&](size_t a) {
    const size_t j = a + 1 + FirstMin(D + a * m + a + 1, m - a - 1, uc_MaxReal);
    RowArg[a] = j < m ? static_cast<ptrdiff_t>(j) : -1;
    RowMin[a] = j < m ? D[a * m + j] : uc_MaxReal;
  };
  for (size_t a = 0; a < N; ++a) RescanRow(a);

  const int n = static_cast<int>(N);
  for (int s = 1; s < n; ++s) {
    if (!BeforeStep(s)) return false;
    size_t f = FirstMin(RowMin.data(), m, uc_MaxReal), g;
    double Dfg;
    if (f < m) {
      g = static_cast<size_t>(RowArg[f]);
      Dfg = RowMin[f];
    } else {  // no distance below uc_MaxReal: the first two active slots
      f = 0;
      while (Size[f] == 0) ++f;
      g = f + 1;
      while (Size[g] == 0) ++g;
      Dfg = D[f * m + g];
    }
    const size_t si = static_cast<size_t>(s - 1);
    Dend[si * 2] = Id[f];
    Dend[si * 2 + 1] = Id[g];
    MDist[si] = Dfg;

    const double nf = Size[f], ng = Size[g];
    Size[f] = 0.0;
    double* Rg = D + g * m;
    UpdateRow(Rg, D + f * m, Size.data(), m, Alpha, Dfg, nf, ng);
    Id[g] = n + s;
    Size[g] = nf + ng;
    Id[f] = 0;
    RowMin[f] = uc_MaxReal;
    RowArg[f] = -1;
    --Live;

    // Column g from row g, column f out of the scans; then, row by row, the minima
    // that involve f or g (a row's entries are final once its turn comes).
    for (size_t k = 0; k < m; ++k) {
      if (Size[k] == 0) continue;  // inactive: its row is read no more
      double* Rk = D + k * m;
      if (k != g) Rk[g] = Rg[k];
      if (k >= g) continue;
      if (k < f) Rk[f] = Inf;
      if (RowArg[k] == static_cast<ptrdiff_t>(f) || RowArg[k] == static_cast<ptrdiff_t>(g)) {
        RescanRow(k);
      } else {
        const double dk = Rk[g];
        if (dk < RowMin[k] || (dk == RowMin[k] && RowArg[k] >= 0 && g < static_cast<size_t>(RowArg[k]))) {
          RowMin[k] = dk;
          RowArg[k] = static_cast<ptrdiff_t>(g);
        }
      }
    }
    RescanRow(g);

    if (TimeToPack(m, Live)) {
      const std::vector<size_t> NewOf = PackSlots(D, m, Size, Live);
      for (size_t a = 0; a < m; ++a)
        if (RowArg[a] >= 0) RowArg[a] = static_cast<ptrdiff_t>(NewOf[static_cast<size_t>(RowArg[a])]);
      PackValues(Id, NewOf);
      PackValues(Size, NewOf);
      PackValues(RowMin, NewOf);
      PackValues(RowArg, NewOf);
      m = Live;
    }
  }
  return true;
}

// Disjoint sets of objects: the root of a set, its slot (its largest object) and its
// members as a linked list.
struct TClusterSets {
  std::vector<size_t> Parent, Slot, Next, Tail;
  explicit TClusterSets(size_t N) : Parent(N), Slot(N), Next(N, N), Tail(N) {
    std::iota(Parent.begin(), Parent.end(), size_t{0});
    std::iota(Slot.begin(), Slot.end(), size_t{0});
    std::iota(Tail.begin(), Tail.end(), size_t{0});
  }
  size_t Find(size_t x) {
    while (Parent[x] != x) x = Parent[x] = Parent[Parent[x]];
    return x;
  }
  void Join(size_t a, size_t b) {  // roots
    Parent[a] = b;
    Slot[b] = std::max(Slot[a], Slot[b]);
    Next[Tail[b]] = a;
    Tail[b] = Tail[a];
  }
};

// A distance counts as plain when it is finite, below uc_MaxReal and not -0.0: then
// the least distance is always found and minimum and maximum are exact.
inline bool Plain(double d) { return d < uc_MaxReal && d > -uc_MaxReal && !(d == 0.0 && std::signbit(d)); }

// Single linkage: the spanning tree's edges by weight; the edges of one weight join
// groups of clusters, each group merging completely at that weight. Row(u) gives
// keys of the distances of object u to all objects, Key(x) the distance of a key (a
// non-decreasing map, so a spanning tree of least keys is one of least distances),
// Pair(p, q) one distance. Returns false, with Out incomplete, as soon as a key is
// not plain.
template <class FRow, class FKey, class FPair>
bool SingleLinkMerges(FRow&& Row, FKey&& Key, FPair&& Pair, size_t N, std::vector<TMerge>& Out) {
  struct TEdge {
    size_t A, B;
    double W;
  };
  std::vector<TEdge> Edges;
  Edges.reserve(N - 1);
  {
    std::vector<size_t> Rest(N - 1);  // objects outside the tree
    std::iota(Rest.begin(), Rest.end(), size_t{1});
    std::vector<double> Best(N, 0.0);
    std::vector<size_t> From(N, 0);
    const double* R0 = Row(0);
    for (size_t v : Rest) {
      if (!Plain(R0[v])) return false;
      Best[v] = R0[v];
    }
    while (!Rest.empty()) {
      size_t Pick = 0;
      for (size_t p = 1; p < Rest.size(); ++p)
        if (Best[Rest[p]] < Best[Rest[Pick]]) Pick = p;
      const size_t u = Rest[Pick];
      Edges.push_back({From[u], u, Key(Best[u])});
      Rest[Pick] = Rest.back();
      Rest.pop_back();
      const double* Ru = Row(u);
      for (size_t v : Rest) {
        if (!Plain(Ru[v])) return false;
        if (Ru[v] < Best[v]) {
          Best[v] = Ru[v];
          From[v] = u;
        }
      }
    }
  }
  std::sort(Edges.begin(), Edges.end(), [](const TEdge& x, const TEdge& y) { return x.W < y.W; });

  TClusterSets Sets(N);
  std::vector<size_t> Group(N);  // groups of clusters within one weight, by root
  std::iota(Group.begin(), Group.end(), size_t{0});
  auto FindGroup = [&Group](size_t x) {
    while (Group[x] != x) x = Group[x] = Group[Group[x]];
    return x;
  };
  std::vector<std::vector<size_t>> Members;  // clusters (roots) of each group, by slot
  std::vector<std::vector<TMerge>> Seq;      // merges of each group, in order
  std::vector<uint8_t> Adj, Alive;
  for (size_t e0 = 0; e0 < Edges.size();) {
    size_t e1 = e0;
    const double W = Edges[e0].W;
    while (e1 < Edges.size() && Edges[e1].W == W) ++e1;
    // The groups: clusters joined by the edges of weight W.
    std::vector<size_t> Roots;
    for (size_t e = e0; e < e1; ++e) {
      const size_t a = Sets.Find(Edges[e].A), b = Sets.Find(Edges[e].B);
      Roots.push_back(a);
      Roots.push_back(b);
      const size_t ga = FindGroup(a), gb = FindGroup(b);
      if (ga != gb) Group[ga] = gb;
    }
    std::sort(Roots.begin(), Roots.end(), [&Sets](size_t x, size_t y) { return Sets.Slot[x] < Sets.Slot[y]; });
    Roots.erase(std::unique(Roots.begin(), Roots.end()), Roots.end());
    Members.clear();
    std::vector<size_t> GroupIx(Roots.size());
    {
      std::vector<std::pair<size_t, size_t>> Keys;  // (group root, position in Roots)
      for (size_t p = 0; p < Roots.size(); ++p) Keys.push_back({FindGroup(Roots[p]), p});
      std::stable_sort(Keys.begin(), Keys.end(),
                       [](const auto& x, const auto& y) { return x.first < y.first; });
      for (size_t p = 0; p < Keys.size(); ++p) {
        if (p == 0 || Keys[p].first != Keys[p - 1].first) Members.emplace_back();
        Members.back().push_back(Roots[Keys[p].second]);
      }
    }
    // Each group's merges, as the plain search makes them: the cluster of least slot
    // merges into its neighbour (a pair of distance W) of least slot.
    Seq.assign(Members.size(), {});
    for (size_t gi = 0; gi < Members.size(); ++gi) {
      const std::vector<size_t>& L = Members[gi];  // ascending slots
      const size_t k = L.size();
      if (k == 2) {
        Seq[gi].push_back({Sets.Slot[L[0]], Sets.Slot[L[1]], W});
        continue;
      }
      Adj.assign(k * k, 0);
      for (size_t a = 0; a < k; ++a)
        for (size_t b = a + 1; b < k; ++b) {
          bool Near = false;
          for (size_t p = L[a]; p < N && !Near; p = Sets.Next[p])
            for (size_t q = L[b]; q < N; q = Sets.Next[q])
              if (Pair(p, q) == W) {
                Near = true;
                break;
              }
          Adj[a * k + b] = Adj[b * k + a] = Near;
        }
      Alive.assign(k, 1);
      for (size_t f = 0; f + 1 < k; ++f) {  // the least live slot is f
        size_t g = f + 1;
        while (g + 1 < k && !(Alive[g] && Adj[f * k + g])) ++g;
        Seq[gi].push_back({Sets.Slot[L[f]], Sets.Slot[L[g]], W});
        for (size_t j = f + 1; j < k; ++j)
          if (Alive[j]) Adj[j * k + g] = Adj[g * k + j] = Adj[g * k + j] | Adj[f * k + j];
        Adj[g * k + g] = 0;
        Alive[f] = 0;
      }
    }
    // The groups' merges interleaved: the plain search takes the merge of least
    // lower slot first.
    using THead = std::pair<size_t, size_t>;  // (lower slot of the next merge, group)
    std::priority_queue<THead, std::vector<THead>, std::greater<THead>> Heads;
    std::vector<size_t> Next(Seq.size(), 0);
    for (size_t gi = 0; gi < Seq.size(); ++gi) Heads.push({Seq[gi][0].F, gi});
    while (!Heads.empty()) {
      const size_t gi = Heads.top().second;
      Heads.pop();
      Out.push_back(Seq[gi][Next[gi]++]);
      if (Next[gi] < Seq[gi].size()) Heads.push({Seq[gi][Next[gi]].F, gi});
    }
    // Each group becomes one cluster.
    for (const std::vector<size_t>& L : Members) {
      for (size_t p = 1; p < L.size(); ++p) Sets.Join(Sets.Find(L[p]), Sets.Find(L[0]));
      for (size_t r : L) Group[r] = r;
    }
    e0 = e1;
  }
  return true;
}

// Complete linkage: nearest-neighbour chains. Under the order (distance, lower
// slot, higher slot) every pair is distinct, so the nearest neighbour of a slot is
// unique: the least distance, then the least slot.
void CompleteLinkMerges(double* D, size_t N, std::vector<TMerge>& Out) {
  std::vector<size_t> Active(N);
  std::iota(Active.begin(), Active.end(), size_t{0});
  std::vector<size_t> Chain;
  while (Active.size() > 1) {
    if (Chain.empty()) Chain.push_back(Active[0]);
    const size_t a = Chain.back();
    const double* Row = D + a * N;
    size_t c = N;
    double Best = 0.0;
    for (size_t k : Active) {
      if (k == a) continue;
      if (c == N || Row[k] < Best || (Row[k] == Best && k < c)) {
        Best = Row[k];
        c = k;
      }
    }
    if (Chain.size() < 2 || Chain[Chain.size() - 2] != c) {
      Chain.push_back(c);
      continue;
    }
    Chain.pop_back();
    Chain.pop_back();
    const size_t f = std::min(a, c), g = std::max(a, c);
    Out.push_back({f, g, Best});
    const double* Rf = D + f * N;
    double* Rg = D + g * N;
    for (size_t k : Active) {
      if (k == f || k == g) continue;
      const double dk = std::max(Rf[k], Rg[k]);
      Rg[k] = dk;
      D[k * N + g] = dk;
    }
    Active.erase(std::find(Active.begin(), Active.end(), f));
  }
  std::sort(Out.begin(), Out.end(), [](const TMerge& x, const TMerge& y) {
    if (x.H != y.H) return x.H < y.H;
    if (x.F != y.F) return x.F < y.F;
    return x.G < y.G;
  });
}

// True when every distance between two objects is plain.
bool PlainDistances(const double* D, size_t N) {
  for (size_t a = 0; a < N; ++a)
    for (size_t b = a + 1; b < N; ++b)
      if (!Plain(D[a * N + b])) return false;
  return true;
}

// The merges into Dend and MDist, step by step.
bool Replay(const std::vector<TMerge>& Merges, int n, std::vector<int>& Dend, std::vector<double>& MDist,
            const std::function<bool(int)>& BeforeStep) {
  std::vector<int> Id(static_cast<size_t>(n));
  std::iota(Id.begin(), Id.end(), 1);
  for (size_t s = 1; s < Id.size(); ++s) {
    if (!BeforeStep(static_cast<int>(s))) return false;
    const TMerge& M = Merges[s - 1];
    Dend[(s - 1) * 2] = Id[M.F];
    Dend[(s - 1) * 2 + 1] = Id[M.G];
    MDist[s - 1] = M.H;
    Id[M.G] = n + static_cast<int>(s);
  }
  return true;
}

void SizeOutputs(size_t N, std::vector<int>& Dend, std::vector<double>& MDist) {
  Dend.assign(N > 0 ? 2 * (N - 1) : 0, 0);
  MDist.assign(N > 0 ? N - 1 : 0, 0.0);
}

}  // namespace

bool FindAgglomMerges(TClusterMethod Method, double Alpha, double* D, int n, std::vector<int>& Dend,
                      std::vector<double>& MDist, const std::function<bool(int)>& BeforeStep) {
  const size_t N = n > 0 ? static_cast<size_t>(n) : 0;
  SizeOutputs(N, Dend, MDist);
  if (N < 2) return true;
  if (N > 2 && Method == TClusterMethod::cmSingleLink) {
    std::vector<TMerge> Merges;
    Merges.reserve(N - 1);
    if (SingleLinkMerges([D, N](size_t u) { return D + u * N; }, [](double x) { return x; },
                         [D, N](size_t p, size_t q) { return D[p * N + q]; }, N, Merges))
      return Replay(Merges, n, Dend, MDist, BeforeStep);
  }
  if (N > 2 && Method == TClusterMethod::cmCompleteLink && PlainDistances(D, N)) {
    std::vector<TMerge> Merges;
    Merges.reserve(N - 1);
    CompleteLinkMerges(D, N, Merges);
    return Replay(Merges, n, Dend, MDist, BeforeStep);
  }
  // The search with the rule as a compile-time constant; another value takes the
  // default branch of LanceWilliams.
  auto Search = [&](auto Rule) { return CachedSearch<decltype(Rule)::value>(Alpha, D, N, Dend, MDist, BeforeStep); };
  using M = TClusterMethod;
  switch (Method) {
    case M::cmSingleLink: return Search(std::integral_constant<M, M::cmSingleLink>{});
    case M::cmCompleteLink: return Search(std::integral_constant<M, M::cmCompleteLink>{});
    case M::cmWard: return Search(std::integral_constant<M, M::cmWard>{});
    case M::cmAvgLink: return Search(std::integral_constant<M, M::cmAvgLink>{});
    case M::cmFlexLink: return Search(std::integral_constant<M, M::cmFlexLink>{});
    case M::cmUpgma: return Search(std::integral_constant<M, M::cmUpgma>{});
    default: return Search(std::integral_constant<M, static_cast<M>(255)>{});
  }
}

std::optional<bool> SingleLinkOfObjects(const double* X, int n, int NCols, size_t Ld, TDistMode Mode,
                                        std::vector<int>& Dend, std::vector<double>& MDist,
                                        const std::function<bool(int)>& BeforeStep) {
  const bool Abs = Mode == TDistMode::dmManhattan;
  const bool Root = Mode == TDistMode::dmEuclid;
  if (n <= 2 || !(Abs || Root || Mode == TDistMode::dmEuclidSqr)) return std::nullopt;
  const size_t N = static_cast<size_t>(n);
  const simd::TAccumFn Accum = Abs ? simd::AbsDiffAccum() : simd::SqDiffAccum();
  std::vector<double> Buf(N);
  // The sums of object u with all, over the columns in ascending order as CalcDistMat
  // forms them (|x - y| and (x - y)^2 do not depend on the order of x and y); the
  // Euclidean distance is the root of its sum, taken for the tree's edges only.
  const auto Row = [&](size_t u) {
    std::fill(Buf.begin(), Buf.end(), 0.0);
    for (int c = 0; c < NCols; ++c) {
      const double* Col = X + static_cast<size_t>(c) * Ld;
      Accum(Buf.data(), Col, Col[u], N);
    }
    return static_cast<const double*>(Buf.data());
  };
  const auto Key = [Root](double x) { return Root ? std::sqrt(x) : x; };
  const auto Pair = [&](size_t p, size_t q) {
    double S = 0.0;
    for (int c = 0; c < NCols; ++c) {
      const double* Col = X + static_cast<size_t>(c) * Ld;
      const double t = Col[p] - Col[q];
      S += Abs ? std::fabs(t) : t * t;
    }
    return Root ? std::sqrt(S) : S;
  };
  std::vector<TMerge> Merges;
  Merges.reserve(N - 1);
  if (!SingleLinkMerges(Row, Key, Pair, N, Merges)) return std::nullopt;
  SizeOutputs(N, Dend, MDist);
  return Replay(Merges, n, Dend, MDist, BeforeStep);
}

}  // namespace nuv
