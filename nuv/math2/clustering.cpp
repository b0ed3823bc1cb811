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
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/platform/Random.h"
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

// Squared Euclidean distance of two rows of Q values, summed in ascending order.
inline double SqDist(const double* a, const double* b, size_t Q) {
  double S = 0.0;
  for (size_t c = 0; c < Q; ++c) {
    const double d = a[c] - b[c];
    S += d * d;
  }
  return S;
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
  std::vector<double> Sum(K * Q);
  constexpr int MaxPasses = 1001;
  int Passes = 0;
  bool Changed = false;
  do {
    ++Passes;
    MathProgressStep();
    Changed = Passes == 1;
    for (size_t r = 0; r < N; ++r) {
      const double* x = X.data() + r * Q;
      double Best = std::numeric_limits<double>::max();
      int BestIx = 1;
      for (size_t j = 0; j < K; ++j) {
        const double d = SqDist(x, C.data() + j * Q, Q);
        if (d < Best) {
          Best = d;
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
  for (size_t r = 0; r < N; ++r) Result += SqDist(X.data() + r * Q, C.data() + static_cast<size_t>(A[r] - 1) * Q, Q);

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

}  // namespace nuv
