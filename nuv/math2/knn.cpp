// Nearest neighbours, kNN estimates, mean kNN distances and Gaussian kernels.
#include "nuv/math2/knn.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "nuv/base/Types.h"
#include "nuv/math1/sorting.h"
#include "nuv/math2/LeastSquares.h"
#include "nuv/platform/SimdKernels.h"

namespace nuv {

namespace {

// One slot beyond MaxKnnNeighbors: the last entry is the bar a new distance must not exceed, and
// the first up to 100 entries are the ones reported.
constexpr int kListLen = MaxKnnNeighbors + 1;  // 101 entries

// The sorted lists of the nearest distances and their object indices.
struct TNeighborList {
  // Dist and Ix are parallel: Ix[p] is the object whose distance is Dist[p], kept in step because
  // both are inserted at the same position p.
  std::array<double, kListLen> Dist;
  std::array<int, kListLen> Ix;
  // Unused slots hold uc_MaxReal so that any real distance sorts ahead of them; their index 0 is
  // what callers see for slots never filled.
  TNeighborList() {
    Dist.fill(uc_MaxReal);
    Ix.fill(0);
  }
  void Offer(double d, int Obj) {
    // A distance above the last entry cannot enter (SortIntoArray would refuse it);
    // skipping it early saves the scan.
    if (d > Dist[kListLen - 1]) return;
    // A negative position means SortIntoArray did not take d, and then Ix must stay untouched so
    // the two arrays stay aligned.
    const int p = SortIntoArray(std::span<double>(Dist), d, true, true);
    if (p >= 0) InsertIntoArray(std::span<int>(Ix), Obj, p);
  }
};

// Row r (1-based) of M, column c (1-based) with c <= NrOfColumns.
inline double At(const TMatrix& M, int c, int r) {
  // Storage is column-major with 1-based indices. For example, with 3 rows, column 2 and row 1
  // read Data()[1 * 3 + 0] = Data()[3].
  return M.Data()[static_cast<size_t>(c - 1) * static_cast<size_t>(M.NrOfRows()) + static_cast<size_t>(r - 1)];
}

}  // namespace

void FindNearestNeighbors(int k, const TMatrix* DataMat, int FirstRow, int LastRow, const TVector* Query,
                          TMatrix* Result, const TCalcDistFunc& DistFunc) {
  if (DataMat == nullptr || Result == nullptr || k < 1) return;
  if (!DistFunc && Query == nullptr) return;
  // MakeValidRowRange may rewrite FirstRow and LastRow, so the emptiness test must come after it.
  DataMat->MakeValidRowRange(FirstRow, LastRow);
  if (LastRow < FirstRow) return;
  // The cap keeps the loop that writes Result within the list's 101 entries.
  k = std::min({k, MaxKnnNeighbors, DataMat->NrOfRows()});

  TNeighborList L;
  if (DistFunc) {
    // With DistFunc the query is never read; the function gets the 1-based row number.
    for (int r = FirstRow; r <= LastRow; ++r) L.Offer(DistFunc(r), r);
  } else {
    // Distances over the query's length: columns beyond the matrix read as 0.
    const int NQ = Query->NrOfElem();
    const int NC = std::min(NQ, DataMat->NrOfColumns());
    const double* q = Query->Data();
    const size_t NR = static_cast<size_t>(DataMat->NrOfRows());
    const double* X = DataMat->Data();
    // Acc[i] sums the squared differences of row FirstRow + i. Walking column by column reads each
    // column's rows as one contiguous run.
    std::vector<double> Acc(static_cast<size_t>(LastRow - FirstRow + 1), 0.0);
    for (int c = 0; c < NC; ++c) {
      const double* Col = X + static_cast<size_t>(c) * NR + static_cast<size_t>(FirstRow - 1);
      const double qc = q[c];
      for (size_t i = 0; i < Acc.size(); ++i) {
        const double d = Col[i] - qc;
        Acc[i] += d * d;
      }
    }
    // Each query element beyond the matrix adds q[c]^2 to every row, as if the matrix held 0
    // there.
    if (NQ > NC) {  // the query's squares beyond the matrix, added in their place
      for (size_t i = 0; i < Acc.size(); ++i) {
        double S = Acc[i];
        for (int c = NC; c < NQ; ++c) {
          const double d = 0.0 - q[c];
          S += d * d;
        }
        Acc[i] = S;
      }
    }
    // Rows are offered in ascending order, and that order decides how equal distances are ranked.
    for (size_t i = 0; i < Acc.size(); ++i) L.Offer(std::sqrt(Acc[i]), FirstRow + static_cast<int>(i));
  }
  // Result is addressed (column, row): column 1 holds the object index, column 2 its distance.
  for (int i = 1; i <= k; ++i) {
    Result->SetElem(1, i, static_cast<double>(L.Ix[static_cast<size_t>(i - 1)]));
    Result->SetElem(2, i, L.Dist[static_cast<size_t>(i - 1)]);
  }
}

void EstimateByKNN(const TMatrix* DataMat, const TVector* TargetValues, int k, TKnnWMode Mode, double Param,
                   const TVector* Query, double& Estimate, double& MeanDist) {
  Estimate = 0.0;
  MeanDist = 0.0;
  if (DataMat == nullptr || TargetValues == nullptr || Query == nullptr) return;
  const int NRow = DataMat->NrOfRows();
  if (NRow < 1) return;
  // FindNearestNeighbors caps k the same way, so NN's k rows are all filled.
  k = std::min({std::max(k, 1), NRow, MaxKnnNeighbors});

  TMatrix NN;
  NN.Resize(2, k);
  // A null DistFunc selects the Euclidean distance to Query over all rows.
  FindNearestNeighbors(k, DataMat, 1, NRow, Query, &NN, nullptr);
  std::vector<int> Obj(static_cast<size_t>(k));
  std::vector<double> d(static_cast<size_t>(k)), t(static_cast<size_t>(k));
  double Sum = 0.0;
  for (int i = 0; i < k; ++i) {
    Obj[static_cast<size_t>(i)] = static_cast<int>(NN.Elem(1, i + 1));
    d[static_cast<size_t>(i)] = NN.Elem(2, i + 1);
    t[static_cast<size_t>(i)] = TargetValues->Elem(Obj[static_cast<size_t>(i)]);
    Sum += d[static_cast<size_t>(i)];
  }
  double r = Sum / k;
  // MeanDist gets the true mean before the 0.001 substitution. The substitute is used only to keep
  // the weight formulas from dividing by zero.
  MeanDist = r;
  if (r == 0.0) r = 0.001;

  switch (Mode) {
    case TKnnWMode::kwmGauss: {
      double Num = 0.0, Den = 0.0;
      for (int i = 0; i < k; ++i) {
        // For example, with Param 1 and a distance equal to the mean r, the weight is exp(-1),
        // about 0.37.
        const double z = Param * d[static_cast<size_t>(i)] / r;
        const double w = std::exp(-(z * z));
        Num += w * t[static_cast<size_t>(i)];
        Den += w;
      }
      Estimate = Den != 0.0 ? Num / Den : 0.0;
      break;
    }
    case TKnnWMode::kwmAverage: {
      double S = 0.0;
      for (int i = 0; i < k; ++i) S += t[static_cast<size_t>(i)];
      Estimate = S / k;
      break;
    }
    case TKnnWMode::kwmMedian: {
      TVector V;
      V.Resize(k);
      std::copy(t.begin(), t.end(), V.Data());
      double Q1 = 0.0, Q2 = 0.0, Q3 = 0.0;
      V.Quartiles(1, k, Q1, Q2, Q3);
      Estimate = Q2;
      break;
    }
    case TKnnWMode::kwmLinear: {
      double Num = 0.0, Den = 0.0;
      for (int i = 0; i < k; ++i) {
        // The weight falls linearly to 0 at d = r * Param. For example, with r = 2 and Param =
        // 1.5, d = 1.5 gives w = 0.5, while d = 3 or more is left out.
        const double w = 1.0 - d[static_cast<size_t>(i)] / (r * Param);
        if (w > 0.0) {
          Num += w * t[static_cast<size_t>(i)];
          Den += w;
        }
      }
      Estimate = Den > 0.0 ? Num / Den : 0.0;
      break;
    }
    case TKnnWMode::kwmBiQuad: {
      const int q = DataMat->NrOfColumns();
      // Counted in 64 bits so that a large column count cannot overflow. For example, q = 3 gives
      // 1 + 6 + 3 = 10 terms.
      const long long Terms = 1 + 2LL * q + static_cast<long long>(q) * (q - 1) / 2;
      // Breaking here leaves Estimate at the 0 set on entry.
      if (Terms > MaxKnnBiQuadTerms) break;
      const int NT = static_cast<int>(Terms);
      // The terms of a point x (q values) in their order.
      auto TermsOf = [q](const double* x, double* T) {
        int j = 0;
        T[j++] = 1.0;
        for (int a = 0; a < q; ++a) T[j++] = x[a];
        for (int a = 0; a < q; ++a) T[j++] = x[a] * x[a];
        for (int a = 0; a < q; ++a)
          for (int b = a + 1; b < q; ++b) T[j++] = x[a] * x[b];
      };
      TMatrix Design;
      Design.Resize(NT, k);
      TVector B, X;
      B.Resize(k);
      std::vector<double> x(static_cast<size_t>(q)), T(static_cast<size_t>(NT));
      for (int i = 0; i < k; ++i) {
        for (int a = 0; a < q; ++a) x[static_cast<size_t>(a)] = DataMat->Elem(a + 1, Obj[static_cast<size_t>(i)]);
        TermsOf(x.data(), T.data());
        // Design is column-major with k rows, so term c of neighbour i sits at c * k + i.
        for (int c = 0; c < NT; ++c) Design.Data()[static_cast<size_t>(c) * static_cast<size_t>(k) + static_cast<size_t>(i)] = T[static_cast<size_t>(c)];
        B.Data()[i] = t[static_cast<size_t>(i)];
      }
      bool Singular = false;
      // A failed solve leaves Estimate at 0.
      if (!LeastSquaresSolve(&Design, &B, &X, nullptr, Singular)) break;
      for (int a = 0; a < q; ++a) x[static_cast<size_t>(a)] = Query->Elem(a + 1);
      TermsOf(x.data(), T.data());
      double S = 0.0;
      for (int c = 0; c < NT; ++c) S += X.Elem(c + 1) * T[static_cast<size_t>(c)];
      Estimate = S;
      break;
    }
    default:
      break;
  }
}

void MeanDistanceKNN(const TMatrix* DataMat, int k, int FirstRow, int LastRow, TVector* MeanDists) {
  if (DataMat == nullptr || MeanDists == nullptr) return;
  const int NRow = DataMat->NrOfRows();
  if (NRow < 1) return;
  // Bounds at or below 0 become 1 before the cap at NRow, so the range always lies inside 1..NRow.
  if (FirstRow <= 0) FirstRow = 1;
  if (LastRow <= 0) LastRow = 1;
  FirstRow = std::min(FirstRow, NRow);
  LastRow = std::min(LastRow, NRow);
  if (FirstRow > LastRow) std::swap(FirstRow, LastRow);
  constexpr int MaxK = 50;
  if (k <= 0) k = 1;
  // k may not exceed the range's size, because each object has only that many candidates, itself
  // included.
  k = std::min({k, MaxK, NRow, LastRow - FirstRow + 1});

  const size_t Q = static_cast<size_t>(DataMat->NrOfColumns());
  const size_t N = static_cast<size_t>(LastRow - FirstRow + 1);
  // Row-major copy of the objects of the range.
  std::vector<double> X(N * Q);
  for (size_t c = 0; c < Q; ++c)
    for (size_t i = 0; i < N; ++i) X[i * Q + c] = At(*DataMat, static_cast<int>(c) + 1, FirstRow + static_cast<int>(i));
  std::array<double, MaxK + 1> List;
  for (size_t o = 0; o < N; ++o) {
    // The list is refilled for each object, since every object ranks all objects of the range
    // afresh.
    List.fill(uc_MaxReal);
    const double* xo = X.data() + o * Q;
    for (size_t p = 0; p < N; ++p) {
      const double* xp = X.data() + p * Q;
      // p runs over o as well, so the object's own distance of 0 enters its list.
      const double Dist = std::sqrt(simd::SqDist(xo, xp, Q));
      if (!(Dist > List[MaxK])) SortIntoArray(std::span<double>(List), Dist, true, true);
    }
    double Sum = 0.0;
    for (int i = 0; i < k; ++i) Sum += List[static_cast<size_t>(i)];
    // MeanDists is indexed by the matrix row, not by the position within the range.
    MeanDists->SetElem(FirstRow + static_cast<int>(o), Sum / k);
  }
}

namespace {

// exp(-min(sum of d^2 / w^2, 20)) with a zero difference adding 0.
double GaussOf(double S) { return std::exp(-std::min(S, 20.0)); }

inline double GaussTerm(double d, double W2) {
  const double d2 = d * d;
  // A zero difference adds 0 even when W2 is 0, where 0 / 0 would give NaN; any other difference
  // over a zero width gives infinity, which GaussOf caps at 20.
  return d2 == 0.0 ? 0.0 : d2 / W2;
}

}  // namespace

double CalcGaussKernel(const TVector* a, const TVector* b, double Width) {
  if (a == nullptr || b == nullptr) return 0.0;
  const double W2 = Width * Width;
  double S = 0.0;
  // The sum runs over b's length only.
  for (int i = 1; i <= b->NrOfElem(); ++i) S += GaussTerm(a->Elem(i) - b->Elem(i), W2);
  return GaussOf(S);
}

double CalcGaussKernelMat(const TVector* a, const TMatrix* Mat, int Row, double Width) {
  if (a == nullptr || Mat == nullptr) return 0.0;
  const double W2 = Width * Width;
  double S = 0.0;
  // Row is passed through unchecked; the header's rule that a row outside Mat reads 0 governs it.
  for (int c = 1; c <= Mat->NrOfColumns(); ++c) S += GaussTerm(a->Elem(c) - Mat->Elem(c, Row), W2);
  return GaussOf(S);
}

}  // namespace nuv
