// File: tests/fourier/FourierTestUtil.h
// Helpers of the Fourier tests: reproducible test signals, a direct O(N^2) discrete
// Fourier transform in extended precision as the reference, and the classic in-place
// routine whose bits the component must give.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <utility>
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

// The classic in-place routine: the twiddle recurrence runs once per stage with the
// blocks as the inner loop. The component must give the same bits.
inline void ClassicFFT(std::vector<double>& d, int Sign) {
  const size_t nn = d.size() / 2;
  const size_t n = 2 * nn;
  size_t j = 1;
  for (size_t i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(d[j - 1], d[i - 1]);
      std::swap(d[j], d[i]);
    }
    size_t m = nn;
    while (m >= 2 && j > m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
  size_t mmax = 2;
  while (n > mmax) {
    const size_t istep = mmax << 1;
    const double theta = Sign * (2.0 * std::numbers::pi) / static_cast<double>(mmax);
    const double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(theta);
    double wr = 1.0;
    double wi = 0.0;
    for (size_t m = 1; m < mmax; m += 2) {
      for (size_t i = m; i <= n; i += istep) {
        const size_t k = i + mmax;
        const double tempr = wr * d[k - 1] - wi * d[k];
        const double tempi = wr * d[k] + wi * d[k - 1];
        d[k - 1] = d[i - 1] - tempr;
        d[k] = d[i] - tempi;
        d[i - 1] += tempr;
        d[i] += tempi;
      }
      const double wt = wr;
      wr = wr + (wr * wpr - wi * wpi);
      wi = wi + (wt * wpi + wi * wpr);
    }
    mmax = istep;
  }
  if (Sign < 0) {
    for (double& v : d) v /= static_cast<double>(nn);
  }
}

}  // namespace nuv::fourier_test
