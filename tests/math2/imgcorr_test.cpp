// CalcImgCorrelation: hand-made bitmaps with known correlations per channel mode,
// areas compared with themselves and with their colour negative, uniform areas, the
// size rule and its message, areas reaching outside the bitmaps, degenerate input.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "nuv/Nuv_math2.h"

namespace nuv {
namespace {

struct Rgb {
  uint8_t R, G, B;
};

// A bitmap of one row holding the given colours from x = 0.
void Row(TBitmap& Bmp, const std::vector<Rgb>& Px) {
  Bmp.SetSize(static_cast<int>(Px.size()), 1);
  for (size_t x = 0; x < Px.size(); ++x)
    Bmp.Canvas()->SetPixels(static_cast<int>(x), 0, RGBToColor(Px[x].R, Px[x].G, Px[x].B));
}

TRect Rect(int L, int T, int R, int B) { return TRect{L, T, R, B}; }

// A 7 x 5 bitmap of varied colours (every channel, hue, saturation and intensity vary).
void Varied(TBitmap& Bmp, int W = 7, int H = 5) {
  Bmp.SetSize(W, H);
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y)
      Bmp.Canvas()->SetPixels(x, y,
                              RGBToColor(static_cast<uint8_t>(30 * x + 7 * y), static_cast<uint8_t>(200 - 25 * y + 3 * x),
                                         static_cast<uint8_t>((x * y * 17 + 40) % 256)));
}

const TImgCompareMode kAllModes[] = {TImgCompareMode::icmRed,       TImgCompareMode::icmBlue,
                                     TImgCompareMode::icmGreen,     TImgCompareMode::icmHue,
                                     TImgCompareMode::icmLightness, TImgCompareMode::icmSaturation,
                                     TImgCompareMode::icmGrayValues};

TEST(ImgCorrelation, EnumerationOrder) {
  EXPECT_EQ(static_cast<int>(TImgCompareMode::icmRed), 0);
  EXPECT_EQ(static_cast<int>(TImgCompareMode::icmBlue), 1);
  EXPECT_EQ(static_cast<int>(TImgCompareMode::icmGreen), 2);
  EXPECT_EQ(static_cast<int>(TImgCompareMode::icmHue), 3);
  EXPECT_EQ(static_cast<int>(TImgCompareMode::icmLightness), 4);
  EXPECT_EQ(static_cast<int>(TImgCompareMode::icmSaturation), 5);
  EXPECT_EQ(static_cast<int>(TImgCompareMode::icmGrayValues), 6);
}

// Three pixels per bitmap; bitmap 1 carries x = (1, 2, 3) in every channel, bitmap 2
// carries a different pattern in each channel, so each mode has its own r:
//   red   (2, 4, 7): r = 5 / sqrt(2 * 114 / 9) = 15 / sqrt(228)
//   green (7, 4, 2): r = -15 / sqrt(228)
//   blue  (1, 1, 4): r = 3 / sqrt(2 * 6) = sqrt(3) / 2
TEST(ImgCorrelation, EachChannelSelectsItsByte) {
  TBitmap A, B;
  Row(A, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  Row(B, {{2, 7, 1}, {4, 4, 1}, {7, 2, 4}});
  const struct {
    TImgCompareMode Mode;
    double Expected;
  } Cases[] = {
      {TImgCompareMode::icmRed, 15 / std::sqrt(228.0)},
      {TImgCompareMode::icmGreen, -15 / std::sqrt(228.0)},
      {TImgCompareMode::icmBlue, std::sqrt(3.0) / 2},
  };
  for (const auto& C : Cases)
    EXPECT_NEAR(CalcImgCorrelation(&A, &B, Rect(0, 0, 2, 0), Rect(0, 0, 2, 0), C.Mode), C.Expected, 1e-15)
        << static_cast<int>(C.Mode);
}

TEST(ImgCorrelation, GreyValueAndIntensityOfGreyPixels) {
  // Grey pixels k: grey value 0.299 k + 0.587 k + 0.114 k = k, intensity 3k / 765;
  // both give the red result above. Saturation and hue of greys are 0: constant, 0.
  TBitmap A, B;
  Row(A, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  Row(B, {{2, 2, 2}, {4, 4, 4}, {7, 7, 7}});
  const TRect R = Rect(0, 0, 2, 0);
  EXPECT_NEAR(CalcImgCorrelation(&A, &B, R, R, TImgCompareMode::icmGrayValues), 15 / std::sqrt(228.0), 1e-13);
  EXPECT_NEAR(CalcImgCorrelation(&A, &B, R, R, TImgCompareMode::icmLightness), 15 / std::sqrt(228.0), 1e-13);
  EXPECT_EQ(CalcImgCorrelation(&A, &B, R, R, TImgCompareMode::icmSaturation), 0.0);
  EXPECT_EQ(CalcImgCorrelation(&A, &B, R, R, TImgCompareMode::icmHue), 0.0);
}

TEST(ImgCorrelation, HueOfPureColours) {
  // Hues (degrees) red 0, green 120, blue 240 against yellow 60, green 120, magenta
  // 300: in units of 60, x = (0, 2, 4), y = (1, 2, 5): Sxy = 8, Sxx = 8, Syy = 78/9,
  // r = 24 / sqrt(624).
  TBitmap A, B;
  Row(A, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
  Row(B, {{255, 255, 0}, {0, 255, 0}, {255, 0, 255}});
  const TRect R = Rect(0, 0, 2, 0);
  EXPECT_NEAR(CalcImgCorrelation(&A, &B, R, R, TImgCompareMode::icmHue), 24 / std::sqrt(624.0), 1e-13);
  // Their intensities: A all 1/3 (constant) -> 0.
  EXPECT_EQ(CalcImgCorrelation(&A, &B, R, R, TImgCompareMode::icmLightness), 0.0);
}

TEST(ImgCorrelation, SaturationOfHandPickedColours) {
  // S = 1 - 3 min / sum: A (60,60,60) 0, (90,60,30) 0.5, (100,50,0) 1; B (40,20,20)
  // 0.25, (10,10,10) 0, (0,50,100) 1: Sxy = 3/8, Sxx = 1/2, Syy = 78/144,
  // r = 4.5 / sqrt(39).
  TBitmap A, B;
  Row(A, {{60, 60, 60}, {90, 60, 30}, {100, 50, 0}});
  Row(B, {{40, 20, 20}, {10, 10, 10}, {0, 50, 100}});
  const TRect R = Rect(0, 0, 2, 0);
  EXPECT_NEAR(CalcImgCorrelation(&A, &B, R, R, TImgCompareMode::icmSaturation), 4.5 / std::sqrt(39.0), 1e-13);
}

TEST(ImgCorrelation, AreaWithItselfAndShiftedCopyGivesOne) {
  TBitmap A;
  Varied(A);
  for (const TImgCompareMode M : kAllModes)
    EXPECT_NEAR(CalcImgCorrelation(&A, &A, Rect(1, 1, 5, 3), Rect(1, 1, 5, 3), M), 1.0, 4e-16)
        << static_cast<int>(M);
  // The same content at an offset of (3, 2) in a larger bitmap.
  TBitmap B;
  B.SetSize(12, 9);
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 5; ++y) B.Canvas()->SetPixels(x + 3, y + 2, A.Canvas()->Pixels(x, y));
  for (const TImgCompareMode M : kAllModes)
    EXPECT_NEAR(CalcImgCorrelation(&A, &B, Rect(0, 0, 6, 4), Rect(3, 2, 9, 6), M), 1.0, 4e-16)
        << static_cast<int>(M);
}

TEST(ImgCorrelation, ColourNegativeGivesMinusOne) {
  TBitmap A, N;
  Varied(A);
  N.SetSize(A.Width(), A.Height());
  for (int x = 0; x < A.Width(); ++x)
    for (int y = 0; y < A.Height(); ++y) N.Canvas()->SetPixels(x, y, A.Canvas()->Pixels(x, y) ^ 0xFFFFFFu);
  const TRect R = Rect(0, 0, 6, 4);
  for (const TImgCompareMode M : {TImgCompareMode::icmRed, TImgCompareMode::icmGreen, TImgCompareMode::icmBlue})
    EXPECT_EQ(CalcImgCorrelation(&A, &N, R, R, M), -1.0) << static_cast<int>(M);
  // Grey value and intensity are linear in the channels: the negative gives -1 too.
  EXPECT_NEAR(CalcImgCorrelation(&A, &N, R, R, TImgCompareMode::icmGrayValues), -1.0, 1e-14);
  EXPECT_NEAR(CalcImgCorrelation(&A, &N, R, R, TImgCompareMode::icmLightness), -1.0, 1e-14);
}

TEST(ImgCorrelation, InvertedGreyGivesMinusOne) {
  TBitmap A, B;
  std::vector<Rgb> P, Q;
  for (int k = 0; k < 10; ++k) {
    const auto g = static_cast<uint8_t>(k * k * 2 + 3);
    P.push_back({g, g, g});
    Q.push_back({static_cast<uint8_t>(255 - g), static_cast<uint8_t>(255 - g), static_cast<uint8_t>(255 - g)});
  }
  Row(A, P);
  Row(B, Q);
  EXPECT_NEAR(CalcImgCorrelation(&A, &B, Rect(0, 0, 9, 0), Rect(0, 0, 9, 0), TImgCompareMode::icmGrayValues), -1.0,
              1e-14);
}

TEST(ImgCorrelation, UniformAreaGivesZero) {
  TBitmap U, V;
  U.SetSize(4, 4);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) U.Canvas()->SetPixels(x, y, RGBToColor(20, 47, 91));
  Varied(V);
  for (const TImgCompareMode M : kAllModes) {
    EXPECT_EQ(CalcImgCorrelation(&U, &V, Rect(0, 0, 3, 3), Rect(1, 0, 4, 3), M), 0.0) << static_cast<int>(M);
    EXPECT_EQ(CalcImgCorrelation(&V, &U, Rect(1, 0, 4, 3), Rect(0, 0, 3, 3), M), 0.0) << static_cast<int>(M);
    EXPECT_EQ(CalcImgCorrelation(&U, &U, Rect(0, 0, 3, 3), Rect(0, 0, 3, 3), M), 0.0) << static_cast<int>(M);
  }
}

TEST(ImgCorrelation, AreasOfDifferentSizeRaise) {
  TBitmap A;
  Varied(A, 20, 20);
  const struct {
    TRect A1, A2;
  } Cases[] = {
      {Rect(0, 0, 10, 5), Rect(0, 0, 11, 5)},          // 10 and 11 wide
      {Rect(2, 0, 12, 5), Rect(0, 0, 9, 5)},           // 10 and 9 wide
      {Rect(0, 0, 10, 5), Rect(0, 1, 10, 7)},          // equal width, heights 5 and 6
      {Rect(INT_MIN, 0, INT_MAX, 1), Rect(0, 0, -1, 1)},  // extents beyond 32 bits
  };
  for (const auto& C : Cases) {
    try {
      CalcImgCorrelation(&A, &A, C.A1, C.A2, TImgCompareMode::icmRed);
      ADD_FAILURE() << "no exception";
    } catch (const ENUVMath2Error& E) {
      EXPECT_EQ(E.Message(), "image ranges to compare are not of equal size");
    }
  }
  // The size is checked before anything else, also with absent bitmaps.
  EXPECT_THROW(CalcImgCorrelation(nullptr, nullptr, Rect(0, 0, 1, 1), Rect(0, 0, 2, 1), TImgCompareMode::icmRed),
               ENUVMath2Error);
}

TEST(ImgCorrelation, OnlyPairsInsideBothBitmapsCount) {
  // A 3 x 1 row against itself through an area that reaches far outside: only the
  // three pixels inside pair up.
  TBitmap A, B;
  Row(A, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  Row(B, {{2, 0, 0}, {4, 0, 0}, {7, 0, 0}, {200, 0, 0}});
  EXPECT_NEAR(CalcImgCorrelation(&A, &B, Rect(-5, -5, 2, 5), Rect(-5, -5, 2, 5), TImgCompareMode::icmRed),
              15 / std::sqrt(228.0), 1e-15);
  // Area 2 reaching beyond the right edge of its bitmap: A's last pixel (50) has no
  // partner and is left out; the three pairs give the same r.
  Row(A, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {50, 0, 0}});
  Row(B, {{9, 0, 0}, {2, 0, 0}, {4, 0, 0}, {7, 0, 0}});
  EXPECT_NEAR(CalcImgCorrelation(&A, &B, Rect(0, 0, 3, 0), Rect(1, 0, 4, 0), TImgCompareMode::icmRed),
              15 / std::sqrt(228.0), 1e-15);
  // Beyond the left edge: A's first pixel has no partner.
  Row(A, {{50, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  Row(B, {{2, 0, 0}, {4, 0, 0}, {7, 0, 0}, {9, 0, 0}});
  EXPECT_NEAR(CalcImgCorrelation(&A, &B, Rect(0, 0, 3, 0), Rect(-1, 0, 2, 0), TImgCompareMode::icmRed),
              15 / std::sqrt(228.0), 1e-15);
  // Areas wholly outside, at the ends of the coordinate range: nothing to pair, quickly.
  EXPECT_EQ(CalcImgCorrelation(&A, &B, Rect(INT_MIN, INT_MIN, INT_MAX - 1, INT_MAX - 1),
                               Rect(INT_MIN + 1, INT_MIN + 1, INT_MAX, INT_MAX), TImgCompareMode::icmRed),
            0.0);
  EXPECT_EQ(CalcImgCorrelation(&A, &B, Rect(INT_MAX - 2, 0, INT_MAX, 0), Rect(INT_MIN, 0, INT_MIN + 2, 0),
                               TImgCompareMode::icmRed),
            0.0);
}

TEST(ImgCorrelation, DegenerateInputGivesZero) {
  TBitmap A, B;
  Varied(A);
  Varied(B);
  const TRect R = Rect(0, 0, 6, 4);
  EXPECT_EQ(CalcImgCorrelation(nullptr, &B, R, R, TImgCompareMode::icmRed), 0.0);
  EXPECT_EQ(CalcImgCorrelation(&A, nullptr, R, R, TImgCompareMode::icmRed), 0.0);
  EXPECT_EQ(CalcImgCorrelation(&A, &B, R, R, static_cast<TImgCompareMode>(7)), 0.0);
  EXPECT_EQ(CalcImgCorrelation(&A, &B, R, R, static_cast<TImgCompareMode>(255)), 0.0);
  // Two pixels are too few; an inverted area (Right < Left) holds none.
  EXPECT_EQ(CalcImgCorrelation(&A, &B, Rect(0, 0, 1, 0), Rect(0, 0, 1, 0), TImgCompareMode::icmRed), 0.0);
  EXPECT_EQ(CalcImgCorrelation(&A, &B, Rect(5, 0, 2, 4), Rect(5, 0, 2, 4), TImgCompareMode::icmRed), 0.0);
  TBitmap Empty;
  EXPECT_EQ(CalcImgCorrelation(&Empty, &Empty, R, R, TImgCompareMode::icmRed), 0.0);
}

}  // namespace
}  // namespace nuv
