#include "nuv/math2/imgcorr.h"

#include <algorithm>
#include <cstdint>

#include "nuv/base/Colors.h"
#include "nuv/math2/TCurveFit.h"

namespace nuv {

namespace {

// The quantity of Mode of colour C (Mode already checked to lie in the enumeration).
double PixelValue(TColor C, TImgCompareMode Mode) {
  const uint8_t R = GetRValue(C), G = GetGValue(C), B = GetBValue(C);
  switch (Mode) {
    case TImgCompareMode::icmRed: return R;
    case TImgCompareMode::icmGreen: return G;
    case TImgCompareMode::icmBlue: return B;
    case TImgCompareMode::icmGrayValues: return RGBtoGray(R, G, B);
    default: break;
  }
  double H = 0, S = 0, I = 0;
  RGBtoHSI(R, G, B, H, S, I);
  if (Mode == TImgCompareMode::icmHue) return H;
  if (Mode == TImgCompareMode::icmLightness) return I;
  return S;
}

}  // namespace

double CalcImgCorrelation(const TBitmap* Bitmap1, const TBitmap* Bitmap2, const TRect& Area1, const TRect& Area2,
                          TImgCompareMode Mode) {
  TCurveFit Fit;
  // Extents in 64 bits: rectangles spanning the whole int range do not overflow.
  const int64_t W1 = int64_t(Area1.Right) - Area1.Left, H1 = int64_t(Area1.Bottom) - Area1.Top;
  const int64_t W2 = int64_t(Area2.Right) - Area2.Left, H2 = int64_t(Area2.Bottom) - Area2.Top;
  if (W1 != W2 || H1 != H2) throw ENUVMath2Error("image ranges to compare are not of equal size");
  if (Bitmap1 == nullptr || Bitmap2 == nullptr || static_cast<uint8_t>(Mode) > 6) return 0.0;

  const int64_t dx = int64_t(Area2.Left) - Area1.Left;
  const int64_t dy = int64_t(Area2.Top) - Area1.Top;
  // The part of area 1 whose pixel and partner both lie inside their bitmaps.
  const int64_t XLo = std::max<int64_t>({Area1.Left, 0, -dx});
  const int64_t XHi = std::min<int64_t>({Area1.Right, int64_t(Bitmap1->Width()) - 1, int64_t(Bitmap2->Width()) - 1 - dx});
  const int64_t YLo = std::max<int64_t>({Area1.Top, 0, -dy});
  const int64_t YHi =
      std::min<int64_t>({Area1.Bottom, int64_t(Bitmap1->Height()) - 1, int64_t(Bitmap2->Height()) - 1 - dy});

  const TCanvas* C1 = Bitmap1->Canvas();
  const TCanvas* C2 = Bitmap2->Canvas();
  double First1 = 0, First2 = 0;
  bool Varies1 = false, Varies2 = false, Any = false;
  for (int64_t x = XLo; x <= XHi; ++x)
    for (int64_t y = YLo; y <= YHi; ++y) {
      const double v1 = PixelValue(C1->Pixels(static_cast<int>(x), static_cast<int>(y)), Mode);
      const double v2 = PixelValue(C2->Pixels(static_cast<int>(x + dx), static_cast<int>(y + dy)), Mode);
      if (!Any) {
        First1 = v1;
        First2 = v2;
        Any = true;
      }
      Varies1 = Varies1 || v1 != First1;
      Varies2 = Varies2 || v2 != First2;
      Fit.EnterStatValue(v1, v2);
    }

  int n = 0;
  double MeanX = 0, MeanY = 0, StdevX = 0, StdevY = 0, MeanDiff = 0, StdevDiff = 0, rxy = 0;
  Fit.CalcStatistics(n, MeanX, MeanY, StdevX, StdevY, MeanDiff, StdevDiff, rxy);
  // A constant side has no correlation; its running sums may leave a rounding residue
  // in place of the exact zero variance, which must not be divided by.
  if (!Varies1 || !Varies2) return 0.0;
  return rxy;
}

}  // namespace nuv
