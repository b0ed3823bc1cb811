/*
 * Converts between long double or double and the 10-byte x87 byte layout by arithmetic, and
 * provides rounding, saturating integer conversion, log-gamma, decimal rounding, integer and float
 * parsing, locale-free real formatting and two file helpers. The double codec packs normal doubles
 * by bit arithmetic. It writes signed zeros directly and passes subnormals, infinities and NaNs to
 * EncodeExtended, so callers get a single byte layout. Both parsers trim blanks and handle the
 * sign and prefix by hand, then require std::from_chars to consume the whole remaining text. The
 * functions share no state.
 */
#include "nuv/platform/Runtime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <math.h>  // lgamma_r, lgammal_r

#include <sys/stat.h>

#include "nuv/platform/Exceptions.h"

namespace nuv {

namespace {

// The ten bytes of an extended number, little-endian: the 64-bit significand, then
// the sign and the 15-bit exponent.
void PackExtended(uint64_t Mantissa, uint16_t SignExp, uint8_t Bytes[10]) {
  // Bytes 0 to 7 hold the significand, least significant byte first; bytes 8 and 9 hold the
  // sign/exponent word, low byte first.
  for (int i = 0; i < 8; ++i) Bytes[i] = static_cast<uint8_t>(Mantissa >> (8 * i));
  Bytes[8] = static_cast<uint8_t>(SignExp);
  Bytes[9] = static_cast<uint8_t>(SignExp >> 8);
}

uint64_t SignificandOf(const uint8_t Bytes[10]) {
  uint64_t Mantissa = 0;
  for (int i = 0; i < 8; ++i) Mantissa |= static_cast<uint64_t>(Bytes[i]) << (8 * i);
  return Mantissa;
}

}  // namespace

void EncodeExtended(Extended Value, uint8_t Bytes[10]) {
  // The sign comes from signbit, so -0.0 and negative NaNs keep bit 15 set.
  uint16_t SignExp = std::signbit(Value) ? 0x8000 : 0;
  uint64_t Mantissa = 0;
  if (std::isnan(Value)) {
    SignExp |= 0x7FFF;
    // Every NaN is written as the quiet NaN with the integer bit and the top fraction bit set; its
    // payload is not kept.
    Mantissa = 0xC000000000000000ULL;
  } else if (std::isinf(Value)) {
    SignExp |= 0x7FFF;
    // Only the integer bit is set, which is the pattern DecodeExtended tests with (Mantissa << 1)
    // == 0.
    Mantissa = 0x8000000000000000ULL;
  } else if (Value != 0) {
    int Exp = 0;
    const Extended Fraction = std::frexp(std::fabs(Value), &Exp);  // in [0.5, 1)
    // frexp gives |Value| = Fraction * 2^Exp, while x87 stores 1.f * 2^(Exp-1), hence the bias
    // 16383 on Exp - 1; for 1.0, Fraction = 0.5 and Exp = 1, giving Biased = 16383.
    int Biased = Exp - 1 + 16383;
    if (Biased >= 1) {
      // Scaling by 2^64 moves the leading bit of Fraction to bit 63, the explicit integer bit; 1.0
      // gives 0x8000000000000000.
      Mantissa = static_cast<uint64_t>(std::ldexp(Fraction, 64));
    } else {
      // Subnormal: the significand is scaled to the fixed exponent of -16382.
      Mantissa = static_cast<uint64_t>(std::ldexp(Fraction, 64 + Exp - 1 + 16382));
      Biased = 0;
    }
    SignExp |= static_cast<uint16_t>(Biased);
  }
  PackExtended(Mantissa, SignExp, Bytes);
}

Extended DecodeExtended(const uint8_t Bytes[10]) {
  const uint64_t Mantissa = SignificandOf(Bytes);
  const uint16_t SignExp = static_cast<uint16_t>(Bytes[8] | (Bytes[9] << 8));
  const bool Negative = (SignExp & 0x8000) != 0;
  const int Biased = SignExp & 0x7FFF;
  Extended Result;
  if (Biased == 0x7FFF) {
    // An integer-bit-only significand is infinity; everything else is NaN.
    Result = (Mantissa << 1) == 0 ? std::numeric_limits<Extended>::infinity()
                                  : std::numeric_limits<Extended>::quiet_NaN();
  } else {
    // Biased 0 uses exponent 1, so denormals and normals continue without a gap; Biased 16383 with
    // Mantissa 2^63 gives 2^63 * 2^-63 = 1.
    const int Exp = (Biased == 0 ? 1 : Biased) - 16383 - 63;
    Result = std::ldexp(static_cast<Extended>(Mantissa), Exp);
  }
  return Negative ? -Result : Result;
}

void EncodeExtendedFromDouble(double Value, uint8_t Bytes[10]) {
  uint64_t Bits;
  std::memcpy(&Bits, &Value, 8);
  const uint64_t Fraction = Bits & 0x000FFFFFFFFFFFFFULL;
  const int Exp = static_cast<int>((Bits >> 52) & 0x7FF);
  uint16_t SignExp = (Bits >> 63) != 0 ? 0x8000 : 0;
  uint64_t Mantissa = 0;
  if (Exp == 0 || Exp == 0x7FF) {
    // Zeros, subnormals, infinities and NaNs take the general path.
    if (Exp == 0 && Fraction == 0) {
      // A signed zero is all zero bytes except the sign bit in byte 9, the same bytes that
      // EncodeExtended writes for ±0.
      std::memset(Bytes, 0, 8);
      Bytes[8] = 0;
      Bytes[9] = static_cast<uint8_t>(SignExp >> 8);
      return;
    }
    // Widening a double to long double is exact, so the general encoder receives the value
    // unchanged.
    EncodeExtended(static_cast<Extended>(Value), Bytes);
    return;
  }
  SignExp |= static_cast<uint16_t>(Exp - 1023 + 16383);
  // The implicit leading 1 becomes explicit bit 63 and the 52 fraction bits move to bits 62..11;
  // 1.5 (fraction 0x8000000000000) gives 0xC000000000000000.
  Mantissa = 0x8000000000000000ULL | (Fraction << 11);
  PackExtended(Mantissa, SignExp, Bytes);
}

double DecodeExtendedToDouble(const uint8_t Bytes[10]) {
  const uint64_t Mantissa = SignificandOf(Bytes);
  const unsigned SignExp = static_cast<unsigned>(Bytes[8]) | (static_cast<unsigned>(Bytes[9]) << 8);
  const int Biased = static_cast<int>(SignExp & 0x7FFF);
  // Exact case: a normalised significand of at most 53 bits in the double's normal range.
  if ((Mantissa >> 63) != 0 && (Mantissa & 0x7FF) == 0 && Biased >= 16383 - 1022 && Biased <= 16383 + 1023) {
    // Bit 15 of SignExp moves to bit 63, the exponent is rebiased to 1023, and the integer bit is
    // dropped from the fraction.
    const uint64_t Bits = (static_cast<uint64_t>(SignExp & 0x8000) << 48) |
                          (static_cast<uint64_t>(Biased - 16383 + 1023) << 52) |
                          ((Mantissa >> 11) & 0x000FFFFFFFFFFFFFULL);
    double Value;
    std::memcpy(&Value, &Bits, 8);
    return Value;
  }
  // Every other pattern, including subnormal results and values out of range, is left to the long
  // double to double conversion.
  return static_cast<double>(DecodeExtended(Bytes));
}

int64_t Round(Extended X) {
  if (std::isnan(X)) return 0;
  // nearbyint follows the current rounding mode, which rounds halves to even under the default
  // mode.
  const Extended R = std::nearbyint(X);
  // Both limits are exact in a 64-bit significand, so R at or beyond 2^63 - 1 or -2^63 saturates
  // before the cast.
  if (R >= 9223372036854775807.0L) return std::numeric_limits<int64_t>::max();
  if (R <= -9223372036854775808.0L) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(R);
}

int64_t Round(double X) { return Round(static_cast<Extended>(X)); }

// glibc's reentrant forms return the sign through an argument; elsewhere std::lgamma.
#if defined(__GLIBC__)
double LogAbsGamma(double X) {
  int Sign;
  // The sign is discarded; only ln|Gamma(X)| is returned.
  return ::lgamma_r(X, &Sign);
}
Extended LogAbsGamma(Extended X) {
  int Sign;
  return ::lgammal_r(X, &Sign);
}
#else
double LogAbsGamma(double X) { return std::lgamma(X); }
Extended LogAbsGamma(Extended X) { return std::lgamma(X); }
#endif

int RoundToInt(Extended X) {
  const int64_t R = Round(X);
  // The 64-bit result is clamped to the int range; 3e9 gives INT_MAX.
  if (R > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (R < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(R);
}

int RoundToInt(double X) { return RoundToInt(static_cast<Extended>(X)); }

double SimpleRoundTo(double Value, int Digits) {
  // Rounding the magnitude with trunc(x + 0.5) and restoring the sign afterwards gives halves away
  // from zero.
  const double Magnitude = std::fabs(Value);
  double Rounded;
  if (Digits < 0) {
    // For 1.2345 and -2: 123.45 + 0.5 = 123.95, truncated to 123, then divided by 100 gives 1.23.
    const double Factor = std::pow(10.0, -Digits);
    Rounded = std::trunc(Magnitude * Factor + 0.5) / Factor;
  } else {
    const double Factor = std::pow(10.0, Digits);
    // For 1250 and 2: 12.5 + 0.5 = 13, times 100 gives 1300.
    Rounded = std::trunc(Magnitude / Factor + 0.5) * Factor;
  }
  return Value < 0 ? -Rounded : Rounded;
}

namespace {

constexpr int kMaxFieldWidth = 1 << 16;

std::string_view TrimBlanks(std::string_view Text) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t')) Text.remove_suffix(1);
  return Text;
}

}  // namespace

bool TryStrToInt(std::string_view Text, int& Value) {
  Text = TrimBlanks(Text);
  bool Negative = false;
  // Only one sign is taken, and only after blanks; from_chars on an unsigned type rejects a second
  // one.
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) {
    Negative = Text.front() == '-';
    Text.remove_prefix(1);
  }
  int Base = 10;
  if (!Text.empty() && Text.front() == '$') {
    Base = 16;
    Text.remove_prefix(1);
  } else if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) {
    Base = 16;
    Text.remove_prefix(2);
  }
  if (Text.empty()) return false;
  uint64_t Magnitude = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Magnitude, Base);
  // The whole text must be consumed, and a value beyond 64 bits reports an error.
  if (Error != std::errc() || End != Text.data() + Text.size()) return false;
  // Hexadecimal literals may spell the 32-bit pattern of a negative number.
  const uint64_t Limit = Base == 16 && !Negative ? 0xFFFFFFFFULL : (Negative ? 0x80000000ULL : 0x7FFFFFFFULL);
  if (Magnitude > Limit) return false;
  if (Negative)
    Value = static_cast<int>(-static_cast<int64_t>(Magnitude));
  else
    Value = static_cast<int>(static_cast<uint32_t>(Magnitude));
  return true;
}

int StrToInt(std::string_view Text) {
  int Value = 0;
  if (!TryStrToInt(Text, Value))
    throw EConvertError("'" + std::string(Text) + "' is not a valid integer value");
  return Value;
}

bool TryStrToFloat(std::string_view Text, double& Value) {
  Text = TrimBlanks(Text);
  if (!Text.empty() && Text.front() == '+') {
    Text.remove_prefix(1);
    // from_chars does not accept '+', so it is stripped here; "+-" and "++" are rejected.
    if (!Text.empty() && (Text.front() == '-' || Text.front() == '+')) return false;
  }
  if (Text.empty()) return false;
  // Only plain decimal notation: no "inf", "nan" or hexadecimal floats.
  for (const char C : Text) {
    // The whitelist rejects letters such as in "inf", "nan" or hexadecimal floats before parsing.
    if (!((C >= '0' && C <= '9') || C == '.' || C == '-' || C == '+' || C == 'e' || C == 'E'))
      return false;
  }
  double Parsed = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Parsed);
  if (End != Text.data() + Text.size()) return false;
  if (Error == std::errc::result_out_of_range) {
    // Overflow gives the signed infinity, underflow the signed zero.
    const bool Negative = Text.front() == '-';
    const auto EPos = Text.find_first_of("eE");
    // Whether the out-of-range value is an underflow is decided by the exponent's sign: "1e-400"
    // gives 0, "-1e400" gives -infinity.
    const bool Tiny = EPos != std::string_view::npos && EPos + 1 < Text.size() && Text[EPos + 1] == '-';
    const double Magnitude = Tiny ? 0.0 : std::numeric_limits<double>::infinity();
    Value = Negative ? -Magnitude : Magnitude;
    return true;
  }
  if (Error != std::errc()) return false;
  Value = Parsed;
  return true;
}

std::string FormatReal(double Value, int Width, int Precision) {
  std::string Text;
  if (std::isnan(Value)) {
    Text = "Nan";
  } else if (std::isinf(Value)) {
    Text = Value > 0 ? "+Inf" : "-Inf";
  } else if (Precision >= 0) {
    // std::to_chars with a precision gives the exact decimal expansion, correctly
    // rounded (the same digits as printf's %.*f), without the locale.
    const int Decimals = Precision > 400 ? 400 : Precision;
    // The buffer holds the 309 integer digits of the largest double, a sign, the point and the 400
    // capped decimals.
    char Buffer[330 + 400];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed, Decimals);
    Text.assign(Buffer, Result.ptr);
  } else {
    // Width 13 gives 4 digits after the point; the digit count is clamped to 1..400.
    int Digits = Width - 9;
    if (Digits < 1) Digits = 1;
    if (Digits > 400) Digits = 400;
    // d.ddddde+xx from to_chars; the exponent is rewritten with four digits.
    char Buffer[420];
    // The magnitude is formatted so that the sign can be written as a blank or minus, by signbit,
    // so -0.0 gets '-'.
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, std::fabs(Value),
                                      std::chars_format::scientific, Digits);
    const char* E = std::find(Buffer, Result.ptr, 'e');
    int Exponent = 0;
    // from_chars does not accept '+', so it is skipped; "1.5000e+00" yields exponent 0.
    std::from_chars(E + (E[1] == '+' ? 2 : 1), Result.ptr, Exponent);
    const int AbsExp = Exponent < 0 ? -Exponent : Exponent;
    Text.reserve(static_cast<size_t>(E - Buffer) + 8);
    Text += std::signbit(Value) ? '-' : ' ';
    Text.append(Buffer, static_cast<size_t>(E - Buffer));
    Text += 'E';
    Text += Exponent < 0 ? '-' : '+';
    // Double exponents stay below 1000, so the thousands digit is 0; it pads to four digits.
    Text += static_cast<char>('0' + AbsExp / 1000);
    Text += static_cast<char>('0' + AbsExp / 100 % 10);
    Text += static_cast<char>('0' + AbsExp / 10 % 10);
    Text += static_cast<char>('0' + AbsExp % 10);
  }
  // Padding is capped so that a wild width cannot ask for gigabytes.
  const int Field = Width > kMaxFieldWidth ? kMaxFieldWidth : Width;
  // Padding goes on the left only; text longer than the field is never cut, and Width <= 0 adds
  // nothing.
  if (Field > 0 && static_cast<int>(Text.size()) < Field)
    Text.insert(0, static_cast<size_t>(Field) - Text.size(), ' ');
  return Text;
}

bool FileExists(const std::string& FileName) {
  struct stat Info {};
  // Only regular files count; a directory or a failed stat gives false.
  return ::stat(FileName.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}

bool DeleteFile(const std::string& FileName) { return std::remove(FileName.c_str()) == 0; }

}  // namespace nuv
