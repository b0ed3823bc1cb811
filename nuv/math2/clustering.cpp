// k-means clustering, centroid agglomeration and hierarchical agglomerative
// clustering.
//
// The objects are copied once into row-major working arrays so that the distance
// loops run over contiguous memory; every sum still runs over the columns in
// ascending order, as a column-by-column loop would form it.
#include "nuv/math2/clustering.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/math2/agglom.h"
#include "nuv/platform/Random.h"
#include "nuv/platform/SimdKernels.h"
#include "nuv/platform/Runtime.h"

namespace nuv {

const std::array<std::string, 6> ClusterMethodID = {"single linkage",    "complete linkage", "Ward's method",
                                                    "average linkage",   "flexible strategy",
                                                    "unweighted pair group"};

namespace {

// Rows R0..R1 (1-based, valid) of M as a row-major block of (R1 - R0 + 1) x NrOfColumns.
std::vector<double> RowMajorCopy(const TMatrix& M, int R0, int R1) {
  const size_t NC = static_cast<size_t>(M.NrOfColumns());
  const size_t NR = static_cast<size_t>(M.NrOfRows());
  const size_t N = R1 >= R0 ? static_cast<size_t>(R1 - R0 + 1) : 0;
  std::vector<double> X(N * NC);
  const double* S = M.Data();
  for (size_t c = 0; c < NC; ++c) {
    const double* Col = S + c * NR + static_cast<size_t>(R0 - 1);
    for (size_t i = 0; i < N; ++i) X[i * NC + c] = Col[i];
  }
  return X;
}

}  // namespace

// ---------------------------------------------------------------------------------
// k-means

double kMeansClustering(const TMatrix* DataMat, int Unused1, int Unused2, int NumClust, int Seed,
                        TMatrix* ClustCenters, TIntVector* ClustAssignment, TIntVector* ClustSize) {
  (void)Unused1;
  (void)Unused2;
  if (DataMat == nullptr || ClustCenters == nullptr || ClustAssignment == nullptr || ClustSize == nullptr)
    return 0.0;
  const int NObj = DataMat->NrOfRows();
  const int NVar = DataMat->NrOfColumns();
  if (NumClust > NObj)
    throw ENUVMath2Error("kMeansClustering: number of clusters is greater than number of objects");
  if (NumClust < 1) throw ENUVMath2Error("kMeansClustering: number of clusters must be at least 1");

  const size_t N = static_cast<size_t>(NObj);
  const size_t Q = static_cast<size_t>(NVar);
  const size_t K = static_cast<size_t>(NumClust);
  // Copied before the outputs are sized: the centres matrix may be the data matrix.
  const std::vector<double> X = RowMajorCopy(*DataMat, 1, NObj);

  // The same vector for assignment and sizes would be sized twice; the sizes then go
  // to a private vector.
  TIntVector OwnSizes;
  if (ClustSize == ClustAssignment) ClustSize = &OwnSizes;
  if (ClustCenters->NrOfColumns() != NVar || ClustCenters->NrOfRows() != NumClust)
    ClustCenters->Resize(NVar, NumClust);
  ClustAssignment->SetNrOfElem(NObj);
  ClustSize->SetNrOfElem(NumClust);

  // Seeds (row-major centres, K x Q).
  std::vector<double> C(K * Q);
  if (Seed > 0) RandSeed(static_cast<uint64_t>(Seed));
  for (size_t j = 0; j < K; ++j) {
    const size_t Row = Seed > 0 ? static_cast<size_t>(Random(NObj)) : j;
    std::copy(X.begin() + static_cast<std::ptrdiff_t>(Row * Q), X.begin() + static_cast<std::ptrdiff_t>((Row + 1) * Q),
              C.begin() + static_cast<std::ptrdiff_t>(j * Q));
  }

  int* A = ClustAssignment->Data();
  std::vector<int> Size(K, 0);
  std::vector<double> Sum(K * Q), CT(K * Q), Dist(K);
  const simd::TAccumFn SqDiff = simd::SqDiffAccum();  // Dj[j] += (x_c - centre_j,c)^2
  constexpr int MaxPasses = 1001;
  int Passes = 0;
  bool Changed = false;
  do {
    ++Passes;
    MathProgressStep();
    Changed = Passes == 1;
    // The centres transposed (Q x K): the K sums of a row then run side by side, each
    // over the columns in ascending order.
    for (size_t j = 0; j < K; ++j)
      for (size_t c = 0; c < Q; ++c) CT[c * K + j] = C[j * Q + c];
    for (size_t r = 0; r < N; ++r) {
      const double* x = X.data() + r * Q;
      double* Dj = Dist.data();
      std::fill(Dj, Dj + K, 0.0);
      for (size_t c = 0; c < Q; ++c) SqDiff(Dj, CT.data() + c * K, x[c], K);
      double Best = std::numeric_limits<double>::max();
      int BestIx = 1;
      for (size_t j = 0; j < K; ++j) {
        if (Dist[j] < Best) {
          Best = Dist[j];
          BestIx = static_cast<int>(j) + 1;
        }
      }
      if (A[r] != BestIx) {
        A[r] = BestIx;
        Changed = true;
      }
    }
    if (Changed) {
      std::fill(Size.begin(), Size.end(), 0);
      std::fill(Sum.begin(), Sum.end(), 0.0);
      for (size_t r = 0; r < N; ++r) {
        const size_t j = static_cast<size_t>(A[r] - 1);
        ++Size[j];
        double* s = Sum.data() + j * Q;
        const double* x = X.data() + r * Q;
        for (size_t c = 0; c < Q; ++c) s[c] += x[c];
      }
      for (size_t j = 0; j < K; ++j) {
        double* cj = C.data() + j * Q;
        const double* s = Sum.data() + j * Q;
        if (Size[j] == 0) {
          std::fill(cj, cj + Q, 0.0);
        } else {
          const double n = static_cast<double>(Size[j]);
          for (size_t c = 0; c < Q; ++c) cj[c] = s[c] / n;
        }
      }
    }
  } while (Changed && Passes < MaxPasses && !AbortMathProc);

  // Centres into the (column-major) matrix; sizes into their vector.
  auto StoreCentres = [&](const std::vector<size_t>& RowOf) {
    double* M = ClustCenters->Data();
    for (size_t c = 0; c < Q; ++c)
      for (size_t j = 0; j < K; ++j) M[c * K + j] = C[RowOf[j] * Q + c];
  };
  std::vector<size_t> Identity(K);
  for (size_t j = 0; j < K; ++j) Identity[j] = j;

  if (AbortMathProc) {
    StoreCentres(Identity);
    for (size_t j = 0; j < K; ++j) ClustSize->Data()[j] = Size[j];
    ClustCenters->Changed();
    ClustAssignment->Changed();
    ClustSize->Changed();
    return 0.0;
  }

  double Result = 0.0;
  for (size_t r = 0; r < N; ++r)
    Result += simd::SqDist(X.data() + r * Q, C.data() + static_cast<size_t>(A[r] - 1) * Q, Q);

  // Renumbering by size, largest first.
  TIntMatrix Pairs;
  Pairs.Resize(2, NumClust);
  for (int j = 1; j <= NumClust; ++j) {
    Pairs.SetElem(1, j, j);
    Pairs.SetElem(2, j, Size[static_cast<size_t>(j - 1)]);
  }
  Pairs.SortRows(2, false, 1, 1, 2, NumClust);
  for (size_t j = 0; j < K; ++j) ClustSize->Data()[j] = Size[j];
  ClustSize->SortElems(false, 0, 0);
  std::vector<int> NewNumber(K);
  std::vector<size_t> OldRow(K);
  for (int i = 1; i <= NumClust; ++i) {
    const int Old = Pairs.Elem(1, i);
    NewNumber[static_cast<size_t>(Old - 1)] = i;
    OldRow[static_cast<size_t>(i - 1)] = static_cast<size_t>(Old - 1);
  }
  for (size_t r = 0; r < N; ++r) A[r] = NewNumber[static_cast<size_t>(A[r] - 1)];
  StoreCentres(OldRow);
  ClustCenters->Changed();
  ClustAssignment->Changed();

  if (Passes >= MaxPasses && Changed) throw ENUVMath2Error("kMeansClustering: max. number of iterations exceeded");
  return Result;
}

double kMeansClustering(const TMatrix* DataMat, int Unused1, int Unused2, int NumClust, TMatrix* ClustCenters,
                        TIntVector* ClustAssignment) {
  TIntVector Sizes;
  return kMeansClustering(DataMat, Unused1, Unused2, NumClust, 0, ClustCenters, ClustAssignment, &Sizes);
}

int kMeansEstimatedSteps(int NumObjects, int NumVariables, int NumClusters) {
  const double a = NumObjects, b = NumVariables, c = NumClusters;
  const double E = 0.18232 * std::sqrt(a * b) - 108.0 - 0.00092427 * a - 0.00017557 * a * c +
                   0.38775 * std::sqrt(a * c);
  if (std::isnan(E)) return 10;
  return std::max(RoundToInt(E), 10);
}

// ---------------------------------------------------------------------------------
// Centroid agglomeration

void FindCenters(TMatrix* DataMat, int FirstRow, int LastRow, int NumCenters, TMatrix* Centers, double& MeanDist) {
  MeanDist = 0.0;
  if (DataMat == nullptr || Centers == nullptr || NumCenters < 1) return;
  DataMat->MakeValidRowRange(FirstRow, LastRow);
  if (LastRow < FirstRow) return;

  // The agglomeration works on an in-memory copy of the rows: the data matrix itself
  // is never changed, and no file is involved.
  const size_t Q = static_cast<size_t>(DataMat->NrOfColumns());
  std::vector<double> X = RowMajorCopy(*DataMat, FirstRow, LastRow);
  const size_t N = static_cast<size_t>(LastRow - FirstRow + 1);
  const size_t M = std::min(N, static_cast<size_t>(NumCenters));
  std::vector<double> W(N, 1.0);
  size_t Active = N;
  while (Active > M) {
    MathProgressStep();
    // The first pair of least squared distance. Below the cap 1e10 this is the pair
    // the capped search finds; above it the same pair is the fallback.
    double Best = std::numeric_limits<double>::infinity();
    size_t bi = 0, bj = 1;
    for (size_t i = 0; i + 1 < Active; ++i) {
      const double* xi = X.data() + i * Q;
      for (size_t j = i + 1; j < Active; ++j) {
        const double d = simd::SqDist(xi, X.data() + j * Q, Q);
        if (d < Best) {
          Best = d;
          bi = i;
          bj = j;
        }
      }
    }
    double* xi = X.data() + bi * Q;
    double* xj = X.data() + bj * Q;
    const double wi = W[bi], wj = W[bj];
    for (size_t c = 0; c < Q; ++c) xi[c] = (wi * xi[c] + wj * xj[c]) / (wi + wj);
    W[bi] = wi + wj;
    const size_t Last = Active - 1;
    if (bj != Last) {
      std::copy(X.begin() + static_cast<std::ptrdiff_t>(Last * Q), X.begin() + static_cast<std::ptrdiff_t>((Last + 1) * Q),
                X.begin() + static_cast<std::ptrdiff_t>(bj * Q));
      W[bj] = W[Last];
    }
    --Active;
  }

  const int CC = Centers->NrOfColumns();
  for (size_t i = 0; i < M; ++i)
    for (int c = 1; c <= CC; ++c)
      Centers->SetElem(c, static_cast<int>(i) + 1, static_cast<size_t>(c) <= Q ? X[i * Q + static_cast<size_t>(c - 1)] : 0.0);

  if (M > 1) {
    double Sum = 0.0;
    for (size_t i = 0; i < M; ++i) {
      double Min = std::numeric_limits<double>::infinity();
      for (size_t j = 0; j < M; ++j) {
        if (j == i) continue;
        const double d = simd::SqDist(X.data() + i * Q, X.data() + j * Q, Q);
        if (d < Min) Min = d;
      }
      Sum += std::sqrt(Min);
    }
    MeanDist = Sum / static_cast<double>(M);
  }

  // The data matrix stands restored as it was: one OnChange, as for a bulk write.
  DataMat->Changed();
}

// ---------------------------------------------------------------------------------
// Hierarchical agglomerative clustering

namespace {

// Restores a matrix's distance handler when it goes out of scope.
struct TDistEventGuard {
  TMatrix* Mat;
  TOnCalcDistanceEvent Saved;
  ~TDistEventGuard() { Mat->SetOnCalcDistance(std::move(Saved)); }
};

}  // namespace

int AgglomClustering(TObject* Sender, TMatrix* DataMat, TDistMode DistMode, TClusterMethod Method, double FlexAlpha,
                     TIntMatrix* Dendrogram, TVector* MergeDist, TVector* NodePos,
                     const TClusterFeedbackProc& FeedbackProc, const TOnCalcDistanceEvent& OnCalcDist) {
  if (DataMat == nullptr) return 0;
  if (FeedbackProc) FeedbackProc(Sender, 0.0, ProcStat);
  double Alpha = FlexAlpha;
  if (!(Alpha >= 0.5)) Alpha = 0.5;
  if (Alpha > 1.0) Alpha = 1.0;

  const int n = DataMat->NrOfRows();
  const int NSteps = std::max(n - 1, 0);
  if (MergeDist != nullptr) MergeDist->SetNrOfElem(n - 1);
  if (NodePos != nullptr) NodePos->SetNrOfElem(2 * n - 1);
  if (Dendrogram != nullptr && (Dendrogram->NrOfColumns() != 3 || Dendrogram->NrOfRows() != NSteps))
    Dendrogram->Resize(3, NSteps);

  const size_t N = static_cast<size_t>(n);
  std::vector<int> Pairs;
  std::vector<double> MDist;
  const auto BeforeStep = [&](int s) {
    if (AbortMathProc) return false;
    ProcStat += 1;
    if (FeedbackProc) FeedbackProc(Sender, 100.0 * s / n, ProcStat);
    return true;
  };
  // Single linkage under a built-in distance needs no distance matrix.
  std::optional<bool> Done;
  AbortMathProc = false;
  if (Method == TClusterMethod::cmSingleLink)
    Done = SingleLinkOfObjects(DataMat->Data(), n, DataMat->NrOfColumns(), N, DistMode, Pairs, MDist, BeforeStep);
  if (!Done) {
    TMatrix DMat;
    if (n > 0) {
      TDistEventGuard Guard{DataMat, DataMat->OnCalcDistance()};
      DataMat->SetOnCalcDistance(OnCalcDist);
      DMat.Resize(n, n);
      DataMat->CalcDistMat(DistMode, &DMat);
    }
    AbortMathProc = false;
    Done = FindAgglomMerges(Method, Alpha, DMat.Data(), n, Pairs, MDist, BeforeStep);
  }
  std::vector<int> Dend(static_cast<size_t>(NSteps) * 3);
  for (size_t s = 0; s < static_cast<size_t>(NSteps); ++s) {
    Dend[s * 3] = Pairs[s * 2];
    Dend[s * 3 + 1] = Pairs[s * 2 + 1];
    Dend[s * 3 + 2] = n + static_cast<int>(s) + 1;
  }

  if (!*Done || AbortMathProc) {
    if (NodePos != nullptr) NodePos->Clear();
    if (MergeDist != nullptr) MergeDist->Clear();
    if (Dendrogram != nullptr) Dendrogram->Fill(0);
    return -1;
  }

  if (Dendrogram != nullptr)
    for (int s = 1; s <= NSteps; ++s)
      for (int c = 1; c <= 3; ++c) Dendrogram->SetElem(c, s, Dend[static_cast<size_t>((s - 1) * 3 + (c - 1))]);
  if (MergeDist != nullptr)
    for (int s = 1; s <= NSteps; ++s) MergeDist->SetElem(s, MDist[static_cast<size_t>(s - 1)]);

  if (NodePos != nullptr && n >= 1) {
    // Node positions, indexed by node id - 1.
    std::vector<double> Pos(2 * N - 1, 0.0);
    if (n == 1) {
      Pos[0] = 1.0;
    } else {
      // Leaf order: the children of the last merge (column 1, column 2); every inner
      // node unfolds into its column-2 child followed by its column-1 child.
      auto Child = [&](int Node, int Col) { return Dend[static_cast<size_t>(Node - n - 1) * 3 + static_cast<size_t>(Col - 1)]; };
      std::vector<int> Stack = {Child(2 * n - 1, 2), Child(2 * n - 1, 1)};
      int Place = 0;
      while (!Stack.empty()) {
        const int Node = Stack.back();
        Stack.pop_back();
        if (Node > n) {
          Stack.push_back(Child(Node, 1));
          Stack.push_back(Child(Node, 2));
        } else {
          Pos[static_cast<size_t>(Node - 1)] = ++Place;
        }
      }
      for (int s = 1; s <= NSteps; ++s)
        Pos[static_cast<size_t>(n + s - 1)] =
            (Pos[static_cast<size_t>(Child(n + s, 1) - 1)] + Pos[static_cast<size_t>(Child(n + s, 2) - 1)]) / 2;
    }
    for (size_t i = 0; i < Pos.size(); ++i) NodePos->SetElem(static_cast<int>(i) + 1, Pos[i]);
  }
  return 0;
}

}  // namespace nuv
