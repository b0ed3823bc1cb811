/*
 * Carries out TWavelet1D's in-place Daubechies pyramid transform. SetOrder copies one of three
 * constant scaling-filter tables and derives the matching high-pass filter from it. SetNumData
 * replaces the signal and the work array together, so FWork always holds N values. DoWLT repeats
 * PartialWLT over leading blocks that shrink (forward) or grow (inverse), and each PartialWLT sums
 * its stage into FWork before copying the result back over the block. ExtendIndex turns a filter
 * tap that falls before a block into an index inside it, according to the edge mode.
 */
#include "nuv/wavelet/TWavelet1D.h"

#include <new>
#include <stdexcept>

namespace nuv {

namespace {

// Largest accepted signal length: one bit among the lowest 24.
constexpr int kMaxNumData = 1 << 23;

// U & (U - 1) clears the lowest set bit, so it is 0 only for a single bit: 8 & 7 = 0 but 12 & 11 =
// 8. The range test must come first, since 0 would also pass the bit test.
bool IsValidSize(int Value) {
  if (Value < 1 || Value > kMaxNumData) return false;
  const auto U = static_cast<uint32_t>(Value);
  return (U & (U - 1)) == 0;
}

// Orthonormal Daubechies scaling filters h_0..h_{2p-1} of the orders 1..3.
constexpr Extended kDaub1[2] = {0.7071067811865476L, 0.7071067811865476L};
constexpr Extended kDaub2[4] = {0.48296291314453416L, 0.8365163037378079L,
                                0.2241438680420134L, -0.12940952255126037L};
constexpr Extended kDaub3[6] = {0.33267055295008263L, 0.8068915093110925L,
                                0.45987750211849154L, -0.13501102001025458L,
                                -0.08544127388202666L, 0.03522629188570953L};

// The position within a block of n values that signal index t (which may lie before
// the block) reads, or -1 when it contributes nothing.
inline int64_t ExtendIndex(int64_t t, int64_t n, TWLSigExtMode Mode) {
  if (t >= 0 && t < n) return t;
  switch (Mode) {
    case TWLSigExtMode::wseZeroPad:
      return -1;
    case TWLSigExtMode::wseSymmetric: {
      // Mirror with the edge value repeated, period 2n: -1 -> 0, -2 -> 1, ..., -n -> n-1,
      // -n-1 -> n-1, ...
      int64_t r = t % (2 * n);
      // C++ % keeps the sign of t, hence the correction. With n = 4, t = -1 gives r = 7 and index
      // 0, and t = -5 gives r = 3 and index 3.
      if (r < 0) r += 2 * n;
      return r < n ? r : 2 * n - 1 - r;
    }
    case TWLSigExtMode::wseWrap:
    default: {
      int64_t r = t % n;
      if (r < 0) r += n;
      return r;
    }
  }
}

}  // namespace

TWavelet1D::TWavelet1D(TComponent* AOwner) : TComponent(AOwner) {
  try {
    FData.assign(static_cast<size_t>(FNumData), 0.0L);
    FWork.assign(static_cast<size_t>(FNumData), 0.0L);
  } catch (const std::bad_alloc&) {
    throw ENUVWaveletError(ComponentMessage(this, "not enough memory on heap"));
  }
  // The filter vectors start empty and PartialWLT reads 2 * FOrder taps from them, so a filter
  // must be set before any transform.
  SetOrder(2);
}

TWavelet1D::~TWavelet1D() = default;

void TWavelet1D::SetOrder(int Value) {
  if (Value < 1 || Value > 3)
    throw ENUVWaveletError(ComponentMessage(this, "invalid order of Daubechies wavelet family"));
  const Extended* Table = Value == 1 ? kDaub1 : (Value == 2 ? kDaub2 : kDaub3);
  const size_t L = 2 * static_cast<size_t>(Value);
  std::vector<Extended> LP(Table, Table + L);
  std::vector<Extended> HP(L);
  // For order 1 the low-pass {a, a} gives the high-pass {a, -a}.
  for (size_t k = 0; k < L; ++k) HP[k] = (k % 2 == 0) ? LP[L - 1 - k] : -LP[L - 1 - k];
  // Members change only after both filters are built, so a failed allocation above leaves the old
  // order in place.
  FOrder = Value;
  FCoeffsLP.swap(LP);
  FCoeffsHP.swap(HP);
}

void TWavelet1D::SetNumData(int Value) {
  if (!IsValidSize(Value))
    throw ENUVWaveletError(ComponentMessage(this, "data length must be power of 2"));
  std::vector<Extended> NewData;
  std::vector<Extended> NewWork;
  AllocateOrRaise<ENUVWaveletError>(this, "not enough memory on heap", [&] {
    NewData.assign(static_cast<size_t>(Value), 0.0L);
    NewWork.assign(static_cast<size_t>(Value), 0.0L);
  });
  FData.swap(NewData);
  FWork.swap(NewWork);
  FNumData = Value;
}

double TWavelet1D::Data(int Index) const {
  if (Index < 1 || Index > FNumData) return 0.0;
  return static_cast<double>(FData[static_cast<size_t>(Index - 1)]);
}

void TWavelet1D::SetData(int Index, double Value) {
  if (Index < 1 || Index > FNumData) return;
  FData[static_cast<size_t>(Index - 1)] = Value;
}

void TWavelet1D::Clear() {
  for (Extended& X : FData) X = 0.0L;
}

void TWavelet1D::Transform(int Levels) { DoWLT(Levels, false); }

void TWavelet1D::InverseTransform(int Levels) { DoWLT(Levels, true); }

void TWavelet1D::SingleStep(bool Inverse) { PartialWLT(FNumData, 0, Inverse); }

void TWavelet1D::PartialWLT(int n, int f, bool Inverse) {
  // The test is written as n > FNumData - f so that f + n cannot overflow. It also keeps the block
  // within FWork's N values.
  if (n <= 1 || n % 2 != 0 || f < 0 || n > FNumData - f) return;
  const int64_t L = 2 * static_cast<int64_t>(FOrder);
  const int64_t Half = n / 2;
  const int64_t Len = n;
  const Extended* H = FCoeffsLP.data();
  const Extended* G = FCoeffsHP.data();
  Extended* X = FData.data() + f;
  Extended* Work = FWork.data();
  // Both directions add into the work values, so they must start at 0.
  for (int64_t i = 0; i < Len; ++i) Work[i] = 0.0L;
  const TWLSigExtMode Mode = FWLSigExtMode;

  if (!Inverse) {
    for (int64_t l = 1; l <= Half; ++l) {
      Extended Approx = Work[l - 1];
      Extended Detail = Work[Half + l - 1];
      // Taps cover t0 .. 2l - 1, never past the block end, so only indices before the block need
      // extending. With order 2 and l = 1 the taps read -2, -1, 0 and 1.
      const int64_t t0 = 2 * l - L;  // index of tap m = 1
      if (t0 >= 0) {
        for (int64_t m = 0; m < L; ++m) {
          const Extended Xt = X[t0 + m];
          Approx += H[m] * Xt;
          Detail += G[m] * Xt;
        }
      } else {
        for (int64_t m = 0; m < L; ++m) {
          // Extension is taken relative to the block start f with the block length, so an extended
          // tap never reads outside the block.
          const int64_t t = ExtendIndex(t0 + m, Len, Mode);
          if (t < 0) continue;
          const Extended Xt = X[t];
          Approx += H[m] * Xt;
          Detail += G[m] * Xt;
        }
      }
      Work[l - 1] = Approx;
      Work[Half + l - 1] = Detail;
    }
  } else {
    for (int64_t l = 1; l <= Half; ++l) {
      const Extended A = X[l - 1];
      const Extended D = X[Half + l - 1];
      const int64_t t0 = 2 * l - L;
      for (int64_t m = 0; m < L; ++m) {
        const int64_t t = t0 >= 0 ? t0 + m : ExtendIndex(t0 + m, Len, Mode);
        if (t < 0) continue;
        Work[t] += H[m] * A;
        Work[t] += G[m] * D;
      }
    }
  }
  for (int64_t i = 0; i < Len; ++i) X[i] = Work[i];
}

void TWavelet1D::DoWLT(int Levels, bool Inverse) {
  if (Levels <= 0) Levels = 1;
  if (FNumData <= 1) return;
  if (!Inverse) {
    int n = FNumData;
    // With N = 8 and Levels = 10 the stages run on 8, 4 and 2 values, and then n = 1 stops the
    // loop.
    for (int Level = 0; Level < Levels && n > 1; ++Level) {
      PartialWLT(n, 0, false);
      n /= 2;
    }
  } else {
    int b = 2;
    for (int Level = 0; Level < Levels && b <= FNumData; ++Level) {
      PartialWLT(b, 0, true);
      b *= 2;
    }
  }
}

}  // namespace nuv
