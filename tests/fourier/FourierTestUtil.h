// File: tests/fourier/FourierTestUtil.h
// Helpers of the Fourier tests: reproducible test signals and a direct O(N^2)
// discrete Fourier transform in extended precision as the reference.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "nuv/Nuv_fourier.h"

namespace nuv::fourier_test {

using CplxL = std::complex<long double>;

// Uniform values in [-1, 1) from a fixed seed, derived by bit arithmetic so that every
// standard library gives the same sequence.
inline std::vector<double> RandomValues(size_t Count, uint64_t Seed) {
  std::mt19937_64 Gen(Seed);
  std::vector<double> V(Count);
  for (double& X : V) X = 2.0 * (static_cast<double>(Gen() >> 11) * 0x1.0p-53) - 1.0;
  return V;
}

// X_k = sum_n x_n exp(Sign * 2 pi i k n / N), the angle reduced exactly (k n mod N)
// and everything accumulated in extended precision.
inline std::vector<CplxL> DirectDFT(const std::vector<CplxL>& x, int Sign) {
  const size_t N = x.size();
  const long double TwoPi = 2.0L * std::numbers::pi_v<long double>;
  std::vector<CplxL> Tw(N);
  for (size_t j = 0; j < N; ++j) {
    const long double a = Sign * TwoPi * static_cast<long double>(j) / static_cast<long double>(N);
    Tw[j] = CplxL(std::cos(a), std::sin(a));
  }
  std::vector<CplxL> X(N);
  for (size_t k = 0; k < N; ++k) {
    CplxL Sum = 0;
    for (size_t n = 0; n < N; ++n) Sum += x[n] * Tw[(k * n) % N];
    X[k] = Sum;
  }
  return X;
}

// Loads the points into F (size set first).
inline void Load(TFastFourier& F, const std::vector<CplxL>& x) {
  F.SetSpectrumSize(static_cast<int>(x.size()));
  for (size_t k = 0; k < x.size(); ++k) {
    F.SetRealSpec(static_cast<int>(k) + 1, static_cast<double>(x[k].real()));
    F.SetImagSpec(static_cast<int>(k) + 1, static_cast<double>(x[k].imag()));
  }
}

inline std::vector<CplxL> RandomSignal(size_t N, uint64_t Seed) {
  const std::vector<double> V = RandomValues(2 * N, Seed);
  std::vector<CplxL> x(N);
  for (size_t k = 0; k < N; ++k) x[k] = CplxL(V[2 * k], V[2 * k + 1]);
  return x;
}

}  // namespace nuv::fourier_test
