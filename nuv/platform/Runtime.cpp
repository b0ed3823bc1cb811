#include "nuv/platform/Runtime.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "nuv/platform/Exceptions.h"

namespace nuv {

void EncodeExtended(Extended Value, uint8_t Bytes[10]) {
  uint16_t SignExp = std::signbit(Value) ? 0x8000 : 0;
  uint64_t Mantissa = 0;
  if (std::isnan(Value)) {
    SignExp |= 0x7FFF;
    Mantissa = 0xC000000000000000ULL;
  } else if (std::isinf(Value)) {
    SignExp |= 0x7FFF;
    Mantissa = 0x8000000000000000ULL;
  } else if (Value != 0) {
    int Exp = 0;
    const Extended Fraction = std::frexp(std::fabs(Value), &Exp);  // in [0.5, 1)
    int Biased = Exp - 1 + 16383;
    if (Biased >= 1) {
      Mantissa = static_cast<uint64_t>(std::ldexp(Fraction, 64));
    } else {
      // Subnormal: the significand is scaled to the fixed exponent of -16382.
      Mantissa = static_cast<uint64_t>(std::ldexp(Fraction, 64 + Exp - 1 + 16382));
      Biased = 0;
    }
    SignExp |= static_cast<uint16_t>(Biased);
  }
  for (int i = 0; i < 8; ++i) Bytes[i] = static_cast<uint8_t>(Mantissa >> (8 * i));
  Bytes[8] = static_cast<uint8_t>(SignExp);
  Bytes[9] = static_cast<uint8_t>(SignExp >> 8);
}

Extended DecodeExtended(const uint8_t Bytes[10]) {
  uint64_t Mantissa = 0;
  for (int i = 0; i < 8; ++i) Mantissa |= static_cast<uint64_t>(Bytes[i]) << (8 * i);
  const uint16_t SignExp = static_cast<uint16_t>(Bytes[8] | (Bytes[9] << 8));
  const bool Negative = (SignExp & 0x8000) != 0;
  const int Biased = SignExp & 0x7FFF;
  Extended Result;
  if (Biased == 0x7FFF) {
    // An integer-bit-only significand is infinity; everything else is NaN.
    Result = (Mantissa << 1) == 0 ? std::numeric_limits<Extended>::infinity()
                                  : std::numeric_limits<Extended>::quiet_NaN();
  } else {
    const int Exp = (Biased == 0 ? 1 : Biased) - 16383 - 63;
    Result = std::ldexp(static_cast<Extended>(Mantissa), Exp);
  }
  return Negative ? -Result : Result;
}

int64_t Round(Extended X) {
  if (std::isnan(X)) return 0;
  const Extended R = std::nearbyint(X);
  if (R >= 9223372036854775807.0L) return std::numeric_limits<int64_t>::max();
  if (R <= -9223372036854775808.0L) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(R);
}

int64_t Round(double X) { return Round(static_cast<Extended>(X)); }

int RoundToInt(Extended X) {
  const int64_t R = Round(X);
  if (R > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (R < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(R);
}

int RoundToInt(double X) { return RoundToInt(static_cast<Extended>(X)); }

double SimpleRoundTo(double Value, int Digits) {
  const double Magnitude = std::fabs(Value);
  double Rounded;
  if (Digits < 0) {
    const double Factor = std::pow(10.0, -Digits);
    Rounded = std::trunc(Magnitude * Factor + 0.5) / Factor;
  } else {
    const double Factor = std::pow(10.0, Digits);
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
    if (!Text.empty() && (Text.front() == '-' || Text.front() == '+')) return false;
  }
  if (Text.empty()) return false;
  // Only plain decimal notation: no "inf", "nan" or hexadecimal floats.
  for (const char C : Text) {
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
    const int Decimals = Precision > 400 ? 400 : Precision;
    const int Needed = std::snprintf(nullptr, 0, "%.*f", Decimals, Value);
    Text.resize(static_cast<size_t>(Needed));
    std::snprintf(Text.data(), Text.size() + 1, "%.*f", Decimals, Value);
  } else {
    int Digits = Width - 9;
    if (Digits < 1) Digits = 1;
    if (Digits > 400) Digits = 400;
    char Buffer[512];
    std::snprintf(Buffer, sizeof Buffer, "%.*E", Digits, std::fabs(Value));
    // Buffer is d.ddddE+xx or d.ddddE+xxx; widen the exponent to four digits.
    const char* E = std::strchr(Buffer, 'E');
    const int Exponent = std::atoi(E + 1);
    Text.reserve(static_cast<size_t>(Digits) + 9);
    Text += std::signbit(Value) ? '-' : ' ';
    Text.append(Buffer, static_cast<size_t>(E - Buffer));
    char ExpText[16];
    std::snprintf(ExpText, sizeof ExpText, "E%c%04d", Exponent < 0 ? '-' : '+', Exponent < 0 ? -Exponent : Exponent);
    Text += ExpText;
  }
  // Padding is capped so that a wild width cannot ask for gigabytes.
  const int Field = Width > kMaxFieldWidth ? kMaxFieldWidth : Width;
  if (Field > 0 && static_cast<int>(Text.size()) < Field)
    Text.insert(0, static_cast<size_t>(Field) - Text.size(), ' ');
  return Text;
}

bool FileExists(const std::string& FileName) {
  struct stat Info {};
  return ::stat(FileName.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}

bool DeleteFile(const std::string& FileName) { return std::remove(FileName.c_str()) == 0; }

}  // namespace nuv
