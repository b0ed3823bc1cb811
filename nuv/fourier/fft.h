// File: nuv/fourier/fft.h
// The radix-2 decimation-in-time kernel behind TFastFourier (library-internal): the
// twiddle table of a size and direction, and the in-place transform of interleaved
// complex points, run by the instruction-set level in use. Every level gives the
// bits of the plain butterfly order: bit-reversal permutation, then the stages with
// blocks of 2, 4, ..., N points, each butterfly (a, b) -> (a + w b, a - w b).
#pragma once

#include <cstddef>

namespace nuv::fft {

// Doubles in the twiddle table of N points (N >= 2): the factors of every stage,
// N - 1 complex values.
constexpr size_t TwiddleSize(size_t N) { return 2 * (N - 1); }

// Fills Tw (TwiddleSize(N) doubles) with the factors w_0..w_{m/2-1} of every stage m =
// 2, 4, ..., N, stage m at complex offset m/2 - 1, real part first: w_0 = 1 and
// w <- w + w (-2 sin^2(theta/2) + i sin(theta)), theta = s 2 pi / m (s = +1 or -1).
void BuildTwiddles(double s, size_t N, double* Tw);

// Transforms the N points at D (N a power of two, 2 re/im doubles each) in place with
// the table Tw of N and the direction it was built for; Inverse then multiplies
// every part by 1/N (exact for a power of two, so the same bits as dividing by N).
void Transform(double* D, size_t N, const double* Tw, bool Inverse);

}  // namespace nuv::fft
