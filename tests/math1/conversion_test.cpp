// Number and text conversion: digit text, bit patterns, byte order, engineering and
// scientific formats, Roman numerals, angles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <typeinfo>

#include "nuv/Nuv_math1.h"

namespace nuv {
namespace {

// Most negative int; the digit-text and endian tests use it to show that the sign bit is written
// as an ordinary bit, so Hex gives 80000000 with no minus sign.
constexpr int kIntMin = std::numeric_limits<int>::min();
// Infinity is passed to the formatting functions to check that they print a signed Inf text
// instead of digits.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The cases show the rules of Hex, Octal and Bin: negatives appear as their 32-bit two's
// complement, a width above the type's digit count is cut to 8, 11 or 32, a narrower width keeps
// only the low digits (0x1234ABCD at width 3 gives BCD), and width 0 acts like width 1, so Bin(5,
// 0) gives the low bit 1.
TEST(DigitText, HexOctalBin) {
  struct Case {
    std::string Got, Want;
  };
  // Each Got is computed while the array is built, so every call has already run before the first
  // comparison.
  const Case Cases[] = {
      {Hex(255, 4), "00FF"},          {Hex(-1, 8), "FFFFFFFF"},        {Hex(-1, 20), "FFFFFFFF"},
      {Hex(0, 0), "0"},               {Hex(0x1234ABCD, 3), "BCD"},     {Hex(kIntMin, 8), "80000000"},
      {Hex(0x1234ABCD, 8), "1234ABCD"}, {Octal(8, 3), "010"},          {Octal(-1, 11), "37777777777"},
      {Octal(-1, 200), "37777777777"}, {Octal(kIntMin, 11), "20000000000"}, {Octal(7, 0), "7"},
      {Octal(64, 2), "00"},           {Bin(5, 0), "1"},                {Bin(5, 3), "101"},
      {Bin(-1, 40), std::string(32, '1')}, {Bin(6, 8), "00000110"},   {Bin(kIntMin, 32), "1" + std::string(31, '0')},
  };
  for (const Case& C : Cases) EXPECT_EQ(C.Got, C.Want);
}

TEST(BitPatterns, KnownPatterns) {
  // Output is upper-case hex of the whole bit pattern: 16 digits for double, 20 for Extended and 8
  // for float, picked by the overload for the argument type.
  EXPECT_EQ(FPNumToHex(1.0), "3FF0000000000000");
  EXPECT_EQ(FPNumToHex(-0.0), "8000000000000000");
  EXPECT_EQ(FPNumToHex(-2.5), "C004000000000000");
  EXPECT_EQ(FPNumToHex(1.0L), "3FFF8000000000000000");
  EXPECT_EQ(FPNumToHex(-3.0L), "C000C000000000000000");
  EXPECT_EQ(FPNumToHex(1.0f), "3F800000");
  EXPECT_EQ(FPNumToHex(-2.5f), "C0200000");
  EXPECT_EQ(HexToDouble("3ff0000000000000"), 1.0);  // lower case accepted
  EXPECT_EQ(HexToSingle("c0200000"), -2.5f);
  EXPECT_EQ(HexToExtended("3fff8000000000000000"), 1.0L);
}

TEST(BitPatterns, RoundTripBitForBit) {
  // Comparing the text rather than the values checks every bit, whatever the values would give
  // under a numeric comparison.
  const char* DoublePatterns[] = {"8000000000000000", "7FF0000000000000", "FFF0000000000000", "7FF0000000000001",
                                  "FFF8000000000123", "0000000000000001", "7FEFFFFFFFFFFFFF"};
  for (const char* P : DoublePatterns) EXPECT_EQ(FPNumToHex(HexToDouble(P)), P);
  const char* ExtendedPatterns[] = {"80000000000000000000", "7FFF8000000000000000", "7FFFC000000000000123",
                                    "FFFFE000000000000001", "00000000000000000001", "3FFFFFFFFFFFFFFFFFFF"};
  for (const char* P : ExtendedPatterns) EXPECT_EQ(FPNumToHex(HexToExtended(P)), P);
  const char* SinglePatterns[] = {"80000000", "7F800000", "7F800001", "FFC00123", "00000001"};
  for (const char* P : SinglePatterns) EXPECT_EQ(FPNumToHex(HexToSingle(P)), P);
  // memcmp over the 8 bytes of a double tells -0.0 from 0.0, which == would treat as equal.
  for (double x : {0.1, -1e300, 5e-324, -0.0, kInf}) {
    const double Back = HexToDouble(FPNumToHex(x));
    EXPECT_EQ(std::memcmp(&Back, &x, 8), 0) << x;
  }
  // One third is not exact, so this round trip needs all the mantissa digits that the 20-digit
  // Extended text carries.
  const Extended Third = 1.0L / 3;
  EXPECT_EQ(HexToExtended(FPNumToHex(Third)), Third);
}

TEST(BitPatterns, InvalidTextRaisesWithTheTextQuoted) {
  struct Case {
    // Selects which parser the case goes to; the expected message prefix names that parser.
    int Kind;  // 0 double, 1 extended, 2 single
    std::string Text, Message;
  };
  // Lengths of 15 or 17 digits, a non-hex letter, empty text, an embedded space and a leading sign
  // are all rejected, and the message quotes the input exactly.
  const Case Cases[] = {
      {0, "3FF000000000000", "HexToDouble: invalid hex string \"3FF000000000000\""},
      {0, "3FF000000000000G", "HexToDouble: invalid hex string \"3FF000000000000G\""},
      {0, "3FF00000000000000", "HexToDouble: invalid hex string \"3FF00000000000000\""},
      {1, "", "HexToExtended: invalid hex string \"\""},
      {1, "3FFF80000000000000 0", "HexToExtended: invalid hex string \"3FFF80000000000000 0\""},
      {2, "3F80000", "HexToSingle: invalid hex string \"3F80000\""},
      {2, "-3F80000", "HexToSingle: invalid hex string \"-3F80000\""},
  };
  for (const Case& C : Cases) {
    try {
      if (C.Kind == 0) HexToDouble(C.Text);
      if (C.Kind == 1) HexToExtended(C.Text);
      if (C.Kind == 2) HexToSingle(C.Text);
      // Reached only when the parser returned without throwing.
      ADD_FAILURE() << C.Text;
    } catch (const ENUVError& E) {
      EXPECT_EQ(E.Message(), C.Message);
      // typeid pins the exact dynamic type, so a class derived from ENUVError would fail here even
      // though the catch accepts it.
      EXPECT_EQ(typeid(E), typeid(ENUVError));
    }
  }
}

// ConvertEndian reverses the byte order of 2-byte, 4-byte, float and double arguments, and
// applying it twice must restore the input.
TEST(ConvertEndian, ReversesBytes) {
  EXPECT_EQ(ConvertEndian(uint16_t{0x1234}), 0x3412);
  EXPECT_EQ(ConvertEndian(0x01020304), 0x04030201);
  EXPECT_EQ(ConvertEndian(-1), -1);
  // The expected value is built as unsigned and then cast, because 0xFF000000 does not fit a
  // positive int and the int overload returns a negative number.
  EXPECT_EQ(ConvertEndian(0x000000FF), static_cast<int>(0xFF000000u));
  // The reversed double is read back through FPNumToHex, so 3FF0000000000000 must come out as
  // 000000000000F03F.
  EXPECT_EQ(FPNumToHex(ConvertEndian(1.0)), "000000000000F03F");
  EXPECT_EQ(FPNumToHex(ConvertEndian(1.0f)), "0000803F");
  for (double x : {1.0, -2.5, 0.1, 1e-300}) EXPECT_EQ(ConvertEndian(ConvertEndian(x)), x);
  for (float x : {1.0f, -2.5f, 0.1f}) EXPECT_EQ(ConvertEndian(ConvertEndian(x)), x);
  EXPECT_EQ(ConvertEndian(ConvertEndian(uint16_t{0xBEEF})), 0xBEEF);
  EXPECT_EQ(ConvertEndian(ConvertEndian(kIntMin)), kIntMin);
}

TEST(EEngStr, PrefixesAndDigits) {
  struct Case {
    double x;
    int Digits;
    const char* Want;
  };
  // A negative Digits puts the prefix where the decimal point goes (4k7, 2n2), and a value under
  // 1000 has no letter (12 gives 12). Beyond the prefix range the largest or smallest prefix is
  // kept (1e16 gives 10000T). Digits above 9 act as 9, and zero prints as 0.00 except with one
  // digit.
  const Case Cases[] = {
      {4700, 2, "4.7k"},     {4700, -2, "4k7"},      {0.0012, 3, "1.20m"},  {999, 3, "999"},
      {1000, 3, "1.00k"},    {-4700, 2, "-4.7k"},    {1e-20, 2, "0.010a"},  {0, 3, "0.00"},
      {0, 1, "0"},           {0, -3, "0.00"},        {1e16, 3, "10000T"},   {47e3, -3, "47k0"},
      {2.2e-9, -2, "2n2"},   {123456, 9, "123.456000k"}, {123456, 20, "123.456000k"}, {1, 1, "1"},
      {1e-3, 3, "1.00m"},    {1e6, 2, "1.0M"},       {3.3e9, 2, "3.3G"},    {-0.047, -2, "-47m"},
      {12, -2, "12"},        {5e-13, 1, "500f"},
  };
  for (const Case& C : Cases) EXPECT_EQ(EEngStr(C.x, C.Digits), C.Want) << C.x << ' ' << C.Digits;
  // Infinities and NaN skip the prefix logic and print fixed words.
  EXPECT_EQ(EEngStr(kInf, 3), "+Inf");
  EXPECT_EQ(EEngStr(-kInf, 3), "-Inf");
  EXPECT_EQ(EEngStr(NAN, 3), "Nan");
}

// A negative Decimals switches to exponent form, with a two-digit exponent for -2 and a four-digit
// one for -1. The width sets the mantissa decimals: 10 characters leave 3 decimals for 1.5, and 13
// leave 4 with the longer exponent.
TEST(strf, FixedAndTwoDigitExponent) {
  struct Case {
    double x;
    int Width, Decimals;
    const char* Want;
  };
  // Exponents with more digits than allowed (e200, e-150) fill the width with asterisks. With
  // Decimals 0 or more the width is only a minimum, so 3.14159 at width 1 still prints 3.
  const Case Cases[] = {
      {1.5e200, 10, -2, "**********"},
      {1.5, 10, -2, " 1.500E+00"},
      {-1.5e-5, 10, -2, "-1.500E-05"},
      {1e-150, 12, -2, "************"},
      {9.99e99, 11, -2, " 9.9900E+99"},
      {0, 10, -2, " 0.000E+00"},
      {3.14159, 8, 2, "    3.14"},
      {3.14159, 1, 0, "3"},
      {-2.5, 1, 3, "-2.500"},
      {1.5, 13, -1, " 1.5000E+0000"},
  };
  for (const Case& C : Cases) EXPECT_EQ(strf(C.x, C.Width, C.Decimals), C.Want) << C.x;
  // Infinity is right-aligned in the full width.
  EXPECT_EQ(strf(kInf, 10, -2), "      +Inf");
}

// The mantissa lies in [0.1, 1): 1234.5 becomes 0.12345E+04, shown with 3 digits as 0.123E+04.
TEST(MakeEFormat, MantissaBelowOne) {
  struct Case {
    double x;
    int Width, Digits;
    const char* Want;
  };
  // 9.999 with 2 digits rounds the mantissa 0.9999 up to 1.00, so the result is renormalized to
  // 0.10E+02. The first column holds a space or a minus sign.
  const Case Cases[] = {
      {1234.5, 12, 3, "   0.123E+04"},
      {-0.00123, 8, 2, "-0.12E-02"},
      {0, 8, 2, " 0.00E+00"},
      {0, 10, 2, "  0.00E+00"},
      {9.999, 8, 2, " 0.10E+02"},
      {1, 8, 2, " 0.10E+01"},
      {0.5, 1, 1, " 0.50E+00"},         // width and digits clamped to 8 and 2
      {123456789, 8, 20, " 0.123456789000000E+09"},  // 15 digits at most
      {1e98, 8, 3, " 0.100E+99"},
      {1e200, 12, 3, "  0.100E+201"},  // three-digit exponent: one character longer
      {1e-120, 8, 2, " 0.10E-119"},
      {-1e-99, 8, 2, "-0.10E-98"},
  };
  for (const Case& C : Cases) EXPECT_EQ(MakeEFormat(C.x, C.Width, C.Digits), C.Want) << C.x;
  // A width of 100 is capped: the result is 40 characters, 31 spaces before the 9-character
  // number.
  EXPECT_EQ(MakeEFormat(1, 100, 2), std::string(31, ' ') + " 0.10E+01");
  EXPECT_EQ(MakeEFormat(kInf, 8, 2), "    +Inf");
  EXPECT_EQ(MakeEFormat(NAN, 8, 2), "     Nan");
}

// Roman gives empty text for zero, negatives and 30000 or more. Thousands repeat M with no
// subtractive form, so 4000 is MMMM and 29999 starts with 29 Ms.
TEST(Roman, Numerals) {
  struct Case {
    int n;
    std::string Want;
  };
  const Case Cases[] = {{1994, "MCMXCIV"}, {4000, "MMMM"}, {0, ""},      {-5, ""},    {30000, ""},
                        {29999, std::string(29, 'M') + "CMXCIX"},      {1, "I"},    {4, "IV"},
                        {9, "IX"},         {14, "XIV"},  {40, "XL"},    {90, "XC"},  {400, "CD"},
                        {3888, "MMMDCCCLXXXVIII"}, {kIntMin, ""}};
  for (const Case& C : Cases) EXPECT_EQ(Roman(C.n), C.Want) << C.n;
}

// Worked example: 12.515625 degrees has the fraction 0.515625, times 60 that is 30.9375 minutes,
// and the fraction 0.9375 times 60 is 56.25 seconds.
TEST(ConvertDegrees, BetweenNotations) {
  using F = TDegreeFormat;
  struct Case {
    double D, M, S;
    F Source, Target;
    double WantD, WantM, WantS;
  };
  // Fields the source format doesn't use are ignored, and those the target doesn't use come back
  // as zero. From degrees-minutes-seconds the minutes are truncated, so 30.75 minutes and 60
  // seconds give 12 + 30/60 + 60/3600.
  const Case Cases[] = {
      {12.515625, 0, 0, F::dfDecDeg, F::dfDegMinSec, 12, 30, 56.25},
      {12, 30.9375, 0, F::dfDegMin, F::dfDegMinSec, 12, 30, 56.25},
      {12, 30, 56.25, F::dfDegMinSec, F::dfDecDeg, 12.515625, 0, 0},
      {12.515625, 0, 0, F::dfDecDeg, F::dfDegMin, 12, 30.9375, 0},
      {12, 30.9375, 7, F::dfDegMin, F::dfDecDeg, 12.515625, 0, 0},
      {12, 30, 30, F::dfDegMinSec, F::dfDegMin, 12, 30.5, 0},
      {12, 30.5, 7, F::dfDegMin, F::dfDegMin, 12, 30.5, 0},
      {12.5, 3, 4, F::dfDecDeg, F::dfDecDeg, 12.5, 0, 0},
      {12, 30, 4, F::dfDegMinSec, F::dfDegMinSec, 12, 30, 4},
      {12, 30.75, 60, F::dfDegMinSec, F::dfDecDeg, 12.5 + 1.0 / 60, 0, 0},  // int(minutes); 60 s accepted
      // The sign of the angle stays on the degrees and covers minutes and seconds.
      {-12.5, 0, 0, F::dfDecDeg, F::dfDegMinSec, -12, 30, 0},
      {-12, 30, 0, F::dfDegMinSec, F::dfDecDeg, -12.5, 0, 0},
      {-12, 30, 0, F::dfDegMin, F::dfDecDeg, -12.5, 0, 0},
      {-0.5, 0, 0, F::dfDecDeg, F::dfDegMin, -0.0, 30, 0},
      {-0.0, 30, 0, F::dfDegMin, F::dfDecDeg, -0.5, 0, 0},
      // Other ordinals change nothing.
      {12.5, 3, 4, F::dfPlainNum, F::dfDecDeg, 12.5, 3, 4},
      {12.5, 3, 4, F::dfDecDeg, F::dfPlainNum, 12.5, 3, 4},
      {12.5, 3, 4, static_cast<F>(9), F::dfDegMin, 12.5, 3, 4},
  };
  for (const Case& C : Cases) {
    double D = C.D, M = C.M, S = C.S;
    ConvertDegrees(D, M, S, C.Source, C.Target);
    EXPECT_DOUBLE_EQ(D, C.WantD) << C.D << ' ' << C.M << ' ' << C.S;
    // EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so the sign bit is checked on its own; this
    // keeps -0.5 as -0 degrees and 30 minutes.
    EXPECT_EQ(std::signbit(D), std::signbit(C.WantD)) << C.D;
    EXPECT_DOUBLE_EQ(M, C.WantM) << C.D << ' ' << C.M << ' ' << C.S;
    EXPECT_DOUBLE_EQ(S, C.WantS) << C.D << ' ' << C.M << ' ' << C.S;
  }
}

// Minutes of -1, 60.5 or NaN and seconds of 61 or -0.5 are rejected even though dfPlainNum as a
// source otherwise changes nothing. When both are bad the minutes message wins, so minutes are
// checked first.
TEST(ConvertDegrees, RangeErrorsChangeNothing) {
  struct Case {
    double M, S;
    const char* Message;
  };
  const Case Cases[] = {{-1, 0, "ConvertDegrees: invalid range of minutes"},
                        {60.5, 0, "ConvertDegrees: invalid range of minutes"},
                        {NAN, 0, "ConvertDegrees: invalid range of minutes"},
                        {0, 61, "ConvertDegrees: invalid range of seconds"},
                        {0, -0.5, "ConvertDegrees: invalid range of seconds"},
                        {70, 70, "ConvertDegrees: invalid range of minutes"}};
  for (const Case& C : Cases) {
    double D = 5, M = C.M, S = C.S;
    try {
      ConvertDegrees(D, M, S, TDegreeFormat::dfPlainNum, TDegreeFormat::dfDecDeg);
      ADD_FAILURE() << C.M << ' ' << C.S;
    } catch (const ENUVMath1Error& E) {
      EXPECT_STREQ(E.what(), C.Message);
    }
    // D must still be 5, because the throw comes before any output is written.
    EXPECT_EQ(D, 5);
  }
}

// DegreeToStr pads minutes and seconds to fixed widths and rounds at the last shown place,
// carrying upward: 12.99999 degrees leaves 59.9994 minutes, which rounds to 60 and becomes 13
// degrees 0 minutes.
TEST(DegreeToStr, Formats) {
  using F = TDegreeFormat;
  struct Case {
    double Angle;
    F Format;
    int Decimals;
    const char* Want;
  };
  // dfPlainNum caps decimals at 8 and treats a negative count as 0. The minus sign stays even when
  // the whole degrees are 0, and a format ordinal outside the known ones gives empty text.
  const Case Cases[] = {
      {12.5, F::dfDegMin, 0, "12\xC2\xB0  30'"},
      {12.5125, F::dfDegMinSec, 0, "12\xC2\xB0 30'  45\""},
      {-0.5, F::dfDegMin, 0, "-0\xC2\xB0  30'"},
      {-0.25, F::dfDegMinSec, 0, "-0\xC2\xB0 15'   0\""},
      {12.5, F::dfDecDeg, 2, "12.50\xC2\xB0"},
      {12.5, F::dfPlainNum, 1, "12.5"},
      {1.0, F::dfPlainNum, 20, "1.00000000"},
      {-1.0, F::dfPlainNum, -5, "-1"},
      {12.99999, F::dfDegMin, 0, "13\xC2\xB0   0'"},   // rounding carries into the degrees
      {12.5, F::dfDegMin, 2, "12\xC2\xB0 30.00'"},
      {-12.5125, F::dfDegMinSec, 1, "-12\xC2\xB0 30' 45.0\""},
      {0.999999, F::dfDegMinSec, 0, "1\xC2\xB0  0'   0\""},  // 3599.9964 s rounds to one degree
      {7.25, F::dfDegMinSec, 2, "7\xC2\xB0 15'  0.00\""},
      {12.5, static_cast<F>(4), 2, ""},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(DegreeToStr(C.Angle, C.Format, C.Decimals), C.Want) << C.Angle << ' ' << static_cast<int>(C.Format);
}

}  // namespace
}  // namespace nuv
