// TBitmap and its canvas: sizes, pixel colours in the 24-bit layout, reads and writes
// outside the bitmap, resizing that keeps the overlap, refused sizes.
#include <gtest/gtest.h>

#include <climits>

#include "nuv/Nuv_platform.h"

namespace nuv {
namespace {

TEST(TBitmap, ColourLayout) {
  EXPECT_EQ(RGBToColor(0x12, 0x34, 0x56), 0x563412u);
  EXPECT_EQ(GetRValue(0xAB563412u), 0x12);
  EXPECT_EQ(GetGValue(0xAB563412u), 0x34);
  EXPECT_EQ(GetBValue(0xAB563412u), 0x56);
}

TEST(TBitmap, PixelsInsideAndOutside) {
  TBitmap B;
  EXPECT_EQ(B.ClassName(), "TBitmap");
  EXPECT_EQ(B.Width(), 0);
  EXPECT_EQ(B.Height(), 0);
  EXPECT_EQ(B.Canvas()->Pixels(0, 0), CLR_INVALID);
  B.SetSize(3, 2);
  EXPECT_EQ(B.Canvas()->Pixels(2, 1), 0u);  // new pixels are black
  B.Canvas()->SetPixels(2, 1, 0xFF102030u);  // only the 24 colour bits are kept
  EXPECT_EQ(B.Canvas()->Pixels(2, 1), 0x102030u);
  EXPECT_EQ(B.Data()[1 * 3 + 2], 0x102030u);  // row-major from the top
  const int Outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
  for (const auto& P : Outside) {
    B.Canvas()->SetPixels(P[0], P[1], 0x111111u);  // ignored
    EXPECT_EQ(B.Canvas()->Pixels(P[0], P[1]), CLR_INVALID);
  }
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) EXPECT_EQ(B.Canvas()->Pixels(x, y), (x == 2 && y == 1) ? 0x102030u : 0u);
}

TEST(TBitmap, ResizeKeepsOverlap) {
  TBitmap B;
  B.SetSize(3, 3);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) B.Canvas()->SetPixels(x, y, RGBToColor(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9));
  B.SetWidth(2);
  B.SetHeight(4);
  EXPECT_EQ(B.Width(), 2);
  EXPECT_EQ(B.Height(), 4);
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 4; ++y)
      EXPECT_EQ(B.Canvas()->Pixels(x, y), y < 3 ? RGBToColor(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9) : 0u);
  B.SetSize(-4, 5);  // a negative extent counts as 0
  EXPECT_EQ(B.Width(), 0);
  EXPECT_EQ(B.Height(), 5);
  EXPECT_EQ(B.Canvas()->Pixels(0, 0), CLR_INVALID);
}

TEST(TBitmap, UnallocatableSizeRaisesAndKeepsBitmap) {
  TBitmap B;
  B.SetSize(2, 2);
  B.Canvas()->SetPixels(1, 1, 0x0A0B0Cu);
  try {
    B.SetSize(INT_MAX, INT_MAX);  // 2^62 pixels
    ADD_FAILURE() << "no exception";
  } catch (const EOutOfResources& E) {
    EXPECT_EQ(E.Message(), "Out of system resources");
  }
  EXPECT_EQ(B.Width(), 2);
  EXPECT_EQ(B.Canvas()->Pixels(1, 1), 0x0A0B0Cu);
}

}  // namespace
}  // namespace nuv
