/*
 * Stores the pixels in one row-major vector of Width * Height colours. TCanvas reads and writes
 * that vector through its friend access and checks every position against the bounds, and SetSize
 * rebuilds the vector while keeping the overlap.
 */
#include "nuv/platform/TBitmap.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace nuv {

TColor TCanvas::Pixels(int X, int Y) const {
  const TBitmap& B = FBitmap;
  if (X < 0 || Y < 0 || X >= B.FWidth || Y >= B.FHeight) return CLR_INVALID;
  // size_t products keep the index of a large bitmap from overflowing int.
  return B.FPixels[static_cast<size_t>(Y) * static_cast<size_t>(B.FWidth) + static_cast<size_t>(X)];
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
  TBitmap& B = FBitmap;
  if (X < 0 || Y < 0 || X >= B.FWidth || Y >= B.FHeight) return;
  // Masking keeps bits 24-31 at zero, so no stored pixel ever equals CLR_INVALID.
  B.FPixels[static_cast<size_t>(Y) * static_cast<size_t>(B.FWidth) + static_cast<size_t>(X)] = Value & 0xFFFFFFu;
}

TBitmap::TBitmap() : FCanvas(*this) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int AWidth, int AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (AWidth == FWidth && AHeight == FHeight) return;
  std::vector<TColor> NewPixels;
  try {
    // The new vector is allocated before any member changes, so a failed allocation leaves the old
    // bitmap intact.
    NewPixels.assign(static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight), 0u);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources("Out of system resources");
  } catch (const std::length_error&) {
    throw EOutOfResources("Out of system resources");
  }
  // The overlap is copied row by row because the row stride changes with the width. For example,
  // going from 4x3 to 2x5 copies 2 pixels from each of 3 rows.
  const int W = std::min(AWidth, FWidth);
  const int H = std::min(AHeight, FHeight);
  for (int y = 0; y < H; ++y)
    std::copy_n(FPixels.begin() + static_cast<ptrdiff_t>(y) * FWidth, W,
                NewPixels.begin() + static_cast<ptrdiff_t>(y) * AWidth);
  FPixels.swap(NewPixels);
  FWidth = AWidth;
  FHeight = AHeight;
}

}  // namespace nuv
