// File: python/src/signal.cpp
// TFastFourier and TWavelet1D. Besides the indexed accessors of the library, the
// data and spectral lines come and go as whole NumPy arrays (copies).
#include "common.h"

namespace nuvpy {

namespace {

// Get(i) for i = Lo..Hi as a new array.
template <class Get>
py::array_t<double> Gather(int Lo, int Hi, Get&& G) {
  // The length is Hi - Lo + 1, clamped at 0 so an inverted range gives an empty array. For N =
  // 256, lines Lo = 0, Hi = 128 give 129 elements, and points Lo = 1, Hi = 256 give 256.
  py::array_t<double> A(std::max(Hi - Lo + 1, 0));
  // A freshly created array_t owns its own contiguous buffer, so the raw pointer can be filled
  // element by element.
  double* P = A.mutable_data();
  // Subtracting Lo shifts the library index to a 0-based slot. With Lo = 1, point 1 lands in
  // element 0; with Lo = 0, line k lands in element k.
  for (int i = Lo; i <= Hi; ++i) P[i - Lo] = G(i);
  return A;
}

// Set(i, a[i - 1]) for every element of a 1-D array-like; Resize(n) first when n
// differs from Size.
template <class Obj, class Set>
void Scatter(Obj& O, py::handle A, int Size, const char* What, Set&& S) {
  // The argument goes through DoubleArray, and only its size() and data() are used below.
  auto Arr = DoubleArray(A);
  // When the length already equals Size, nothing is resized and the setters overwrite the existing
  // points. Otherwise the object is resized first, so the loop below never indexes past its end.
  if (Arr.size() != Size) {
    // This check comes before the int cast passed to SetNumData, because a length above 2147483647
    // does not fit the library's int sizes.
    if (Arr.size() > 2147483647) throw py::value_error(std::string(What) + ": too many points");
    // CheckResizable runs before SetNumData, so anything it raises leaves the object at its old
    // size with no element written.
    CheckResizable(&O, What);
    // Obj must provide SetNumData. The callers' docstrings require a power-of-two length when the
    // size changes here.
    O.SetNumData(static_cast<int>(Arr.size()));
  }
  // NumPy element i goes to library index i + 1, so a[0] sets point 1 and a[N - 1] sets point N.
  for (py::ssize_t i = 0; i < Arr.size(); ++i) S(static_cast<int>(i + 1), Arr.data()[i]);
}

}  // namespace

// Registers the FFT and wavelet bindings on the module. Each enum is registered before the class
// whose methods take or return it.
void InitSignal(py::module_& m) {
  using FF = nuv::TFastFourier;
  // export_values also puts every window name at module level, so fwHamming works as well as
  // TFastFourierWgtWin.fwHamming.
  py::enum_<nuv::TFastFourierWgtWin>(m, "TFastFourierWgtWin", "Weighting windows of TFastFourier.Transform.")
      .value("fwRectangle", nuv::TFastFourierWgtWin::fwRectangle)
      .value("fwTriangle", nuv::TFastFourierWgtWin::fwTriangle)
      .value("fwCos2", nuv::TFastFourierWgtWin::fwCos2)
      .value("fwGauss", nuv::TFastFourierWgtWin::fwGauss)
      .value("fwHamming", nuv::TFastFourierWgtWin::fwHamming)
      .value("fwBlackman", nuv::TFastFourierWgtWin::fwBlackman)
      .value("fwBlkmHarris", nuv::TFastFourierWgtWin::fwBlkmHarris)
      .value("fwBlkmNuttall", nuv::TFastFourierWgtWin::fwBlkmNuttall)
      .value("fwUserDef", nuv::TFastFourierWgtWin::fwUserDef)
      .export_values();
  // pybind11 needs nuv::TComponent to be registered as a Python type before this class_ is built;
  // otherwise the module import fails.
  py::class_<FF, nuv::TComponent>(
      m, "TFastFourier",
      "Radix-2 FFT of one block of N complex points (N a power of two). The forward transform is\n"
      "X_k = sum x_n exp(+2 pi i k n / N) without scaling (numpy.fft.fft uses the negative exponent:\n"
      "for real data RealSpec = fft.real and ImagSpec = -fft.imag). Point k is index k + 1.")
      .def(py::init<>(), "256 points of 0, rectangular window.")
      .def("SpectrumSize", &FF::SpectrumSize, "Number of points N.\n\nReturns: int.")
      .def(
          "SetSpectrumSize",
          [](FF& f, int N) {
            // This is the same guard Scatter uses, checked before the library resizes anything.
            CheckResizable(&f, "TFastFourier");
            // Per the docstring, a non-power-of-two N raises FourierError, and a valid one zeroes
            // both the real and imaginary parts.
            f.SetSpectrumSize(N);
          },
          py::arg("Value"), "Sets N (a power of two; FourierError otherwise) and zeroes the data.")
      .def("WeightingWindow", &FF::WeightingWindow, "The weighting window.\n\nReturns: TFastFourierWgtWin.")
      .def("SetWeightingWindow", &FF::SetWeightingWindow, py::arg("Value"), "Sets the weighting window.")
      .def("RealSpec", &FF::RealSpec, py::arg("Index"), "Real part of point Index - 1.\n\nReturns: float.")
      .def(
          "RealSpec", [](const FF& f) { return Gather(1, f.SpectrumSize(), [&](int i) { return f.RealSpec(i); }); },
          "All real parts (a copy).\n\nReturns: ndarray of N values.")
      .def("SetRealSpec", &FF::SetRealSpec, py::arg("Index"), py::arg("Value"), "Sets the real part of a point.")
      .def(
          "SetRealSpec",
          [](FF& f, py::handle A) {
            // Two overloads share this name, and pybind11 tries them in registration order. A call
            // with Index and Value reaches the scalar setter registered just before; a single
            // array-like falls through to this one. The current SpectrumSize is passed so an
            // equal-length array is written in place.
            Scatter(f, A, f.SpectrumSize(), "TFastFourier", [&](int i, double v) { f.SetRealSpec(i, v); });
          },
          py::arg("Values"),
          "Sets all real parts from a 1-D array-like; a different length (a power of two) first sets\n"
          "SpectrumSize, which zeroes the imaginary parts too.")
      .def("ImagSpec", &FF::ImagSpec, py::arg("Index"), "Imaginary part of point Index - 1.\n\nReturns: float.")
      .def(
          "ImagSpec", [](const FF& f) { return Gather(1, f.SpectrumSize(), [&](int i) { return f.ImagSpec(i); }); },
          "All imaginary parts (a copy).\n\nReturns: ndarray of N values.")
      .def("SetImagSpec", &FF::SetImagSpec, py::arg("Index"), py::arg("Value"), "Sets the imaginary part of a point.")
      .def(
          "SetImagSpec",
          [](FF& f, py::handle A) {
            // When both parts are set with a new length, the first call resizes and zeroes both
            // parts. The second call then finds the size already matching, so setting real then
            // imaginary keeps both.
            Scatter(f, A, f.SpectrumSize(), "TFastFourier", [&](int i, double v) { f.SetImagSpec(i, v); });
          },
          py::arg("Values"), "Sets all imaginary parts from a 1-D array-like (as SetRealSpec).")
      .def("WgtFunction", &FF::WgtFunction, py::arg("Index"), "The user window at point Index - 1.")
      .def("SetWgtFunction", &FF::SetWgtFunction, py::arg("Index"), py::arg("Value"), "Sets the user window.")
      .def("PowerSpec", &FF::PowerSpec, py::arg("Line"), "Power of line k (0..N/2).\n\nReturns: float.")
      .def(
          "PowerSpec",
          [](const FF& f) { return Gather(0, f.SpectrumSize() / 2, [&](int k) { return f.PowerSpec(k); }); },
          "The power of lines 0..N/2.\n\nReturns: ndarray.")
      .def("Magnitude", &FF::Magnitude, py::arg("Line"), "Magnitude of line k.\n\nReturns: float.")
      .def(
          "Magnitude",
          [](const FF& f) { return Gather(0, f.SpectrumSize() / 2, [&](int k) { return f.Magnitude(k); }); },
          "The magnitude of lines 0..N/2.\n\nReturns: ndarray.")
      .def("Phase", &FF::Phase, py::arg("Line"), "Phase of line k.\n\nReturns: float.")
      .def(
          "Phase", [](const FF& f) { return Gather(0, f.SpectrumSize() / 2, [&](int k) { return f.Phase(k); }); },
          "The phase of lines 0..N/2.\n\nReturns: ndarray.")
      .def("FourSerCosCoeff", &FF::FourSerCosCoeff, py::arg("Line"), "Fourier series cosine coefficient.")
      .def("FourSerSinCoeff", &FF::FourSerSinCoeff, py::arg("Line"), "Fourier series sine coefficient.")
      .def("PowerMax", &FF::PowerMax, "Largest power of lines 0..N/2.")
      .def("MagniMax", &FF::MagniMax, "Largest magnitude.")
      .def("RealMax", &FF::RealMax, "Largest real part.")
      .def("RealMin", &FF::RealMin, "Smallest real part.")
      .def("ImagMax", &FF::ImagMax, "Largest imaginary part.")
      .def("ImagMin", &FF::ImagMin, "Smallest imaginary part.")
      .def(
          "Transform", [](FF& f) { NoGIL({&f}, [&] { f.Transform(); }); },
          "Applies the weighting window, then the forward FFT (in place, without the GIL).")
      .def(
          "InverseTransform", [](FF& f) { NoGIL({&f}, [&] { f.InverseTransform(); }); },
          "The inverse FFT, divided by N (no window).")
      .def(
          "DoFFT", [](FF& f, int D) { NoGIL({&f}, [&] { f.DoFFT(D); }); }, py::arg("Direction"),
          "The transform alone: Direction > 0 forward, else inverse.")
      .def("Clear", &FF::Clear, "Zeroes all points.")
      .def("ClearReal", &FF::ClearReal, "Zeroes the real parts.")
      .def("ClearImag", &FF::ClearImag, "Zeroes the imaginary parts.")
      .def("FreqOfLine", &FF::FreqOfLine, py::arg("Line"), py::arg("SampleTime"),
           "Frequency k / (T N) of line k.\n\nReturns: float.")
      .def("LineOfFreq", &FF::LineOfFreq, py::arg("Freq"), py::arg("SampleTime"),
           "Line of a frequency (0 outside 1..N/2).\n\nReturns: int.")
      .def("RMS", &FF::RMS, py::arg("FirstLine"), py::arg("LastLine"), "RMS of the lines.\n\nReturns: float.");

  using WL = nuv::TWavelet1D;
  // Like the window enum, export_values makes wseWrap, wseZeroPad and wseSymmetric visible at
  // module level too.
  py::enum_<nuv::TWLSigExtMode>(m, "TWLSigExtMode", "Signal extension at the block edges.")
      .value("wseWrap", nuv::TWLSigExtMode::wseWrap)
      .value("wseZeroPad", nuv::TWLSigExtMode::wseZeroPad)
      .value("wseSymmetric", nuv::TWLSigExtMode::wseSymmetric)
      .export_values();
  // TWavelet1D shares the TComponent base, so the same rule applies: the base type must be
  // registered first.
  py::class_<WL, nuv::TComponent>(
      m, "TWavelet1D",
      "Daubechies wavelet transform (Order 1 = Haar, 2, 3) of one real signal of N points (a power of\n"
      "two) by Mallat's pyramid, in place; point i - 1 is Data(i).")
      .def(py::init<>(), "256 points of 0, Order 2, periodic extension.")
      .def("Order", &WL::Order, "The Daubechies order.\n\nReturns: int.")
      .def("SetOrder", &WL::SetOrder, py::arg("Value"), "Sets the order (1..3; WaveletError otherwise).")
      .def("Size", &WL::Size, "Number of points.\n\nReturns: int.")
      .def(
          "SetSize",
          [](WL& w, int N) {
            // This is the same guard as in SetSpectrumSize, checked before the library resizes and
            // zeroes the points.
            CheckResizable(&w, "TWavelet1D");
            w.SetSize(N);
          },
          py::arg("Value"), "Sets the number of points (a power of two) and zeroes them.")
      .def("SignalExtMode", &WL::SignalExtMode, "The edge extension.\n\nReturns: TWLSigExtMode.")
      .def("SetSignalExtMode", &WL::SetSignalExtMode, py::arg("Value"), "Sets the edge extension.")
      .def("Data", &WL::Data, py::arg("Index"), "Point Index - 1.\n\nReturns: float.")
      .def(
          "Data", [](const WL& w) { return Gather(1, w.Size(), [&](int i) { return w.Data(i); }); },
          "All points (a copy).\n\nReturns: ndarray.")
      .def("SetData", &WL::SetData, py::arg("Index"), py::arg("Value"), "Sets point Index - 1.")
      .def(
          "SetData",
          [](WL& w, py::handle A) { Scatter(w, A, w.Size(), "TWavelet1D", [&](int i, double v) { w.SetData(i, v); }); },
          py::arg("Values"), "Sets all points from a 1-D array-like (its length, a power of two, becomes Size).")
      .def("Clear", &WL::Clear, "Zeroes all points.")
      .def(
          "Transform", [](WL& w, int L) { NoGIL({&w}, [&] { w.Transform(L); }); }, py::arg("Levels"),
          "Forward decomposition over Levels stages.")
      .def(
          "InverseTransform", [](WL& w, int L) { NoGIL({&w}, [&] { w.InverseTransform(L); }); }, py::arg("Levels"),
          "Inverse stages on blocks 2, 4, ...; InverseTransform(log2 N) undoes Transform(log2 N).")
      .def("SingleStep", &WL::SingleStep, py::arg("Inverse"), "One stage over the whole signal.")
      .def("PartialWLT", &WL::PartialWLT, py::arg("n"), py::arg("f"), py::arg("Inverse"),
           "One stage over the block of n points from point f.");
}

}  // namespace nuvpy
