// File: nuv/wavelet/TWavelet1D.h
// TWavelet1D: one real signal of N points (N a power of two, 1 .. 2^23) kept in
// extended precision and transformed in place by Mallat's pyramid with an orthonormal
// Daubechies wavelet of order 1 (Haar), 2 or 3, with three signal-edge extensions.
//
// Layout after a stage over a block of n values: the n/2 approximation (low-pass)
// coefficients first, then the n/2 detail (high-pass) coefficients.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuv/base/Types.h"
#include "nuv/platform/Runtime.h"
#include "nuv/platform/TObject.h"

namespace nuv {

// The exception class of the wavelet module.
class NUV_API ENUVWaveletError : public ENUVError {
 public:
  using ENUVError::ENUVError;
};

// How a stage reads the signal before the start of its block: periodic continuation,
// zeros, or the mirror image with the edge value repeated (x[-1] = x[0],
// x[-2] = x[1], ...).
enum class TWLSigExtMode : uint8_t { wseWrap, wseZeroPad, wseSymmetric };

// Wavelet families: only the Daubechies family.
enum class TWaveletFamily : uint8_t { wlfDaubechies };

class NUV_API TWavelet1D : public TComponent {
 public:
  // wlfDaubechies, N = 256 (all 0), wseWrap, order 2. Allocation failure:
  // ENUVWaveletError "Component "Name": not enough memory on heap".
  explicit TWavelet1D(TComponent* AOwner = nullptr);
  ~TWavelet1D() override;
  std::string ClassName() const override { return "TWavelet1D"; }

  // ---- properties ----
  TWaveletFamily WaveletFamily() const { return FWaveletFam; }
  void SetWaveletFamily(TWaveletFamily Value) { FWaveletFam = Value; }

  int Order() const { return FOrder; }
  // p = 1..3: stores p, the low-pass filter h_0..h_{2p-1} (orthonormal Daubechies
  // scaling coefficients, summing to sqrt 2) and the high-pass filter
  // g_k = (-1)^k h_{2p-1-k}. Other values raise ENUVWaveletError
  // "Component "Name": invalid order of Daubechies wavelet family" and change nothing.
  void SetOrder(int Value);

  int Size() const { return FNumData; }
  void SetSize(int Value) { SetNumData(Value); }
  // N must be a power of two in 1 .. 2^23 (one bit set among the lowest 24 bits and no
  // other bit); otherwise ENUVWaveletError "Component "Name": data length must be power
  // of 2" and nothing changes. Every accepted call sets all N values to 0. Allocation
  // failure: "Component "Name": not enough memory on heap", nothing changed.
  void SetNumData(int Value);

  TWLSigExtMode SignalExtMode() const { return FWLSigExtMode; }
  void SetSignalExtMode(TWLSigExtMode Value) { FWLSigExtMode = Value; }

  // Point i - 1 for i = 1..N, stored in extended precision and read back as double;
  // reads outside give 0, writes there are ignored.
  double Data(int Index) const;
  void SetData(int Index, double Value);

  // ---- operations ----
  // Sets all N values to 0.
  void Clear();
  // DoWLT(Levels, false) and DoWLT(Levels, true).
  void Transform(int Levels);
  void InverseTransform(int Levels);
  // One stage over the whole signal: PartialWLT(N, 0, Inverse).
  void SingleStep(bool Inverse);
  // One stage over the n values x[f .. f + n - 1] (f 0-based), L = 2p taps, half = n/2.
  // Forward, for l = 1..half and m = 1..L with t = 2l - L + m - 1 (extended as below):
  //   work[l-1] += h_{m-1} x[f+t];  work[half+l-1] += g_{m-1} x[f+t].
  // Inverse, the transposed operation with the same t:
  //   work[t] += h_{m-1} x[f+l-1];  work[t] += g_{m-1} x[f+half+l-1].
  // The n work values (all extended arithmetic) then replace the block.
  // Extension of t < 0: wseWrap t modulo n; wseZeroPad no contribution; wseSymmetric
  // -t - 1, continued as the mirror of period 2n when the filter is longer than the
  // block (order 3 on a block of 2 values). A mode value outside the enumeration
  // (made by a cast) extends like wseWrap.
  // Nothing happens when n <= 1, when n is odd (an odd block has no half/half split),
  // or when the block does not lie within the signal (f < 0 or f + n > N).
  void PartialWLT(int n, int f, bool Inverse);
  // The stage loop; Levels <= 0 counts as 1; nothing happens for N <= 1.
  // Forward: blocks n = N, N/2, ...: one forward stage over the first n points for each
  // level while n > 1. Inverse: blocks b = 2, 4, ...: one inverse stage over the first b
  // points for each level while b <= N. The inverse thus always starts from the
  // coarsest block, as after a full-depth decomposition: InverseTransform(k) undoes
  // Transform(k) when k >= log2 N, while for a smaller k it performs the first k
  // synthesis stages of a full-depth decomposition (the approximation at resolution
  // 2^k in the first 2^k values). Undo a partial decomposition with PartialWLT.
  void DoWLT(int Levels, bool Inverse);

 private:
  int FNumData = 256;
  std::vector<Extended> FData;
  int FOrder = 2;
  std::vector<Extended> FCoeffsLP;
  std::vector<Extended> FCoeffsHP;
  TWLSigExtMode FWLSigExtMode = TWLSigExtMode::wseWrap;
  TWaveletFamily FWaveletFam = TWaveletFamily::wlfDaubechies;
  // Work array of the stages, kept between calls (at most N values).
  std::vector<Extended> FWork;
};

}  // namespace nuv
