// File: python/src/module.cpp
// The Python module nuvcalqpack: the library's classes and functions under their
// C++ names, 1-based indices, NumPy arrays in and out.
#include "common.h"
#include "nuv/platform/version.h"

PYBIND11_MODULE(nuvcalqpack, m) {
  m.doc() =
      "nuvcalqpack: numerics and data analysis (vectors, matrices, statistics, hypothesis tests,\n"
      "PCA, clustering, curve fitting, smoothing, FFT, wavelets, plane geometry, self-organizing\n"
      "maps, data tables). Names and 1-based indices are those of the C++ library; containers\n"
      "convert from and to NumPy arrays; results of reference arguments are return values.";
  m.attr("__version__") = std::to_string(NUV_VERSION_MAJOR) + "." + std::to_string(NUV_VERSION_MINOR) + "." +
                          std::to_string(NUV_VERSION_PATCH);
  nuvpy::InitErrors(m);
  nuvpy::InitHooks(m);
  nuvpy::InitMath1(m);
  nuvpy::InitVectors(m);
  nuvpy::InitMatrices(m);
  nuvpy::InitArrays(m);
  nuvpy::InitDataTable(m);
  nuvpy::InitStatis(m);
  nuvpy::InitMath2(m);
  nuvpy::InitSignal(m);
  nuvpy::InitGeometry(m);
  nuvpy::InitKohonen(m);
}
