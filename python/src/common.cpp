// File: python/src/common.cpp
// The view registry, array conversions, callback adapters, named results, the
// exception hierarchy and the process-wide progress and abort hooks.
#include "common.h"

#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

namespace nuvpy {

namespace {

// Pin counts keyed by container address. A key is present only while its count is above zero, so
// CheckResizable needs only a membership test. The map is created with new and never destroyed, so
// unpins that arrive during process exit still find it.
std::unordered_map<const void*, int>& Pins() {
  static auto* Map = new std::unordered_map<const void*, int>();
  return *Map;
}

// Imports numpy on every call; after the first import, Python returns the module already loaded.
py::object Numpy() { return py::module_::import("numpy"); }

// The array-like as a float64 array of the given number of dimensions.
py::array AsDoubleArray(py::handle A, int NDim, const char* What) {
  // asarray with float64 converts lists, integer arrays and scalars. A plain scalar gives ndim 0,
  // so a caller asking for NDim 1 gets the ValueError below.
  py::array Arr = Numpy().attr("asarray")(A, "float64");
  if (Arr.ndim() != NDim) {
    throw py::value_error(std::string(What) + ": expected a " + std::to_string(NDim) + "-dimensional array, got " +
                          std::to_string(Arr.ndim()) + " dimensions");
  }
  return Arr;
}

// The array-like as an int32 array of the given dimensions; only integer and Boolean
// values that fit into 32 bits are taken.
py::array_t<int, py::array::f_style | py::array::forcecast> AsIntArray(py::handle A, int NDim, const char* What) {
  // No dtype is forced here, so the kind of the source can be checked first. A float array such as
  // [1.5] has kind 'f' and raises TypeError instead of being truncated.
  py::array Arr = Numpy().attr("asarray")(A);
  const char Kind = Arr.dtype().kind();
  if (Kind != 'i' && Kind != 'u' && Kind != 'b') {
    throw py::type_error(std::string(What) + ": expected integer values, got dtype " +
                         py::str(Arr.dtype()).cast<std::string>());
  }
  if (Arr.ndim() != NDim) {
    throw py::value_error(std::string(What) + ": expected a " + std::to_string(NDim) + "-dimensional array, got " +
                          std::to_string(Arr.ndim()) + " dimensions");
  }
  // Min and max are compared as Python objects before the forcecast below, so int64 or uint64
  // values outside the int32 range raise here instead of wrapping. Boolean arrays skip the check
  // because 0 and 1 always fit. Empty arrays skip it because min() of an empty array raises.
  if (Arr.size() > 0 && Kind != 'b') {
    const py::object Min = Arr.attr("min")(), Max = Arr.attr("max")();
    if (Min < py::int_(std::numeric_limits<int>::min()) || Max > py::int_(std::numeric_limits<int>::max())) {
      throw py::value_error(std::string(What) + ": values do not fit into 32-bit integers");
    }
  }
  // Forcecast gives an int32 array, converting or copying only when the dtype or layout differs.
  return py::array_t<int, py::array::f_style | py::array::forcecast>::ensure(Arr);
}

}  // namespace

// operator[] inserts a count of 0 for a new key, so the first pin makes it 1. Further pins of the
// same container nest.
void PinStore(const void* Key) { ++Pins()[Key]; }

void UnpinStore(const void* Key) {
  auto It = Pins().find(Key);
  // Unpinning a key that is not present does nothing. The entry is removed only when its count
  // drops to 0: with two views the count is 2, and deleting one leaves the container still pinned.
  if (It != Pins().end() && --It->second <= 0) Pins().erase(It);
}

void CheckResizable(const void* Key, const char* What) {
  // Callers run this before any Resize, so a refused change leaves the container exactly as it
  // was.
  if (Pins().count(Key)) {
    throw py::buffer_error(std::string(What) +
                           ": the size cannot change while NumPy views or a running computation use the data");
  }
}

// ---- conversions ----

py::object ArrayOf(py::object Self, py::object Dtype) {
  // to_numpy() is called with its defaults, and astype returns a converted copy when a dtype is
  // given.
  py::object A = Self.attr("to_numpy")();
  return Dtype.is_none() ? A : A.attr("astype")(Dtype);
}

void FillVector(nuv::TVector& V, py::handle A) {
  // C-contiguous float64 storage lets one memcpy read the N values in order.
  auto Arr = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(AsDoubleArray(A, 1, "TVector"));
  const py::ssize_t N = Arr.size();
  // Every check comes before CheckResizable and Resize, so a rejected array leaves V untouched.
  if (N < 1) throw py::value_error("TVector: a vector holds at least one element");
  if (N > std::numeric_limits<int>::max()) throw py::value_error("TVector: too many elements");
  CheckResizable(&V, "TVector");
  // Resize makes room for N doubles before the raw copy. Changed then signals the new contents
  // once, after all values are in place.
  V.Resize(static_cast<int>(N));
  std::memcpy(V.Data(), Arr.data(), static_cast<size_t>(N) * sizeof(double));
  V.Changed();
}

void FillIntVector(nuv::TIntVector& V, py::handle A) {
  auto Arr = AsIntArray(A, 1, "TIntVector");
  const py::ssize_t N = Arr.size();
  if (N < 1) throw py::value_error("TIntVector: a vector holds at least one element");
  if (N > std::numeric_limits<int>::max()) throw py::value_error("TIntVector: too many elements");
  CheckResizable(&V, "TIntVector");
  V.Resize(static_cast<int>(N));
  std::memcpy(V.Data(), Arr.data(), static_cast<size_t>(N) * sizeof(int));
  V.Changed();
}

void FillMatrix(nuv::TMatrix& M, py::handle A) {
  // Fortran order matches the column-major value store (the table view below uses the same
  // strides), so one memcpy suffices. The library's Resize takes columns first: shape (3, 2)
  // becomes Resize(2, 3).
  auto Arr = py::array_t<double, py::array::f_style | py::array::forcecast>::ensure(AsDoubleArray(A, 2, "TMatrix"));
  const py::ssize_t NR = Arr.shape(0), NC = Arr.shape(1);
  if (NR > std::numeric_limits<int>::max() || NC > std::numeric_limits<int>::max()) {
    throw py::value_error("TMatrix: too many rows or columns");
  }
  CheckResizable(&M, "TMatrix");
  M.Resize(static_cast<int>(NC), static_cast<int>(NR));
  // Arrays with zero rows or zero columns are accepted; only the copy is skipped.
  if (Arr.size() > 0) std::memcpy(M.Data(), Arr.data(), static_cast<size_t>(Arr.size()) * sizeof(double));
  M.Changed();
}

void FillIntMatrix(nuv::TIntMatrix& M, py::handle A) {
  auto Arr = AsIntArray(A, 2, "TIntMatrix");
  const py::ssize_t NR = Arr.shape(0), NC = Arr.shape(1);
  if (NR > std::numeric_limits<int>::max() || NC > std::numeric_limits<int>::max()) {
    throw py::value_error("TIntMatrix: too many rows or columns");
  }
  CheckResizable(&M, "TIntMatrix");
  // Array element a[r, c] goes to the 1-based cell (column c + 1, row r + 1).
  M.Resize(static_cast<int>(NC), static_cast<int>(NR));
  // The store is not exposed (it may be sparse): element by element, without events.
  nuv::TNotifyEvent Saved = M.OnChange();
  // The handler is detached so the per-element SetElem calls raise no event.
  M.SetOnChange(nullptr);
  auto R = Arr.unchecked<2>();
  for (py::ssize_t c = 0; c < NC; ++c)
    for (py::ssize_t r = 0; r < NR; ++r) M.SetElem(static_cast<int>(c + 1), static_cast<int>(r + 1), R(r, c));
  // The handler is restored before Changed, so it sees a single notification for the whole fill.
  M.SetOnChange(std::move(Saved));
  M.Changed();
}

std::unique_ptr<nuv::TIntMatrix> IntMatrixFromArray(py::handle A) {
  auto M = std::make_unique<nuv::TIntMatrix>();
  FillIntMatrix(*M, A);
  return M;
}

py::array_t<int> IntMatrixToArray(const nuv::TIntMatrix& M) {
  // The store is read cell by cell through Elem because it is not exposed. The result is a
  // Fortran-ordered copy of shape (rows, columns).
  const py::ssize_t NR = M.NrOfRows(), NC = M.NrOfColumns();
  py::array_t<int, py::array::f_style> A({NR, NC});
  auto W = A.mutable_unchecked<2>();
  for (py::ssize_t c = 0; c < NC; ++c)
    for (py::ssize_t r = 0; r < NR; ++r) W(r, c) = M.Elem(static_cast<int>(c + 1), static_cast<int>(r + 1));
  return A;
}

std::unique_ptr<nuv::TVector> VectorFromArray(py::handle A) {
  auto V = std::make_unique<nuv::TVector>();
  FillVector(*V, A);
  return V;
}

std::unique_ptr<nuv::TIntVector> IntVectorFromArray(py::handle A) {
  auto V = std::make_unique<nuv::TIntVector>();
  FillIntVector(*V, A);
  return V;
}

std::unique_ptr<nuv::TMatrix> MatrixFromArray(py::handle A) {
  auto M = std::make_unique<nuv::TMatrix>();
  FillMatrix(*M, A);
  return M;
}

py::array_t<double> VectorToArray(const nuv::TVector& V) {
  // A new 1-D array is filled by copying NrOfElem doubles; it shares no storage with V.
  py::array_t<double> A(V.NrOfElem());
  std::memcpy(A.mutable_data(), V.Data(), static_cast<size_t>(V.NrOfElem()) * sizeof(double));
  return A;
}

py::array_t<int> IntVectorToArray(const nuv::TIntVector& V) {
  py::array_t<int> A(V.NrOfElem());
  std::memcpy(A.mutable_data(), V.Data(), static_cast<size_t>(V.NrOfElem()) * sizeof(int));
  return A;
}

py::array_t<double> MatrixToArray(const nuv::TMatrix& M) {
  const py::ssize_t NR = M.NrOfRows(), NC = M.NrOfColumns();
  py::array_t<double, py::array::f_style> A({NR, NC});
  // The column-major store is copied into a Fortran-ordered array. The NR * NC test skips the copy
  // for empty matrices.
  if (NR * NC > 0) std::memcpy(A.mutable_data(), M.Data(), static_cast<size_t>(NR * NC) * sizeof(double));
  return A;
}

py::array_t<double, py::array::c_style | py::array::forcecast> DoubleArray(py::handle A) {
  return py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(AsDoubleArray(A, 1, "array"));
}

nuv::TPDblArray PointsFromArray(py::handle A) {
  auto Arr = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(AsDoubleArray(A, 2, "points"));
  // Each row (x, y) becomes one point; shape (0, 2) gives an empty point list.
  if (Arr.shape(1) != 2) throw py::value_error("points: expected an array of shape (n, 2)");
  nuv::TPDblArray P(static_cast<size_t>(Arr.shape(0)));
  auto R = Arr.unchecked<2>();
  for (py::ssize_t i = 0; i < Arr.shape(0); ++i) P[static_cast<size_t>(i)] = {R(i, 0), R(i, 1)};
  return P;
}

py::array_t<double> PointsToArray(const nuv::TPDblArray& P) {
  // A C-ordered (n, 2) array with X in column 0 and Y in column 1.
  py::array_t<double> A({static_cast<py::ssize_t>(P.size()), py::ssize_t{2}});
  auto W = A.mutable_unchecked<2>();
  for (size_t i = 0; i < P.size(); ++i) {
    W(static_cast<py::ssize_t>(i), 0) = P[i].X;
    W(static_cast<py::ssize_t>(i), 1) = P[i].Y;
  }
  return A;
}

// ---- callbacks ----

PyFn::PyFn(py::object Fn)
    : F(new py::object(std::move(Fn)), [](py::object* P) {
        // The deleter runs when the last shared copy drops, which may happen on a thread without
        // the GIL, so the GIL is taken before the reference is dropped.
        if (Py_IsInitialized()) {
          py::gil_scoped_acquire Acquire;
          delete P;
        } else {
          // release() detaches the pointer without a decref, so deleting the wrapper afterwards
          // touches no Python state.
          P->release();  // the interpreter is gone: nothing to release any more
          delete P;
        }
      }) {}

py::object SenderObject(nuv::TObject* Sender) {
  // Only TComponent senders have a Python counterpart. The reference policy keeps Python from
  // taking ownership of the library's object.
  auto* C = dynamic_cast<nuv::TComponent*>(Sender);
  if (!C) return py::none();
  return py::cast(C, py::return_value_policy::reference);
}

void NotifyFn::operator()(nuv::TObject* Sender) const {
  // Each adapter goes through Call, which takes the GIL and lets a Python exception propagate out
  // of the library call.
  Call([&](const py::object& Fn) { Fn(SenderObject(Sender)); });
}

void SortExchgFn::operator()(nuv::TObject* Sender, uint8_t ExchgWhat, int Index1, int Index2, int First,
                             int Last) const {
  Call([&](const py::object& Fn) { Fn(SenderObject(Sender), ExchgWhat, Index1, Index2, First, Last); });
}

void PercentDoneFn::operator()(nuv::TObject* Sender, int Percent) const {
  Call([&](const py::object& Fn) { Fn(SenderObject(Sender), Percent); });
}

void CalcDistanceFn::operator()(nuv::TObject* Sender, int Row1, int Row2, double& Distance) const {
  // The Python return value is cast to double. A non-numeric return raises a cast error, which
  // ends the library call the same way as an exception from the callable itself.
  Distance = Call([&](const py::object& Fn) { return Fn(SenderObject(Sender), Row1, Row2).cast<double>(); });
}

// ---- named results ----

py::object NamedResult(const char* Name, std::initializer_list<const char*> Fields) {
  // Types are cached by name, and Fields is used only when a name is first seen. A later call with
  // the same name but different fields gets the first type.
  static auto* Types = new std::map<std::string, py::object>();
  auto It = Types->find(Name);
  if (It == Types->end()) {
    py::list Names;
    for (const char* F : Fields) Names.append(F);
    py::object Type = py::module_::import("collections").attr("namedtuple")(Name, Names);
    // Setting __module__ makes the types report the package as their module in repr and pickling.
    Type.attr("__module__") = "nuvcalqpack";
    It = Types->emplace(Name, Type).first;
  }
  return It->second;
}

// ---- exceptions ----

void InitErrors(py::module_& m) {
  // Held for the life of the process (never released at exit).
  static auto* Base = new py::object(py::exception<nuv::ENUVError>(m, "NUVError", PyExc_Exception));
  // NUVError derives from Python's Exception; the object holding it is heap-allocated and kept for
  // the life of the process.
  Base->attr("__doc__") = "Root of the library's exceptions; str(e) is the library's message. One subclass per module.";
  auto Add = [&](const char* Name, const char* Doc) {
    // Each module exception derives from NUVError and is held by a heap object that is never
    // freed, so the raw pointer returned stays valid.
    auto* T = new py::object(py::exception<nuv::Exception>(m, Name, Base->ptr()));
    T->attr("__doc__") = Doc;
    return T->ptr();
  };
  // Static locals let the captureless translator lambda below reach these types without captures.
  static PyObject* Math1 = Add("Math1Error", "Scalar numerics, sorting, conversion and random numbers.");
  static PyObject* Complex = Add("ComplexError", "Complex numbers.");
  static PyObject* Vector = Add("VectorError", "TVector and TIntVector.");
  static PyObject* Matrix = Add("MatrixError", "TMatrix, TIntMatrix, TMat3D and TMat4D.");
  static PyObject* DataTable = Add("DataTableError", "TDataTable.");
  static PyObject* Statis = Add("StatisError", "Distributions, hypothesis tests, TRandGen, TCrossValidator.");
  static PyObject* Math2 = Add("Math2Error", "Covariance, PCA, clustering, curve fitting, smoothing.");
  static PyObject* Fourier = Add("FourierError", "TFastFourier.");
  static PyObject* Wavelet = Add("WaveletError", "TWavelet1D.");
  static PyObject* SLine = Add("SLineError", "TSLine.");
  // Catch order matters: the specific library errors are tested before nuv::Exception. Any other
  // exception type escapes this try and is left to pybind11's other translators.
  py::register_exception_translator([](std::exception_ptr P) {
    if (!P) return;
    try {
      std::rethrow_exception(P);
    } catch (const nuv::ENUVMath1Error& e) {
      PyErr_SetString(Math1, e.what());
    } catch (const nuv::ENUVComplexError& e) {
      PyErr_SetString(Complex, e.what());
    } catch (const nuv::ENUVVectorError& e) {
      PyErr_SetString(Vector, e.what());
    } catch (const nuv::ENUVMatrixError& e) {
      PyErr_SetString(Matrix, e.what());
    } catch (const nuv::ENUVDataTableError& e) {
      PyErr_SetString(DataTable, e.what());
    } catch (const nuv::ENUVStatisError& e) {
      PyErr_SetString(Statis, e.what());
    } catch (const nuv::ENUVMath2Error& e) {
      PyErr_SetString(Math2, e.what());
    } catch (const nuv::ENUVMathExp& e) {
      // ENUVMathExp is reported as Math2Error.
      PyErr_SetString(Math2, e.what());
    } catch (const nuv::ENUVFourierError& e) {
      PyErr_SetString(Fourier, e.what());
    } catch (const nuv::ENUVWaveletError& e) {
      PyErr_SetString(Wavelet, e.what());
    } catch (const nuv::ENUVSLineError& e) {
      PyErr_SetString(SLine, e.what());
    } catch (const nuv::Exception& e) {
      // ENUVError itself and the platform's conversion, file and arithmetic errors.
      PyErr_SetString(Base->ptr(), e.what());
    }
  });
}

// ---- hooks ----

namespace {
struct FeedBackFn : PyFn {
  using PyFn::PyFn;
  // Adapter for the process-wide progress hook, which passes only the progress value.
  void operator()(double Progress) const {
    Call([&](const py::object& Fn) { Fn(Progress); });
  }
};

// The callable last given to SetMathFeedBackProc (the library's hook cannot be read
// back); None when there is none.
py::object& FeedBackCallable() {
  // Heap-held and never destroyed.
  static auto* F = new py::object(py::none());
  return *F;
}

void SetFeedBack(py::object F) {
  // HandlerFrom runs first, so a non-callable Proc raises TypeError before either the hook or the
  // stored callable changes; the two stay in step.
  nuv::MathFeedBackProc = HandlerFrom<FeedBackFn, nuv::TMathFeedBackProc>(F);
  FeedBackCallable() = std::move(F);
}
}  // namespace

void InitHooks(py::module_& m) {
  // ProcStat and AbortMathProc are read and written through atomic operations, so computations
  // running without the GIL see these updates.
  m.def(
      "ProcStat", [] { return nuv::ProcStat.load(); },
      "The progress counter of long computations (1 is added per outer step; shared by all\n"
      "threads).\n\nReturns: float.");
  m.def(
      "SetProcStat", [](double Value) { nuv::ProcStat = Value; }, py::arg("Value"),
      "Sets the progress counter.\n\nArgs: Value (float).");
  m.def(
      "MathFeedBackProc", [] { return FeedBackCallable(); },
      "The progress callable of long computations, or None.\n\nReturns: callable(progress: float) or None.");
  m.def("SetMathFeedBackProc", &SetFeedBack, py::arg("Proc"),
        "Sets the progress callable, called as Proc(ProcStat) once per outer step of long computations\n"
        "(matrix inversion, covariance, eigenvectors, k-means, sorting, ...); None removes it. It runs\n"
        "with the GIL held, on the thread of the computation; an exception it raises ends the\n"
        "computation and passes to the caller.\n\n"
        "Args: Proc (callable(float) or None).");
  m.def(
      "AbortMathProc", [] { return nuv::AbortMathProc.load(); },
      "Whether the abort flag of long computations is set.\n\nReturns: bool.");
  m.def(
      "SetAbortMathProc", [](bool Value) { nuv::AbortMathProc = Value; }, py::arg("Value"),
      "Sets or clears the abort flag; computations that honour it stop with a failure result.\n"
      "May be called from another Python thread (computations run without the GIL) or from a\n"
      "progress callable. Some computations clear it when they start (see their documentation).\n\n"
      "Args: Value (bool).");
  // Drop the Python progress callable before the interpreter goes away.
  py::module_::import("atexit").attr("register")(py::cpp_function([] { SetFeedBack(py::none()); }));
}

}  // namespace nuvpy
