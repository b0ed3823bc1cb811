// File: python/src/matrices.cpp
// TMatrix and TIntMatrix: elements, events, linear algebra, statistics, ordering,
// distances, files and the NumPy conversions (a[r - 1, c - 1] is Elem(c, r)).
#include "common.h"

namespace nuvpy {

namespace {

// MatrixTraits maps each bound matrix type to its element type, its argument wrapper (a registered
// matrix or an array-like), its vector type and vector wrapper, and its Python class name.
// BindMatrixCommon, IsVectorOperand and Product take every type-specific detail from here. The
// primary template is only declared, so naming any type without a specialization fails to compile.
template <class M>
struct MatrixTraits;
// TMatrix pairs double elements with MatrixArg for matrix operands and with TVector and VectorArg
// for vector operands.
template <>
struct MatrixTraits<nuv::TMatrix> {
  using Elem = double;
  using Arg = MatrixArg;
  using Vec = nuv::TVector;
  using VecArg = VectorArg;
  // Name is used in __repr__ and is passed to CheckResizable and LoadArg, so it should stay the
  // Python-visible class name.
  static constexpr const char* Name = "TMatrix";
};
// TIntMatrix pairs int elements with TIntVector, so its vector products yield integer vectors.
template <>
struct MatrixTraits<nuv::TIntMatrix> {
  using Elem = int;
  using Arg = IntMatrixArg;
  using Vec = nuv::TIntVector;
  using VecArg = IntVectorArg;
  // This string literal has static storage, so the pointer that BindMatrixCommon captures by value
  // stays valid for as long as the lambdas exist.
  static constexpr const char* Name = "TIntMatrix";
};

// A matrix argument that may also be a vector (the overloads of Multiply and
// TransposeAndMultiply): a registered vector or a 1-D array-like counts as a vector.
template <class M>
bool IsVectorOperand(py::handle B) {
  using Tr = MatrixTraits<M>;
  // The checks run in order: a registered vector answers true, and a registered matrix answers
  // false, before NumPy is consulted. This keeps bound objects from paying for the numpy import.
  if (py::isinstance<typename Tr::Vec>(B)) return true;
  if (py::isinstance<M>(B)) return false;
  // For any other object the dimension count decides. For example, [1, 2] has ndim 1 and takes the
  // vector path, while [[1, 2]] has ndim 2 and a scalar has ndim 0, so both of those take the
  // matrix path.
  return py::module_::import("numpy").attr("ndim")(B).template cast<int>() == 1;
}

// Multiply-type products into a new result: the matrix, or None when the sizes do not fit.
template <class M, class Fn>
py::object Product(M& Self, py::handle B, Fn&& Compute) {
  using Tr = MatrixTraits<M>;
  // B is converted to the matrix argument wrapper before the result exists, so a conversion
  // failure raises before any work is done.
  auto Mb = LoadArg<typename Tr::Arg>(B, Tr::Name);
  // Res starts as a default-constructed matrix, which the TMatrix constructor docstring describes
  // as 1 x 1. Compute receives it as the output and gives it its size.
  auto Res = std::make_unique<M>();
  // Compute's bool is the only size-mismatch signal. Only Self is listed for NoGIL, because Res is
  // not yet visible to Python.
  const bool Ok = NoGIL({&Self}, [&] { return Compute(Mb.get(), Res.get()); });
  // A mismatch returns None instead of raising, and the unused Res is freed with its unique_ptr.
  if (!Ok) return py::none();
  // Moving the unique_ptr into py::cast hands ownership of the result to Python.
  return py::cast(std::move(Res));
}

// BindMatrixCommon registers the methods that TMatrix and TIntMatrix share, using E, Arg and Vec
// from the traits for each element and operand type. InitMatrices calls it after the
// class-specific definitions. For TMatrix this means the two-argument LoadFromFile below is added
// after the three-argument one, and pybind11 chains the two as overloads.
template <class M>
void BindMatrixCommon(py::class_<M, nuv::TComponent>& c) {
  using Tr = MatrixTraits<M>;
  using E = typename Tr::Elem;
  using Arg = typename Tr::Arg;
  using Vec = typename Tr::Vec;
  // N is captured by value in every lambda that needs the class name.
  const char* N = Tr::Name;
  // __repr__ lists columns before rows, the reverse of the shape tuple, which follows NumPy's
  // (rows, columns).
  c.def("__repr__",
        [N](const M& x) {
          return std::string(N) + "(NrOfColumns=" + std::to_string(x.NrOfColumns()) +
                 ", NrOfRows=" + std::to_string(x.NrOfRows()) + ")";
        })
      .def_property_readonly(
          "shape", [](const M& x) { return py::make_tuple(x.NrOfRows(), x.NrOfColumns()); },
          "(NrOfRows, NrOfColumns), the shape of to_numpy().")
      .def("NrOfColumns", &M::NrOfColumns, "The number of columns.\n\nReturns: int.")
      .def("NrOfRows", &M::NrOfRows, "The number of rows.\n\nReturns: int.")
      .def(
          "SetNrOfColumns",
          [N](M& x, int V) {
            // CheckResizable comes before every call that can change the size. The to_numpy
            // docstring ties this to BufferError while a view of the storage exists, because a
            // resize would leave that view pointing at the old buffer.
            CheckResizable(&x, N);
            x.SetNrOfColumns(V);
          },
          py::arg("Value"), "Sets the number of columns (values in the overlap stay).\n\nArgs: Value (int).")
      .def(
          "SetNrOfRows",
          [N](M& x, int V) {
            // This guard precedes the row-count change for the same reason as the column setter.
            CheckResizable(&x, N);
            x.SetNrOfRows(V);
          },
          py::arg("Value"), "Sets the number of rows (values in the overlap stay).\n\nArgs: Value (int).")
      .def(
          "Resize",
          [N](M& x, int Nc, int Nr) {
            // Resize keeps the overlap but can reallocate, so it is guarded. Its bool is passed
            // back unchanged.
            CheckResizable(&x, N);
            return x.Resize(Nc, Nr);
          },
          py::arg("Nc"), py::arg("Nr"),
          "Resizes to Nc columns and Nr rows; the overlap keeps its values, new cells are 0.\n\n"
          "Args: Nc, Nr (int).\nReturns: bool.")
      .def(
          "ResizeAndClear",
          [N](M& x, int Nc, int Nr) {
            // ResizeAndClear is guarded like Resize; the clearing itself does not touch the size.
            CheckResizable(&x, N);
            return x.ResizeAndClear(Nc, Nr);
          },
          py::arg("Nc"), py::arg("Nr"), "Resize, then clear every cell.\n\nArgs: Nc, Nr (int).\nReturns: bool.")
      .def("Elem", &M::Elem, py::arg("Nc"), py::arg("Nr"),
           "Element of column Nc and row Nr (1-based); 0 outside.\n\nArgs: Nc, Nr (int).\nReturns: the value.")
      .def("SetElem", &M::SetElem, py::arg("Nc"), py::arg("Nr"), py::arg("Value"),
           "Sets element (Nc, Nr) (ignored outside), firing OnChange.\n\nArgs: Nc, Nr (int), Value.")
      .def("DataID", &M::DataID, "The data identifier.\n\nReturns: str.")
      .def("SetDataID", &M::SetDataID, py::arg("Value"), "Sets the data identifier.\n\nArgs: Value (str).")
      .def(
          "OnChange", [](const M& x) { return PyFn::Callable<NotifyFn>(x.OnChange()); },
          "The change handler, or None.\n\nReturns: callable(sender) or None.")
      .def(
          "SetOnChange", [](M& x, py::object F) { x.SetOnChange(HandlerFrom<NotifyFn, nuv::TNotifyEvent>(F)); },
          py::arg("Handler"), "Sets the change handler Handler(sender) (None removes it).\n\nArgs: Handler.")
      .def(
          "OnSortExchange", [](const M& x) { return PyFn::Callable<SortExchgFn>(x.OnSortExchange()); },
          "The sort-exchange handler, or None.\n\nReturns: callable or None.")
      .def(
          "SetOnSortExchange",
          [](M& x, py::object F) { x.SetOnSortExchange(HandlerFrom<SortExchgFn, nuv::TSortExchgEvent>(F)); },
          py::arg("Handler"),
          "Sets Handler(sender, ExchgWhat, Index1, Index2, RangeLow, RangeHigh), called for every exchange\n"
          "of a sort (ExchgWhat 1: columns, 2: rows); None removes it.\n\nArgs: Handler.")
      .def("Changed", &M::Changed, "Fires OnChange.")
      .def(
          "MakeValidColRange",
          [](const M& x, int Lo, int Hi) {
            // Lo and Hi are the lambda's own copies, which MakeValidColRange adjusts in place.
            // Returning them as a tuple is how Python sees the adjusted range, for example (0, 0)
            // becoming the full column span.
            x.MakeValidColRange(Lo, Hi);
            return py::make_tuple(Lo, Hi);
          },
          py::arg("LowCol"), py::arg("HighCol"),
          "The column range rule ((0, 0): all; others clamped and ordered).\n\nReturns: (LowCol, HighCol).")
      .def(
          "MakeValidRowRange",
          [](const M& x, int Lo, int Hi) {
            // This applies the same rule to rows, returning the adjusted pair.
            x.MakeValidRowRange(Lo, Hi);
            return py::make_tuple(Lo, Hi);
          },
          py::arg("LowRow"), py::arg("HighRow"),
          "The row range rule ((0, 0): all; others clamped and ordered).\n\nReturns: (LowRow, HighRow).")
      .def("Fill", &M::Fill, py::arg("value"), "Sets every element.\n\nArgs: value.")
      .def("FillDiag", &M::FillDiag, py::arg("value"),
           "Sets the diagonal to value and every other element to 0.\n\nArgs: value.")
      .def(
          "Clone",
          [N](M& x, const Arg& Src) {
            // Clone takes over the source's size as well as its values, so it is guarded like any
            // other resize.
            CheckResizable(&x, N);
            x.Clone(Src.get());
          },
          py::arg("MatSource"), "Copies size and values of MatSource.\n\nArgs: MatSource (matrix or array-like).")
      .def(
          "CopyRowToVec",
          [](const M& x, int Row, int First, int Last) {
            // The column range is made valid first so the vector length can be computed. With the
            // defaults (0, 0), a 5-column matrix becomes the full span and yields a length-5
            // vector. Row itself is not checked here.
            x.MakeValidColRange(First, Last);
            auto V = std::make_unique<Vec>();
            // std::max(..., 1) keeps the vector at least one element long even if the adjusted
            // range came out empty.
            V->Resize(std::max(Last - First + 1, 1));
            x.CopyRowToVec(V.get(), Row, First, Last);
            return V;
          },
          py::arg("Row"), py::arg("FirstCol") = 0, py::arg("LastCol") = 0,
          "Columns FirstCol..LastCol of Row as a new vector.\n\nArgs: Row, FirstCol, LastCol (int).\n"
          "Returns: a new vector.")
      .def(
          "CopyColToVec",
          [](const M& x, int Col, int First, int Last) {
            // Here the row range is normalised first for the same length computation. For example,
            // FirstRow=2 and LastRow=4 give a vector of 3 elements.
            x.MakeValidRowRange(First, Last);
            auto V = std::make_unique<Vec>();
            // This applies the same one-element minimum as CopyRowToVec.
            V->Resize(std::max(Last - First + 1, 1));
            x.CopyColToVec(V.get(), Col, First, Last);
            return V;
          },
          py::arg("Col"), py::arg("FirstRow") = 0, py::arg("LastRow") = 0,
          "Rows FirstRow..LastRow of Col as a new vector.\n\nArgs: Col, FirstRow, LastRow (int).\n"
          "Returns: a new vector.")
      .def(
          "CopyFrom",
          [](M& x, const Arg& Src, int CLo, int RLo, int CHi, int RHi, int DC, int DR) {
            // No CheckResizable here: the destination keeps its size, and per the docstring, cells
            // that fall outside it are dropped.
            x.CopyFrom(Src.get(), CLo, RLo, CHi, RHi, DC, DR);
          },
          py::arg("MatSource"), py::arg("SourceColLo"), py::arg("SourceRowLo"), py::arg("SourceColHi"),
          py::arg("SourceRowHi"), py::arg("DestCol"), py::arg("DestRow"),
          "Copies a block of MatSource to (DestCol, DestRow); cells outside this matrix are dropped.\n\n"
          "Args: MatSource (matrix or array-like), the source block bounds and the destination (int).")
      .def("ExchangeColumns", &M::ExchangeColumns, py::arg("c1"), py::arg("c2"),
           "Exchanges two columns.\n\nArgs: c1, c2 (int).")
      .def("ExchangeRows", &M::ExchangeRows, py::arg("r1"), py::arg("r2"), "Exchanges two rows.\n\nArgs: r1, r2 (int).")
      .def("MirrorColumns", &M::MirrorColumns, "Reverses the order of the columns.")
      .def("MirrorRows", &M::MirrorRows, "Reverses the order of the rows.")
      .def(
          "SortRows",
          [](M& x, int Key, bool Asc, int LC, int LR, int HC, int HR) {
            // The bounds are passed in the order LowCol, LowRow, HighCol, HighRow. Key is a column
            // index whose values order the rows, and the sort runs through NoGIL with x listed.
            NoGIL({&x}, [&] { x.SortRows(Key, Asc, LC, LR, HC, HR); });
          },
          py::arg("SortColIx"), py::arg("Ascending") = true, py::arg("LowCol") = 0, py::arg("LowRow") = 0,
          py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Comb sort of the rows of the block by key column SortColIx (one OnSortExchange per exchange).\n\n"
          "Args: SortColIx (int), Ascending (bool), LowCol, LowRow, HighCol, HighRow (int; 0: whole).")
      .def(
          "SortCols",
          [](M& x, int Key, bool Asc, int LC, int LR, int HC, int HR) {
            // This mirrors SortRows: Key is a row index and the columns are reordered.
            NoGIL({&x}, [&] { x.SortCols(Key, Asc, LC, LR, HC, HR); });
          },
          py::arg("SortRowIx"), py::arg("Ascending") = true, py::arg("LowCol") = 0, py::arg("LowRow") = 0,
          py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Comb sort of the columns of the block by key row SortRowIx.\n\n"
          "Args: SortRowIx (int), Ascending (bool), LowCol, LowRow, HighCol, HighRow (int; 0: whole).")
      .def(
          "Transpose",
          [N](M& x) {
            // Transposing exchanges NrOfColumns and NrOfRows, so the size guard applies even
            // though nothing is added or removed.
            CheckResizable(&x, N);
            // Unlike the other NoGIL calls in this file, Transpose passes an empty list instead of
            // {&x}.
            return NoGIL({}, [&] { return x.Transpose(); });
          },
          "Transposes in place (the sizes are exchanged).\n\nReturns: bool.")
      .def(
          "Sum",
          [](const M& x, int LC, int LR, int HC, int HR) { return NoGIL({&x}, [&] { return x.Sum(LC, LR, HC, HR); }); },
          py::arg("LoC") = 0, py::arg("LoR") = 0, py::arg("HiC") = 0, py::arg("HiR") = 0,
          "Sum of the block (0 bounds: whole extent).\n\nArgs: LoC, LoR, HiC, HiR (int).\nReturns: the sum.")
      .def("Trace", &M::Trace, "Sum of the diagonal (0 when not square).\n\nReturns: the trace.")
      .def(
          "MinMax",
          [](const M& x, int LC, int LR, int HC, int HR) {
            // Mn and Mx have the element type, so they are int for TIntMatrix. They are
            // value-initialised to 0, which is what is returned if MinMax does not write them.
            E Mn{}, Mx{};
            // MinMax writes both extremes through reference parameters.
            NoGIL({&x}, [&] { x.MinMax(LC, LR, HC, HR, Mn, Mx); });
            // NamedResult is given a type name and field names, then applied to the values in
            // field order, so Minimum must come before Maximum.
            return NamedResult("MinMaxOfBlock", {"Minimum", "Maximum"})(Mn, Mx);
          },
          py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Extremes of the block.\n\nArgs: LowCol, LowRow, HighCol, HighRow (int).\n"
          "Returns: MinMaxOfBlock(Minimum, Maximum).")
      .def(
          "MeanVar",
          [](const M& x, int LC, int LR, int HC, int HR) {
            // Mean and Var are double for both matrix types, since an integer block can still have
            // a fractional mean.
            double Mean = 0, Var = 0;
            // MeanVar writes both results through references. The docstring gives a variance of 1
            // when the block has fewer than 3 values.
            NoGIL({&x}, [&] { x.MeanVar(LC, LR, HC, HR, Mean, Var); });
            return NamedResult("MeanVar", {"Mean", "Variance"})(Mean, Var);
          },
          py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Mean and sample variance of the block (variance 1 for fewer than 3 values).\n\n"
          "Args: LowCol, LowRow, HighCol, HighRow (int).\nReturns: MeanVar(Mean, Variance).")
      .def(
          "SkewKurt",
          [](const M& x, int LC, int LR, int HC, int HR) {
            // Skewness and kurtosis start at 0 and are filled by reference.
            double S = 0, K = 0;
            NoGIL({&x}, [&] { x.SkewKurt(LC, LR, HC, HR, S, K); });
            return NamedResult("SkewKurt", {"Skewness", "Kurtosis"})(S, K);
          },
          py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Skewness and excess kurtosis of the block.\n\nReturns: SkewKurt(Skewness, Kurtosis).")
      .def(
          "SkewKurtSample",
          [](const M& x, int LC, int LR, int HC, int HR) {
            // This uses the same named type and fields as SkewKurt, so Python callers can treat
            // the two results alike.
            double S = 0, K = 0;
            NoGIL({&x}, [&] { x.SkewKurtSample(LC, LR, HC, HR, S, K); });
            return NamedResult("SkewKurt", {"Skewness", "Kurtosis"})(S, K);
          },
          py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Skewness and excess kurtosis with the small-sample corrections.\n\n"
          "Returns: SkewKurt(Skewness, Kurtosis).")
      .def(
          "GeometricMean",
          [](const M& x, int LC, int LR, int HC, int HR) {
            // The block bounds are passed through unchanged. Per the docstring, a negative element
            // raises MatrixError rather than returning a value.
            return NoGIL({&x}, [&] { return x.GeometricMean(LC, LR, HC, HR); });
          },
          py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Geometric mean of the block (MatrixError for a negative element).\n\nReturns: float.")
      .def(
          "HarmonicMean",
          [](const M& x, int LC, int LR, int HC, int HR) {
            // Per the docstring, any element <= 0 makes this raise MatrixError.
            return NoGIL({&x}, [&] { return x.HarmonicMean(LC, LR, HC, HR); });
          },
          py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Harmonic mean of the block (MatrixError for an element <= 0).\n\nReturns: float.")
      .def(
          "Quartiles",
          [](const M& x, int LC, int LR, int HC, int HR) -> py::object {
            // All three quartiles start at 0 and are only returned when Quartiles succeeds.
            double Q1 = 0, Q2 = 0, Q3 = 0;
            // Quartiles returns false for an empty block, which becomes None here instead of three
            // zeros.
            if (!NoGIL({&x}, [&] { return x.Quartiles(LC, LR, HC, HR, Q1, Q2, Q3); })) return py::none();
            // The fields follow the order of the reference parameters: Q1, then Q2 (the median),
            // then Q3.
            return NamedResult("Quartiles", {"Q1", "Q2", "Q3"})(Q1, Q2, Q3);
          },
          py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Quartiles of the block, interpolated at (n + 1) p.\n\n"
          "Returns: Quartiles(Q1, Q2, Q3), or None for an empty block.")
      .def(
          "Percentile",
          [](const M& x, double Prob, int LC, int LR, int HC, int HR, int Sample) {
            // The probability is in percent and picks the element of rank round(n prob / 100). For
            // example, prob 50 on 10 values picks rank 5. SampleSize 0 uses the whole block.
            return NoGIL({&x}, [&] { return x.Percentile(Prob, LC, LR, HC, HR, Sample); });
          },
          py::arg("prob"), py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          py::arg("SampleSize") = 0,
          "The value of rank round(n prob / 100) of the block (no interpolation); SampleSize > 0 draws a\n"
          "random sample of that size first.\n\nArgs: prob (percent), block bounds, SampleSize (int).\n"
          "Returns: the value.")
      .def(
          "MeanVec",
          [](const M& x, nuv::TDims Dim) {
            // The result is a TVector even for TIntMatrix, because means are fractional. Unlike
            // CopyRowToVec, the vector is not sized here before MeanVec fills it.
            auto V = std::make_unique<nuv::TVector>();
            x.MeanVec(Dim, V.get());
            return V;
          },
          py::arg("Dim"),
          "Means of the columns (dimColumns) or rows (dimRows).\n\nArgs: Dim (TDims).\nReturns: a new TVector.")
      .def(
          "EdgeVector",
          [](const M& x, nuv::TOrientation O, nuv::TEdgeOp Op) {
            // This also returns a TVector for both element types, passing the orientation and
            // reduction straight through.
            auto V = std::make_unique<nuv::TVector>();
            x.EdgeVector(O, Op, V.get());
            return V;
          },
          py::arg("Orient"), py::arg("EdgeOp"),
          "Per row (orRows) or column (orColumns) the minimum, maximum, sum or mean.\n\n"
          "Args: Orient (TOrientation), EdgeOp (TEdgeOp).\nReturns: a new TVector.")
      .def(
          "Find",
          [](const M& x, int LC, int HC, int LR, int HR, E Value) {
            // The bounds here come in the order LowCol, HighCol, LowRow, HighRow, unlike the other
            // block methods. C and R start at 0, so (0, 0) reports that no element was found.
            int C = 0, R = 0;
            x.Find(LC, HC, LR, HR, Value, C, R);
            return py::make_tuple(C, R);
          },
          py::arg("LowCol"), py::arg("HighCol"), py::arg("LowRow"), py::arg("HighRow"), py::arg("Value"),
          "Place of the element nearest to Value (note the order of the bounds).\n\n"
          "Returns: (ColIx, RowIx), (0, 0) when none.")
      .def("FindInSortedColumn", &M::FindInSortedColumn, py::arg("Col"), py::arg("ColIsAscending"), py::arg("Value"),
           "Binary search of Value in a sorted column.\n\nArgs: Col (int), ColIsAscending (bool), Value.\n"
           "Returns: the row (0 for a column outside).")
      .def("CRCofData", &M::CRCofData, "The check sum of the elements, column by column.\n\nReturns: str.")
      .def(
          "Add", [](M& x, const Arg& B) { return x.Add(B.get()); }, py::arg("MatB"),
          "Adds MatB element by element.\n\nArgs: MatB (matrix or array-like).\nReturns: bool, False when the\n"
          "sizes differ.")
      .def(
          "Subtract", [](M& x, const Arg& B) { return x.Subtract(B.get()); }, py::arg("MatB"),
          "Subtracts MatB element by element.\n\nArgs: MatB.\nReturns: bool, False when the sizes differ.")
      .def("SMult", &M::SMult, py::arg("Scalar"), "Multiplies every element.\n\nArgs: Scalar.")
      .def("SAdd", &M::SAdd, py::arg("Scalar"), "Adds Scalar to every element.\n\nArgs: Scalar.")
      .def(
          "Multiply",
          [N](M& x, py::handle B) -> py::object {
            // The vector overload is checked first because its result is a vector type, which
            // Product cannot build.
            if (IsVectorOperand<M>(B)) {
              // The vector operand is loaded with the matrix's class name N, not the vector's.
              auto Vb = LoadArg<typename Tr::VecArg>(B, N);
              auto Res = std::make_unique<Vec>();
              // A size mismatch between the columns and the vector length returns None, and Res is
              // freed.
              if (!NoGIL({&x}, [&] { return x.Multiply(Vb.get(), Res.get()); })) return py::none();
              return py::cast(std::move(Res));
            }
            // For the matrix path, the generic lambda (auto* Mb) lets one Product template serve
            // every product method. It captures x by reference, which is valid because Product
            // calls it before returning.
            return Product(x, B, [&x](auto* Mb, M* Res) { return x.Multiply(Mb, Res); });
          },
          py::arg("MatB"),
          "The product self * MatB (a matrix) or self * VecB (a vector or 1-D array-like).\n\n"
          "Args: MatB (matrix, vector or array-like).\nReturns: a new matrix or vector, or None when the\n"
          "sizes do not fit.")
      .def(
          "TransposeAndMultiply",
          [N](M& x, py::handle B) -> py::object {
            // This uses the same vector-or-matrix dispatch as Multiply, but multiplies by the
            // transpose of self.
            if (IsVectorOperand<M>(B)) {
              auto Vb = LoadArg<typename Tr::VecArg>(B, N);
              auto Res = std::make_unique<Vec>();
              if (!NoGIL({&x}, [&] { return x.TransposeAndMultiply(Vb.get(), Res.get()); })) return py::none();
              return py::cast(std::move(Res));
            }
            // The matrix operand goes through Product, returning a new matrix or None.
            return Product(x, B, [&x](auto* Mb, M* Res) { return x.TransposeAndMultiply(Mb, Res); });
          },
          py::arg("MatB"),
          "The product self^T * MatB (matrix or vector).\n\nArgs: MatB (matrix, vector or array-like).\n"
          "Returns: a new matrix or vector, or None when the sizes do not fit.")
      .def(
          "MultiplyTransposed",
          [](M& x, py::handle B) {
            // MultiplyTransposed has no vector branch, so every operand is loaded as a matrix
            // argument.
            return Product(x, B, [&x](auto* Mb, M* Res) { return x.MultiplyTransposed(Mb, Res); });
          },
          py::arg("MatB"),
          "The product self * MatB^T.\n\nArgs: MatB (matrix or array-like).\nReturns: a new matrix, or None.")
      .def(
          "EMult",
          [](M& x, py::handle B) { return Product(x, B, [&x](auto* Mb, M* Res) { return x.EMult(Mb, Res); }); },
          py::arg("MatB"),
          "The element-wise product.\n\nArgs: MatB (matrix or array-like).\nReturns: a new matrix, or None.")
      .def(
          "StoreOnFile",
          [](const M& x, int LC, int LR, int HC, int HR, const std::string& Name) {
            // The block bounds are forwarded as given, and the success flag comes from
            // StoreOnFile.
            return x.StoreOnFile(LC, LR, HC, HR, Name);
          },
          py::arg("LoC"), py::arg("LoR"), py::arg("HiC"), py::arg("HiR"), py::arg("FileName"),
          "Writes the block as a matrix data file.\n\nArgs: LoC, LoR, HiC, HiR (int), FileName (str).\n"
          "Returns: bool.")
      .def(
          "LoadFromFile",
          [N](M& x, const std::string& Name, bool Adjust) {
            // Only AdjustMatrixSize lets the file change the size, so without it the load proceeds
            // even while a NumPy view exists.
            if (Adjust) CheckResizable(&x, N);
            return x.LoadFromFile(Name, Adjust);
          },
          py::arg("FileName"), py::arg("AdjustMatrixSize"),
          "Reads a matrix data file.\n\nArgs: FileName (str), AdjustMatrixSize (bool).\nReturns: bool.")
      .def("SaveAsXMLFile", &M::SaveAsXMLFile, py::arg("FName"), py::arg("DataID") = "",
           "Writes the matrix in the interchange text format.\n\nArgs: FName, DataID (str).\nReturns: bool.")
      .def(
          "LoadFromXMLFile",
          [N](M& x, const std::string& Name, const std::string& ID) {
            // The guard here is unconditional, because the matrix takes on whatever size the file
            // holds.
            CheckResizable(&x, N);
            return x.LoadFromXMLFile(Name, ID);
          },
          py::arg("FName"), py::arg("DataID") = "",
          "Reads the matrix with the given identifier ('' for any) from an interchange text file.\n\n"
          "Args: FName, DataID (str).\nReturns: bool, False with the matrix unchanged on failure.");
}

}  // namespace

// InitMatrices registers the enums first, then the DistModeId list, then TMatrix with its own
// methods followed by the shared ones, then TIntMatrix in the same way. The enum types must be
// registered for pybind11 to convert the TDims, TOrientation, TNormType, TDistMode and TEdgeOp
// arguments of the methods bound below.
void InitMatrices(py::module_& m) {
  // export_values also places dimColumns and dimRows in the module namespace, so both
  // TDims.dimColumns and dimColumns work.
  py::enum_<nuv::TDims>(m, "TDims", "One value per column or per row.")
      .value("dimColumns", nuv::TDims::dimColumns)
      .value("dimRows", nuv::TDims::dimRows)
      .export_values();
  // TOrientation selects the direction of EdgeVector's results.
  py::enum_<nuv::TOrientation>(m, "TOrientation", "One result per row or per column.")
      .value("orRows", nuv::TOrientation::orRows)
      .value("orColumns", nuv::TOrientation::orColumns)
      .export_values();
  // TNormType is the argument of TMatrix.Norm.
  py::enum_<nuv::TNormType>(m, "TNormType", "Matrix norms.")
      .value("ntColwise", nuv::TNormType::ntColwise)
      .value("ntRowwise", nuv::TNormType::ntRowwise)
      .value("ntSpectral", nuv::TNormType::ntSpectral)
      .value("ntFrobenius", nuv::TNormType::ntFrobenius)
      .export_values();
  // TDistMode drives DistanceOfObjects and CalcDistMat. dmUserDef defers to the handler set with
  // SetOnCalcDistance.
  py::enum_<nuv::TDistMode>(m, "TDistMode", "Distance measures between rows.")
      .value("dmJaccard", nuv::TDistMode::dmJaccard)
      .value("dmManhattan", nuv::TDistMode::dmManhattan)
      .value("dmEuclid", nuv::TDistMode::dmEuclid)
      .value("dmEuclidSqr", nuv::TDistMode::dmEuclidSqr)
      .value("dmDice", nuv::TDistMode::dmDice)
      .value("dmUserDef", nuv::TDistMode::dmUserDef)
      .export_values();
  // TEdgeOp chooses the reduction that EdgeVector applies to each row or column.
  py::enum_<nuv::TEdgeOp>(m, "TEdgeOp", "Reductions of EdgeVector.")
      .value("eopMin", nuv::TEdgeOp::eopMin)
      .value("eopMax", nuv::TEdgeOp::eopMax)
      .value("eopSum", nuv::TEdgeOp::eopSum)
      .value("eopMean", nuv::TEdgeOp::eopMean)
      .export_values();
  // The names are copied into a plain Python list of str once, at module import, so later changes
  // to nuv::DistModeId are not seen from Python.
  m.attr("DistModeId") = py::cast(std::vector<std::string>(nuv::DistModeId.begin(), nuv::DistModeId.end()));

  // TMatrix is declared with TComponent as its pybind11 base, which pybind11 requires to be
  // registered before this line runs.
  py::class_<nuv::TMatrix, nuv::TComponent> c(
      m, "TMatrix",
      "Dense matrix of doubles addressed (column, row), both 1-based, stored column-major.\n"
      "NumPy: a[r - 1, c - 1] is Elem(c, r) (rows are objects, columns variables); to_numpy() is a\n"
      "Fortran-ordered view of the storage, TMatrix.from_numpy(a) a copy.");
  // The default constructor gives a 1 x 1 matrix, which Product and the other result builders rely
  // on as their starting point.
  c.def(py::init<>(), "A 1 x 1 matrix holding 0.")
      .def_static(
          "from_numpy", [](py::handle A) { return MatrixFromArray(A); }, py::arg("a"),
          "A new matrix holding a copy of the 2-D array-like a of shape (rows, columns).\n\n"
          "Args: a (array-like).\nReturns: a new TMatrix with Elem(c, r) = a[r - 1, c - 1].")
      .def(
          "to_numpy",
          [](py::object Self, bool Copy) -> py::array {
            // Self is taken as a py::object rather than a reference so that MakeView can receive
            // the Python owner. The docstring says the view keeps the matrix alive through it.
            nuv::TMatrix& x = Self.cast<nuv::TMatrix&>();
            // The copy path goes through MatrixToArray and shares no memory with the matrix.
            if (Copy) return MatrixToArray(x);
            // The strides describe column-major storage: one double between rows and NrOfRows
            // doubles between columns. For 3 rows and 2 columns the strides are (8, 24), so a[2,
            // 1] sits at byte 40, element 5, which is Elem(2, 3).
            const py::ssize_t D = sizeof(double);
            // The shape is (rows, columns), matching the strides above and the a[r - 1, c - 1] =
            // Elem(c, r) rule.
            return MakeView<double>(Self, &x, x.Data(), {x.NrOfRows(), x.NrOfColumns()}, {D, D * x.NrOfRows()});
          },
          py::arg("copy") = false,
          "The elements as a 2-D float64 array of shape (NrOfRows, NrOfColumns): a[r - 1, c - 1] = Elem(c, r).\n\n"
          "Args: copy (bool): False (default) gives a writable Fortran-ordered view of the storage without\n"
          "  a copy; the view keeps the matrix alive, writes through it raise no OnChange, and while it\n"
          "  exists any resize of the matrix raises BufferError. True gives an independent copy.\n"
          "Returns: numpy.ndarray.")
      .def("__array__", &ArrayOf, py::arg("dtype") = py::none(),
           "numpy.asarray(m): a view of the elements (see to_numpy).")
      .def(
          "Assign",
          [](nuv::TMatrix& x, const nuv::TMatrix& Src) {
            // Assign copies the size along with the values, DataID, Precision and handlers, so it
            // is guarded like Clone.
            CheckResizable(&x, "TMatrix");
            x.Assign(&Src);
          },
          py::arg("Source"), "Copies size, values, DataID, Precision and handlers of Source.\n\nArgs: Source.")
      .def("Precision", &nuv::TMatrix::Precision, py::arg("ix"),
           "Precision(1): significant digits, Precision(2): decimals of the interchange text.\n\nReturns: int.")
      .def("SetPrecision", &nuv::TMatrix::SetPrecision, py::arg("ix"), py::arg("Value"),
           "Sets Precision(ix) (limited to -1..25).\n\nArgs: ix, Value (int).")
      .def(
          "OnCalcDistance", [](const nuv::TMatrix& x) { return PyFn::Callable<CalcDistanceFn>(x.OnCalcDistance()); },
          "The user distance handler, or None.\n\nReturns: callable or None.")
      .def(
          "SetOnCalcDistance",
          [](nuv::TMatrix& x, py::object F) {
            // HandlerFrom wraps the Python callable (or None) in the event type that
            // SetOnCalcDistance expects.
            x.SetOnCalcDistance(HandlerFrom<CalcDistanceFn, nuv::TOnCalcDistanceEvent>(F));
          },
          py::arg("Handler"),
          "Sets the distance of dmUserDef: Handler(sender, Row1, Row2) returns the distance (float).\n\n"
          "Args: Handler (callable or None).")
      .def("FillRandomUniform", &nuv::TMatrix::FillRandomUniform, py::arg("RangeLow"), py::arg("RangeHigh"),
           "Fills with uniform random numbers.\n\nArgs: RangeLow, RangeHigh (float).")
      .def("FillRandomGauss", &nuv::TMatrix::FillRandomGauss, py::arg("Mean"), py::arg("StdDev"),
           "Fills with normal random numbers.\n\nArgs: Mean, StdDev (float).")
      .def(
          "CopyFromVec",
          [](nuv::TMatrix& x, nuv::TDims Dim, const VectorArg& V, int First, int Last, int DC, int DR) {
            // The matrix is not resized here, since the vector is written into existing cells
            // starting at (DestCol, DestRow).
            x.CopyFromVec(Dim, V.get(), First, Last, DC, DR);
          },
          py::arg("Dim"), py::arg("VecSource"), py::arg("Source1stElem"), py::arg("SourceLastElem"), py::arg("DestCol"),
          py::arg("DestRow"),
          "Copies vector elements along a row (dimColumns) or down a column (dimRows) from (DestCol, DestRow).\n\n"
          "Args: Dim (TDims), VecSource (vector or array-like), Source1stElem, SourceLastElem, DestCol,\n"
          "DestRow (int).")
      .def(
          "LoadFromFile",
          [](nuv::TMatrix& x, const std::string& Name, bool Adjust, bool Auto) {
            // This three-argument overload keeps the shared rule: the size guard applies only when
            // AdjustMatrixSize is set.
            if (Adjust) CheckResizable(&x, "TMatrix");
            return x.LoadFromFile(Name, Adjust, Auto);
          },
          py::arg("FileName"), py::arg("AdjustMatrixSize"), py::arg("AutoDetect"),
          "Reads a matrix data file, or with AutoDetect a plain table of numbers.\n\n"
          "Args: FileName (str), AdjustMatrixSize, AutoDetect (bool).\nReturns: bool.")
      .def("SaveBinary", &nuv::TMatrix::SaveBinary, py::arg("FName"),
           "Writes the binary block file.\n\nArgs: FName (str).\nReturns: bool.")
      .def(
          "LoadBinary",
          [](nuv::TMatrix& x, const std::string& Name) {
            // A binary block file sets the size, so the guard is unconditional.
            CheckResizable(&x, "TMatrix");
            return x.LoadBinary(Name);
          },
          py::arg("FName"), "Reads a binary block file.\n\nArgs: FName (str).\nReturns: bool.")
      .def(
          "ReadBinaryHeader",
          [](const nuv::TMatrix& x, const std::string& Name) -> py::object {
            // C, R and ID are only output slots. The matrix itself is const here and is not
            // changed by reading the header.
            int C = 0, R = 0;
            std::string ID;
            // A header that cannot be read gives None, not a tuple of zeros.
            if (!x.ReadBinaryHeader(Name, C, R, ID)) return py::none();
            return NamedResult("BinaryHeader", {"NrColumns", "NrRows", "DataID"})(C, R, ID);
          },
          py::arg("FName"),
          "The header of a binary block file.\n\nArgs: FName (str).\n"
          "Returns: BinaryHeader(NrColumns, NrRows, DataID), or None when it cannot be read.")
      .def(
          "Invert", [](nuv::TMatrix& x) { return NoGIL({&x}, [&] { return x.Invert(); }); },
          "Inverts in place (LU with partial pivoting); honours AbortMathProc, reports progress.\n\n"
          "Returns: bool, False when not square, singular or aborted.")
      .def("Balance", &nuv::TMatrix::Balance, "Balances a square matrix in place.\n\nReturns: bool.")
      .def(
          "Square",
          [](nuv::TMatrix& x, double Norm) -> py::object {
            // Square writes A^T A / Norm into a fresh matrix and leaves self unchanged.
            auto Res = std::make_unique<nuv::TMatrix>();
            // A false result, which the docstring ties to AbortMathProc, returns None and frees
            // Res.
            if (!NoGIL({&x}, [&] { return x.Square(Res.get(), Norm); })) return py::none();
            return py::cast(std::move(Res));
          },
          py::arg("Norm"),
          "A^T A / Norm; honours AbortMathProc.\n\nArgs: Norm (float).\nReturns: a new TMatrix, or None when\n"
          "aborted.")
      .def(
          "Norm", [](const nuv::TMatrix& x, nuv::TNormType T) { return NoGIL({&x}, [&] { return x.Norm(T); }); },
          py::arg("nt"), "The matrix norm.\n\nArgs: nt (TNormType).\nReturns: float.")
      .def(
          "Determinant", [](const nuv::TMatrix& x) { return NoGIL({&x}, [&] { return x.Determinant(); }); },
          "The determinant by LU decomposition (0 when that fails).\n\nReturns: float.")
      .def(
          "LUdecomposition",
          [](const nuv::TMatrix& x) -> py::object {
            // L and U are separate new matrices that LUdecomposition fills. Both are freed
            // together if it fails.
            auto L = std::make_unique<nuv::TMatrix>(), U = std::make_unique<nuv::TMatrix>();
            if (!NoGIL({&x}, [&] { return x.LUdecomposition(L.get(), U.get()); })) return py::none();
            // Ownership of both factors moves into the named result, in the order MatL then MatU.
            return NamedResult("LUdecomposition", {"MatL", "MatU"})(std::move(L), std::move(U));
          },
          "Crout LU decomposition: MatL * MatU equals the matrix with its rows permuted.\n\n"
          "Returns: LUdecomposition(MatL, MatU), or None when not square or singular.")
      .def(
          "Histogram",
          [](const nuv::TMatrix& x, int LX, int LY, int HX, int HY, double FirstBin, double LastBin,
             double Width) -> py::object {
            // H is an empty TIntVector that Histogram sizes to the bin count. U, O and MaxCnt
            // start at 0 and are written by reference.
            auto H = std::make_unique<nuv::TIntVector>();
            int U = 0, O = 0, MaxCnt = 0;
            // Per the docstring, more than 500 bins or a width <= 0 makes Histogram return false
            // and this return None. For example, FirstBin 0, LastBin 10 and width 0.01 gives about
            // 1000 bins and is refused.
            if (!NoGIL({&x},
                       [&] { return x.Histogram(LX, LY, HX, HY, FirstBin, LastBin, Width, H.get(), U, O, MaxCnt); }))
              return py::none();
            // The fields follow the reference order: the counts vector, then the underflow and
            // overflow counts, then the largest bin count.
            return NamedResult("Histogram", {"Histo", "Underflow", "Overflow", "MaxCnt"})(std::move(H), U, O, MaxCnt);
          },
          py::arg("LoX"), py::arg("LoY"), py::arg("HiX"), py::arg("HiY"), py::arg("FirstBin"), py::arg("LastBin"),
          py::arg("BinWidth"),
          "Histogram of the block (X the column, Y the row).\n\n"
          "Returns: Histogram(Histo: TIntVector, Underflow, Overflow, MaxCnt), or None for more than 500\n"
          "bins or a width <= 0.")
      .def(
          "Correlate", [](const nuv::TMatrix& x, const MatrixArg& O) { return x.Correlate(O.get()); },
          py::arg("OtherMat"),
          "Correlation coefficient of all element pairs (same size, else MatrixError).\n\nReturns: float.")
      .def(
          "StandardizeColumns",
          [](nuv::TMatrix& x) {
            // Both vectors are sized to the column count, with a minimum of 1, before the call,
            // and StandardizeColumns fills one mean and one standard deviation per column.
            auto Mv = std::make_unique<nuv::TVector>(), Sv = std::make_unique<nuv::TVector>();
            Mv->Resize(std::max(x.NrOfColumns(), 1));
            Sv->Resize(std::max(x.NrOfColumns(), 1));
            NoGIL({&x}, [&] { x.StandardizeColumns(Mv.get(), Sv.get()); });
            return NamedResult("Standardized", {"Means", "StdDevs"})(std::move(Mv), std::move(Sv));
          },
          "Standardises every column (unchanged when its variance is 0).\n\n"
          "Returns: Standardized(Means, StdDevs) as TVectors.")
      .def(
          "StandardizeRows",
          [](nuv::TMatrix& x) {
            // Here the vectors are sized by the row count, because each row gets its own mean and
            // standard deviation.
            auto Mv = std::make_unique<nuv::TVector>(), Sv = std::make_unique<nuv::TVector>();
            Mv->Resize(std::max(x.NrOfRows(), 1));
            Sv->Resize(std::max(x.NrOfRows(), 1));
            NoGIL({&x}, [&] { x.StandardizeRows(Mv.get(), Sv.get()); });
            return NamedResult("Standardized", {"Means", "StdDevs"})(std::move(Mv), std::move(Sv));
          },
          "Standardises every row.\n\nReturns: Standardized(Means, StdDevs) as TVectors.")
      .def(
          "MeanCenterColumns",
          [](nuv::TMatrix& x) {
            // The means vector is not sized here, and unlike the Standardize methods this call
            // does not go through NoGIL.
            auto Mv = std::make_unique<nuv::TVector>();
            x.MeanCenterColumns(Mv.get());
            return Mv;
          },
          "Subtracts each column's mean.\n\nReturns: the means (TVector).")
      .def(
          "MeanCenterRows",
          [](nuv::TMatrix& x) {
            // This is the row counterpart of MeanCenterColumns, with the same unsized output
            // vector.
            auto Mv = std::make_unique<nuv::TVector>();
            x.MeanCenterRows(Mv.get());
            return Mv;
          },
          "Subtracts each row's mean.\n\nReturns: the means (TVector).")
      .def("DistanceOfObjects", &nuv::TMatrix::DistanceOfObjects, py::arg("Mode"), py::arg("obj1"), py::arg("obj2"),
           "Distance (similarity for dmJaccard, dmDice) of rows obj1 and obj2.\n\n"
           "Args: Mode (TDistMode), obj1, obj2 (int).\nReturns: float.")
      .def(
          "CalcDistMat",
          [](nuv::TMatrix& x, nuv::TDistMode Mode) {
            // D is sized n x n from the row count before the call, since distances are between
            // rows. For example, 4 rows give a 4 x 4 result.
            auto D = std::make_unique<nuv::TMatrix>();
            D->Resize(x.NrOfRows(), x.NrOfRows());
            NoGIL({&x}, [&] { x.CalcDistMat(Mode, D.get()); });
            return D;
          },
          py::arg("Mode"),
          "The distance matrix of the rows.\n\nArgs: Mode (TDistMode).\nReturns: a new n x n TMatrix.");
  // The shared methods are added after the TMatrix-specific ones, so LoadFromFile ends up with its
  // three-argument form first and the two-argument form from BindMatrixCommon second.
  BindMatrixCommon(c);

  // TIntMatrix shares TComponent as its base. Because its store may be sparse, no view of it is
  // offered.
  py::class_<nuv::TIntMatrix, nuv::TComponent> ic(
      m, "TIntMatrix",
      "Matrix of 32-bit integers addressed (column, row), dense or sparse.\n"
      "NumPy: a[r - 1, c - 1] is Elem(c, r); to_numpy() and from_numpy() always copy (the store may be sparse).");
  // The default matrix is dense; a sparse one comes from CreateSparse or ArrayToSparse.
  ic.def(py::init<>(), "A dense 1 x 1 matrix holding 0.")
      .def_static(
          "CreateSparse",
          [](int AllocBy) { return std::unique_ptr<nuv::TIntMatrix>(nuv::TIntMatrix::CreateSparse(nullptr, AllocBy)); },
          py::arg("AllocBy"),
          "A new sparse matrix that grows its entry list by AllocBy entries.\n\nReturns: TIntMatrix.")
      .def_static(
          "from_numpy", [](py::handle A) { return IntMatrixFromArray(A); }, py::arg("a"),
          "A new dense matrix holding a copy of the 2-D integer array-like a of shape (rows, columns).\n\n"
          "Returns: TIntMatrix.")
      .def(
          "to_numpy", [](const nuv::TIntMatrix& x) { return IntMatrixToArray(x); },
          "A copy of the elements as an int32 array of shape (NrOfRows, NrOfColumns).\n\nReturns: numpy.ndarray.")
      .def("__array__", &ArrayOf, py::arg("dtype") = py::none(), "numpy.asarray(m): a copy of the elements.")
      .def("IsSparse", &nuv::TIntMatrix::IsSparse, "Whether the store is sparse.\n\nReturns: bool.")
      .def("SparseNumElem", &nuv::TIntMatrix::SparseNumElem, "Entries of the sparse store.\n\nReturns: int.")
      .def(
          "ArrayToSparse",
          [](nuv::TIntMatrix& x, int AllocBy) {
            // Changing the store from dense to sparse goes through the size guard before
            // conversion.
            CheckResizable(&x, "TIntMatrix");
            x.ArrayToSparse(AllocBy);
          },
          py::arg("AllocBy"), "Converts a dense store to a sparse one.\n\nArgs: AllocBy (int).")
      .def(
          "SparseToArray",
          [](nuv::TIntMatrix& x) {
            // The conversion back to a dense store is guarded the same way.
            CheckResizable(&x, "TIntMatrix");
            x.SparseToArray();
          },
          "Converts a sparse store to a dense one.")
      .def("StoreSparseMat", &nuv::TIntMatrix::StoreSparseMat, py::arg("FileName"),
           "Writes the sparse file.\n\nArgs: FileName (str).\nReturns: bool.")
      .def(
          "LoadSparseMat",
          [](nuv::TIntMatrix& x, const std::string& Name) {
            // Reading a sparse file can change the size, so the guard is unconditional.
            CheckResizable(&x, "TIntMatrix");
            return x.LoadSparseMat(Name);
          },
          py::arg("FileName"), "Reads a sparse file.\n\nArgs: FileName (str).\nReturns: bool.");
  // The shared methods are bound last, as for TMatrix. Here they find no earlier LoadFromFile, so
  // theirs is the only one.
  BindMatrixCommon(ic);
}

}  // namespace nuvpy
