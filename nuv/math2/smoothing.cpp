// Smoothing and numerical differentiation with centred odd-length windows.
//
// The filters that are sums over the window work on blocks of consecutive outputs:
// for each window offset the whole block is updated, so every output still adds its
// terms in the stated order (the compiler may vectorise across outputs, never within
// one sum).
#include "nuv/math2/smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "nuv/math1/sorting.h"

namespace nuv {

const std::array<std::array<int, 14>, 11> GolayPoly = {{
    {{35, 17, 12, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                 // W = 5
    {{21, 7, 6, 3, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                   // W = 7
    {{231, 59, 54, 39, 14, -21, 0, 0, 0, 0, 0, 0, 0, 0}},                             // W = 9
    {{429, 89, 84, 69, 44, 9, -36, 0, 0, 0, 0, 0, 0, 0}},                             // W = 11
    {{143, 25, 24, 21, 16, 9, 0, -11, 0, 0, 0, 0, 0, 0}},                             // W = 13
    {{1105, 167, 162, 147, 122, 87, 42, -13, -78, 0, 0, 0, 0, 0}},                    // W = 15
    {{323, 43, 42, 39, 34, 27, 18, 7, -6, -21, 0, 0, 0, 0}},                          // W = 17
    {{2261, 269, 264, 249, 224, 189, 144, 89, 24, -51, -136, 0, 0, 0}},               // W = 19
    {{3059, 329, 324, 309, 284, 249, 204, 149, 84, 9, -76, -171, 0, 0}},              // W = 21
    {{805, 79, 78, 75, 70, 63, 54, 43, 30, 15, -2, -21, -42, 0}},                     // W = 23
    {{5175, 467, 462, 447, 422, 387, 342, 287, 222, 147, 62, -33, -138, -253}},       // W = 25
}};

const std::array<std::array<int, 14>, 11> Golay2ndDeriv = {{
    {{7, -2, -1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                   // W = 5
    {{42, -4, -3, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                  // W = 7
    {{462, -20, -17, -8, 7, 28, 0, 0, 0, 0, 0, 0, 0, 0}},                             // W = 9
    {{429, -10, -9, -6, -1, 6, 15, 0, 0, 0, 0, 0, 0, 0}},                             // W = 11
    {{1001, -14, -13, -10, -5, 2, 11, 22, 0, 0, 0, 0, 0, 0}},                         // W = 13
    {{6188, -56, -53, -44, -29, -8, 19, 52, 91, 0, 0, 0, 0, 0}},                      // W = 15
    {{3876, -24, -23, -20, -15, -8, 1, 12, 25, 40, 0, 0, 0, 0}},                      // W = 17
    {{6783, -30, -29, -26, -21, -14, -5, 6, 19, 34, 51, 0, 0, 0}},                    // W = 19
    {{33649, -110, -107, -98, -83, -62, -35, -2, 37, 82, 133, 190, 0, 0}},            // W = 21
    {{17710, -44, -43, -40, -35, -28, -19, -8, 5, 20, 37, 56, 77, 0}},                // W = 23
    {{26910, -52, -51, -48, -43, -36, -27, -16, -3, 12, 29, 48, 69, 92}},             // W = 25
}};

namespace {

enum class TFilter : uint8_t { fiAverage, fiMedian, fiWeighted, fiPolynomial, fiFirstDeriv, fiSecondDeriv };

// Name, messages and the allowed window lengths of one filter.
struct TFilterInfo {
  const char* Name;
  const char* RangeText;   // the range-too-small message
  const char* LengthWord;  // "smoothing window" or "polynomial"
  int MinLength, MaxLength;
};

constexpr int kNoMax = 2147483647;

const TFilterInfo& InfoOf(TFilter Filter) {
  static const TFilterInfo Infos[] = {
      {"MovingAverageSmooth", "specified range for smoothing is smaller than the length of the smoothing windows",
       "smoothing window", 3, kNoMax},
      {"MovingMedianSmooth", "specified range for smoothing is smaller than the length of the smoothing windows",
       "smoothing window", 3, kNoMax},
      {"WeightedAverageSmooth", "specified range for smoothing is smaller than the length of the smoothing windows",
       "smoothing window", 3, kNoMax},
      {"PolynomialSmooth", "specified range for smoothing is smaller than the length of the polynomial",
       "polynomial", 5, 25},
      {"FirstDeriv", "specified range for calculation is smaller than the length of the polynomial", "polynomial", 5,
       25},
      {"SecondDeriv", "specified range for smoothing is smaller than the length of the polynomial", "polynomial", 5,
       25},
  };
  return Infos[static_cast<size_t>(Filter)];
}

[[noreturn]] void Fail(const TFilterInfo& Info, const std::string& Text) {
  throw ENUVMath2Error(std::string(Info.Name) + ": " + Text);
}

// Outputs per block of the window sums (a stack array of doubles).
constexpr ptrdiff_t kBlock = 256;

// The window-sum filters below write Out[k] for k = h..L-1-h from X[k-h..k+h]; Out
// never overlaps X.

void AverageFilter(const double* X, double* Out, ptrdiff_t L, ptrdiff_t h) {
  const double W = static_cast<double>(2 * h + 1);
  double Acc[kBlock];
  for (ptrdiff_t k0 = h; k0 < L - h; k0 += kBlock) {
    const ptrdiff_t n = std::min(kBlock, L - h - k0);
    for (ptrdiff_t j = 0; j < n; ++j) Acc[j] = 0.0;
    for (ptrdiff_t i = -h; i <= h; ++i) {
      const double* P = X + k0 + i;
      for (ptrdiff_t j = 0; j < n; ++j) Acc[j] += P[j];
    }
    for (ptrdiff_t j = 0; j < n; ++j) Out[k0 + j] = Acc[j] / W;
  }
}

void WeightedFilter(const double* X, double* Out, ptrdiff_t L, ptrdiff_t h) {
  // The weights h + 1 - |i| sum to (h + 1)^2.
  const double Divisor = static_cast<double>(h + 1) * static_cast<double>(h + 1);
  double Acc[kBlock];
  for (ptrdiff_t k0 = h; k0 < L - h; k0 += kBlock) {
    const ptrdiff_t n = std::min(kBlock, L - h - k0);
    for (ptrdiff_t j = 0; j < n; ++j) Acc[j] = 0.0;
    for (ptrdiff_t i = -h; i <= h; ++i) {
      const double Wgt = static_cast<double>(h + 1 - (i < 0 ? -i : i));
      const double* P = X + k0 + i;
      for (ptrdiff_t j = 0; j < n; ++j) Acc[j] += Wgt * P[j];
    }
    for (ptrdiff_t j = 0; j < n; ++j) Out[k0 + j] = Acc[j] / Divisor;
  }
}

// Symmetric integer weights of a Savitzky-Golay row: c_0 x_e + sum c_i (x_{e+i} + x_{e-i}), / N.
void GolayFilter(const std::array<int, 14>& Row, const double* X, double* Out, ptrdiff_t L, ptrdiff_t h) {
  const double Norm = static_cast<double>(Row[0]);
  const double C0 = static_cast<double>(Row[1]);
  double Acc[kBlock];
  for (ptrdiff_t k0 = h; k0 < L - h; k0 += kBlock) {
    const ptrdiff_t n = std::min(kBlock, L - h - k0);
    const double* P0 = X + k0;
    for (ptrdiff_t j = 0; j < n; ++j) Acc[j] = C0 * P0[j];
    for (ptrdiff_t i = 1; i <= h; ++i) {
      const double Ci = static_cast<double>(Row[static_cast<size_t>(i + 1)]);
      const double* Pp = X + k0 + i;
      const double* Pm = X + k0 - i;
      for (ptrdiff_t j = 0; j < n; ++j) Acc[j] += Ci * (Pp[j] + Pm[j]);
    }
    for (ptrdiff_t j = 0; j < n; ++j) Out[k0 + j] = Acc[j] / Norm;
  }
}

void FirstDerivFilter(const double* X, double* Out, ptrdiff_t L, ptrdiff_t h) {
  // N_h = sum_{i=-h..h} i^2 = h (h + 1) (2h + 1) / 3.
  const double Norm = static_cast<double>(h * (h + 1) * (2 * h + 1) / 3);
  double Acc[kBlock];
  for (ptrdiff_t k0 = h; k0 < L - h; k0 += kBlock) {
    const ptrdiff_t n = std::min(kBlock, L - h - k0);
    for (ptrdiff_t j = 0; j < n; ++j) Acc[j] = 0.0;
    for (ptrdiff_t i = -h; i <= h; ++i) {
      const double Fi = static_cast<double>(i);
      const double* P = X + k0 + i;
      for (ptrdiff_t j = 0; j < n; ++j) Acc[j] += Fi * P[j];
    }
    for (ptrdiff_t j = 0; j < n; ++j) Out[k0 + j] = Acc[j] / Norm;
  }
}

// The median by the quartile rule on the comb-sorted window, the window taken in the
// order x_e, x_{e+1}, x_{e-1}, x_{e+2}, x_{e-2}, ... (the order matters to the comb
// sort only for NaN values and for its number of passes).
void MedianFilter(const double* X, double* Out, ptrdiff_t L, ptrdiff_t h, std::vector<double>& Work) {
  const int N = static_cast<int>(2 * h + 1);
  const double R = (N + 1) * 0.5;
  const int K = static_cast<int>(std::trunc(R));  // h + 1
  const double F = R - K;                         // 0
  const std::span<double> T(Work.data(), static_cast<size_t>(N));
  for (ptrdiff_t k = h; k < L - h; ++k) {
    T[0] = X[k];
    for (ptrdiff_t i = 1; i <= h; ++i) {
      T[static_cast<size_t>(2 * i - 1)] = X[k + i];
      T[static_cast<size_t>(2 * i)] = X[k - i];
    }
    SortArray(T, true);
    Out[k] = T[static_cast<size_t>(K - 1)] + (T[static_cast<size_t>(K)] - T[static_cast<size_t>(K - 1)]) * F;
  }
}

void RunFilter(TFilter Filter, const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
               int WindowLength) {
  const TFilterInfo& Info = InfoOf(Filter);
  if (SourceVec == nullptr || DestVec == nullptr) Fail(Info, "either SourceVec or DestVec is undefined");

  const int NSrc = SourceVec->NrOfElem();
  if (FirstElem <= 0) FirstElem = 1;
  if (FirstElem > NSrc) FirstElem = NSrc;
  if (LastElem <= 0) LastElem = 1;
  if (LastElem > NSrc) LastElem = NSrc;
  if (LastElem < FirstElem) std::swap(FirstElem, LastElem);

  if (LastElem - FirstElem < WindowLength) Fail(Info, Info.RangeText);
  if (WindowLength < Info.MinLength || WindowLength > Info.MaxLength)
    Fail(Info, std::string("length of ") + Info.LengthWord + " is out of range");
  if (WindowLength % 2 == 0) Fail(Info, std::string("length of ") + Info.LengthWord + " must be odd");

  // From here on W + 1 <= L <= NSrc.
  const ptrdiff_t h = (WindowLength - 1) / 2;
  const ptrdiff_t L = static_cast<ptrdiff_t>(LastElem) - FirstElem + 1;
  const ptrdiff_t NDest = DestVec->NrOfElem();
  const double* X = SourceVec->Data() + (FirstElem - 1);

  // The results go straight into DestVec when it is a different vector that holds the
  // whole stretch; otherwise (in place, or a shorter DestVec) into a work array first.
  std::vector<double> Buffer, Work;
  double* Out = nullptr;
  try {
    if (DestVec != SourceVec && NDest >= L) {
      Out = DestVec->Data();
    } else {
      Buffer.resize(static_cast<size_t>(L));
      Out = Buffer.data();
    }
    if (Filter == TFilter::fiMedian) Work.resize(static_cast<size_t>(WindowLength));
  } catch (const std::bad_alloc&) {
    Fail(Info, "not enough memory on heap");
  } catch (const std::length_error&) {
    Fail(Info, "not enough memory on heap");
  }

  switch (Filter) {
    case TFilter::fiAverage: AverageFilter(X, Out, L, h); break;
    case TFilter::fiMedian: MedianFilter(X, Out, L, h, Work); break;
    case TFilter::fiWeighted: WeightedFilter(X, Out, L, h); break;
    case TFilter::fiPolynomial: GolayFilter(GolayPoly[static_cast<size_t>(h - 2)], X, Out, L, h); break;
    case TFilter::fiFirstDeriv: FirstDerivFilter(X, Out, L, h); break;
    case TFilter::fiSecondDeriv: GolayFilter(Golay2ndDeriv[static_cast<size_t>(h - 2)], X, Out, L, h); break;
  }

  // Edges: the first and the last filter value are repeated outwards.
  std::fill(Out, Out + h, Out[h]);
  std::fill(Out + (L - h), Out + L, Out[L - h - 1]);

  if (Out != DestVec->Data()) std::copy(Out, Out + std::min(L, NDest), DestVec->Data());
  DestVec->Changed();
}

}  // namespace

void MovingAverageSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WindowLength) {
  RunFilter(TFilter::fiAverage, SourceVec, FirstElem, LastElem, DestVec, WindowLength);
}

void MovingMedianSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WindowLength) {
  RunFilter(TFilter::fiMedian, SourceVec, FirstElem, LastElem, DestVec, WindowLength);
}

void WeightedAverageSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                           int WindowLength) {
  RunFilter(TFilter::fiWeighted, SourceVec, FirstElem, LastElem, DestVec, WindowLength);
}

void PolynomialSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WindowLength) {
  RunFilter(TFilter::fiPolynomial, SourceVec, FirstElem, LastElem, DestVec, WindowLength);
}

void FirstDeriv(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WindowLength) {
  RunFilter(TFilter::fiFirstDeriv, SourceVec, FirstElem, LastElem, DestVec, WindowLength);
}

void SecondDeriv(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WindowLength) {
  RunFilter(TFilter::fiSecondDeriv, SourceVec, FirstElem, LastElem, DestVec, WindowLength);
}

}  // namespace nuv
