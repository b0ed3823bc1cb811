// File: python/src/vectors.cpp
// TComponent (the base of every class), TVector and TIntVector: elements, events,
// statistics, ordering, files and the NumPy conversions.
#include "common.h"

namespace nuvpy {

namespace {

// VectorTraits gathers everything that differs between the two bound vector classes: the element
// type, the argument wrapper accepted where another vector or an array-like is expected, the class
// name used in repr and resize errors, and the NumPy conversion functions. BindVectorCommon reads
// only through it, so binding another vector class needs only a new specialization.
template <class V>
struct VectorTraits;
// TVector holds doubles, so to_numpy views step by sizeof(double) and copies come out as float64,
// as the to_numpy docstring says.
template <>
struct VectorTraits<nuv::TVector> {
  using Elem = double;
  using Arg = VectorArg;
  // Name is a string literal with static storage, so lambdas in BindVectorCommon capture the
  // pointer by value and it stays valid while the module is loaded.
  static constexpr const char* Name = "TVector";
  static void Fill(nuv::TVector& V, py::handle A) { FillVector(V, A); }
  // From returns a unique_ptr, so from_numpy hands ownership of the newly built vector to Python.
  static std::unique_ptr<nuv::TVector> From(py::handle A) { return VectorFromArray(A); }
  // Copy serves to_numpy(copy=True); the array it returns does not share storage with the vector,
  // unlike the view path.
  static py::array Copy(const nuv::TVector& V) { return VectorToArray(V); }
};
// TIntVector holds int, which its docstring gives as 32-bit; views step by sizeof(int) and copies
// are int32.
template <>
struct VectorTraits<nuv::TIntVector> {
  using Elem = int;
  using Arg = IntVectorArg;
  static constexpr const char* Name = "TIntVector";
  static void Fill(nuv::TIntVector& V, py::handle A) { FillIntVector(V, A); }
  static std::unique_ptr<nuv::TIntVector> From(py::handle A) { return IntVectorFromArray(A); }
  static py::array Copy(const nuv::TIntVector& V) { return IntVectorToArray(V); }
};

// The members that TVector and TIntVector share (E: the element type).
template <class V>
void BindVectorCommon(py::class_<V, nuv::TComponent>& c) {
  using T = VectorTraits<V>;
  using E = typename T::Elem;
  using Arg = typename T::Arg;
  // N feeds __repr__, giving for example "TVector(NrOfElem=5)", and names the class in
  // CheckResizable's error.
  const char* N = T::Name;
  // The default constructor leaves one element equal to 0 with IsEmpty true, since a vector never
  // has fewer than one element.
  c.def(py::init<>(), "A vector of one element 0 (IsEmpty true).")
      .def_static(
          "from_numpy", [](py::handle A) { return T::From(A); }, py::arg("a"),
          "A new vector holding a copy of the 1-D array-like a (at least one element).\n\n"
          "Args: a (array-like).\nReturns: a new vector; element i is a[i - 1].")
      .def(
          "to_numpy",
          [](py::object Self, bool Copy) -> py::array {
            // Self arrives as py::object rather than V& so that MakeView receives the Python owner
            // and the view can keep the vector alive; the cast recovers the C++ reference from it.
            V& v = Self.cast<V&>();
            if (Copy) return T::Copy(v);
            // The view has shape (NrOfElem,) and a stride of one element, so it covers Data()
            // contiguously: a 5-element TVector gives shape (5,) with stride 8 where double is 8
            // bytes. Writes through it bypass SetElem, which is why no OnChange fires for them.
            return MakeView<E>(Self, &v, v.Data(), {v.NrOfElem()}, {static_cast<py::ssize_t>(sizeof(E))});
          },
          py::arg("copy") = false,
          "The elements as a 1-D NumPy array: a[i - 1] is Elem(i).\n\n"
          "Args: copy (bool): False (default) gives a writable view of the vector's storage without a copy;\n"
          "  the view keeps the vector alive, writes through it raise no OnChange, and while it exists\n"
          "  any resize of the vector raises BufferError. True gives an independent copy.\n"
          "Returns: numpy.ndarray (float64 for TVector, int32 for TIntVector).")
      .def("__array__", &ArrayOf, py::arg("dtype") = py::none(),
           "numpy.asarray(v): a view of the elements (see to_numpy).")
      .def("__len__", &V::NrOfElem, "The number of elements.")
      .def("__repr__", [N](const V& v) { return std::string(N) + "(NrOfElem=" + std::to_string(v.NrOfElem()) + ")"; })
      .def("NrOfElem", &V::NrOfElem, "The number of elements (at least 1).\n\nReturns: int.")
      .def(
          "SetNrOfElem",
          [N](V& v, int NE) {
            // CheckResizable runs before each size change (here, in Resize, Clone and LoadFromFile
            // with resizing) so that a resize is refused with BufferError while a to_numpy view
            // exists, instead of leaving that view on storage the resize may replace.
            CheckResizable(&v, N);
            v.SetNrOfElem(NE);
          },
          py::arg("NE"), "Resizes to NE elements (NE <= 0 is ignored); survivors keep their values.\n\nArgs: NE (int).")
      .def(
          "Resize",
          [N](V& v, int NE) {
            CheckResizable(&v, N);
            // The C++ result is passed back, so NE <= 0 yields False; unlike SetNrOfElem, new
            // elements start at 0 and OnChange fires.
            return v.Resize(NE);
          },
          py::arg("NE"),
          "Resizes to NE elements; new elements are 0, OnChange fires.\n\nArgs: NE (int).\n"
          "Returns: bool, False for NE <= 0.")
      .def("IsEmpty", &V::IsEmpty, "The IsEmpty flag (set by the application).\n\nReturns: bool.")
      .def("SetIsEmpty", &V::SetIsEmpty, py::arg("Value"), "Sets the IsEmpty flag.\n\nArgs: Value (bool).")
      .def("Elem", &V::Elem, py::arg("Index"),
           "Element Index (1-based); 0 outside 1..NrOfElem.\n\nArgs: Index (int).\nReturns: the value.")
      .def("SetElem", &V::SetElem, py::arg("Index"), py::arg("Value"),
           "Sets element Index (1-based; ignored outside), firing OnChange.\n\nArgs: Index (int), Value.")
      .def("Leng", &V::Leng, "The Euclidean length.\n\nReturns: float.")
      .def(
          "OnChange", [](const V& v) { return PyFn::Callable<NotifyFn>(v.OnChange()); },
          "The change handler, or None.\n\nReturns: callable(sender) or None.")
      .def(
          "SetOnChange", [](V& v, py::object F) { v.SetOnChange(HandlerFrom<NotifyFn, nuv::TNotifyEvent>(F)); },
          py::arg("Handler"),
          "Sets the change handler, called as Handler(sender) after each change (None removes it).\n\n"
          "Args: Handler (callable or None).")
      .def(
          "OnSortExchange", [](const V& v) { return PyFn::Callable<SortExchgFn>(v.OnSortExchange()); },
          "The sort-exchange handler, or None.\n\nReturns: callable or None.")
      .def(
          "SetOnSortExchange",
          [](V& v, py::object F) { v.SetOnSortExchange(HandlerFrom<SortExchgFn, nuv::TSortExchgEvent>(F)); },
          py::arg("Handler"),
          "Sets the handler called as Handler(sender, ExchgWhat, Index1, Index2, First, Last) for every\n"
          "exchange of a sort (None removes it).\n\nArgs: Handler (callable or None).")
      .def("Changed", &V::Changed, "Fires OnChange.")
      .def(
          "MakeValidElemRange",
          [](const V& v, int Lo, int Hi) {
            // Lo and Hi are lambda copies that MakeValidElemRange rewrites in place, so the tuple
            // returns the adjusted pair: on a 10-element vector (0, 0) becomes (1, 10) and (12, 3)
            // is clamped and ordered to (3, 10).
            v.MakeValidElemRange(Lo, Hi);
            return py::make_tuple(Lo, Hi);
          },
          py::arg("LowElem"), py::arg("HighElem"),
          "The range rule: (0, 0) is 1..N, other bounds are clamped into 1..N and ordered.\n\n"
          "Args: LowElem, HighElem (int).\nReturns: (LowElem, HighElem).")
      .def("CRCofData", &V::CRCofData, "The check sum of the elements.\n\nReturns: str of hexadecimal digits.")
      .def(
          "Clone",
          [N](V& v, const Arg& Src) {
            // Clone takes on the source's size, so it goes through the resize check; CopyFrom
            // below keeps this vector's size and skips positions outside it, so it needs none. Arg
            // accepts a vector or an array-like, and get() yields what the C++ method takes.
            CheckResizable(&v, N);
            v.Clone(Src.get());
          },
          py::arg("VecSource"), "Copies size and elements of VecSource.\n\nArgs: VecSource (vector or array-like).")
      .def(
          "CopyFrom", [](V& v, const Arg& Src, int Lo, int Hi, int Dest) { v.CopyFrom(Src.get(), Lo, Hi, Dest); },
          py::arg("VecSource"), py::arg("SourceElemLo"), py::arg("SourceElemHi"), py::arg("DestElem"),
          "Copies source elements Lo..Hi to DestElem.. (positions outside this vector are skipped).\n\n"
          "Args: VecSource (vector or array-like), SourceElemLo, SourceElemHi, DestElem (int).")
      .def("Fill", &V::Fill, py::arg("Value"), "Sets every element to Value.\n\nArgs: Value.")
      .def("Clear", &V::Clear, "Sets every element to 0.")
      .def("AbsVal", &V::AbsVal, "Replaces every element by its absolute value.")
      .def(
          "Sum", [](const V& v, int Lo, int Hi) { return NoGIL({&v}, [&] { return v.Sum(Lo, Hi); }); },
          py::arg("LowElem") = 0, py::arg("HighElem") = 0,
          "Sum of the range ((0, 0): all elements).\n\nArgs: LowElem, HighElem (int).\nReturns: the sum.")
      .def(
          "MeanVar",
          [](const V& v, int Lo, int Hi) {
            // The statistic runs inside NoGIL, which is given the vector it reads, and the lambda
            // touches only v and the C++ locals; the Python result is built by NamedResult only
            // after NoGIL returns. The other statistics below follow the same pattern.
            double M = 0, Var = 0;
            NoGIL({&v}, [&] { v.MeanVar(Lo, Hi, M, Var); });
            // NamedResult gives a result named MeanVar with the fields Mean and Variance, as the
            // docstring shows, so callers can index it or use the field names.
            return NamedResult("MeanVar", {"Mean", "Variance"})(M, Var);
          },
          py::arg("LowElem") = 0, py::arg("HighElem") = 0,
          "Mean and sample variance (n - 1) of the range; the variance is 1 for fewer than 3 values.\n\n"
          "Args: LowElem, HighElem (int).\nReturns: MeanVar(Mean, Variance).")
      .def(
          "GeometricMean",
          [](const V& v, int Lo, int Hi) { return NoGIL({&v}, [&] { return v.GeometricMean(Lo, Hi); }); },
          py::arg("LowElem") = 0, py::arg("HighElem") = 0,
          "Geometric mean of the range (0 when an element is 0; VectorError for a negative one).\n\n"
          "Args: LowElem, HighElem (int).\nReturns: float.")
      .def(
          "HarmonicMean",
          [](const V& v, int Lo, int Hi) { return NoGIL({&v}, [&] { return v.HarmonicMean(Lo, Hi); }); },
          py::arg("LowElem") = 0, py::arg("HighElem") = 0,
          "Harmonic mean of the range (VectorError for an element <= 0).\n\n"
          "Args: LowElem, HighElem (int).\nReturns: float.")
      .def(
          "SkewKurt",
          [](const V& v, int Lo, int Hi) {
            double S = 0, K = 0;
            NoGIL({&v}, [&] { v.SkewKurt(Lo, Hi, S, K); });
            // SkewKurt and SkewKurtSample return the same result name and fields; only the C++
            // formula behind them differs.
            return NamedResult("SkewKurt", {"Skewness", "Kurtosis"})(S, K);
          },
          py::arg("LowElem") = 0, py::arg("HighElem") = 0,
          "Skewness and excess kurtosis of the range (deviations over the sample standard deviation).\n\n"
          "Args: LowElem, HighElem (int).\nReturns: SkewKurt(Skewness, Kurtosis).")
      .def(
          "SkewKurtSample",
          [](const V& v, int Lo, int Hi) {
            double S = 0, K = 0;
            NoGIL({&v}, [&] { v.SkewKurtSample(Lo, Hi, S, K); });
            return NamedResult("SkewKurt", {"Skewness", "Kurtosis"})(S, K);
          },
          py::arg("LowElem") = 0, py::arg("HighElem") = 0,
          "Skewness and excess kurtosis with the small-sample corrections.\n\n"
          "Args: LowElem, HighElem (int).\nReturns: SkewKurt(Skewness, Kurtosis).")
      .def(
          "MinMax",
          [](const V& v, int Lo, int Hi) {
            // Mn and Mx have the element type, so a TIntVector reports int extremes and a TVector
            // float ones, while the indices are always int. Value-initialising them gives defined
            // values before MinMax writes them.
            E Mn{}, Mx{};
            int MnIx = 0, MxIx = 0;
            NoGIL({&v}, [&] { v.MinMax(Lo, Hi, Mn, Mx, MnIx, MxIx); });
            return NamedResult("MinMax", {"Minimum", "Maximum", "MinIx", "MaxIx"})(Mn, Mx, MnIx, MxIx);
          },
          py::arg("LowElem") = 0, py::arg("HighElem") = 0,
          "Extremes of the range and their first indices.\n\n"
          "Args: LowElem, HighElem (int).\nReturns: MinMax(Minimum, Maximum, MinIx, MaxIx).")
      .def(
          "Quartiles",
          [](const V& v, int Lo, int Hi) {
            // The quartiles are double even for TIntVector because they are interpolated at (n +
            // 1) p: for the values 1..4 (n = 4), Q2 falls at position 2.5, halfway between 2 and
            // 3, giving 2.5.
            double Q1 = 0, Q2 = 0, Q3 = 0;
            NoGIL({&v}, [&] { v.Quartiles(Lo, Hi, Q1, Q2, Q3); });
            return NamedResult("Quartiles", {"Q1", "Q2", "Q3"})(Q1, Q2, Q3);
          },
          py::arg("LowElem") = 0, py::arg("HighElem") = 0,
          "Quartiles of the range, interpolated at (n + 1) p.\n\n"
          "Args: LowElem, HighElem (int).\nReturns: Quartiles(Q1, Q2, Q3).")
      .def(
          "Percentile",
          [](const V& v, double Prob, int Lo, int Hi) {
            // Prob is a percentage from 0 to 100, not a fraction, so the median is Percentile(50).
            return NoGIL({&v}, [&] { return v.Percentile(Prob, Lo, Hi); });
          },
          py::arg("Prob"), py::arg("LowElem") = 0, py::arg("HighElem") = 0,
          "The Prob percentile (0..100) of the range, interpolated at (n - 1) Prob / 100.\n\n"
          "Args: Prob (float), LowElem, HighElem (int).\nReturns: float.")
      .def(
          "Mode", [](const V& v, int Lo, int Hi) { return NoGIL({&v}, [&] { return v.Mode(Lo, Hi); }); },
          py::arg("LowElem") = 0, py::arg("HighElem") = 0,
          "The most frequent value of the range (the smallest of equally frequent ones).\n\n"
          "Args: LowElem, HighElem (int).\nReturns: the value.")
      .def(
          "DotProduct", [](const V& v, const Arg& O) { return v.DotProduct(O.get()); }, py::arg("OtherVec"),
          "Dot product with OtherVec (same size, else VectorError).\n\n"
          "Args: OtherVec (vector or array-like).\nReturns: the sum of products.")
      .def(
          "Correlate", [](const V& v, const Arg& O, int Shift) { return v.Correlate(O.get(), Shift); },
          py::arg("OtherVec"), py::arg("ElemShift"),
          "Sum over k of self[k] * other[k + ElemShift] (other positions outside give 0).\n\n"
          "Args: OtherVec (vector or array-like), ElemShift (int).\nReturns: the sum.")
      .def(
          "EuclideanDistance", [](const V& v, const Arg& O) { return v.EuclideanDistance(O.get()); },
          py::arg("OtherVec"),
          "Euclidean distance to OtherVec (same size, else VectorError).\n\n"
          "Args: OtherVec (vector or array-like).\nReturns: float.")
      .def("Find", &V::Find, py::arg("LowElem"), py::arg("HighElem"), py::arg("Value"),
           "Index of the element of the range closest to Value (the lowest on ties).\n\n"
           "Args: LowElem, HighElem (int), Value.\nReturns: int.")
      .def("FindInSortedVector", &V::FindInSortedVector, py::arg("Ascending"), py::arg("Value"),
           "Bisection in a sorted vector: the index of Value or of the closer neighbour.\n\n"
           "Args: Ascending (bool), Value.\nReturns: int.")
      .def(
          "Add", [](V& v, const Arg& O) { v.Add(O.get()); }, py::arg("OtherVec"),
          "Adds OtherVec element by element (same size, else VectorError).\n\nArgs: OtherVec.")
      .def(
          "Subtract", [](V& v, const Arg& O) { v.Subtract(O.get()); }, py::arg("OtherVec"),
          "Subtracts OtherVec element by element (same size, else VectorError).\n\nArgs: OtherVec.")
      .def("SMult", &V::SMult, py::arg("Scalar"), "Multiplies every element by Scalar.\n\nArgs: Scalar.")
      .def(
          "SortElems", [](V& v, bool Asc, int First, int Last) { NoGIL({&v}, [&] { v.SortElems(Asc, First, Last); }); },
          py::arg("Ascending") = true, py::arg("RangeFirst") = 0, py::arg("RangeLast") = 0,
          "Comb sort of the range ((0, 0): all), one OnSortExchange per exchange, OnChange at the end.\n\n"
          "Args: Ascending (bool), RangeFirst, RangeLast (int).")
      .def("Mirror", &V::Mirror, "Reverses the order of the elements.")
      .def("ShuffleElems", &V::ShuffleElems, "Shuffles the elements (reseeds the uniform generator from the clock).")
      .def(
          "LoadFromFile",
          [N](V& v, const std::string& Name, bool Adjust) {
            // The check applies only when AdjustVectorSize allows a resize; without it the file is
            // read into the current size, which is allowed while a view exists.
            if (Adjust) CheckResizable(&v, N);
            return v.LoadFromFile(Name, Adjust);
          },
          py::arg("FileName"), py::arg("AdjustVectorSize"),
          "Reads a vector text file (header line 'First Last', one value per line).\n\n"
          "Args: FileName (str), AdjustVectorSize (bool): resize to the file's last index.\n"
          "Returns: bool, False when the file cannot be read or does not fit.");
}

}  // namespace

// TComponent is registered first because pybind11 needs a base class registered before any class
// that names it. TIntegMethod must precede TVector because the Integrate default imSimpson is
// converted to a Python object when that def runs.
void InitVectors(py::module_& m) {
  py::class_<nuv::TComponent>(m, "TComponent", "Base of the library's classes: a named component.")
      .def("Name", &nuv::TComponent::Name, "The component's name (used in messages).\n\nReturns: str.")
      .def("SetName", &nuv::TComponent::SetName, py::arg("NewName"), "Sets the name.\n\nArgs: NewName (str).")
      .def("ClassName", &nuv::TComponent::ClassName, "The library class name.\n\nReturns: str.");

  // export_values also places imSimple, imTrapezoidal and imSimpson at module level, beside
  // TIntegMethod.imSimpson.
  py::enum_<nuv::TIntegMethod>(m, "TIntegMethod", "Integration rules of TVector.Integrate.")
      .value("imSimple", nuv::TIntegMethod::imSimple)
      .value("imTrapezoidal", nuv::TIntegMethod::imTrapezoidal)
      .value("imSimpson", nuv::TIntegMethod::imSimpson)
      .export_values();

  // The class object is kept in v so that the shared members from BindVectorCommon and the
  // TVector-only ones below land on the same Python class.
  py::class_<nuv::TVector, nuv::TComponent> v(
      m, "TVector",
      "Vector of doubles, 1-based, at least one element, with change and sort-exchange events.\n"
      "TVector.from_numpy(a) copies an array in; v.to_numpy() views the storage (no copy).");
  BindVectorCommon(v);
  // SetLeng scales so that Leng() then returns Value: (3, 4) has length 5, and SetLeng(10) makes
  // it (6, 8).
  v.def(
       "SetLeng", [](nuv::TVector& x, double L) { x.SetLeng(L); }, py::arg("Value"),
       "Scales to length Value (VectorError for a zero vector).\n\nArgs: Value (float).")
      .def("FillRandomUniform", &nuv::TVector::FillRandomUniform, py::arg("RangeLow"), py::arg("RangeHigh"),
           "Fills with uniform random numbers in [RangeLow, RangeHigh).\n\nArgs: RangeLow, RangeHigh (float).")
      .def("FillRandomGauss", &nuv::TVector::FillRandomGauss, py::arg("Mean"), py::arg("StdDev"),
           "Fills with normal random numbers.\n\nArgs: Mean, StdDev (float).")
      .def("MeanCenter", &nuv::TVector::MeanCenter,
           "Subtracts the mean from every element (no OnChange).\n\nReturns: the mean.")
      .def(
          "Standardize",
          [](nuv::TVector& x) {
            // M and S come back through references and describe the values before standardising,
            // so the original scale can be restored as x * StdDev + Mean.
            double M = 0, S = 0;
            x.Standardize(M, S);
            return NamedResult("Standardize", {"Mean", "StdDev"})(M, S);
          },
          "Standardises to mean 0 and standard deviation 1 (unchanged when the deviation is 0).\n\n"
          "Returns: Standardize(Mean, StdDev) of the original values.")
      .def(
          "QNormalize",
          [](nuv::TVector& x, double Ref) {
            // Median and QuantDiff are returned so the caller can map normalised values back as x
            // * QuantDiff + Median.
            double Med = 0, QD = 0;
            NoGIL({&x}, [&] { x.QNormalize(Ref, Med, QD); });
            return NamedResult("QNormalize", {"Median", "QuantDiff"})(Med, QD);
          },
          py::arg("RefQuant"),
          "Robust normalisation (x - median) / |median - RefQuant percentile|.\n\n"
          "Args: RefQuant (float, percent).\nReturns: QNormalize(Median, QuantDiff).")
      .def(
          "Histogram",
          [](const nuv::TVector& x, int First, int Last, double FirstBin, double LastBin, double Width) -> py::object {
            // H is created here and its ownership moves into the Histo field of the result, so
            // Python owns the histogram vector; when Histogram fails, H is destroyed on return and
            // None is given instead.
            auto H = std::make_unique<nuv::TIntVector>();
            int U = 0, O = 0, MaxCnt = 0;
            // Per the docstring, Ok is false for more than 500 bins or a width <= 0; lower edges 0
            // and 10 with width 2 give bins at 0, 2, ..., 10, that is six bins.
            const bool Ok =
                NoGIL({&x}, [&] { return x.Histogram(First, Last, FirstBin, LastBin, Width, H.get(), U, O, MaxCnt); });
            if (!Ok) return py::none();
            return NamedResult("Histogram", {"Histo", "Underflow", "Overflow", "MaxCnt"})(std::move(H), U, O, MaxCnt);
          },
          py::arg("FirstElem"), py::arg("LastElem"), py::arg("FirstBin"), py::arg("LastBin"), py::arg("BinWidth"),
          "Histogram of elements FirstElem..LastElem; FirstBin and LastBin are the lower edges of the\n"
          "first and last bin.\n\nArgs: FirstElem, LastElem (int), FirstBin, LastBin, BinWidth (float).\n"
          "Returns: Histogram(Histo: TIntVector, Underflow, Overflow, MaxCnt), or None for more than 500\n"
          "bins or a width <= 0.")
      .def(
          "Integrate",
          [](const nuv::TVector& x, double Lo, double Hi, nuv::TIntegMethod M) { return x.Integrate(Lo, Hi, M); },
          py::arg("BoundLow"), py::arg("BoundHigh"), py::arg("Method") = nuv::TIntegMethod::imSimpson,
          "Integral of the samples (element k at abscissa k) between the bounds.\n\n"
          "Args: BoundLow, BoundHigh (float), Method (TIntegMethod).\nReturns: float.")
      .def(
          "StoreOnFile",
          [](const nuv::TVector& x, int First, int Last, int Precision, const std::string& Name) {
            return x.StoreOnFile(First, Last, Precision, Name);
          },
          py::arg("FirstElem"), py::arg("LastElem"), py::arg("Precision"), py::arg("FileName"),
          "Writes a vector text file.\n\nArgs: FirstElem, LastElem, Precision (int: decimals 0..20, -1 or -2\n"
          "scientific), FileName (str).\nReturns: bool, False when the file cannot be created.")
      .def(
          "LoadFromFile",
          [](nuv::TVector& x, const std::string& Name, bool Adjust, bool Auto) {
            // Defining LoadFromFile again adds a second pybind11 overload on TVector: calls with
            // three arguments reach this version, calls with two reach the shared one from
            // BindVectorCommon. The class name is written out because no N is in scope here.
            if (Adjust) CheckResizable(&x, "TVector");
            return x.LoadFromFile(Name, Adjust, Auto);
          },
          py::arg("FileName"), py::arg("AdjustVectorSize"), py::arg("AutoDetect"),
          "Reads a vector text file, or with AutoDetect a headerless file of numbers.\n\n"
          "Args: FileName (str), AdjustVectorSize, AutoDetect (bool).\nReturns: bool.");

  // TIntVector gets the shared members plus its own integer Histogram and StoreOnFile, but none of
  // TVector's float-only ones such as Integrate or Standardize.
  py::class_<nuv::TIntVector, nuv::TComponent> iv(
      m, "TIntVector",
      "Vector of 32-bit integers, 1-based; integer results wrap modulo 2**32.\n"
      "TIntVector.from_numpy(a) copies integer arrays in; to_numpy() views the storage (no copy).");
  BindVectorCommon(iv);
  iv.def(
        "Histogram",
        [](const nuv::TIntVector& x, int First, int Last, int FirstBin, int LastBin, int Width) {
          auto H = std::make_unique<nuv::TIntVector>();
          int U = 0, O = 0, MaxCnt = 0;
          // Per the docstring, failures surface as VectorError, so unlike the TVector version this
          // one never returns None.
          NoGIL({&x}, [&] { x.Histogram(First, Last, FirstBin, LastBin, Width, H.get(), U, O, MaxCnt); });
          return NamedResult("Histogram", {"Histo", "Underflow", "Overflow", "MaxCnt"})(std::move(H), U, O, MaxCnt);
        },
        py::arg("FirstElem"), py::arg("LastElem"), py::arg("FirstBin"), py::arg("LastBin"), py::arg("BinWidth"),
        "Integer histogram of elements FirstElem..LastElem (VectorError for 0 or more than 500 bins).\n\n"
        "Args: FirstElem, LastElem, FirstBin, LastBin, BinWidth (int).\n"
        "Returns: Histogram(Histo: TIntVector, Underflow, Overflow, MaxCnt).")
      .def("StoreOnFile", &nuv::TIntVector::StoreOnFile, py::arg("FirstElem"), py::arg("LastElem"), py::arg("FileName"),
           "Writes an integer vector text file.\n\nArgs: FirstElem, LastElem (int), FileName (str).\n"
           "Returns: bool.");
}

}  // namespace nuvpy
