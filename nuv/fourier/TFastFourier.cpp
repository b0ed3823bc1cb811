#include "nuv/fourier/TFastFourier.h"

#include "nuv/platform/SimdVec.h"

#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace nuv {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Largest accepted number of points: one bit among the lowest 24.
constexpr int kMaxNumData = 1 << 23;
// Points of the chunks through which the FFT runs its smaller stages (64 KiB).
constexpr size_t kChunkPoints = size_t{1} << 12;

// The twiddle factors w_0..w_{m/2-1} of the stage with blocks of m points, into
// Tw[2j] (real) and Tw[2j+1] (imaginary): w_0 = 1, w <- w + w (wpr + i wpi) with
// wpr = -2 sin^2(theta/2), wpi = sin(theta), theta = s 2 pi / m.
void StageTwiddles(double s, size_t m, double* Tw) {
  const size_t Half = m >> 1;
  const double Theta = s * kTwoPi / static_cast<double>(m);
  const double SinHalf = std::sin(0.5 * Theta);
  const double Wpr = -2.0 * SinHalf * SinHalf;
  const double Wpi = std::sin(Theta);
  double Wr = 1.0;
  double Wi = 0.0;
  for (size_t j = 0; j < Half; ++j) {
    Tw[2 * j] = Wr;
    Tw[2 * j + 1] = Wi;
    const double T = Wr;
    Wr = Wr + (Wr * Wpr - Wi * Wpi);
    Wi = Wi + (Wi * Wpr + T * Wpi);
  }
}

// (a, b) -> (a + w b, a - w b) on the interleaved points at A and B.
inline void Butterfly(double* A, double* B, double Wr, double Wi) {
  const double Br = B[0];
  const double Bi = B[1];
  const double Tr = Wr * Br - Wi * Bi;
  const double Ti = Wr * Bi + Wi * Br;
  const double Ar = A[0];
  const double Ai = A[1];
  B[0] = Ar - Tr;
  B[1] = Ai - Ti;
  A[0] = Ar + Tr;
  A[1] = Ai + Ti;
}

// One stage with blocks of m points over the points [First, First + Count) of the
// interleaved data D, the stage's factors at W.
void StagePlain(double* D, const double* W, size_t m, size_t First, size_t Count) {
  const size_t Half = m >> 1;
  for (size_t b = First; b < First + Count; b += m) {
    double* A = D + 2 * b;
    double* B = D + 2 * (b + Half);
    for (size_t j = 0; j < Half; ++j) Butterfly(A + 2 * j, B + 2 * j, W[2 * j], W[2 * j + 1]);
  }
}

#if defined(NUV_SIMD_VECTORS)
// StagePlain with W / 2 butterflies at once (Half a multiple of W / 2): the product
// w b as (wr br - wi bi, wr bi + wi br), the second terms entering through a sign
// vector (x + (-y) is x - y exactly), so every butterfly computes what Butterfly does.
template <int W>
NUV_KERNEL_INLINE void StageW(double* D, const double* Tw, size_t m, size_t First, size_t Count) {
  using V = typename simd::Vec<W>::Type;
  V Sign;
  for (int l = 0; l < W; ++l) Sign[l] = l % 2 == 0 ? -1.0 : 1.0;
  const size_t Half = m >> 1;
  for (size_t b = First; b < First + Count; b += m) {
    double* A = D + 2 * b;
    double* B = D + 2 * (b + Half);
    for (size_t j = 0; j < 2 * Half; j += W) {
      const V w = NUV_VEC_LOAD(W, Tw + j);
      const V x = NUV_VEC_LOAD(W, B + j);
      // The real and the imaginary part of each factor in both lanes of its pair, and
      // b with real and imaginary parts exchanged.
      V wr, wi, xs;
      if constexpr (W == 4) {
        wr = __builtin_shufflevector(w, w, 0, 0, 2, 2);
        wi = __builtin_shufflevector(w, w, 1, 1, 3, 3);
        xs = __builtin_shufflevector(x, x, 1, 0, 3, 2);
      } else {
        static_assert(W == 8);
        wr = __builtin_shufflevector(w, w, 0, 0, 2, 2, 4, 4, 6, 6);
        wi = __builtin_shufflevector(w, w, 1, 1, 3, 3, 5, 5, 7, 7);
        xs = __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6);
      }
      const V t = wr * x + Sign * (wi * xs);
      const V a = NUV_VEC_LOAD(W, A + j);
      NUV_VEC_AT(W, B + j) = a - t;
      NUV_VEC_AT(W, A + j) = a + t;
    }
  }
}
NUV_TARGET_AVX2 void StageAVX2(double* D, const double* W, size_t m, size_t First, size_t Count) {
  if (m < simd::WidthAVX2)
    StagePlain(D, W, m, First, Count);
  else
    StageW<simd::WidthAVX2>(D, W, m, First, Count);
}
NUV_TARGET_AVX512 void StageAVX512(double* D, const double* W, size_t m, size_t First, size_t Count) {
  if (m < simd::WidthAVX512)
    StagePlain(D, W, m, First, Count);
  else
    StageW<simd::WidthAVX512>(D, W, m, First, Count);
}
#else
void StageAVX2(double* D, const double* W, size_t m, size_t First, size_t Count) { StagePlain(D, W, m, First, Count); }
void StageAVX512(double* D, const double* W, size_t m, size_t First, size_t Count) { StagePlain(D, W, m, First, Count); }
#endif
using StageFn = void (*)(double*, const double*, size_t, size_t, size_t);

bool IsValidSize(int Value) {
  if (Value < 1 || Value > kMaxNumData) return false;
  const auto U = static_cast<uint32_t>(Value);
  return (U & (U - 1)) == 0;
}

}  // namespace

TFastFourier::TFastFourier(TComponent* AOwner) : TComponent(AOwner) {
  try {
    FData.assign(2 * static_cast<size_t>(FNumData), 0.0);
    FUserWgt.assign(static_cast<size_t>(FNumData), 1.0);
  } catch (const std::bad_alloc&) {
    throw ENUVFourierError(ComponentMessage(this, "not enough memory on heap"));
  }
}

TFastFourier::~TFastFourier() = default;

void TFastFourier::SetNumData(int Value) {
  if (!IsValidSize(Value))
    throw ENUVFourierError(ComponentMessage(this, "data length must be power of 2"));
  TDoubleArray NewData;
  TDoubleArray NewWgt;
  AllocateOrRaise<ENUVFourierError>(this, "not enough memory on heap", [&] {
    NewData.assign(2 * static_cast<size_t>(Value), 0.0);
    NewWgt.assign(static_cast<size_t>(Value), 0.0);
  });
  FData.swap(NewData);
  FUserWgt.swap(NewWgt);
  FTwiddles[0].clear();
  FTwiddles[0].shrink_to_fit();
  FTwiddles[1].clear();
  FTwiddles[1].shrink_to_fit();
  FNumData = Value;
  MaxValuesValid = false;
}

// ---- data ----

double TFastFourier::RealSpec(int Index) const {
  if (Index < 1 || Index > FNumData) return 0.0;
  return FData[2 * static_cast<size_t>(Index - 1)];
}

void TFastFourier::SetRealSpec(int Index, double Value) {
  if (Index < 1 || Index > FNumData) return;
  FData[2 * static_cast<size_t>(Index - 1)] = Value;
  MaxValuesValid = false;
}

double TFastFourier::ImagSpec(int Index) const {
  if (Index < 1 || Index > FNumData) return 0.0;
  return FData[2 * static_cast<size_t>(Index - 1) + 1];
}

void TFastFourier::SetImagSpec(int Index, double Value) {
  if (Index < 1 || Index > FNumData) return;
  FData[2 * static_cast<size_t>(Index - 1) + 1] = Value;
  MaxValuesValid = false;
}

double TFastFourier::WgtFunction(int Index) const {
  if (Index < 1 || Index > FNumData) return 0.0;
  return FUserWgt[static_cast<size_t>(Index - 1)];
}

void TFastFourier::SetWgtFunction(int Index, double Value) {
  if (Index < 1 || Index > FNumData) return;
  FUserWgt[static_cast<size_t>(Index - 1)] = Value;
}

void TFastFourier::Clear() {
  for (double& X : FData) X = 0.0;
  MaxValuesValid = false;
}

void TFastFourier::ClearReal() {
  for (size_t i = 0; i < FData.size(); i += 2) FData[i] = 0.0;
  MaxValuesValid = false;
}

void TFastFourier::ClearImag() {
  for (size_t i = 1; i < FData.size(); i += 2) FData[i] = 0.0;
  MaxValuesValid = false;
}

// ---- spectral lines ----

double TFastFourier::LinePower(int Line) const {
  const size_t k = 2 * static_cast<size_t>(Line);
  const size_t m = 2 * static_cast<size_t>(FNumData - Line);
  return (FData[k] * FData[k] + FData[k + 1] * FData[k + 1]) +
         (FData[m] * FData[m] + FData[m + 1] * FData[m + 1]);
}

double TFastFourier::LineMagnitude(int Line) const {
  const size_t k = 2 * static_cast<size_t>(Line);
  const size_t m = 2 * static_cast<size_t>(FNumData - Line);
  const double Re = FData[k] + FData[m];
  const double Im = FData[k + 1] - FData[m + 1];
  return std::sqrt(Re * Re + Im * Im);
}

double TFastFourier::PowerSpec(int Line) const {
  if (Line < 0 || Line > FNumData / 2) return 0.0;
  const double N = FNumData;
  if (Line == 0) return (FData[0] * FData[0] + FData[1] * FData[1]) / N;
  return LinePower(Line) / N;
}

double TFastFourier::Magnitude(int Line) const {
  if (Line < 0 || Line > FNumData / 2) return 0.0;
  const double N = FNumData;
  if (Line == 0) return std::sqrt(FData[0] * FData[0] + FData[1] * FData[1]) / N;
  return LineMagnitude(Line) / N;
}

double TFastFourier::FourSerSinCoeff(int Line) const {
  if (Line < 1 || Line > FNumData / 2) return 0.0;
  const size_t k = 2 * static_cast<size_t>(Line);
  const size_t m = 2 * static_cast<size_t>(FNumData - Line);
  return (FData[k + 1] - FData[m + 1]) / static_cast<double>(FNumData);
}

double TFastFourier::FourSerCosCoeff(int Line) const {
  if (Line < 0 || Line > FNumData / 2) return 0.0;
  const double N = FNumData;
  if (Line == 0) return FData[0] / N;
  const size_t k = 2 * static_cast<size_t>(Line);
  const size_t m = 2 * static_cast<size_t>(FNumData - Line);
  return (FData[k] + FData[m]) / N;
}

double TFastFourier::Phase(int Line) const {
  if (Line < 1 || Line > FNumData / 2) return 0.0;
  const size_t k = 2 * static_cast<size_t>(Line);
  const double Re = FData[k];
  const double Im = FData[k + 1];
  if (Re != 0.0) return std::atan(Im / Re);
  return Im <= 0.0 ? -kPi / 2 : kPi / 2;
}

double TFastFourier::RMS(int FirstLine, int LastLine) const {
  const int Half = FNumData / 2;
  int a = FirstLine < 0 ? 0 : (FirstLine > Half ? Half : FirstLine);
  int b = LastLine < 0 ? 0 : (LastLine > Half ? Half : LastLine);
  if (b < a) std::swap(a, b);
  double Sum = 0.0;
  for (int k = a; k <= b; ++k) {
    Sum += k == 0 ? FData[0] * FData[0] + FData[1] * FData[1] : LinePower(k);
  }
  return std::sqrt(Sum) / static_cast<double>(FNumData);
}

double TFastFourier::FreqOfLine(int Line, double SampleTime) const {
  if (Line < 1 || Line > FNumData / 2) return 0.0;
  const double F = Line / (SampleTime * FNumData);
  return std::isfinite(F) ? F : 0.0;
}

int TFastFourier::LineOfFreq(double Freq, double SampleTime) const {
  // The range test is made on the rounded double, so no out-of-range value is ever
  // converted to int.
  const double L = std::nearbyint(FNumData * Freq * SampleTime);
  if (L >= 1.0 && L <= static_cast<double>(FNumData / 2)) return static_cast<int>(L);
  return 0;
}

// ---- extremes ----

void TFastFourier::CalcMaxValues() const {
  double MaxRe = -uc_MaxDouble;
  double MaxIm = -uc_MaxDouble;
  double MinRe = uc_MaxDouble;
  double MinIm = uc_MaxDouble;
  const double* D = FData.data();
  const size_t N = static_cast<size_t>(FNumData);
  for (size_t i = 0; i < N; ++i) {
    const double Re = D[2 * i];
    const double Im = D[2 * i + 1];
    if (Re > MaxRe) MaxRe = Re;
    if (Re < MinRe) MinRe = Re;
    if (Im > MaxIm) MaxIm = Im;
    if (Im < MinIm) MinIm = Im;
  }
  const int Half = FNumData / 2;
  double MaxPow = 0.0;
  for (int k = 1; k <= Half - 1; ++k) {
    const double P = LinePower(k);
    if (P > MaxPow) MaxPow = P;
  }
  double MaxMag = 0.0;
  for (int k = 1; k <= Half; ++k) {
    const double M = LineMagnitude(k);
    if (M > MaxMag) MaxMag = M;
  }
  FMaxReal = MaxRe;
  FMaxImag = MaxIm;
  FMinReal = MinRe;
  FMinImag = MinIm;
  FMaxPower = MaxPow / FNumData;
  FMaxMagni = MaxMag / FNumData;
  MaxValuesValid = true;
}

// The cached extremes, computed when they are not valid.
const double& TFastFourier::CachedExtreme(const double& Field) const {
  if (!MaxValuesValid) CalcMaxValues();
  return Field;
}

double TFastFourier::PowerMax() const { return CachedExtreme(FMaxPower); }
double TFastFourier::MagniMax() const { return CachedExtreme(FMaxMagni); }
double TFastFourier::RealMax() const { return CachedExtreme(FMaxReal); }
double TFastFourier::ImagMax() const { return CachedExtreme(FMaxImag); }
double TFastFourier::RealMin() const { return CachedExtreme(FMinReal); }
double TFastFourier::ImagMin() const { return CachedExtreme(FMinImag); }

// ---- transforms ----

void TFastFourier::Transform() {
  const int N = FNumData;
  double* D = FData.data();
  const double Nd = N;
  const double HalfN = Nd / 2;
  // Multiplies point i - 1 (i = 1..N) by w.
  const auto Weight = [D](int i, double w) {
    D[2 * static_cast<size_t>(i - 1)] *= w;
    D[2 * static_cast<size_t>(i - 1) + 1] *= w;
  };
  switch (FWgtWin) {
    case TFastFourierWgtWin::fwTriangle:
      for (int b = 1; b <= N / 2; ++b) {
        const double w = 2.0 * b / Nd;
        Weight(b, w);           // point b - 1
        Weight(N - b + 1, w);   // point N - b
      }
      break;
    case TFastFourierWgtWin::fwCos2:
      for (int i = 1; i <= N; ++i) {
        const double c = (i - HalfN) / Nd;
        const double w = std::cos(kPi * c);
        Weight(i, w * w);
      }
      break;
    case TFastFourierWgtWin::fwGauss:
      for (int i = 1; i <= N; ++i) {
        const double a = 6.0 * (i - HalfN) / Nd;
        Weight(i, std::exp(-(a * a) / 2.0));
      }
      break;
    case TFastFourierWgtWin::fwHamming:
      for (int i = 1; i <= N; ++i) {
        const double c = (i - HalfN) / Nd;
        Weight(i, 0.543478261 + 0.456521739 * std::cos(2.0 * kPi * c));
      }
      break;
    case TFastFourierWgtWin::fwBlackman:
      for (int i = 1; i <= N; ++i) {
        const double c = (i - HalfN) / Nd;
        Weight(i, 0.42659 + 0.49656 * std::cos(2.0 * kPi * c) + 0.076848 * std::cos(4.0 * kPi * c));
      }
      break;
    case TFastFourierWgtWin::fwBlkmHarris:
      for (int i = 1; i <= N; ++i) {
        const double c = (i - HalfN) / Nd;
        Weight(i, 0.35875 + 0.48829 * std::cos(2.0 * kPi * c) + 0.14128 * std::cos(4.0 * kPi * c) +
                      0.01168 * std::cos(6.0 * kPi * c));
      }
      break;
    case TFastFourierWgtWin::fwBlkmNuttall:
      for (int i = 1; i <= N; ++i) {
        const double c = (i - HalfN) / Nd;
        Weight(i, 0.3635819 + 0.4891775 * std::cos(2.0 * kPi * c) +
                      0.1365995 * std::cos(4.0 * kPi * c) + 0.0106411 * std::cos(6.0 * kPi * c));
      }
      break;
    case TFastFourierWgtWin::fwUserDef:
      for (int i = 1; i <= N; ++i) Weight(i, FUserWgt[static_cast<size_t>(i - 1)]);
      break;
    case TFastFourierWgtWin::fwRectangle:
    default:
      break;
  }
  DoFFT(+1);
}

void TFastFourier::InverseTransform() { DoFFT(-1); }

void TFastFourier::DoFFT(int Direction) {
  const double s = Direction > 0 ? 1.0 : -1.0;
  const size_t N = static_cast<size_t>(FNumData);
  double* D = FData.data();

  // Bit-reversal permutation: j runs through the bit-reversed values of i; each pair
  // is exchanged once (when i < j).
  if (N > 2) {
    size_t j = 0;
    for (size_t i = 0; i + 1 < N; ++i) {
      if (i < j) {
        std::swap(D[2 * i], D[2 * j]);
        std::swap(D[2 * i + 1], D[2 * j + 1]);
      }
      size_t Bit = N >> 1;
      while ((j & Bit) != 0) {
        j ^= Bit;
        Bit >>= 1;
      }
      j |= Bit;
    }
  }

  // Butterflies. The twiddle factors of a stage depend only on their position j
  // within the half block, so each stage first runs the recurrence once into a
  // table and then applies it to every block: every butterfly sees exactly the
  // factor the block-by-block recurrence would give it.
  if (N < 2) {
    MaxValuesValid = false;
    if (s < 0) {
      for (size_t i = 0; i < 2 * N; ++i) D[i] /= static_cast<double>(N);
    }
    return;
  }
  // The factors of every stage, built once per size and direction (N - 1 complex
  // values; stage m at complex offset m/2 - 1).
  TDoubleArray& Table = FTwiddles[s > 0 ? 0 : 1];
  if (Table.size() != 2 * (N - 1)) {
    try {
      Table.assign(2 * (N - 1), 0.0);
    } catch (const std::bad_alloc&) {
      throw ENUVFourierError(ComponentMessage(this, "not enough memory on heap"));
    }
    for (size_t m = 2; m <= N; m <<= 1) StageTwiddles(s, m, Table.data() + 2 * ((m >> 1) - 1));
  }
  const double* Tw = Table.data();
  // One stage with blocks of m points over the points [First, First + Count), 1, 2
  // or 4 butterflies at a time by the instruction-set level.
  const StageFn StageK = simd::SimdPick<StageFn>(StagePlain, StageAVX2, StageAVX512);
  const auto Stage = [D, Tw, StageK](size_t m, size_t First, size_t Count) {
    StageK(D, Tw + 2 * ((m >> 1) - 1), m, First, Count);
  };
  if (N == 2) {
    Stage(2, 0, 2);
  } else {
    // The stages up to kChunkPoints run chunk by chunk, so that a chunk stays in the
    // cache through all of them; butterflies of one stage are independent of each
    // other, so every point still sees the same operations in the same order.
    const size_t Chunk = N < kChunkPoints ? N : kChunkPoints;
    const double W1r = Tw[2 * 2];  // second factor of block size 4
    const double W1i = Tw[2 * 2 + 1];
    for (size_t c = 0; c < N; c += Chunk) {
      // Block sizes 2 and 4 in one pass over 4-point blocks: the same butterflies with
      // the same factors (1 for size 2; 1 and the recurrence's second factor for 4).
      for (size_t b = c; b < c + Chunk; b += 4) {
        double* P = D + 2 * b;
        Butterfly(P, P + 2, 1.0, 0.0);
        Butterfly(P + 4, P + 6, 1.0, 0.0);
        Butterfly(P, P + 4, 1.0, 0.0);
        Butterfly(P + 2, P + 6, W1r, W1i);
      }
      for (size_t m = 8; m <= Chunk; m <<= 1) Stage(m, c, Chunk);
    }
    for (size_t m = 2 * Chunk; m <= N; m <<= 1) Stage(m, 0, N);
  }
  if (s < 0) {
    // N is a power of two, so 1/N is exact and x * (1/N) is x / N to the bit (both
    // round the same real number once).
    const double InvN = 1.0 / static_cast<double>(N);
    for (size_t i = 0; i < 2 * N; ++i) D[i] *= InvN;
  }
  MaxValuesValid = false;
}

}  // namespace nuv
