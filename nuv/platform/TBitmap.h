// File: nuv/platform/TBitmap.h
// A minimal in-memory bitmap of 24-bit RGB pixels with a canvas whose Pixels(x, y) reads
// and writes one pixel colour: what the image comparison of the library needs.
#pragma once

#include <cstdint>
#include <vector>

#include "nuv/platform/Exceptions.h"
#include "nuv/platform/TObject.h"

namespace nuv {

// A pixel colour: red in bits 0-7, green in bits 8-15, blue in bits 16-23; bits 24-31 are
// 0 for every colour a bitmap holds.
using TColor = uint32_t;

// What a canvas reports for a position outside its bitmap (all bits set).
inline constexpr TColor CLR_INVALID = 0xFFFFFFFFu;

// The colour of the channels R, G and B.
constexpr TColor RGBToColor(uint8_t R, uint8_t G, uint8_t B) {
  return static_cast<TColor>(R) | (static_cast<TColor>(G) << 8) | (static_cast<TColor>(B) << 16);
}
constexpr uint8_t GetRValue(TColor C) { return static_cast<uint8_t>(C & 0xFFu); }
constexpr uint8_t GetGValue(TColor C) { return static_cast<uint8_t>((C >> 8) & 0xFFu); }
constexpr uint8_t GetBValue(TColor C) { return static_cast<uint8_t>((C >> 16) & 0xFFu); }

// Raised when a bitmap of the requested size cannot be had.
class NUV_API EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

class TBitmap;

// The drawing surface of a bitmap; here only its pixels. Positions are 0-based, x to the
// right, y downwards.
class NUV_API TCanvas : public TPersistent {
 public:
  std::string ClassName() const override { return "TCanvas"; }
  // The colour at (X, Y); CLR_INVALID outside the bitmap.
  TColor Pixels(int X, int Y) const;
  // Sets the pixel at (X, Y) to the low 24 bits of Value; outside the bitmap nothing.
  void SetPixels(int X, int Y, TColor Value);

 private:
  friend class TBitmap;
  explicit TCanvas(TBitmap& Owner) : FBitmap(Owner) {}
  TBitmap& FBitmap;
};

// A Width x Height bitmap of 24-bit RGB pixels, row by row from the top; new pixels are
// black (0). Created empty (0 x 0).
class NUV_API TBitmap : public TPersistent {
 public:
  TBitmap();
  ~TBitmap() override;
  std::string ClassName() const override { return "TBitmap"; }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Negative values count as 0. The pixels inside both the old and the new extent keep
  // their colour; the others become black. A size that cannot be allocated raises
  // EOutOfResources "Out of system resources" and leaves the bitmap as it was.
  void SetWidth(int Value) { SetSize(Value, FHeight); }
  void SetHeight(int Value) { SetSize(FWidth, Value); }
  void SetSize(int AWidth, int AHeight);

  // The canvas through which the pixels are read and written.
  TCanvas* Canvas() { return &FCanvas; }
  const TCanvas* Canvas() const { return &FCanvas; }

  // Row-major 24-bit colours, pixel (x, y) at y * Width + x.
  const TColor* Data() const { return FPixels.data(); }

 private:
  friend class TCanvas;
  int FWidth = 0;
  int FHeight = 0;
  std::vector<TColor> FPixels;
  TCanvas FCanvas;
};

}  // namespace nuv
