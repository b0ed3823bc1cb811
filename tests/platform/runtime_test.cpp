// Runtime helpers: real-to-text formatting, rounding, integer and real parsing, the
// 10-byte extended codec and the uniform generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "nuv/Nuv_platform.h"

namespace nuv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A non-negative Precision gives that many decimals. Width is a minimum field padded with spaces
// on the left, and a Width of 0 or less adds no padding.
TEST(FormatReal, FixedPoint) {
  struct Case {
    double Value;
    int Width, Precision;
    const char* Text;
  };
  const Case Cases[] = {
      {3.14159, 1, 2, "3.14"},
      {2.5, 1, 0, "2"},       // no decimal point; exact tie goes to even
      {3.5, 1, 0, "4"},
      {0.125, 1, 2, "0.12"},  // 0.125 is exact in binary: tie to even
      {0.375, 1, 2, "0.38"},
      {2.675, 1, 2, "2.67"},  // 2.675 is 2.67499999... in binary
      {-1.5, 8, 3, "  -1.500"},
      {-0.0, 1, 1, "-0.0"},
      {1e20, 1, 0, "100000000000000000000"},
      {123.456, 3, 1, "123.5"},  // a field narrower than the text does not cut it
      {0.1, 1, 20, "0.10000000000000000555"},
      {42, 0, 0, "42"},
      {7, -5, 0, "7"},
  };
  for (const Case& C : Cases) EXPECT_EQ(FormatReal(C.Value, C.Width, C.Precision), C.Text) << C.Value;
}

// Negative Precision selects the form d.ddddE+xxxx, whose exponent is signed and four digits long.
// In these cases the decimals equal Width - 9: 13 gives 4, 20 gives 11, 26 gives 17, and there is
// at least one decimal. Infinities and NaN are right-aligned in the field.
TEST(FormatReal, Scientific) {
  struct Case {
    double Value;
    int Width, Precision;
    const char* Text;
  };
  const Case Cases[] = {
      {1.5, 13, -1, " 1.5000E+0000"},
      {-1.5, 13, -1, "-1.5000E+0000"},
      {1.5, 26, -2, " 1.50000000000000000E+0000"},
      {0.0, 13, -1, " 0.0000E+0000"},
      {-0.0, 13, -1, "-0.0000E+0000"},
      {123456.0, 13, -1, " 1.2346E+0005"},
      {1.03125, 13, -1, " 1.0312E+0000"},  // exact tie: halves to even
      {1e-300, 13, -1, " 1.0000E-0300"},
      {4.9406564584124654e-324, 13, -1, " 4.9407E-0324"},
      {1.7976931348623157e308, 26, -2, " 1.79769313486231571E+0308"},
      {9.99999, 13, -1, " 1.0000E+0001"},  // rounding carries into the exponent
      {1.5, 5, -1, " 1.5E+0000"},          // at least one digit, field not cut
      {-2.0, 20, -1, "-2.00000000000E+0000"},
      {kInf, 6, -1, "  +Inf"},
      {-kInf, 1, 2, "-Inf"},
      {std::nan(""), 4, -2, " Nan"},
  };
  for (const Case& C : Cases) EXPECT_EQ(FormatReal(C.Value, C.Width, C.Precision), C.Text) << C.Value;
}

TEST(FormatReal, WildWidthIsCapped) {
  // An oversized width is capped at 65536 characters.
  EXPECT_LE(FormatReal(1.0, 2000000000, 2).size(), 65536u);
  // "1." plus at most 400 decimals gives 402 characters.
  EXPECT_EQ(FormatReal(1.0, 1, 100000).size(), 402u);  // 400 decimals at most
}

TEST(Round, HalvesToEven) {
  struct Case {
    double X;
    int64_t Want;
  };
  // Ties go to the even integer. 0.49999999999999994 must give 0, although adding 0.5 to it in
  // double rounds up to 1. Values of 2^52 and above, such as 2^52 + 1, are already integers and
  // come back unchanged.
  const Case Cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},        {-0.5, 0},
                        {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5000001, 3}, {-7.7, -8},
                        {0.49999999999999994, 0}, {4503599627370497.0, 4503599627370497}};
  for (const Case& C : Cases) EXPECT_EQ(Round(C.X), C.Want) << C.X;
  EXPECT_EQ(Round(static_cast<Extended>(2.5L)), 2);
  // Out-of-range values saturate at the int64 limits, and NaN gives 0.
  EXPECT_EQ(Round(1e30), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Round(-1e30), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Round(std::nan("")), 0);
  // RoundToInt uses the same ties to even and saturates at the int limits; infinity gives the
  // maximum.
  EXPECT_EQ(RoundToInt(2.5), 2);
  EXPECT_EQ(RoundToInt(-3.5), -4);
  EXPECT_EQ(RoundToInt(3e9), std::numeric_limits<int>::max());
  EXPECT_EQ(RoundToInt(-3e9), std::numeric_limits<int>::min());
  EXPECT_EQ(RoundToInt(kInf), std::numeric_limits<int>::max());
}

TEST(SimpleRoundTo, HalvesAwayFromZero) {
  // The second argument is a power of ten: -2 rounds to hundredths, 2 to hundreds. Ties go away
  // from zero, so 1250 becomes 1300 and 0.125 becomes 0.13.
  EXPECT_DOUBLE_EQ(SimpleRoundTo(1.2345, -2), 1.23);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(1250, 2), 1300);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(-1250, 2), -1300);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(2.5, 0), 3);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(-2.5, 0), -3);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(0.125, -2), 0.13);
}

TEST(StrToInt, ValidTexts) {
  struct Case {
    const char* Text;
    int Want;
  };
  // Surrounding spaces, a sign, leading zeros and a "$" or "0x" hex prefix are accepted.
  // "$FFFFFFFF" gives -1, the 32-bit pattern read as signed.
  const Case Cases[] = {{"123", 123},       {" -42 ", -42},           {"+7", 7},
                        {"$FF", 255},       {"0x10", 16},             {"2147483647", 2147483647},
                        {"-2147483648", std::numeric_limits<int>::min()}, {"$FFFFFFFF", -1}, {"007", 7}};
  for (const Case& C : Cases) {
    EXPECT_EQ(StrToInt(C.Text), C.Want) << C.Text;
    int V = 0;
    // TryStrToInt accepts exactly the texts StrToInt accepts.
    EXPECT_TRUE(TryStrToInt(C.Text, V));
  }
}

TEST(StrToInt, InvalidTextsRaise) {
  // Refused texts include empty or blank text, values one past either int limit, decimals, a sign
  // or prefix with no digits, doubled signs and inner spaces.
  const char* Bad[] = {"", " ", "abc", "12a", "2147483648", "-2147483649", "1.5", "+", "-", "--1", "1 2", "$", "0x"};
  for (const char* Text : Bad) {
    try {
      StrToInt(Text);
      ADD_FAILURE() << "accepted " << Text;
    } catch (const EConvertError& E) {
      // The message quotes the text exactly as passed in.
      EXPECT_EQ(E.Message(), std::string("'") + Text + "' is not a valid integer value");
    }
    int V = 17;
    EXPECT_FALSE(TryStrToInt(Text, V)) << Text;
  }
}

TEST(StrToFloat, TextsAndLimits) {
  double V = 0;
  EXPECT_TRUE(TryStrToFloat(" 1.5000E+0000 ", V));
  EXPECT_EQ(V, 1.5);
  EXPECT_TRUE(TryStrToFloat("-.5", V));
  EXPECT_EQ(V, -0.5);
  EXPECT_TRUE(TryStrToFloat("+2", V));
  EXPECT_EQ(V, 2.0);
  // Overflow is accepted as infinity, and underflow as zero that keeps the sign.
  EXPECT_TRUE(TryStrToFloat("1e400", V));
  EXPECT_EQ(V, kInf);
  EXPECT_TRUE(TryStrToFloat("-1e-400", V));
  EXPECT_EQ(V, 0.0);
  EXPECT_TRUE(std::signbit(V));
  EXPECT_TRUE(TryStrToFloat("0.1000000000000000055511151231257827", V));
  EXPECT_EQ(V, 0.1);
  // Words, hex floats, commas and a lone point are refused.
  for (const char* Bad : {"", "abc", "inf", "nan", "1.5x", "0x1p3", "+-1", "1,5", "."}) {
    V = 3;
    EXPECT_FALSE(TryStrToFloat(Bad, V)) << Bad;
    // A failed parse leaves the output variable unchanged.
    EXPECT_EQ(V, 3);
  }
}

// ---- extended codec ----

std::string Hex(const uint8_t* B, int N) {
  // Each byte becomes two uppercase hex digits, with bytes separated by single spaces; {0x0A,
  // 0xFF} gives "0A FF".
  static const char* D = "0123456789ABCDEF";
  std::string S;
  for (int i = 0; i < N; ++i) {
    if (i) S += ' ';
    S += D[B[i] >> 4];
    S += D[B[i] & 15];
  }
  return S;
}

double FromBits(uint64_t Bits) {
  double D;
  // memcpy copies the bit pattern without converting the value.
  std::memcpy(&D, &Bits, 8);
  return D;
}

uint64_t ToBits(double D) {
  uint64_t Bits;
  std::memcpy(&Bits, &D, 8);
  return Bits;
}

// Byte patterns of the x87 80-bit format (little-endian), worked out by hand from the
// double's sign, exponent (rebias 1023 -> 16383) and significand (explicit integer bit).
TEST(ExtendedCodec, BytePatterns) {
  struct Case {
    double Value;
    const char* Bytes;
  };
  const Case Cases[] = {
      {1.0, "00 00 00 00 00 00 00 80 FF 3F"},
      {-2.0, "00 00 00 00 00 00 00 80 00 C0"},
      {0.5, "00 00 00 00 00 00 00 80 FE 3F"},
      {3.0, "00 00 00 00 00 00 00 C0 00 40"},
      {0.1, "00 D0 CC CC CC CC CC CC FB 3F"},
      {0.0, "00 00 00 00 00 00 00 00 00 00"},
      {-0.0, "00 00 00 00 00 00 00 00 00 80"},
      {kInf, "00 00 00 00 00 00 00 80 FF 7F"},
      {-kInf, "00 00 00 00 00 00 00 80 FF FF"},
      {std::numeric_limits<double>::denorm_min(), "00 00 00 00 00 00 00 80 CD 3B"},
      {FromBits(0x000FFFFFFFFFFFFFULL), "00 F0 FF FF FF FF FF FF 00 3C"},  // largest subnormal
      {std::numeric_limits<double>::min(), "00 00 00 00 00 00 00 80 01 3C"},
      {std::numeric_limits<double>::max(), "00 F8 FF FF FF FF FF FF FE 43"},
  };
  // Both encoders must give the same bytes for every case.
  for (const Case& C : Cases) {
    uint8_t A[10], B[10];
    EncodeExtended(C.Value, A);
    EncodeExtendedFromDouble(C.Value, B);
    EXPECT_EQ(Hex(A, 10), C.Bytes) << C.Value;
    EXPECT_EQ(Hex(B, 10), C.Bytes) << C.Value;
  }
}

TEST(ExtendedCodec, RoundTripOfEveryDoubleClass) {
  std::vector<double> Values = {0.0,
                                -0.0,
                                kInf,
                                -kInf,
                                1.0,
                                -1.0,
                                0.1,
                                M_PI,
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                FromBits(0x000FFFFFFFFFFFFFULL),
                                FromBits(0x0000000080000001ULL),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::epsilon()};
  // Plus a spread of bit patterns from a fixed xorshift sequence (NaNs excluded here).
  uint64_t X = 88172645463325252ULL;
  // A fixed xorshift sequence gives 20000 bit patterns spread over signs and exponents. NaNs are
  // left to NaNStaysNaN, which checks only that NaN decodes as NaN.
  for (int i = 0; i < 20000; ++i) {
    X ^= X << 13;
    X ^= X >> 7;
    X ^= X << 17;
    const double D = FromBits(X);
    if (!std::isnan(D)) Values.push_back(D);
  }
  for (const double V : Values) {
    uint8_t A[10], B[10];
    EncodeExtended(V, A);
    EncodeExtendedFromDouble(V, B);
    ASSERT_EQ(std::memcmp(A, B, 10), 0) << V;
    // Comparing bits rather than values tells -0.0 from 0.0 and catches any lost subnormal bit.
    EXPECT_EQ(ToBits(static_cast<double>(DecodeExtended(A))), ToBits(V)) << V;
    EXPECT_EQ(ToBits(DecodeExtendedToDouble(A)), ToBits(V)) << V;
  }
}

TEST(ExtendedCodec, NaNStaysNaN) {
  uint8_t A[10];
  EncodeExtendedFromDouble(std::nan(""), A);
  // The low 7 bits of A[9] and all of A[8] form the exponent field, which is all ones for NaN.
  EXPECT_EQ(A[9] & 0x7F, 0x7F);
  EXPECT_EQ(A[8], 0xFF);
  EXPECT_TRUE(std::isnan(DecodeExtended(A)));
  EXPECT_TRUE(std::isnan(DecodeExtendedToDouble(A)));
}

TEST(ExtendedCodec, ExtendedValuesRoundTrip) {
  // Most of these values lie outside the double range or precision, so only the Extended path can
  // carry them.
  const Extended Values[] = {1.0L + 0x1p-63L, std::numeric_limits<Extended>::max(),
                             std::numeric_limits<Extended>::min(), std::numeric_limits<Extended>::denorm_min(),
                             -0x1p-16400L, 1e4000L, 0.1L, 12345678901234567890.0L};
  for (const Extended V : Values) {
    uint8_t A[10];
    EncodeExtended(V, A);
    // Exact equality: the 10 bytes hold the whole Extended value.
    EXPECT_EQ(DecodeExtended(A), V);
  }
}

TEST(ExtendedCodec, DecodingToDoubleRoundsHalvesToEven) {
  struct Case {
    uint64_t Mantissa;
    uint16_t SignExp;
    double Want;
  };
  const Case Cases[] = {
      {0x8000000000000001ULL, 0x3FFF, 1.0},                      // 1 + 2^-63
      {0x8000000000000400ULL, 0x3FFF, 1.0},                      // 1 + 2^-53: tie, to even
      {0x8000000000000C00ULL, 0x3FFF, 1.0 + 0x1p-51},            // 1 + 3*2^-53: tie, to even
      {0x8000000000000401ULL, 0x3FFF, 1.0 + 0x1p-52},            // just above the tie
      {0xFFFFFFFFFFFFFFFFULL, 0x3FFF, 2.0},                      // carries into the exponent
      {0x8000000000000000ULL, 0x7FFE, kInf},                     // beyond the double range
      {0x8000000000000000ULL, 0xFFFE, -kInf},
      {0x0000000000000001ULL, 0x0000, 0.0},                      // x87 denormal, far below
      {0x8000000000000000ULL, 0x3BCC, 0.0},                      // 2^-1075: tie to even zero
      {0xC000000000000000ULL, 0x3BCC, 0x1p-1074},                // 1.5 * 2^-1075
      {0x4000000000000000ULL, 0x3FFF, 0.5},                      // unnormal: integer bit clear
  };
  for (const Case& C : Cases) {
    uint8_t A[10];
    // The mantissa is stored little-endian in bytes 0 to 7, and the sign with the exponent in
    // bytes 8 and 9.
    for (int i = 0; i < 8; ++i) A[i] = static_cast<uint8_t>(C.Mantissa >> (8 * i));
    A[8] = static_cast<uint8_t>(C.SignExp);
    A[9] = static_cast<uint8_t>(C.SignExp >> 8);
    EXPECT_EQ(DecodeExtendedToDouble(A), C.Want) << std::hex << C.Mantissa << ' ' << C.SignExp;
    // Both decoders must round to the same double.
    EXPECT_EQ(static_cast<double>(DecodeExtended(A)), C.Want);
  }
}

// ---- uniform generator ----

TEST(UniformRandom, SequenceIsTheStandardMt19937_64) {
  // The C++ standard fixes the 10000th output of mt19937_64 seeded with 5489:
  // 9981545732273789042. Random() keeps its top 53 bits.
  RandSeed(5489);
  // Skips 9999 outputs, so the next call returns the 10000th.
  for (int i = 1; i < 10000; ++i) Random();
  // The top 53 bits scaled by 2^-53 give a value in [0, 1).
  EXPECT_EQ(Random(), static_cast<double>(9981545732273789042ULL >> 11) * 0x1p-53);
  RandSeed(5489);
  // Random(7) uses up one generator output per call, just like Random(), so the next call again
  // sees the 10000th output.
  for (int i = 1; i < 10000; ++i) Random(7);
  EXPECT_EQ(Random(1000), 541);  // floor(9981545732273789042 * 1000 / 2^64)
}

TEST(UniformRandom, RangesAndReseeding) {
  RandSeed(42);
  double First[5];
  for (double& D : First) D = Random();
  RandSeed(42);
  // Reseeding with the same value replays the same sequence.
  for (const double D : First) EXPECT_EQ(Random(), D);
  for (int i = 0; i < 1000; ++i) {
    const double U = Random();
    EXPECT_GE(U, 0.0);
    EXPECT_LT(U, 1.0);
    const int K = Random(3);
    EXPECT_GE(K, 0);
    EXPECT_LT(K, 3);
  }
  // A bound of 1 or less returns 0.
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  EXPECT_EQ(Random(1), 0);
}

}  // namespace
}  // namespace nuv
