// File: nuv/math2/imgcorr.h
// Image correlation: the Pearson correlation of one colour channel or derived quantity
// (hue, intensity, saturation, grey value) over two equally sized areas of two bitmaps.
#pragma once

#include <cstdint>

#include "nuv/math2/Math2Error.h"
#include "nuv/platform/Geometry.h"
#include "nuv/platform/TBitmap.h"

namespace nuv {

// The quantity compared per pixel: the red, blue or green byte; the hue (degrees), the
// intensity or the saturation of RGBtoHSI; the grey value of RGBtoGray.
enum class TImgCompareMode : uint8_t {
  icmRed, icmBlue, icmGreen, icmHue, icmLightness, icmSaturation, icmGrayValues
};

// Pearson correlation coefficient of the pixel pairs of Area1 in Bitmap1 and Area2 in
// Bitmap2 (rectangles in pixel coordinates, both bounds inclusive). Pixel (x, y) of
// Area1 is paired with pixel (x + dx, y + dy) of Bitmap2, dx = Area2.Left - Area1.Left,
// dy = Area2.Top - Area1.Top, scanning x = Area1.Left..Right outermost and y =
// Area1.Top..Bottom; each pair's quantities of Mode enter a TCurveFit, whose
// CalcStatistics gives the result.
// Areas that differ in width (Right - Left) or height (Bottom - Top) raise
// ENUVMath2Error "image ranges to compare are not of equal size" before any pixel is
// read. Only pairs whose two pixels both lie inside their bitmaps are entered (a
// canvas has no colour outside its bitmap), so the work is bounded by the bitmaps'
// size whatever the areas are. The result is 0.0 for fewer than 3 pairs, when either
// side's values are all equal, for a null bitmap and for a Mode outside the
// enumeration.
NUV_API double CalcImgCorrelation(const TBitmap* Bitmap1, const TBitmap* Bitmap2, const TRect& Area1,
                                  const TRect& Area2, TImgCompareMode Mode);

}  // namespace nuv
