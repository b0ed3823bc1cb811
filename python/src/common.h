// File: python/src/common.h
// Shared pieces of the Python module: the registry of NumPy views and running
// computations that keeps containers from being resized under them, argument types
// that accept a library container or any array-like, Python callables wrapped as
// library event handlers, named results and the GIL-free call helper.
#pragma once

#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nuv/nuvcalqpack.h"

namespace py = pybind11;

namespace nuvpy {

// ---- views and pins ----
// A container whose storage is seen by a NumPy view, or used by a computation that
// runs without the GIL, is pinned: any operation that could reallocate its storage
// raises BufferError instead (as bytearray does while a buffer is exported). The
// registry is only touched while the GIL is held.
void PinStore(const void* Key);
void UnpinStore(const void* Key);
// Raises BufferError "<What>: the size cannot change while NumPy views or a running
// computation use the data" when Key is pinned.
void CheckResizable(const void* Key, const char* What);

// Pins a container for the lifetime of the guard (create and destroy with the GIL).
class Pin {
 public:
  Pin() = default;
  explicit Pin(const void* Key) : FKey(Key) {
    if (FKey) PinStore(FKey);
  }
  Pin(Pin&& Other) noexcept : FKey(std::exchange(Other.FKey, nullptr)) {}
  Pin& operator=(Pin&& Other) noexcept {
    if (this != &Other) {
      Reset();
      FKey = std::exchange(Other.FKey, nullptr);
    }
    return *this;
  }
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;
  ~Pin() { Reset(); }

 private:
  void Reset() {
    if (FKey) UnpinStore(std::exchange(FKey, nullptr));
  }
  const void* FKey = nullptr;
};

// A NumPy array of element type T over Data with the given shape and byte strides,
// sharing the storage of the container Key; Owner (the container's Python object) is
// kept alive and Key pinned while the array lives.
template <class T>
py::array MakeView(py::handle Owner, const void* Key, T* Data, std::vector<py::ssize_t> Shape,
                   std::vector<py::ssize_t> Strides);

// Runs F without the GIL, with the given containers pinned meanwhile. F must not
// create or drop Python objects; library callbacks re-acquire the GIL themselves.
template <class F>
auto NoGIL(std::initializer_list<const void*> Pinned, F&& Body) {
  std::vector<Pin> Pins;
  Pins.reserve(Pinned.size());
  for (const void* P : Pinned) Pins.emplace_back(P);
  py::gil_scoped_release Release;
  return Body();
}

// numpy.asarray(x, dtype): x.to_numpy(), converted to dtype when one is given; the
// __array__ method of every container.
py::object ArrayOf(py::object Self, py::object Dtype);

// ---- container arguments ----
// A container argument: the caller's own container (pinned during the call) or a
// temporary converted from an array-like, or null for None.
template <class T>
struct ContainerArg {
  T* P = nullptr;
  std::unique_ptr<T> Own;
  Pin Pinned;
  T* get() const { return P; }
  T& operator*() const { return *P; }
  T* operator->() const { return P; }
  explicit operator bool() const { return P != nullptr; }
};
using VectorArg = ContainerArg<nuv::TVector>;
using IntVectorArg = ContainerArg<nuv::TIntVector>;
using MatrixArg = ContainerArg<nuv::TMatrix>;
using IntMatrixArg = ContainerArg<nuv::TIntMatrix>;

// Conversions from array-likes (copies). Vectors need at least one element; integer
// containers accept integer and Boolean arrays whose values fit into 32 bits.
std::unique_ptr<nuv::TVector> VectorFromArray(py::handle A);
std::unique_ptr<nuv::TIntVector> IntVectorFromArray(py::handle A);
std::unique_ptr<nuv::TMatrix> MatrixFromArray(py::handle A);
std::unique_ptr<nuv::TIntMatrix> IntMatrixFromArray(py::handle A);
// Fills existing containers from array-likes (the size follows the array).
void FillVector(nuv::TVector& V, py::handle A);
void FillIntVector(nuv::TIntVector& V, py::handle A);
void FillMatrix(nuv::TMatrix& M, py::handle A);
void FillIntMatrix(nuv::TIntMatrix& M, py::handle A);
// Copies to new NumPy arrays.
py::array_t<double> VectorToArray(const nuv::TVector& V);
py::array_t<int> IntVectorToArray(const nuv::TIntVector& V);
py::array_t<double> MatrixToArray(const nuv::TMatrix& M);
py::array_t<int> IntMatrixToArray(const nuv::TIntMatrix& M);
// A list of points from an array-like of shape (n, 2), and back.
nuv::TPDblArray PointsFromArray(py::handle A);
py::array_t<double> PointsToArray(const nuv::TPDblArray& P);
// 1-D float64 and int arrays from array-likes (copies when needed).
py::array_t<double, py::array::c_style | py::array::forcecast> DoubleArray(py::handle A);

// Loads a container argument from a Python object inside a binding (TypeError when it
// is neither the container nor an array-like).
template <class A>
A LoadArg(py::handle H, const char* What);

// ---- callbacks ----
// A Python callable held by a library handler. Copies share one reference, so the
// library may copy or drop handlers while the GIL is released; the last copy drops
// the reference with the GIL held.
class PyFn {
 public:
  explicit PyFn(py::object F);
  // The callable, or None for an empty handler of type H.
  template <class H, class Fn>
  static py::object Callable(const Fn& Handler) {
    if (const H* P = Handler.template target<H>()) return *P->F;
    return py::none();
  }
  // Runs Body(callable) with the GIL held; a Python exception passes on as
  // error_already_set through the library (which is exception safe) to the caller.
  template <class Body>
  auto Call(Body&& B) const {
    py::gil_scoped_acquire Acquire;
    return B(*F);
  }
  std::shared_ptr<py::object> F;
};

// The Python object of a library sender (None for null).
py::object SenderObject(nuv::TObject* Sender);

// Handler adapters, one per event signature of the library.
struct NotifyFn : PyFn {
  using PyFn::PyFn;
  void operator()(nuv::TObject* Sender) const;
};
struct SortExchgFn : PyFn {
  using PyFn::PyFn;
  void operator()(nuv::TObject* Sender, uint8_t ExchgWhat, int Index1, int Index2, int First, int Last) const;
};
struct PercentDoneFn : PyFn {
  using PyFn::PyFn;
  void operator()(nuv::TObject* Sender, int Percent) const;
};
struct CalcDistanceFn : PyFn {
  using PyFn::PyFn;
  void operator()(nuv::TObject* Sender, int Row1, int Row2, double& Distance) const;
};

// Sets a handler from a Python callable (None clears it).
template <class H, class Fn>
Fn HandlerFrom(const py::object& F) {
  if (F.is_none()) return Fn{};
  if (!PyCallable_Check(F.ptr())) throw py::type_error("a handler must be callable or None");
  return Fn(H(F));
}

// ---- results ----
// A named tuple type Name with the given fields (created once per name).
py::object NamedResult(const char* Name, std::initializer_list<const char*> Fields);

// ---- registration of the parts of the module ----
void InitErrors(py::module_& m);
void InitHooks(py::module_& m);
void InitMath1(py::module_& m);
void InitVectors(py::module_& m);
void InitMatrices(py::module_& m);
void InitArrays(py::module_& m);
void InitDataTable(py::module_& m);
void InitStatis(py::module_& m);
void InitMath2(py::module_& m);
void InitSignal(py::module_& m);
void InitGeometry(py::module_& m);
void InitKohonen(py::module_& m);

// ---- implementation of the templates ----
struct ViewGuard {
  py::object Owner;
  const void* Key;
};

template <class T>
py::array MakeView(py::handle Owner, const void* Key, T* Data, std::vector<py::ssize_t> Shape,
                   std::vector<py::ssize_t> Strides) {
  auto* G = new ViewGuard{py::reinterpret_borrow<py::object>(Owner), Key};
  PinStore(Key);
  py::capsule Base(G, [](void* P) {
    auto* Guard = static_cast<ViewGuard*>(P);
    UnpinStore(Guard->Key);
    delete Guard;
  });
  return py::array_t<T>(std::move(Shape), std::move(Strides), Data, Base);
}

template <class A>
A LoadArg(py::handle H, const char* What) {
  py::detail::make_caster<A> C;
  if (!C.load(H, true)) throw py::type_error(std::string(What) + ": expected a container or an array-like");
  return std::move(static_cast<A&>(C));
}

}  // namespace nuvpy

// Argument casters: a registered container passes as it is, anything else is
// converted from an array-like; None passes as null.
namespace pybind11::detail {

template <class T, class Conv>
struct container_arg_caster {
  using Arg = nuvpy::ContainerArg<T>;
  bool load(handle Src, bool Convert, Conv Convert_) {
    if (Src.is_none()) return true;
    type_caster_base<T> Base;
    if (Base.load(Src, false)) {
      value.P = static_cast<T*>(Base.value);
      value.Pinned = nuvpy::Pin(value.P);
      return true;
    }
    if (!Convert || isinstance<str>(Src) || isinstance<bytes>(Src)) return false;
    value.Own = Convert_(Src);
    value.P = value.Own.get();
    return true;
  }
  Arg value;
};

template <>
struct type_caster<nuvpy::VectorArg> {
  PYBIND11_TYPE_CASTER(nuvpy::VectorArg, const_name("TVector | ArrayLike"));
  bool load(handle Src, bool Convert) {
    container_arg_caster<nuv::TVector, decltype(&nuvpy::VectorFromArray)> C;
    if (!C.load(Src, Convert, &nuvpy::VectorFromArray)) return false;
    value = std::move(C.value);
    return true;
  }
};
template <>
struct type_caster<nuvpy::IntVectorArg> {
  PYBIND11_TYPE_CASTER(nuvpy::IntVectorArg, const_name("TIntVector | ArrayLike"));
  bool load(handle Src, bool Convert) {
    container_arg_caster<nuv::TIntVector, decltype(&nuvpy::IntVectorFromArray)> C;
    if (!C.load(Src, Convert, &nuvpy::IntVectorFromArray)) return false;
    value = std::move(C.value);
    return true;
  }
};
template <>
struct type_caster<nuvpy::MatrixArg> {
  PYBIND11_TYPE_CASTER(nuvpy::MatrixArg, const_name("TMatrix | ArrayLike"));
  bool load(handle Src, bool Convert) {
    container_arg_caster<nuv::TMatrix, decltype(&nuvpy::MatrixFromArray)> C;
    if (!C.load(Src, Convert, &nuvpy::MatrixFromArray)) return false;
    value = std::move(C.value);
    return true;
  }
};

template <>
struct type_caster<nuvpy::IntMatrixArg> {
  PYBIND11_TYPE_CASTER(nuvpy::IntMatrixArg, const_name("TIntMatrix | ArrayLike"));
  bool load(handle Src, bool Convert) {
    container_arg_caster<nuv::TIntMatrix, decltype(&nuvpy::IntMatrixFromArray)> C;
    if (!C.load(Src, Convert, &nuvpy::IntMatrixFromArray)) return false;
    value = std::move(C.value);
    return true;
  }
};

}  // namespace pybind11::detail
