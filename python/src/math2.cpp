// File: python/src/math2.cpp
// Multivariate analysis and fitting: covariance, eigenvectors, principal components,
// clustering, nearest neighbours, smoothing and derivatives, regression, singular
// value decomposition and TCurveFit.
#include "common.h"

namespace nuvpy {

namespace {

// Adapts a Python callable to the C++ cluster feedback signature; the sender is turned into a
// Python object before the call.
struct ClusterFeedbackFn : PyFn {
  using PyFn::PyFn;
  // Percent is the progress and Stat the process state value passed on by the clustering.
  void operator()(nuv::TObject* Sender, double Percent, double Stat) const {
    // Call runs the stored Python function; any return value is ignored.
    Call([&](const py::object& Fn) { Fn(SenderObject(Sender), Percent, Stat); });
  }
};

// Adapts a Python callable to the per-row distance signature used by FindNearestNeighbors.
struct DistFuncFn : PyFn {
  using PyFn::PyFn;
  // ObjIx is the row index whose distance is requested.
  double operator()(int ObjIx) const {
    // The return value is cast to double, so a callable that returns something non-numeric makes
    // the search raise.
    return Call([&](const py::object& Fn) { return Fn(ObjIx).cast<double>(); });
  }
};

// The number of columns LoCol..HiCol selects in M ((0, 0): all).
int ColumnCount(const nuv::TMatrix& M, int LoCol, int HiCol) {
  // MakeValidColRange adjusts this function's copies of the bounds in place; (0, 0) expands to
  // every column.
  M.MakeValidColRange(LoCol, HiCol);
  // max with 0 turns an empty range into 0 columns: bounds 5..3 give 0 instead of -1.
  return std::max(HiCol - LoCol + 1, 0);
}

// The filters of smoothing.h share one frame: Filter(Source, First, Last, Dest, W)
// into a new vector of the stretch's length.
using TFilter = void (*)(const nuv::TVector*, int, int, nuv::TVector*, int);

// Registers one filter of the shared TFilter shape under Name. The returned vector is sized here,
// before the filter runs.
void BindFilter(py::module_& m, const char* Name, TFilter F, const char* What) {
  m.def(
      Name,
      [F](const VectorArg& Src, int First, int Last, int W) {
        // A missing source (None) counts as one element, so the clamps below keep a valid range
        // 1..1.
        const int N = Src ? Src->NrOfElem() : 1;
        // The clamped bounds only set the size of Dest; the filter still gets the unclamped First
        // and Last. With 10 elements, 3..20 gives 3..10, i.e. 8 elements.
        const int A = std::clamp(First, 1, N), B = std::clamp(Last, 1, N);
        // A new vector receives the result; ownership passes to Python on return.
        auto Dest = std::make_unique<nuv::TVector>();
        // abs makes a reversed stretch the same length: 10..3 also gives 8 elements.
        Dest->Resize(std::abs(B - A) + 1);
        // No objects are given to NoGIL here, since Src and Dest are only used inside this call.
        NoGIL({}, [&] { F(Src.get(), First, Last, Dest.get(), W); });
        // Returning the unique_ptr hands the smoothed vector to Python.
        return Dest;
      },
      py::arg("SourceVec"), py::arg("FirstElem"), py::arg("LastElem"), py::arg("WindowLength"), What);
}

// A polynomial fit of the given order into a new coefficient array, run without the
// GIL: Fit(order, coefficients) -> success.
template <class Fn>
std::pair<bool, py::array_t<double>> PolyFit(const nuv::TCurveFit& c, int Order, Fn&& Fit) {
  // Order is narrowed to uint8_t below, so anything outside 0..255 is rejected here instead of
  // wrapping (256 would become 0).
  if (Order < 0 || Order > 255) throw py::value_error("polynomial fit: Order must be 0..255");
  // An order-n fit has n + 1 coefficients, k[0]..k[n].
  py::array_t<double> k(Order + 1);
  // The span views the numpy buffer, so the fit writes the coefficients straight into the array
  // that is returned.
  const std::span<double> K(k.mutable_data(), static_cast<size_t>(Order) + 1);
  // The fit object is given to NoGIL along with the work. The bool result is kept, because the
  // array is returned either way.
  const bool R = NoGIL({&c}, [&] { return Fit(static_cast<uint8_t>(Order), K); });
  // k is returned even when R is false; its contents are then whatever the fit left in it.
  return {R, k};
}

}  // namespace

// Registers the multivariate functions and TCurveFit on m. Most calls create their output objects
// here and return them with ownership passed to Python, and run the numeric work inside NoGIL.
void InitMath2(py::module_& m) {
  // ---- covariance, eigenvectors, principal components ----
  m.def(
      "CalcCovar",
      [](const MatrixArg& Data, int LoCol, int HiCol, int LoRow, int HiRow, int Mode) -> py::object {
        // The result size is taken from the column selection, so bounds 2..4 give a 3 x 3 matrix;
        // None as data gives 0.
        const int N = Data ? ColumnCount(*Data, LoCol, HiCol) : 0;
        auto C = std::make_unique<nuv::TMatrix>();
        // C is sized n x n before the call, and CalcCovar fills it in place.
        C->Resize(N, N);
        // A false result (abort) becomes None, and the unique_ptr frees the unused matrix.
        if (!NoGIL({}, [&] { return nuv::CalcCovar(Data.get(), C.get(), LoCol, HiCol, LoRow, HiRow, Mode); }))
          return py::none();
        // py::cast of the moved unique_ptr gives ownership to the new Python object.
        return py::cast(std::move(C));
      },
      py::arg("DataMat"), py::arg("LoCol") = 0, py::arg("HiCol") = 0, py::arg("LoRow") = 0, py::arg("HiRow") = 0,
      py::arg("Mode") = 1,
      "Covariance-type matrix of the columns (variables) over the rows (observations), divided by m - 1.\n"
      "Mode 0 raw cross products, 1 covariance, 2 Pearson correlation, 3 squared correlation, 4 mean\n"
      "squared difference. Clears AbortMathProc, reports progress, honours an abort.\n\n"
      "Args: DataMat (TMatrix or array-like), LoCol, HiCol, LoRow, HiRow (int; (0, 0): all), Mode (int).\n"
      "Returns: a new n x n TMatrix, or None when aborted.");
  // Mat.get() passes a TMatrix argument itself, so its upper triangle is overwritten, while an
  // array-like is converted first. The result sits in module-wide eigen state until
  // RemoveEigenMatrix or the next decomposition.
  m.def(
      "CalcEigVec", [](const MatrixArg& Mat) { return NoGIL({}, [&] { return nuv::CalcEigVec(Mat.get()); }); },
      py::arg("Mat"),
      "Eigenvalues and eigenvectors of a symmetric matrix by cyclic Jacobi rotations into the eigen\n"
      "state (read with GetEigenResult). A TMatrix argument has its upper triangle overwritten.\n\n"
      "Args: Mat (TMatrix or array-like).\nReturns: bool, False when not converged or aborted.");
  // overload_cast picks the (int, int) form. The zero-argument lambda below shares the name, and
  // pybind11 picks between them by the arguments given.
  m.def("GetEigenResult", py::overload_cast<int, int>(&nuv::GetEigenResult), py::arg("EigNum"), py::arg("Component"),
        "Component 0: eigenvalue EigNum; 1..N: component of eigenvector EigNum (0 outside).\n\n"
        "Returns: float.");
  // The two GetEigenResult overloads read the same eigen state, one value at a time or all at
  // once.
  m.def(
      "GetEigenResult",
      [] {
        // N comes from the last decomposition; 0 gives empty arrays.
        const int N = nuv::GetEigenSize();
        py::array_t<double> Values(N);
        // f_style stores the array column by column, so each eigenvector is one contiguous column.
        py::array_t<double, py::array::f_style> Vectors({N, N});
        // V holds the eigenvalues, one per index.
        auto V = Values.mutable_unchecked<1>();
        // W holds the eigenvector components, one column per eigenvector.
        auto W = Vectors.mutable_unchecked<2>();
        // Eigen indices are 1-based; component 0 of each index is its eigenvalue.
        for (int i = 1; i <= N; ++i) {
          // Eigenvalue i goes to position i - 1.
          V(i - 1) = nuv::GetEigenResult(i, 0);
          // Component k of eigenvector i lands at row k - 1, column i - 1: for N = 2,
          // GetEigenResult(2, 1) goes to W(0, 1).
          for (int k = 1; k <= N; ++k) W(k - 1, i - 1) = nuv::GetEigenResult(i, k);
        }
        // The record holds the two arrays created here; they do not follow later changes to the
        // eigen state.
        return NamedResult("EigenResult", {"EigenValues", "EigenVectors"})(Values, Vectors);
      },
      "The whole eigen state as arrays: eigenvalue i at [i - 1], eigenvector i as column i - 1.\n\n"
      "Returns: EigenResult(EigenValues: (N,) array, EigenVectors: (N, N) array).");
  // Reports the size of the state that GetEigenResult reads.
  m.def("GetEigenSize", &nuv::GetEigenSize, "N of the last eigen decomposition.\n\nReturns: int.");
  // After this call the eigen state is gone, and GetEigenSize would report the cleared size.
  m.def("RemoveEigenMatrix", &nuv::RemoveEigenMatrix, "Frees the eigen state.");
  m.def(
      "CalcPrincComp",
      [](const MatrixArg& Data, int LoCol, int HiCol, int LoRow, int HiRow, int Mode, bool Normalise) {
        // Only the column bounds (0, 0) are expanded here, to 1..NrOfColumns. Row bounds of 0 are
        // passed on unchanged, and a None argument skips the expansion.
        if (Data && LoCol == 0 && HiCol == 0) {
          LoCol = 1;
          HiCol = Data->NrOfColumns();
        }
        // The results are left in the eigen state, not returned; read them with GetEigenResult.
        return NoGIL({}, [&] { return nuv::CalcPrincComp(Data.get(), LoCol, HiCol, LoRow, HiRow, Mode, Normalise); });
      },
      py::arg("DataMat"), py::arg("LoCol") = 0, py::arg("HiCol") = 0, py::arg("LoRow") = 0, py::arg("HiRow") = 0,
      py::arg("CovarMode") = 1, py::arg("Normalise") = true,
      "Principal components: CalcCovar, then CalcEigVec, eigenvalues optionally as shares of their total,\n"
      "sorted descending with their eigenvectors. Read the results with GetEigenResult. Column bounds\n"
      "(0, 0) select every column.\n\n"
      "Args: DataMat (TMatrix or array-like), LoCol, HiCol, LoRow, HiRow (int), CovarMode (int),\n"
      "Normalise (bool).\nReturns: bool, False on failure or abort.");
  m.def(
      "MahalanobisDistance",
      [](const VectorArg& x, const VectorArg& y, const MatrixArg& S) {
        // The arguments pass through as they are; VectorError comes from the callee when the sizes
        // do not match.
        return nuv::MahalanobisDistance(x.get(), y.get(), S.get());
      },
      py::arg("x"), py::arg("y"), py::arg("InvCovar"),
      "sqrt((x - y)' S (x - y)) with the inverse covariance matrix S (VectorError on bad sizes).\n\n"
      "Returns: float.");

  // ---- clustering ----
  py::enum_<nuv::TClusterMethod>(m, "TClusterMethod", "Linkage rules of AgglomClustering.")
      .value("cmSingleLink", nuv::TClusterMethod::cmSingleLink)
      .value("cmCompleteLink", nuv::TClusterMethod::cmCompleteLink)
      .value("cmWard", nuv::TClusterMethod::cmWard)
      .value("cmAvgLink", nuv::TClusterMethod::cmAvgLink)
      .value("cmFlexLink", nuv::TClusterMethod::cmFlexLink)
      .value("cmUpgma", nuv::TClusterMethod::cmUpgma)
      .export_values();
  // The names are copied into a Python list of str when the module is set up; the list does not
  // follow later changes.
  m.attr("ClusterMethodID") =
      py::cast(std::vector<std::string>(nuv::ClusterMethodID.begin(), nuv::ClusterMethodID.end()));
  m.def(
      "kMeansClustering",
      [](const MatrixArg& Data, int NumClust, int Seed) {
        // The centre matrix starts empty and is passed in for kMeansClustering to fill.
        auto C = std::make_unique<nuv::TMatrix>();
        // The assignment vector starts empty, like the centre matrix.
        auto A = std::make_unique<nuv::TIntVector>();
        // The cluster size vector starts empty as well.
        auto S = std::make_unique<nuv::TIntVector>();
        // R is the within-cluster sum of squares, 0 when aborted.
        const double R = NoGIL(
            {}, [&] { return nuv::kMeansClustering(Data.get(), 0, 0, NumClust, Seed, C.get(), A.get(), S.get()); });
        // The three outputs are moved into the record, so Python owns them.
        return NamedResult("kMeansClustering", {"Result", "ClustCenters", "ClustAssignment", "ClustSize"})(
            R, std::move(C), std::move(A), std::move(S));
      },
      py::arg("DataMat"), py::arg("NumClust"), py::arg("Seed") = 0,
      "k-means clustering of the rows (Lloyd's iteration), clusters renumbered by size. Seed > 0 draws\n"
      "the initial centres from the seeded uniform generator, else rows 1..NumClust. Honours\n"
      "AbortMathProc (not cleared here).\n\n"
      "Args: DataMat (TMatrix or array-like), NumClust, Seed (int).\n"
      "Returns: kMeansClustering(Result: within-cluster sum of squares (0 when aborted), ClustCenters:\n"
      "TMatrix with one centre per row, ClustAssignment: TIntVector, ClustSize: TIntVector).");
  // Returns only an estimate of the number of passes.
  m.def("kMeansEstimatedSteps", &nuv::kMeansEstimatedSteps, py::arg("NumObjects"), py::arg("NumVariables"),
        py::arg("NumClusters"), "Estimated number of k-means passes.\n\nReturns: int.");
  m.def(
      "FindCenters",
      [](nuv::TMatrix& Data, int NumCenters, int FirstRow, int LastRow) {
        // The centre matrix is created here and sized below.
        auto C = std::make_unique<nuv::TMatrix>();
        // Resize takes columns first, then rows, as in the 2 x k result of FindNearestNeighbors.
        // The result gets one row per centre with as many columns as the data, and a negative
        // count gives 0 rows.
        C->Resize(Data.NrOfColumns(), std::max(NumCenters, 0));
        // MeanDist is set by FindCenters.
        double MeanDist = 0;
        // Data is taken as a TMatrix reference, not a MatrixArg, so only a real TMatrix is
        // accepted, and it is given to NoGIL with the work.
        NoGIL({&Data}, [&] { nuv::FindCenters(&Data, FirstRow, LastRow, NumCenters, C.get(), MeanDist); });
        // The centres and MeanDist are returned as a named record.
        return NamedResult("FindCenters", {"Centers", "MeanDist"})(std::move(C), MeanDist);
      },
      py::arg("DataMat"), py::arg("NumCenters"), py::arg("FirstRow") = 0, py::arg("LastRow") = 0,
      "Centroid agglomeration of the rows to NumCenters centres. Uses the temporary file 'MAT.$$$' in\n"
      "the current directory (nothing is done when it exists).\n\n"
      "Args: DataMat (TMatrix), NumCenters, FirstRow, LastRow (int).\n"
      "Returns: FindCenters(Centers: TMatrix with one centre per row, MeanDist).");
  // Clusters the rows bottom-up by the chosen linkage rule, with optional Python callbacks for
  // progress and for user distances.
  m.def(
      "AgglomClustering",
      [](const MatrixArg& Data, nuv::TDistMode Mode, nuv::TClusterMethod Method, double Alpha, py::object Feedback,
         py::object OnCalcDist) {
        // Dendrogram rows hold (node, node, new node), one row per merge.
        auto D = std::make_unique<nuv::TIntMatrix>();
        // Merge receives one height per merge.
        auto Merge = std::make_unique<nuv::TVector>();
        // Pos receives the layout position of each node.
        auto Pos = std::make_unique<nuv::TVector>();
        // HandlerFrom turns the Python callable, or None, into the C++ feedback handler.
        auto Fb = HandlerFrom<ClusterFeedbackFn, nuv::TClusterFeedbackProc>(Feedback);
        // The distance callback is needed for dmUserDef, according to the docstring.
        auto Dist = HandlerFrom<CalcDistanceFn, nuv::TOnCalcDistanceEvent>(OnCalcDist);
        // R is 0 when the clustering ran to the end and -1 when it was aborted.
        const int R = NoGIL({}, [&] {
          // nullptr is passed as the first argument, and the outputs are filled in place.
          return nuv::AgglomClustering(nullptr, Data.get(), Mode, Method, Alpha, D.get(), Merge.get(), Pos.get(), Fb,
                                       Dist);
        });
        // The outputs move into the record even after an abort, so check Result first.
        return NamedResult("AgglomClustering", {"Result", "Dendrogram", "MergeDist", "NodePos"})(
            R, std::move(D), std::move(Merge), std::move(Pos));
      },
      py::arg("DataMat"), py::arg("DistMode") = nuv::TDistMode::dmEuclid,
      py::arg("Method") = nuv::TClusterMethod::cmSingleLink, py::arg("FlexAlpha") = 0.5,
      py::arg("FeedbackProc") = py::none(), py::arg("OnCalcDist") = py::none(),
      "Hierarchical agglomerative clustering of the rows (Lance-Williams updates). Clears\n"
      "AbortMathProc, then stops when it is set.\n\n"
      "Args: DataMat (TMatrix or array-like), DistMode (TDistMode), Method (TClusterMethod), FlexAlpha,\n"
      "FeedbackProc (callable(sender, percent, ProcStat) or None), OnCalcDist (callable(sender, row1,\n"
      "row2) -> float for dmUserDef, or None).\n"
      "Returns: AgglomClustering(Result: 0, or -1 when aborted, Dendrogram: TIntMatrix 3 x (n - 1) rows\n"
      "(node, node, new node), MergeDist: TVector of merge heights, NodePos: TVector of layout positions).");

  // ---- nearest neighbours ----
  py::enum_<nuv::TKnnWMode>(m, "TKnnWMode", "Weighting schemes of EstimateByKNN.")
      .value("kwmGauss", nuv::TKnnWMode::kwmGauss)
      .value("kwmAverage", nuv::TKnnWMode::kwmAverage)
      .value("kwmMedian", nuv::TKnnWMode::kwmMedian)
      .value("kwmLinear", nuv::TKnnWMode::kwmLinear)
      .value("kwmBiQuad", nuv::TKnnWMode::kwmBiQuad)
      .export_values();
  // Finds the k rows nearest to Query, using Euclidean distance or the Python DistFunc.
  m.def(
      "FindNearestNeighbors",
      [](int k, const MatrixArg& Data, const VectorArg& Query, int FirstRow, int LastRow, py::object DistFunc) {
        // The result matrix is sized here, before the search.
        auto Res = std::make_unique<nuv::TMatrix>();
        // The row count is clamped to 1..MaxKnnNeighbors: k = 0 gives 1 row and k = 500 gives
        // MaxKnnNeighbors rows. k itself goes to the search unchanged.
        const int Rows = std::clamp(k, 1, nuv::MaxKnnNeighbors);
        // Columns first, then rows: column 1 receives the row index and column 2 the distance.
        Res->Resize(2, Rows);
        // Without DistFunc the handler is empty, and the docstring gives the Euclidean distance to
        // Query for that case.
        auto Fn = HandlerFrom<DistFuncFn, nuv::TCalcDistFunc>(DistFunc);
        // The search fills Res in place; neighbours it does not find keep index 0 and distance
        // 1e300, per the docstring.
        NoGIL({}, [&] { nuv::FindNearestNeighbors(k, Data.get(), FirstRow, LastRow, Query.get(), Res.get(), Fn); });
        // The matrix returned keeps the clamped size even when fewer neighbours exist.
        return Res;
      },
      py::arg("k"), py::arg("DataMat"), py::arg("Query"), py::arg("FirstRow") = 0, py::arg("LastRow") = 0,
      py::arg("DistFunc") = py::none(),
      "The k nearest rows to Query (Euclidean, or DistFunc(row) -> distance).\n\n"
      "Args: k (int, at most 100), DataMat (TMatrix or array-like), Query (TVector or array-like, or None\n"
      "with DistFunc), FirstRow, LastRow (int), DistFunc (callable or None).\n"
      "Returns: TMatrix of 2 columns x k rows: column 1 the row index, column 2 the distance (index 0\n"
      "and distance 1e300 for missing neighbours).");
  // Estimates the target at Query from the k nearest rows, weighted by Mode.
  m.def(
      "EstimateByKNN",
      [](const MatrixArg& Data, const VectorArg& Targets, int k, nuv::TKnnWMode Mode, double Param,
         const VectorArg& Query) {
        // E is the estimate and D the mean distance of the neighbours used.
        double E = 0, D = 0;
        // Param is passed as given to the weighting Mode.
        NoGIL({}, [&] { nuv::EstimateByKNN(Data.get(), Targets.get(), k, Mode, Param, Query.get(), E, D); });
        // E and D are returned as a named record.
        return NamedResult("EstimateByKNN", {"Estimate", "MeanDist"})(E, D);
      },
      py::arg("DataMat"), py::arg("TargetValues"), py::arg("k"), py::arg("Mode"), py::arg("Param"), py::arg("Query"),
      "kNN estimate of the target at Query.\n\nArgs: DataMat, TargetValues, k, Mode (TKnnWMode), Param,\n"
      "Query.\nReturns: EstimateByKNN(Estimate, MeanDist).");
  // Gives each row the mean distance to its k nearest rows.
  m.def(
      "MeanDistanceKNN",
      [](const MatrixArg& Data, int k, int FirstRow, int LastRow) {
        // The result vector is created here and sized below.
        auto D = std::make_unique<nuv::TVector>();
        // One element per data row, at least 1; None as data gives 1.
        D->Resize(Data ? std::max(Data->NrOfRows(), 1) : 1);
        // Rows outside FirstRow..LastRow keep whatever the callee leaves in them.
        NoGIL({}, [&] { nuv::MeanDistanceKNN(Data.get(), k, FirstRow, LastRow, D.get()); });
        return D;
      },
      py::arg("DataMat"), py::arg("k"), py::arg("FirstRow") = 0, py::arg("LastRow") = 0,
      "Per row the mean distance to its k nearest rows (itself included).\n\n"
      "Returns: TVector with one element per row of DataMat.");
  // The exponent is capped at 20, so far points give about exp(-20) rather than underflowing
  // towards 0.
  m.def(
      "CalcGaussKernel",
      [](const VectorArg& a, const VectorArg& b, double W) { return nuv::CalcGaussKernel(a.get(), b.get(), W); },
      py::arg("a"), py::arg("b"), py::arg("Width"), "exp(-min(|a - b|^2 / Width^2, 20)).\n\nReturns: float.");
  // Same kernel with a matrix row as the second point.
  m.def(
      "CalcGaussKernelMat",
      [](const VectorArg& a, const MatrixArg& M, int Row, double W) {
        // Row selects the row of Mat that serves as the second point.
        return nuv::CalcGaussKernelMat(a.get(), M.get(), Row, W);
      },
      py::arg("a"), py::arg("Mat"), py::arg("Row"), py::arg("Width"),
      "The Gaussian kernel of a and row Row of Mat.\n\nReturns: float.");

  // ---- smoothing ----
  BindFilter(m, "MovingAverageSmooth", &nuv::MovingAverageSmooth,
             "Moving average over an odd window.\n\nArgs: SourceVec (TVector or array-like), FirstElem, LastElem,\n"
             "WindowLength (int).\nReturns: a new TVector over the stretch (edges take the first/last value).");
  // Shares BindFilter's sizing of the result vector from the clamped bounds.
  BindFilter(m, "MovingMedianSmooth", &nuv::MovingMedianSmooth,
             "Moving median over an odd window.\n\nArgs: SourceVec, FirstElem, LastElem, WindowLength.\n"
             "Returns: a new TVector.");
  // Shares BindFilter's sizing of the result vector from the clamped bounds.
  BindFilter(m, "WeightedAverageSmooth", &nuv::WeightedAverageSmooth,
             "Triangular weighted average.\n\nArgs: SourceVec, FirstElem, LastElem, WindowLength.\n"
             "Returns: a new TVector.");
  // The window must lie within 5..25, per the docstring.
  BindFilter(m, "PolynomialSmooth", &nuv::PolynomialSmooth,
             "Savitzky-Golay smoothing (quadratic/cubic, window 5..25).\n\nArgs: SourceVec, FirstElem, LastElem,\n"
             "WindowLength.\nReturns: a new TVector.");
  // The values are per element step; divide by the sample spacing to get a derivative in data
  // units.
  BindFilter(m, "FirstDeriv", &nuv::FirstDeriv,
             "Savitzky-Golay first derivative per element step (window 5..25).\n\n"
             "Args: SourceVec, FirstElem, LastElem, WindowLength.\nReturns: a new TVector.");
  // Divide by the squared sample spacing to get data units.
  BindFilter(m, "SecondDeriv", &nuv::SecondDeriv,
             "Savitzky-Golay second derivative per squared element step (window 5..25).\n\n"
             "Args: SourceVec, FirstElem, LastElem, WindowLength.\nReturns: a new TVector.");
  // Table copies one fixed 11 x 14 integer table into a numpy array.
  auto Table = [](const std::array<std::array<int, 14>, 11>& T) {
    // A C-ordered int array of the same shape as the table.
    py::array_t<int> A({11, 14});
    // The writes below go through an unchecked accessor and stay inside the fixed shape.
    auto W = A.mutable_unchecked<2>();
    // The indices are cast to size_t for std::array; r and c never go negative.
    for (int r = 0; r < 11; ++r)
      for (int c = 0; c < 14; ++c) W(r, c) = T[static_cast<size_t>(r)][static_cast<size_t>(c)];
    // The array is made read-only, so Python code cannot change the module attribute in place.
    A.attr("setflags")(py::arg("write") = false);
    // The read-only copy is returned.
    return A;
  };
  // Both tables are copied once, when the module is set up.
  m.attr("GolayPoly") = Table(nuv::GolayPoly);
  // The second table gets the same read-only copy.
  m.attr("Golay2ndDeriv") = Table(nuv::Golay2ndDeriv);

  // ---- regression and decompositions ----
  m.def(
      "MultiLinReg",
      [](const MatrixArg& X, const VectorArg& y) {
        // B receives b_1..b_m and then b_0; SE receives the standard errors.
        auto B = std::make_unique<nuv::TVector>(), SE = std::make_unique<nuv::TVector>();
        // Singular is set by the regression.
        bool Singular = false;
        // R is false when the fit failed; Singular is reported separately.
        const bool R = NoGIL({}, [&] { return nuv::MultiLinReg(X.get(), y.get(), B.get(), SE.get(), Singular); });
        // All four values go into the record whatever R is.
        return NamedResult("MultiLinReg", {"Result", "RegCoeff", "StdErrCoeff", "Singular"})(R, std::move(B),
                                                                                             std::move(SE), Singular);
      },
      py::arg("IndepVar"), py::arg("DepVar"),
      "Multiple linear regression y = b_1 x_1 + ... + b_m x_m + b_0 by least squares.\n\n"
      "Args: IndepVar (n x m TMatrix or array-like), DepVar (n values).\n"
      "Returns: MultiLinReg(Result: bool, RegCoeff: TVector b_1..b_m, b_0, StdErrCoeff: TVector, Singular).");
  // Builds the pseudo-inverse of A.
  m.def(
      "PseudoInverse",
      [](const MatrixArg& A, double Threshold) {
        // P is created here and filled by the call.
        auto P = std::make_unique<nuv::TMatrix>();
        // A Threshold of 0 lets the callee pick its own cutoff.
        const bool R = NoGIL({}, [&] { return nuv::PseudoInverse(A.get(), P.get(), Threshold); });
        // R and the matrix are returned as a named record.
        return NamedResult("PseudoInverse", {"Result", "MatPInv"})(R, std::move(P));
      },
      py::arg("MatA"), py::arg("Threshold") = 0.0,
      "Moore-Penrose pseudo-inverse.\n\nArgs: MatA (TMatrix or array-like), Threshold (0: automatic).\n"
      "Returns: PseudoInverse(Result: bool, MatPInv: TMatrix).");
  // Splits A into U, W and V.
  m.def(
      "SingValDecomp",
      [](const MatrixArg& A) {
        // U and V are created here; the decomposition writes both.
        auto U = std::make_unique<nuv::TMatrix>(), V = std::make_unique<nuv::TMatrix>();
        // W receives the singular values in descending order.
        auto W = std::make_unique<nuv::TVector>();
        // U starts as a copy of A and the decomposition works on U, which is why the caller's A
        // stays unchanged.
        U->Clone(A.get());
        // An abort through AbortMathProc shows up as a false R.
        const bool R = NoGIL({}, [&] { return nuv::SingValDecomp(U.get(), V.get(), W.get()); });
        // All three outputs move into the record.
        return NamedResult("SingValDecomp", {"Result", "MatU", "MatV", "VecW"})(R, std::move(U), std::move(V),
                                                                                std::move(W));
      },
      py::arg("MatA"),
      "Singular value decomposition A = U diag(W) V^T (A is not changed). Honours AbortMathProc.\n\n"
      "Args: MatA (TMatrix or array-like).\nReturns: SingValDecomp(Result: bool, MatU, MatV: TMatrix,\n"
      "VecW: TVector, descending).");

  // ---- curve fitting ----
  using CF = nuv::TCurveFit;
  // The class object is kept in cf because more methods are added in the loop further down.
  py::class_<CF, nuv::TComponent> cf(
      m, "TCurveFit",
      "Bivariate statistics and curve fits of (x, y) pairs accumulated in extended precision.\n"
      "TCurveFit.from_numpy(x, y) enters the pairs; to_numpy() copies them out as an (n, 2) array.");
  // A new fit holds no pairs.
  cf.def(py::init<>(), "No pairs.")
      .def_static(
          "from_numpy",
          [](py::handle X, py::handle Y) {
            // Both inputs are converted to double arrays before their lengths are compared.
            auto x = DoubleArray(X), y = DoubleArray(Y);
            // Unequal lengths are rejected before any object is created.
            if (x.size() != y.size()) throw py::value_error("TCurveFit: x and y differ in length");
            // The new fit is created only after the length check passes.
            auto C = std::make_unique<CF>();
            // The pairs are entered in order, so pair i + 1 of the fit is (x[i], y[i]).
            for (py::ssize_t i = 0; i < x.size(); ++i) C->EnterStatValue(x.data()[i], y.data()[i]);
            return C;
          },
          py::arg("x"), py::arg("y"), "A new fit holding the pairs (x[i], y[i]).\n\nReturns: TCurveFit.")
      .def(
          "to_numpy",
          [](const CF& c) {
            // One row per pair, x in column 0 and y in column 1.
            py::array_t<double> A({c.NumData(), 2});
            // The unchecked accessor stays inside the n x 2 shape.
            auto W = A.mutable_unchecked<2>();
            // The fit uses 1-based pair indices, so pair i goes to row i - 1.
            for (int i = 1; i <= c.NumData(); ++i) {
              // x of pair i goes to column 0.
              W(i - 1, 0) = c.DataX(i);
              // y of pair i goes to column 1.
              W(i - 1, 1) = c.DataY(i);
            }
            // The array is a copy, so later changes to the fit do not show in it.
            return A;
          },
          "A copy of the pairs as an (n, 2) array.\n\nReturns: numpy.ndarray.")
      .def(
          "Init",
          [](CF& c) {
            // CheckResizable runs before every call that changes the number of pairs (Init,
            // EnterStatValue, RemoveStatValue, ImportASC). FlipXY does not change the count and
            // has no such check.
            CheckResizable(&c, "TCurveFit");
            // Init runs only after the check passes.
            c.Init();
          },
          "Removes every pair.")
      .def(
          "EnterStatValue",
          [](CF& c, double x, double y) {
            // Same check before the count grows.
            CheckResizable(&c, "TCurveFit");
            // The new count is returned, so the first pair entered gives 1.
            return c.EnterStatValue(x, y);
          },
          py::arg("x"), py::arg("y"), "Adds a pair.\n\nReturns: the new number of pairs.")
      .def(
          "RemoveStatValue",
          [](CF& c, int Ix) {
            // Same check before the count shrinks.
            CheckResizable(&c, "TCurveFit");
            // Index is 1-based, like DataX and DataY.
            c.RemoveStatValue(Ix);
          },
          py::arg("Index"), "Removes pair Index.")
      .def("FlipXY", &CF::FlipXY, "Exchanges x and y of every pair.")
      .def("DataX", &CF::DataX, py::arg("i"), "x of pair i.\n\nReturns: float.")
      .def("DataY", &CF::DataY, py::arg("i"), "y of pair i.\n\nReturns: float.")
      .def("NumData", &CF::NumData, "Number of pairs.\n\nReturns: int.")
      .def("MinX", &CF::MinX, "Smallest x.")
      .def("MaxX", &CF::MaxX, "Largest x.")
      .def("MinY", &CF::MinY, "Smallest y.")
      .def("MaxY", &CF::MaxY, "Largest y.")
      .def("MeanX", &CF::MeanX, "Mean of x.")
      .def("MeanY", &CF::MeanY, "Mean of y.")
      .def("MeanDiff", &CF::MeanDiff, "Mean of x - y.")
      .def("StdDevX", &CF::StdDevX, "Standard deviation of x.")
      .def("StdDevY", &CF::StdDevY, "Standard deviation of y.")
      .def("StdDevDiff", &CF::StdDevDiff, "Standard deviation of x - y.")
      .def("SkewnessX", &CF::SkewnessX, "Skewness of x.")
      .def("SkewnessY", &CF::SkewnessY, "Skewness of y.")
      .def("KurtosisX", &CF::KurtosisX, "Excess kurtosis of x.")
      .def("KurtosisY", &CF::KurtosisY, "Excess kurtosis of y.")
      .def("CorrCoeff", &CF::CorrCoeff, "Pearson correlation coefficient.\n\nReturns: float.")
      .def(
          "SpearmanRankCorr", [](const CF& c) { return NoGIL({&c}, [&] { return c.SpearmanRankCorr(); }); },
          "Spearman's rank correlation (mid-ranks for ties).\n\nReturns: float.")
      .def(
          "KruskalGamma", [](CF& c) { return NoGIL({&c}, [&] { return c.KruskalGamma(); }); },
          "Goodman and Kruskal's gamma.\n\nReturns: float.")
      .def(
          "KendallsTau",
          [](CF& c) {
            // p receives the two-sided p-value that KendallsTau writes through its argument.
            double p = 0;
            // The fit is given to NoGIL along with the work.
            const double Tau = NoGIL({&c}, [&] { return c.KendallsTau(p); });
            // Tau and p are returned as a named record.
            return NamedResult("KendallsTau", {"Result", "p"})(Tau, p);
          },
          "Kendall's tau-b and its two-sided normal p-value.\n\nReturns: KendallsTau(Result: tau, p).")
      .def("MeanAngleX", &CF::MeanAngleX, "Mean of x as angles in degrees.")
      .def("MeanAngleY", &CF::MeanAngleY, "Mean of y as angles in degrees.")
      .def(
          "QuartilesX",
          [](const CF& c) -> py::object {
            // The quartiles are filled only when the call succeeds.
            double Q1 = 0, Q2 = 0, Q3 = 0;
            // A fit without pairs returns false, which becomes None.
            if (!c.QuartilesX(Q1, Q2, Q3)) return py::none();
            // Q1, Q2 and Q3 are returned as a named record.
            return NamedResult("Quartiles", {"Q1", "Q2", "Q3"})(Q1, Q2, Q3);
          },
          "Quartiles of x.\n\nReturns: Quartiles(Q1, Q2, Q3), or None without pairs.")
      .def(
          "QuartilesY",
          [](const CF& c) -> py::object {
            // Same pattern as QuartilesX, applied to y.
            double Q1 = 0, Q2 = 0, Q3 = 0;
            // No pairs gives None.
            if (!c.QuartilesY(Q1, Q2, Q3)) return py::none();
            // Q1, Q2 and Q3 are returned as a named record.
            return NamedResult("Quartiles", {"Q1", "Q2", "Q3"})(Q1, Q2, Q3);
          },
          "Quartiles of y.\n\nReturns: Quartiles(Q1, Q2, Q3), or None without pairs.")
      .def(
          "CalcLinFit",
          [](const CF& c) {
            // k is the slope, d the intercept and q the r^2 quality.
            double k = 0, d = 0, q = 0;
            // There is no success flag here; an impossible fit raises Math2Error.
            c.CalcLinFit(k, d, q);
            // k, d and FitQual are returned as a named record.
            return NamedResult("LinFit", {"k", "d", "FitQual"})(k, d, q);
          },
          "Least-squares line y = k x + d (Math2Error when impossible).\n\nReturns: LinFit(k, d, FitQual: r^2).")
      .def(
          "CalcParabolFit",
          [](const CF& c) {
            // The coefficients belong to the constant, linear and squared terms.
            double k0 = 0, k1 = 0, k2 = 0, q = 0;
            // CalcParabolFit has no success flag, so the coefficients are always returned.
            c.CalcParabolFit(k0, k1, k2, q);
            // The three coefficients and FitQual are returned as a named record.
            return NamedResult("ParabolFit", {"k0", "k1", "k2", "FitQual"})(k0, k1, k2, q);
          },
          "Least-squares parabola y = k0 + k1 x + k2 x^2.\n\nReturns: ParabolFit(k0, k1, k2, FitQual).")
      .def(
          "CalcPolyFit",
          [](const CF& c, int Order) {
            // q and Near are captured by reference into the fit lambda and read after PolyFit
            // returns.
            double q = 0;
            // Near is set when the fit is near singular.
            bool Near = false;
            // PolyFit checks Order, creates the coefficient array and runs the fit; R is its
            // success flag.
            auto [R, k] =
                PolyFit(c, Order, [&](uint8_t O, std::span<double> K) { return c.CalcPolyFit(O, K, q, Near); });
            // The coefficients are returned even when Result is false.
            return NamedResult("PolyFit", {"Result", "k", "FitQual", "NearSingular"})(R, k, q, Near);
          },
          py::arg("Order"),
          "Least-squares polynomial y = sum k[j] x^j, j = 0..Order.\n\n"
          "Returns: PolyFit(Result: bool, k: ndarray, FitQual, NearSingular).")
      .def(
          "CalcCircleFit",
          [](const CF& c) {
            // R, X and Y are filled by CalcCircleFit.
            double R = 0, X = 0, Y = 0;
            // CalcCircleFit has no success flag, so the radius and centre are always returned.
            c.CalcCircleFit(R, X, Y);
            // The radius and centre are returned as a named record.
            return NamedResult("CircleFit", {"Radius", "CenterX", "CenterY"})(R, X, Y);
          },
          "Least-squares circle through the pairs.\n\nReturns: CircleFit(Radius, CenterX, CenterY).")
      .def(
          "CalcGaussFit",
          [](const CF& c) {
            // H, C, W and q receive the peak height, centre, width and fit quality.
            double H = 0, C = 0, W = 0, q = 0;
            // CalcGaussFit has no success flag, so the four values are always returned.
            c.CalcGaussFit(H, C, W, q);
            // The four values are returned as a named record.
            return NamedResult("GaussFit", {"Height", "Center", "Width", "FitQual"})(H, C, W, q);
          },
          "Gaussian peak fit.\n\nReturns: GaussFit(Height, Center, Width, FitQual).")
      .def(
          "CubicSpline", [](CF& c, double x) { return c.CubicSpline(x); }, py::arg("x"),
          "The interpolating cubic spline at x.\n\nReturns: float.")
      .def(
          "SmoothedSpline",
          [](CF& c, double x) {
            // q receives the fit quality.
            double q = 0;
            // Valid says whether the returned value can be used.
            bool Valid = false;
            // y is returned together with Valid, so check Valid before using it.
            const double y = c.SmoothedSpline(x, q, Valid);
            // The spline value, q and Valid are returned as a named record.
            return NamedResult("SmoothedSpline", {"Result", "FitQual", "Valid"})(y, q, Valid);
          },
          py::arg("x"), "The penalised smoothing spline at x.\n\nReturns: SmoothedSpline(Result, FitQual, Valid).")
      .def("SplineSmoothingFactor", &CF::SplineSmoothingFactor, "Smoothing factor of SmoothedSpline.")
      .def("SetSplineSmoothingFactor", &CF::SetSplineSmoothingFactor, py::arg("Value"), "Sets the smoothing factor.")
      .def("ExportAsASC", &CF::ExportAsASC, py::arg("FileName"), py::arg("Comment") = "", py::arg("Precision") = 6,
           "Writes the pairs as an ASC file.\n\nReturns: '' on success, else the failure message.")
      .def(
          "ImportASC",
          [](CF& c, const std::string& N) {
            // ImportASC replaces the pairs, so the same resize check applies.
            CheckResizable(&c, "TCurveFit");
            return c.ImportASC(N);
          },
          py::arg("FileName"), "Reads the pairs of an ASC file.\n\nReturns: 0 or a negative error code.");

  // The fits of two parameters by transformed variables share one signature.
  struct TwoParamFit {
    // Name is the Python method name.
    const char* Name;
    // Every fit of this group writes k0, k1 and the fit quality through three references and
    // leaves the object unchanged.
    void (CF::*Fit)(double&, double&, double&) const;
    // Model is pasted into the docstring.
    const char* Model;
  };
  // Each entry adds one method with the same wrapper and its own docstring.
  for (const TwoParamFit& F : {TwoParamFit{"CalcHyperbolFit", &CF::CalcHyperbolFit, "y = k0 + k1 / x"},
                               TwoParamFit{"CalcReciLinFit", &CF::CalcReciLinFit, "y = 1 / (k0 + k1 x)"},
                               TwoParamFit{"CalcReciHyperbolFit", &CF::CalcReciHyperbolFit, "y = x / (k0 x + k1)"},
                               TwoParamFit{"CalcLogFit", &CF::CalcLogFit, "y = k0 + k1 ln x"},
                               TwoParamFit{"CalcReciLogFit", &CF::CalcReciLogFit, "y = 1 / (k0 + k1 ln x)"},
                               TwoParamFit{"CalcPowerFit", &CF::CalcPowerFit, "y = k0 x^k1"},
                               TwoParamFit{"CalcExponentialFit", &CF::CalcExponentialFit, "y = k0 e^(k1 x)"}}) {
    // Adds one fit method built from the current entry.
    cf.def(
        F.Name,
        [Fit = F.Fit](const CF& c) {
          // All three outputs start at 0 and are filled by the fit.
          double k0 = 0, k1 = 0, q = 0;
          (c.*Fit)(k0, k1, q);
          // Every fit of this group returns the same record type, TwoParamFit.
          return NamedResult("TwoParamFit", {"k0", "k1", "FitQual"})(k0, k1, q);
        },
        (std::string("Least-squares fit of ") + F.Model +
         " through transformed variables (Math2Error for pairs outside its domain).\n\n"
         "Returns: TwoParamFit(k0, k1, FitQual).")
            .c_str());
  }
  // The Hoerl fit has three parameters, so it is registered on its own, outside the loop.
  cf.def(
        "CalcHoerlFit",
        [](const CF& c) {
          // The third coefficient is named cc because c already names the fit object.
          double a = 0, b = 0, cc = 0, q = 0;
          // The docstring limits the pairs to x > 0 and y > 0.
          c.CalcHoerlFit(a, b, cc, q);
          // a, b, c and FitQual are returned as a named record.
          return NamedResult("HoerlFit", {"a", "b", "c", "FitQual"})(a, b, cc, q);
        },
        "Hoerl fit y = a b^x x^c (x > 0, y > 0).\n\nReturns: HoerlFit(a, b, c, FitQual).")
      .def(
          "CalcCenteredPolyFit",
          [](const CF& c, int Order, double XShift) {
            // q receives the fit quality.
            double q = 0;
            // Near is set when the fit is near singular.
            bool Near = false;
            // XShift is captured by reference into the fit, and its value after the fit is what
            // the result reports.
            auto [R, k] = PolyFit(
                c, Order, [&](uint8_t O, std::span<double> K) { return c.CalcCenteredPolyFit(O, K, XShift, q, Near); });
            // XShift is returned next to the coefficients, so the polynomial can be evaluated
            // without keeping the argument.
            return NamedResult("CenteredPolyFit", {"Result", "k", "XShift", "FitQual", "NearSingular"})(R, k, XShift, q,
                                                                                                        Near);
          },
          py::arg("Order"), py::arg("XShift") = 0.0,
          "Polynomial y = k[0] + sum k[j] (x - XShift)^j, solved on scaled centred x (XShift 0: the mean).\n\n"
          "Returns: CenteredPolyFit(Result: bool, k: ndarray, XShift, FitQual, NearSingular).")
      .def(
          "CalcStatistics",
          [](const CF& c) {
            // n receives the number of pairs.
            int n = 0;
            // All the statistics start at 0 and are filled by one call.
            double mx = 0, my = 0, sx = 0, sy = 0, md = 0, sd = 0, r = 0;
            // One call gives what the separate Mean, StdDev and CorrCoeff calls give one by one.
            c.CalcStatistics(n, mx, my, sx, sy, md, sd, r);
            // The record fields follow the output order of the call.
            return NamedResult("CurveStatistics", {"n", "MeanX", "MeanY", "StdevX", "StdevY", "MeanDiff", "StdevDiff",
                                                   "rxy"})(n, mx, my, sx, sy, md, sd, r);
          },
          "Means, deviations, mean difference and correlation in one call.\n\n"
          "Returns: CurveStatistics(n, MeanX, MeanY, StdevX, StdevY, MeanDiff, StdevDiff, rxy).")
      .def(
          "CalcAnovaReg",
          [](const CF& c, int NumRegressors, bool InclConst) {
            // The degrees of freedom are filled by the call.
            int dfReg = 0, dfRes = 0, dfTot = 0;
            // The sums of squares, mean squares and F are filled by the same call.
            double SSRes = 0, SSReg = 0, SSTot = 0, MSRes = 0, MSReg = 0, F = 0;
            // The pairs must hold (observed y, estimated y), not (x, y).
            c.CalcAnovaReg(NumRegressors, InclConst, dfReg, dfRes, dfTot, SSRes, SSReg, SSTot, MSRes, MSReg, F);
            // The record fields follow the output order of the call.
            return NamedResult("AnovaReg", {"dfReg", "dfRes", "dfTot", "SSRes", "SSReg", "SSTot", "MSRes", "MSReg",
                                            "F"})(dfReg, dfRes, dfTot, SSRes, SSReg, SSTot, MSRes, MSReg, F);
          },
          py::arg("NumRegressors"), py::arg("InclConst"),
          "Analysis of variance of a regression whose pairs are (observed y, estimated y).\n\n"
          "Returns: AnovaReg(dfReg, dfRes, dfTot, SSRes, SSReg, SSTot, MSRes, MSReg, F).");

  // Fits the regression with a ridge penalty on the coefficients.
  m.def(
      "RidgeReg",
      [](const MatrixArg& X, const VectorArg& y, double Ridge) {
        // B receives b_1..b_m and then b_0; Fit receives the fitted values.
        auto B = std::make_unique<nuv::TVector>(), Fit = std::make_unique<nuv::TVector>();
        // Singular is set by the regression.
        bool Singular = false;
        // Ridge must be >= 0, per the docstring.
        const bool R = NoGIL({}, [&] { return nuv::RidgeReg(X.get(), y.get(), Ridge, B.get(), Fit.get(), Singular); });
        // All four values go into the record whatever R is.
        return NamedResult("RidgeReg", {"Result", "RegCoeff", "Fitted", "Singular"})(R, std::move(B), std::move(Fit),
                                                                                     Singular);
      },
      py::arg("IndepVar"), py::arg("DepVar"), py::arg("RidgeFact"),
      "Ridge regression in the original units (centred columns, the constant not penalised).\n\n"
      "Args: IndepVar (n x m), DepVar (n values), RidgeFact (>= 0).\n"
      "Returns: RidgeReg(Result: bool, RegCoeff: TVector b_1..b_m, b_0, Fitted: TVector, Singular).");
}

}  // namespace nuvpy
