// Principal components, k-means and hierarchical clustering of eight objects (rows)
// measured on three variables (columns). The expected values come from NumPy 1.24 /
// SciPy 1.10 (the call is named beside each number).
#include "guide.h"
#include "nuv/nuvcalqpack.h"

#include <cmath>

using guide::Check;
using guide::Near;

int main() {
  using namespace nuv;

  // [data]
  const double Objects[8][3] = {{1.0, 1.2, 0.5}, {1.4, 0.8, 0.7}, {0.8, 1.0, 0.2}, {1.2, 1.5, 0.9},
                                {1.1, 0.9, 0.4}, {5.0, 5.2, 2.1}, {5.6, 4.8, 2.6}, {5.3, 5.6, 2.2}};
  TMatrix X;
  X.Resize(3, 8);  // 3 columns (variables) x 8 rows (objects); Elem(column, row)
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 3; ++c) X.SetElem(c, r, Objects[r - 1][c - 1]);
  // [data]

  // [pca]
  // Covariance matrix (mode 1; 2 = correlation) of columns 1..3 over all rows (0, 0);
  // eigenvalues as shares of their sum, in descending order.
  const bool Ok = CalcPrincComp(&X, 1, 3, 0, 0, 1, true);
  Check(Ok && GetEigenSize() == 3, "PCA of the covariance matrix");
  // w, V = numpy.linalg.eigh(numpy.cov(X.T)); shares w / w.sum(), descending
  const double Shares[3] = {0.98683223, 0.01105768, 0.00211009};
  for (int i = 1; i <= 3; ++i) Near(GetEigenResult(i, 0), Shares[i - 1], 1e-8, "share of component " + std::to_string(i));
  // First eigenvector; its sign is arbitrary, as with every eigen solver.
  const double Loadings[3] = {-0.68283101, -0.67073249, -0.28958545};
  for (int k = 1; k <= 3; ++k)
    Near(std::fabs(GetEigenResult(1, k)), std::fabs(Loadings[k - 1]), 1e-7, "loading " + std::to_string(k) + " of component 1");
  RemoveEigenMatrix();  // the results live in the module until released
  // [pca]

  // [kmeans]
  TMatrix Centers;
  TIntVector Assignment, Sizes;
  // Two clusters, seed 7 for the random choice of the starting centres (0: rows 1, 2).
  const double WithinSS = kMeansClustering(&X, 0, 0, 2, 7, &Centers, &Assignment, &Sizes);
  // Clusters are numbered by size, largest first: objects 1..5 form cluster 1.
  for (int r = 1; r <= 8; ++r) Check(Assignment.Elem(r) == (r <= 5 ? 1 : 2), "object " + std::to_string(r) + " in its cluster");
  Check(Sizes.Elem(1) == 5 && Sizes.Elem(2) == 3, "cluster sizes 5 and 3");
  Near(Centers.Elem(1, 2), 5.3, 1e-12, "centre of cluster 2, variable 1");  // X[5:].mean(axis=0)
  Near(WithinSS, 1.44, 1e-12, "within-cluster sum of squares");
  // [kmeans]

  // [hierarchical]
  TIntMatrix Dendrogram;  // 3 columns x (n - 1) rows: merged node, merged node, new node
  TVector MergeDist, NodePos;
  const int Result = AgglomClustering(nullptr, &X, TDistMode::dmEuclid, TClusterMethod::cmUpgma, 0.0, &Dendrogram,
                                      &MergeDist, &NodePos, nullptr, nullptr);
  Check(Result == 0, "hierarchical clustering finished");
  // scipy.cluster.hierarchy.linkage(X, 'average'): column 2 of its result
  const double Heights[7] = {0.33166248, 0.39323815, 0.50990195, 0.61403856, 0.757396, 0.91044728, 6.16204632};
  for (int s = 1; s <= 7; ++s) Near(MergeDist.Elem(s), Heights[s - 1], 1e-8, "merge height " + std::to_string(s));
  // Leaves are 1..8 and merge s creates node 8 + s: the first merge joins objects 1 and 5.
  Check(Dendrogram.Elem(1, 1) == 1 && Dendrogram.Elem(2, 1) == 5 && Dendrogram.Elem(3, 1) == 9, "first merge 1 + 5 -> 9");
  // [hierarchical]

  return guide::Result();
}
