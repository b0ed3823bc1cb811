// File: python/src/arrays.cpp
// TMat3D and TMat4D: three- and four-dimensional arrays of doubles. NumPy axes are
// (row, column, layer[, time slot]), so that a[r - 1, c - 1, l - 1] is Elem(c, r, l)
// as for TMatrix; to_numpy() is a strided view of the storage.
#include <cstring>

#include "common.h"

namespace nuvpy {

namespace {

// The array-like as a float64 array with the given axes order copied contiguously:
// Order "C" or "F" after swapping the first two axes (row, column -> column, row).
py::array StoreOrder(py::handle A, int NDim, const char* What, const char* Order) {
  // numpy is imported at call time. asarray converts any array-like to float64, and the checks
  // below run on the converted array.
  py::module_ Np = py::module_::import("numpy");
  py::array Arr = Np.attr("asarray")(A, "float64");
  if (Arr.ndim() != NDim) {
    throw py::value_error(std::string(What) + ": expected a " + std::to_string(NDim) + "-dimensional array");
  }
  for (int k = 0; k < NDim; ++k) {
    // The upper bound is the largest int, so the static_cast<int> extents later passed to Resize
    // stay exact; zero extents are rejected as well.
    if (Arr.shape(k) < 1 || Arr.shape(k) > 2147483647) {
      throw py::value_error(std::string(What) + ": every extent must be between 1 and 2147483647");
    }
  }
  // swapaxes puts the column axis first, and require copies into the requested order only when the
  // swapped array does not already have it. The result matches the storage the views below
  // address, so Fill3D and Fill4D copy it with one memcpy.
  return Np.attr("require")(Np.attr("swapaxes")(Arr, 0, 1), "float64", Order);
}

void Fill3D(nuv::TMat3D& M, py::handle A) {
  // For extents NX, NY and NZ, C order puts the 0-based element (c, r, l) at (c * NY + r) * NZ +
  // l; with NY = 3 and NZ = 4, element (1, 0, 0) sits at 12.
  py::array S = StoreOrder(A, 3, "TMat3D", "C");  // (column, row, layer), layer fastest
  // The input is converted and checked before the resizability check, so a malformed array raises
  // ValueError whatever the state of M.
  CheckResizable(&M, "TMat3D");
  // Extents come from the swapped array, so shape(0) is the column count.
  M.Resize(static_cast<int>(S.shape(0)), static_cast<int>(S.shape(1)), static_cast<int>(S.shape(2)));
  // Copies the product of the extents in doubles, relying on Resize having given M exactly that
  // many elements.
  std::memcpy(M.Data(), S.data(), static_cast<size_t>(S.size()) * sizeof(double));
}

void Fill4D(nuv::TMat4D& M, py::handle A) {
  // F order puts the 0-based element (c, r, l, t) at c + r * NX + l * NX * NY + t * NX * NY * NZ;
  // with NX = 2 and NY = 3, element (1, 2, 0, 0) sits at 5.
  py::array S = StoreOrder(A, 4, "TMat4D", "F");  // (column, row, layer, slot), column fastest
  // As in Fill3D, the check comes only after the input has been converted.
  CheckResizable(&M, "TMat4D");
  M.Resize(static_cast<int>(S.shape(0)), static_cast<int>(S.shape(1)), static_cast<int>(S.shape(2)),
           static_cast<int>(S.shape(3)));
  // The F-order buffer already has columns fastest, so one copy fills the array as in Fill3D.
  std::memcpy(M.Data(), S.data(), static_cast<size_t>(S.size()) * sizeof(double));
}

// Shape and strides are rebuilt from M's current extents on each call.
py::array View3D(py::object Self, bool Copy) {
  nuv::TMat3D& M = Self.cast<nuv::TMat3D&>();
  // The extents are read as py::ssize_t so that the stride products are formed in that type.
  const py::ssize_t D = sizeof(double), NX = M.NrOfColumns(), NY = M.NrOfRows(), NZ = M.NrOfLayers();
  // The shape lists rows before columns to match NumPy, while the strides follow the column-first
  // storage: a row step is NZ doubles and a column step is NY * NZ.
  py::array V = MakeView<double>(Self, &M, M.Data(), {NY, NX, NZ}, {NZ * D, NY * NZ * D, D});
  // With Copy, numpy copies the view into an array that no longer shares M's storage; without it,
  // writes to V change M directly.
  return Copy ? py::array(V.attr("copy")()) : V;
}

py::array View4D(py::object Self, bool Copy) {
  nuv::TMat4D& M = Self.cast<nuv::TMat4D&>();
  const py::ssize_t D = sizeof(double), NX = M.NrOfColumns(), NY = M.NrOfRows(), NZ = M.NrOfLayers(),
                    NT = M.NrOfTimeSlots();
  // Here columns are the fastest axis: a column step is one double, a row step NX, a layer NX * NY
  // and a time slot NX * NY * NZ.
  py::array V = MakeView<double>(Self, &M, M.Data(), {NY, NX, NZ, NT}, {NX * D, D, NX * NY * D, NX * NY * NZ * D});
  return Copy ? py::array(V.attr("copy")()) : V;
}

// The to_numpy bindings of both TMat3D and TMat4D use this docstring.
const char* const ToNumpyDoc =
    "The elements as a float64 array with axes (row, column, layer[, time slot]).\n\n"
    "Args: copy (bool): False (default) gives a writable strided view of the storage without a copy;\n"
    "  the view keeps the array alive, writes through it raise no OnChange, and while it exists any\n"
    "  resize raises BufferError. True gives an independent copy.\nReturns: numpy.ndarray.";

}  // namespace

// Both classes name nuv::TComponent as their base, which pybind11 needs to be registered before
// these definitions run.
void InitArrays(py::module_& m) {
  using M3 = nuv::TMat3D;
  // Python sees TMat3D as a TComponent subclass. The NumPy axis order in the docstring is row
  // first, unlike the column-first arguments of Elem.
  py::class_<M3, nuv::TComponent>(m, "TMat3D",
                                  "Three-dimensional array of doubles addressed (column, row, layer), 1-based.\n"
                                  "NumPy: a[r - 1, c - 1, l - 1] is Elem(c, r, l).")
      .def(py::init<>(), "A 1 x 1 x 1 array holding 0.")
      .def_static(
          "from_numpy",
          [](py::handle A) {
            // The unique_ptr passes ownership of the new array to Python; if Fill3D throws, the
            // array is freed before anything is returned.
            auto M = std::make_unique<M3>();
            Fill3D(*M, A);
            return M;
          },
          py::arg("a"), "A new array holding a copy of the 3-D array-like a (axes row, column, layer).")
      .def("to_numpy", &View3D, py::arg("copy") = false, ToNumpyDoc)
      .def("__array__", &ArrayOf, py::arg("dtype") = py::none(), "numpy.asarray(m): a view (see to_numpy).")
      .def_property_readonly(
          "shape", [](const M3& x) { return py::make_tuple(x.NrOfRows(), x.NrOfColumns(), x.NrOfLayers()); },
          "(NrOfRows, NrOfColumns, NrOfLayers).")
      .def("NrOfColumns", &M3::NrOfColumns, "Columns.\n\nReturns: int.")
      .def("NrOfRows", &M3::NrOfRows, "Rows.\n\nReturns: int.")
      .def("NrOfLayers", &M3::NrOfLayers, "Layers.\n\nReturns: int.")
      .def(
          "Resize",
          [](M3& x, int Nc, int Nr, int Nl) {
            // The resizability check comes before Resize, so a refusal leaves the size unchanged.
            CheckResizable(&x, "TMat3D");
            return x.Resize(Nc, Nr, Nl);
          },
          py::arg("Nc"), py::arg("Nr"), py::arg("Nl"),
          "Resizes (every extent at least 1; the overlap keeps its values).\n\nReturns: bool.")
      .def("Elem", &M3::Elem, py::arg("Nx"), py::arg("Ny"), py::arg("Nz"),
           "Element (column, row, layer); 0 outside.\n\nReturns: float.")
      .def("SetElem", &M3::SetElem, py::arg("Nx"), py::arg("Ny"), py::arg("Nz"), py::arg("Value"),
           "Sets an element (ignored outside).")
      .def("DataID", &M3::DataID, "The data identifier.\n\nReturns: str.")
      .def("SetDataID", &M3::SetDataID, py::arg("Value"), "Sets the data identifier.")
      .def(
          "OnChange", [](const M3& x) { return PyFn::Callable<NotifyFn>(x.OnChange()); },
          "The change handler, or None.")
      .def(
          "SetOnChange", [](M3& x, py::object F) { x.SetOnChange(HandlerFrom<NotifyFn, nuv::TNotifyEvent>(F)); },
          py::arg("Handler"), "Sets the change handler Handler(sender) (None removes it).")
      .def("Fill", &M3::Fill, py::arg("value"), "Sets every element.")
      .def("FillRandomUniform", &M3::FillRandomUniform, py::arg("RangeLow"), py::arg("RangeHigh"),
           "Fills with uniform random numbers.")
      .def("FillRandomGauss", &M3::FillRandomGauss, py::arg("Mean"), py::arg("StdDev"),
           "Fills with normal random numbers.")
      .def(
          "Clone",
          [](M3& x, const M3& Src) {
            // Clone takes MatSource's size, so it is checked like Resize.
            CheckResizable(&x, "TMat3D");
            x.Clone(&Src);
          },
          py::arg("MatSource"), "Copies size and values of MatSource.")
      .def(
          "CopyLayerToMatrix",
          [](const M3& x, int LC, int HC, int LR, int HR, int Layer) {
            // A fresh TMatrix receives the block and is returned as a new Python-owned object.
            auto D = std::make_unique<nuv::TMatrix>();
            x.CopyLayerToMatrix(D.get(), LC, HC, LR, HR, Layer);
            return D;
          },
          py::arg("LowCol"), py::arg("HighCol"), py::arg("LowRow"), py::arg("HighRow"), py::arg("Layer"),
          "A block of one layer as a new TMatrix (MatrixError for a layer outside).\n\nReturns: TMatrix.")
      .def(
          "CopyMatrixToLayer",
          [](M3& x, const MatrixArg& S, int LC, int HC, int LR, int HR, int Layer, int DC, int DR) {
            // Unlike the bindings that can change the size, this one makes no resizability check.
            x.CopyMatrixToLayer(S.get(), LC, HC, LR, HR, Layer, DC, DR);
          },
          py::arg("SrcMat"), py::arg("SrcLowCol"), py::arg("SrcHighCol"), py::arg("SrcLowRow"), py::arg("SrcHighRow"),
          py::arg("Layer"), py::arg("LayLowCol"), py::arg("LayLowRow"),
          "Copies a block of SrcMat into a layer from (LayLowCol, LayLowRow).")
      .def(
          "MinMax",
          [](const M3& x, int LC, int HC, int LR, int HR, int LL, int HL) {
            // Zero bounds are the defaults. The results go to these locals and become the named
            // tuple only after NoGIL returns.
            double Mn = 0, Mx = 0;
            NoGIL({&x}, [&] { x.MinMax(LC, HC, LR, HR, LL, HL, Mn, Mx); });
            return NamedResult("MinMaxOfBlock", {"Minimum", "Maximum"})(Mn, Mx);
          },
          py::arg("LowCol") = 0, py::arg("HighCol") = 0, py::arg("LowRow") = 0, py::arg("HighRow") = 0,
          py::arg("LowLayer") = 0, py::arg("HighLayer") = 0,
          "Extremes of the block.\n\nReturns: MinMaxOfBlock(Minimum, Maximum).")
      .def(
          "Percentile",
          [](const M3& x, double P, int LC, int HC, int LR, int HR, int LL, int HL, int S) {
            // prob and SampleSize pass through unchanged, and the result is a plain float.
            return NoGIL({&x}, [&] { return x.Percentile(P, LC, HC, LR, HR, LL, HL, S); });
          },
          py::arg("prob"), py::arg("LowCol") = 0, py::arg("HighCol") = 0, py::arg("LowRow") = 0, py::arg("HighRow") = 0,
          py::arg("LowLayer") = 0, py::arg("HighLayer") = 0, py::arg("SampleSize") = 0,
          "The value of rank round(n prob / 100) of the block.\n\nReturns: float.")
      .def(
          "Find",
          [](const M3& x, int LC, int HC, int LR, int HR, int LL, int HL, double V) {
            // Value is the target. C, R and L start at 0 and receive the found cell, 1-based, in
            // (column, row, layer) order, which is not the row-first order of shape and to_numpy.
            int C = 0, R = 0, L = 0;
            x.Find(LC, HC, LR, HR, LL, HL, V, C, R, L);
            return py::make_tuple(C, R, L);
          },
          py::arg("LowCol"), py::arg("HighCol"), py::arg("LowRow"), py::arg("HighRow"), py::arg("LowLayer"),
          py::arg("HighLayer"), py::arg("Value"), "The cell nearest to Value.\n\nReturns: (ColIx, RowIx, LayerIx).")
      .def("CRCofData", &M3::CRCofData, "The check sum of the elements.\n\nReturns: str.")
      .def("SaveAsXMLFile", &M3::SaveAsXMLFile, py::arg("FName"), py::arg("DataID") = "",
           "Writes the interchange text file.\n\nReturns: bool.")
      .def(
          "LoadFromXMLFile",
          [](M3& x, const std::string& N, const std::string& ID) {
            // Loading can change the extents, so it is checked like Resize.
            CheckResizable(&x, "TMat3D");
            return x.LoadFromXMLFile(N, ID);
          },
          py::arg("FName"), py::arg("DataID") = "", "Reads an interchange text file.\n\nReturns: bool.");

  using M4 = nuv::TMat4D;
  // TMat4D is bound the same way as TMat3D, with a time-slot axis added last and further
  // statistics and binary-file members.
  py::class_<M4, nuv::TComponent>(
      m, "TMat4D",
      "Four-dimensional array of doubles addressed (column, row, layer, time slot), 1-based.\n"
      "NumPy: a[r - 1, c - 1, l - 1, t - 1] is Elem(c, r, l, t).")
      .def(py::init<>(), "A 1 x 1 x 1 x 1 array holding 0.")
      .def_static(
          "from_numpy",
          [](py::handle A) {
            // As for TMat3D, Python owns the array only once Fill4D has succeeded.
            auto M = std::make_unique<M4>();
            Fill4D(*M, A);
            return M;
          },
          py::arg("a"), "A new array holding a copy of the 4-D array-like a (axes row, column, layer, slot).")
      .def("to_numpy", &View4D, py::arg("copy") = false, ToNumpyDoc)
      .def("__array__", &ArrayOf, py::arg("dtype") = py::none(), "numpy.asarray(m): a view (see to_numpy).")
      .def_property_readonly(
          "shape",
          [](const M4& x) { return py::make_tuple(x.NrOfRows(), x.NrOfColumns(), x.NrOfLayers(), x.NrOfTimeSlots()); },
          "(NrOfRows, NrOfColumns, NrOfLayers, NrOfTimeSlots).")
      .def("NrOfColumns", &M4::NrOfColumns, "Columns.\n\nReturns: int.")
      .def("NrOfRows", &M4::NrOfRows, "Rows.\n\nReturns: int.")
      .def("NrOfLayers", &M4::NrOfLayers, "Layers.\n\nReturns: int.")
      .def("NrOfTimeSlots", &M4::NrOfTimeSlots, "Time slots.\n\nReturns: int.")
      .def(
          "Resize",
          [](M4& x, int Nc, int Nr, int Nl, int Nt) {
            // The order is the same as for TMat3D.Resize: check first, then resize.
            CheckResizable(&x, "TMat4D");
            return x.Resize(Nc, Nr, Nl, Nt);
          },
          py::arg("Nc"), py::arg("Nr"), py::arg("Nl"), py::arg("Nt"), "Resizes.\n\nReturns: bool.")
      .def("MemoryConsumed", &M4::MemoryConsumed, "Megabytes of element storage.\n\nReturns: float.")
      .def("Elem", &M4::Elem, py::arg("Nx"), py::arg("Ny"), py::arg("Nz"), py::arg("Nt"),
           "Element (column, row, layer, time slot); 0 outside.\n\nReturns: float.")
      .def("SetElem", &M4::SetElem, py::arg("Nx"), py::arg("Ny"), py::arg("Nz"), py::arg("Nt"), py::arg("Value"),
           "Sets an element (ignored outside).")
      .def("DataID", &M4::DataID, "The data identifier.\n\nReturns: str.")
      .def("SetDataID", &M4::SetDataID, py::arg("Value"), "Sets the data identifier.")
      .def(
          "OnChange", [](const M4& x) { return PyFn::Callable<NotifyFn>(x.OnChange()); },
          "The change handler, or None.")
      .def(
          "SetOnChange", [](M4& x, py::object F) { x.SetOnChange(HandlerFrom<NotifyFn, nuv::TNotifyEvent>(F)); },
          py::arg("Handler"), "Sets the change handler Handler(sender) (None removes it).")
      .def(
          "OnPercentDone", [](const M4& x) { return PyFn::Callable<PercentDoneFn>(x.OnPercentDone()); },
          "The progress handler of the file operations, or None.")
      .def(
          "SetOnPercentDone",
          [](M4& x, py::object F) { x.SetOnPercentDone(HandlerFrom<PercentDoneFn, nuv::TOnPercentDoneEvent>(F)); },
          py::arg("Handler"), "Sets Handler(sender, Percent) for the binary file operations.")
      .def("Fill", &M4::Fill, py::arg("value"), "Sets every element.")
      .def("FillLayer", &M4::FillLayer, py::arg("Layer"), py::arg("value"),
           "Sets one layer of every row, column and time slot.")
      .def("FillRandomUniform", &M4::FillRandomUniform, py::arg("RangeLow"), py::arg("RangeHigh"),
           "Fills with uniform random numbers.")
      .def("FillRandomGauss", &M4::FillRandomGauss, py::arg("Mean"), py::arg("StdDev"),
           "Fills with normal random numbers.")
      .def(
          "Clone",
          [](M4& x, const M4& Src) {
            CheckResizable(&x, "TMat4D");
            // Clone copies MatSource's size, hence the check before it.
            x.Clone(&Src);
          },
          py::arg("MatSource"), "Copies size and values of MatSource.")
      .def(
          "Sum",
          [](const M4& x, int LC, int HC, int LR, int HR, int LL, int HL, int LT, int HT) {
            // Per the docstring, zero bounds select the whole extent. The sum is returned as a
            // float once NoGIL returns.
            return NoGIL({&x}, [&] { return x.Sum(LC, HC, LR, HR, LL, HL, LT, HT); });
          },
          py::arg("LowCol") = 0, py::arg("HighCol") = 0, py::arg("LowRow") = 0, py::arg("HighRow") = 0,
          py::arg("LowLayer") = 0, py::arg("HighLayer") = 0, py::arg("LowTimeSlot") = 0, py::arg("HighTimeSlot") = 0,
          "Sum of the block (0 bounds: whole extent).\n\nReturns: float.")
      .def(
          "MeanVar",
          [](const M4& x, int LC, int HC, int LR, int HR, int LL, int HL, int LT, int HT) {
            // Mean and Var are filled inside NoGIL and packed into the MeanVar named tuple
            // afterwards.
            double Mean = 0, Var = 0;
            NoGIL({&x}, [&] { x.MeanVar(LC, HC, LR, HR, LL, HL, LT, HT, Mean, Var); });
            return NamedResult("MeanVar", {"Mean", "Variance"})(Mean, Var);
          },
          py::arg("LowCol") = 0, py::arg("HighCol") = 0, py::arg("LowRow") = 0, py::arg("HighRow") = 0,
          py::arg("LowLayer") = 0, py::arg("HighLayer") = 0, py::arg("LowTimeSlot") = 0, py::arg("HighTimeSlot") = 0,
          "Mean and sample variance of the block.\n\nReturns: MeanVar(Mean, Variance).")
      .def(
          "MinMax",
          [](const M4& x, int LC, int HC, int LR, int HR, int LL, int HL, int LT, int HT) {
            double Mn = 0, Mx = 0;
            NoGIL({&x}, [&] { x.MinMax(LC, HC, LR, HR, LL, HL, LT, HT, Mn, Mx); });
            return NamedResult("MinMaxOfBlock", {"Minimum", "Maximum"})(Mn, Mx);
          },
          py::arg("LowCol") = 0, py::arg("HighCol") = 0, py::arg("LowRow") = 0, py::arg("HighRow") = 0,
          py::arg("LowLayer") = 0, py::arg("HighLayer") = 0, py::arg("LowTimeSlot") = 0, py::arg("HighTimeSlot") = 0,
          "Extremes of the block.\n\nReturns: MinMaxOfBlock(Minimum, Maximum).")
      .def(
          "Percentile",
          [](const M4& x, double P, int LC, int HC, int LR, int HR, int LL, int HL, int LT, int HT, int S) {
            // Arguments pass through as for TMat3D.Percentile, with the two time-slot bounds
            // placed before SampleSize.
            return NoGIL({&x}, [&] { return x.Percentile(P, LC, HC, LR, HR, LL, HL, LT, HT, S); });
          },
          py::arg("prob"), py::arg("LowCol") = 0, py::arg("HighCol") = 0, py::arg("LowRow") = 0, py::arg("HighRow") = 0,
          py::arg("LowLayer") = 0, py::arg("HighLayer") = 0, py::arg("LowTimeSlot") = 0, py::arg("HighTimeSlot") = 0,
          py::arg("SampleSize") = 0, "The value of rank round(n prob / 100) of the block.\n\nReturns: float.")
      .def("CRCofData", &M4::CRCofData, "The check sum of the elements.\n\nReturns: str.")
      .def(
          "MeanOfLayersToMatrix",
          [](const M4& x, int LC, int HC, int LR, int HR, int LL, int HL, int LT, int HT) {
            // The TMatrix is created before NoGIL and filled inside it; Python takes ownership
            // only when the unique_ptr is returned.
            auto D = std::make_unique<nuv::TMatrix>();
            NoGIL({&x}, [&] { x.MeanOfLayersToMatrix(D.get(), LC, HC, LR, HR, LL, HL, LT, HT); });
            return D;
          },
          py::arg("LowCol") = 0, py::arg("HighCol") = 0, py::arg("LowRow") = 0, py::arg("HighRow") = 0,
          py::arg("LowLayer") = 0, py::arg("HighLayer") = 0, py::arg("LowTimeSlot") = 0, py::arg("HighTimeSlot") = 0,
          "Per (column, row) the mean over layers and time slots.\n\nReturns: a new TMatrix.")
      .def(
          "StdDevOfLayersToMatrix",
          [](const M4& x, int LC, int HC, int LR, int HR, int LL, int HL, int LT, int HT) {
            // Built like MeanOfLayersToMatrix, with the population standard deviation in place of
            // the mean for each (column, row).
            auto D = std::make_unique<nuv::TMatrix>();
            NoGIL({&x}, [&] { x.StdDevOfLayersToMatrix(D.get(), LC, HC, LR, HR, LL, HL, LT, HT); });
            return D;
          },
          py::arg("LowCol") = 0, py::arg("HighCol") = 0, py::arg("LowRow") = 0, py::arg("HighRow") = 0,
          py::arg("LowLayer") = 0, py::arg("HighLayer") = 0, py::arg("LowTimeSlot") = 0, py::arg("HighTimeSlot") = 0,
          "Per (column, row) the population standard deviation over layers and time slots.\n\n"
          "Returns: a new TMatrix.")
      .def(
          "CopyLayerToMatrix",
          [](const M4& x, int LC, int HC, int LR, int HR, int Layer, int Slot) {
            // Unlike the statistics bindings, this copy runs without NoGIL.
            auto D = std::make_unique<nuv::TMatrix>();
            x.CopyLayerToMatrix(D.get(), LC, HC, LR, HR, Layer, Slot);
            return D;
          },
          py::arg("LowCol"), py::arg("HighCol"), py::arg("LowRow"), py::arg("HighRow"), py::arg("Layer"),
          py::arg("TimeSlot"), "A block of one layer and time slot as a new TMatrix.")
      .def("MirrorColumns", &M4::MirrorColumns, "Reverses the columns.")
      .def("MirrorRows", &M4::MirrorRows, "Reverses the rows.")
      .def("MirrorLayers", &M4::MirrorLayers, "Reverses the layers.")
      .def("MirrorTimeSlots", &M4::MirrorTimeSlots, "Reverses the time slots.")
      .def(
          "Cut",
          [](M4& x, int LC, int HC, int LR, int HR, int LL, int HL, int LT, int HT) {
            // Cut shrinks the array to the block, so it is checked like Resize.
            CheckResizable(&x, "TMat4D");
            x.Cut(LC, HC, LR, HR, LL, HL, LT, HT);
          },
          py::arg("LowCol"), py::arg("HighCol"), py::arg("LowRow"), py::arg("HighRow"), py::arg("LowLayer"),
          py::arg("HighLayer"), py::arg("LowTimeslot"), py::arg("HighTimeslot"), "Keeps only the block.")
      .def(
          "SaveBinary", [](M4& x, const std::string& N, int S, int E) { NoGIL({&x}, [&] { x.SaveBinary(N, S, E); }); },
          py::arg("FName"), py::arg("TSlotStart") = 0, py::arg("TSlotEnd") = 0,
          "Writes the binary block file (OnPercentDone reports progress).")
      .def(
          "LoadBinary",
          [](M4& x, const std::string& N, int S, int E) {
            // The check runs before NoGIL, so a refused load raises before the file is read.
            CheckResizable(&x, "TMat4D");
            NoGIL({&x}, [&] { x.LoadBinary(N, S, E); });
          },
          py::arg("FName"), py::arg("TSlotStart") = 0, py::arg("TSlotEnd") = 0, "Reads a binary block file.")
      .def(
          "ReadBinaryHeader",
          [](const M4& x, const std::string& N) -> py::object {
            // The locals stay 0 and empty unless the header read succeeds; a failed read gives
            // None instead of a tuple.
            int C = 0, R = 0, L = 0, T = 0;
            std::string ID;
            if (!x.ReadBinaryHeader(N, C, R, L, T, ID)) return py::none();
            // NrColumns comes before NrRows, the order in which ReadBinaryHeader returns them, not
            // the row-first order of shape.
            return NamedResult("BinaryHeader4D", {"NrColumns", "NrRows", "NrLayers", "NrTimeSlots", "DataID"})(C, R, L,
                                                                                                               T, ID);
          },
          py::arg("FName"),
          "The header of a binary block file.\n\n"
          "Returns: BinaryHeader4D(NrColumns, NrRows, NrLayers, NrTimeSlots, DataID), or None.");
}

}  // namespace nuvpy
