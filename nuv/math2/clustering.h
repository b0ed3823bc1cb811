// File: nuv/math2/clustering.h
// Grouping the objects (rows) of a data matrix: k-means clustering, centroid
// agglomeration to a given number of centres, and hierarchical agglomerative
// clustering with six Lance-Williams linkage rules and a dendrogram layout.
//
// Data matrices hold one variable per column and one object per row; TMatrix elements
// are addressed (column, row), 1-based. Progress and abort follow nuv/base/Hooks.h as
// stated per function.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "nuv/math2/Math2Error.h"
#include "nuv/matrix/TIntMatrix.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/TObject.h"
#include "nuv/vector/TIntVector.h"
#include "nuv/vector/TVector.h"

namespace nuv {

// Linkage rules of AgglomClustering (Lance-Williams updates, see there).
enum class TClusterMethod : uint8_t { cmSingleLink, cmCompleteLink, cmWard, cmAvgLink, cmFlexLink, cmUpgma };

// Display names of TClusterMethod, indexed by its ordinal: "single linkage",
// "complete linkage", "Ward's method", "average linkage", "flexible strategy",
// "unweighted pair group".
NUV_API extern const std::array<std::string, 6> ClusterMethodID;

// Progress of AgglomClustering: the sender passed to it, the percentage of merge steps
// done (0..100) and the process-wide counter ProcStat.
using TClusterFeedbackProc = std::function<void(TObject* Sender, double PercentDone, double ProcStat)>;

// ---- kMeansClustering ----
// Partitions the NrOfRows objects of DataMat into NumClust clusters by Lloyd's
// iteration and returns the total within-cluster sum of squared Euclidean distances.
// Unused1 and Unused2 are not used.
// 1. NumClust greater than the number of objects: ENUVMath2Error "kMeansClustering:
//    number of clusters is greater than number of objects"; NumClust < 1:
//    ENUVMath2Error "kMeansClustering: number of clusters must be at least 1".
// 2. ClustCenters becomes NrOfColumns x NumClust (when it differs), ClustAssignment
//    NrOfRows elements (when it differs; its earlier content is the previous
//    assignment of the first pass), ClustSize NumClust elements.
// 3. Seeds: Seed > 0 seeds the calling thread's uniform generator (RandSeed, nuv/platform/
//    Random.h) with it and centre j (j = 1..NumClust) is a copy of row Random(n) + 1
//    (rows may repeat); Seed <= 0 makes centre j a copy of row j.
// 4. Each pass: MathProgressStep(); every row goes to the centre of least squared
//    distance (sum over the columns in ascending order; strict less-than from the
//    largest double, so the lowest-numbered centre wins ties and a row whose distances
//    are all NaN goes to centre 1); a row whose cluster differs from the vector's
//    value is written and marks the pass as changed. After a changed pass every
//    centre becomes the mean of its rows (sums in row order in double; sizes counted
//    anew; a centre without rows becomes all zeros). The first pass always counts as
//    changed, so the centres are always the means of the final clusters even when the
//    vector already held the first pass's assignment. The passes stop after a pass
//    that changed nothing, after 1001 passes, or when AbortMathProc is set (tested
//    after each pass; it is not cleared here).
// 5. Aborted: the result is 0; centres, assignment and sizes are as the last pass left
//    them, not renumbered.
// 6. Otherwise the clusters are renumbered by size, largest first: (number, size)
//    pairs are sorted by size descending with TIntMatrix::SortRows, the sizes vector
//    with TIntVector::SortElems (both comb sorts leave equal sizes in their order), and
//    assignments and centres follow.
// 7. When the 1001st pass still changed something: ENUVMath2Error "kMeansClustering:
//    max. number of iterations exceeded" (after the renumbering); else the result.
// The outputs fire OnChange (centres and assignment once each). A null DataMat,
// ClustCenters, ClustAssignment or ClustSize returns 0 and changes nothing; when
// ClustSize is ClustAssignment itself, the sizes go to a private vector. The data are
// copied first, so ClustCenters may be the data matrix.
NUV_API double kMeansClustering(const TMatrix* DataMat, int Unused1, int Unused2, int NumClust, int Seed,
                                TMatrix* ClustCenters, TIntVector* ClustAssignment, TIntVector* ClustSize);
// The same with Seed 0 and a temporary sizes vector.
NUV_API double kMeansClustering(const TMatrix* DataMat, int Unused1, int Unused2, int NumClust,
                                TMatrix* ClustCenters, TIntVector* ClustAssignment);

// ---- kMeansEstimatedSteps ----
// An estimate of the number of passes of a k-means run over NumObjects objects of
// NumVariables variables into NumClusters clusters: with a, b, c the three arguments
// in order, the nearest integer (halves to even) to
//   0.18232 sqrt(a b) - 108 - 0.00092427 a - 0.00017557 a c + 0.38775 sqrt(a c),
// and at least 10. The products are formed in double; a NaN (negative products) gives
// 10, a value beyond the 32-bit range saturates.
NUV_API int kMeansEstimatedSteps(int NumObjects, int NumVariables, int NumClusters);

// ---- FindCenters ----
// Reduces the objects of rows FirstRow..LastRow of DataMat (through
// MakeValidRowRange: (0, 0) = all rows) to NumCenters centres by centroid
// agglomeration; MeanDist receives their mean distance to the nearest other centre.
// The agglomeration works on an in-memory copy of the rows: DataMat is unchanged at
// any moment and fires OnChange once at the end (its data standing restored); no file
// is written or read, so the result does not depend on the working directory.
// 1. Weights w start at 1 for every object; n active objects.
// 2. While more than NumCenters objects are active: MathProgressStep(); the pair i < j
//    of active objects with the least squared Euclidean distance over all columns
//    below 1e10 (first pair, i outer, wins ties) is merged: object i becomes the
//    weighted mean (w_i x_i + w_j x_j) / (w_i + w_j) column by column and
//    w_i <- w_i + w_j; the last active object and its weight move into slot j. When no
//    pair lies below 1e10 the pair of least distance without that cap is merged, and
//    when no distance is comparable at all (NaN) the first two active objects.
//    AbortMathProc is not consulted.
// 3. The first NumCenters active objects go to rows 1..NumCenters of Centers, as many
//    columns as Centers has (columns beyond the data's are 0), through SetElem; Centers
//    is not resized (it should be NrOfColumns x NumCenters).
// 4. MeanDist = (1 / m) * sum over the m centres of the Euclidean distance (all data
//    columns) to the nearest other centre; 0 for a single centre.
// NumCenters above the number of objects counts as that number (all objects are
// copied); MeanDist is set to 0 first; NumCenters < 1, a null DataMat or Centers, or
// an empty row range do nothing else (and fire no OnChange).
NUV_API void FindCenters(TMatrix* DataMat, int FirstRow, int LastRow, int NumCenters, TMatrix* Centers,
                         double& MeanDist);

// ---- AgglomClustering ----
// Hierarchical agglomerative clustering of the n = NrOfRows objects of DataMat.
// Returns 0 on success, -1 when aborted through AbortMathProc.
// 1. FeedbackProc (when given) is called with (Sender, 0, ProcStat). FlexAlpha below
//    0.5 (or NaN) becomes 0.5, above 1 becomes 1.
// 2. D = the n x n distance matrix of DataMat for DistMode (TMatrix::CalcDistMat),
//    computed while DataMat's OnCalcDistance handler is replaced by OnCalcDist (the
//    handler is restored before returning, also when an exception passes).
// 3. MergeDist becomes n - 1 elements, NodePos 2n - 1 elements, Dendrogram 3 columns
//    x (n - 1) rows (each only when it differs). Slot i holds node id i, size 1.
// 4. AbortMathProc is cleared. Step s = 1..n - 1, while AbortMathProc is not set:
//    ProcStat += 1; FeedbackProc (Sender, 100 s / n, ProcStat); the pair of active
//    slots f < g with the least D(f, g), strict less-than from uc_MaxReal (the first
//    pair in row-major order wins ties; when no distance lies below uc_MaxReal, the
//    first two active slots); row s of the dendrogram = (id_f, id_g, n + s), merge
//    distance s = D(f, g); then for every other active slot k the distance to the
//    merged cluster, which takes slot g (Lance-Williams, from the distances before the
//    merge; n_f, n_g, n_k cluster sizes):
//      cmSingleLink   min(D_fk, D_gk)
//      cmCompleteLink max(D_fk, D_gk)
//      cmWard         (D_fk (n_f + n_k) + D_gk (n_g + n_k) - D_fg n_k) / (n_f + n_g + n_k),
//                     on the distances as they are (not squared)
//      cmAvgLink      (D_fk + D_gk) / 2
//      cmFlexLink     alpha (D_fk + D_gk) + (1 - 2 alpha) D_fg
//      cmUpgma        D_fk n_f / (n_f + n_g) + D_gk n_g / (n_f + n_g)
//    slot g takes id n + s and size n_f + n_g; slot f becomes inactive.
// 5. Aborted (AbortMathProc set after the steps): NodePos and MergeDist are cleared
//    (TVector::Clear), the dendrogram filled with 0; -1.
// 6. Otherwise the leaf order: the two children of the last merge (column 1, then
//    column 2), every inner node (id > n) replaced by its column-2 child followed by
//    its column-1 child, down to the leaves. The leaf at list position p gets
//    position p; inner node n + s the mean of its two children's positions.
// Identical rows are merged at distance 0. With n = 1 the single leaf gets position 1
// (the dendrogram has 0 rows, MergeDist keeps its size, a vector cannot be empty);
// with n = 0 only the dendrogram is resized (3 x 0). A null DataMat returns 0 and
// changes nothing; a null Dendrogram, MergeDist or NodePos is not written. The
// distance matrix needs n^2 doubles; when it cannot be allocated ENUVMatrixError
// "not enough memory on heap" passes.
NUV_API int AgglomClustering(TObject* Sender, TMatrix* DataMat, TDistMode DistMode, TClusterMethod Method,
                             double FlexAlpha, TIntMatrix* Dendrogram, TVector* MergeDist, TVector* NodePos,
                             const TClusterFeedbackProc& FeedbackProc, const TOnCalcDistanceEvent& OnCalcDist);

}  // namespace nuv
