#include "nuv/math1/conversion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "nuv/base/HexDigits.h"
#include "nuv/base/Strings.h"
#include "nuv/math1/scalar.h"

namespace nuv {

namespace {

constexpr const char* kDegreeSign = "\xC2\xB0";

static_assert(std::endian::native == std::endian::little,
              "the extended bit pattern is read from the little-endian x87 layout");

// ---- fixed-digit text ----

std::string PatternDigits(int Value, uint8_t Digits, int MaxDigits, int BitsPerDigit) {
  const int Count = Digits == 0 ? 1 : std::min<int>(Digits, MaxDigits);
  const uint32_t Pattern = static_cast<uint32_t>(Value);
  const uint32_t Mask = (1u << BitsPerDigit) - 1;
  std::string Text(static_cast<size_t>(Count), '0');
  for (int i = 0; i < Count; ++i) {
    const int Shift = BitsPerDigit * i;
    const uint32_t Digit = Shift < 32 ? (Pattern >> Shift) & Mask : 0;
    Text[static_cast<size_t>(Count - 1 - i)] = hex::kDigits[Digit];
  }
  return Text;
}

// Upper-case hexadecimal of Count bytes, the last byte of Bytes first.
std::string BytesToHex(const uint8_t* Bytes, size_t Count) {
  std::string Text;
  Text.reserve(2 * Count);
  for (size_t i = Count; i > 0; --i) {
    Text += hex::kDigits[Bytes[i - 1] >> 4];
    Text += hex::kDigits[Bytes[i - 1] & 15];
  }
  return Text;
}

// Fills Bytes (least significant first) from the 2 * Count hexadecimal digits of
// Text (most significant first); false on a wrong length or a non-hexadecimal digit.
bool HexToBytes(const std::string& Text, uint8_t* Bytes, size_t Count) {
  if (Text.size() != 2 * Count) return false;
  for (size_t i = 0; i < Count; ++i) {
    const int Hi = hex::DigitValue(Text[2 * i]);
    const int Lo = hex::DigitValue(Text[2 * i + 1]);
    if (Hi < 0 || Lo < 0) return false;
    Bytes[Count - 1 - i] = static_cast<uint8_t>(Hi * 16 + Lo);
  }
  return true;
}

[[noreturn]] void InvalidHex(const char* Function, const std::string& Text) {
  throw ENUVError(std::string(Function) + ": invalid hex string \"" + Text + "\"");
}

// The first N bytes of Value as held in memory, as hex digits.
template <size_t N, class T>
std::string PatternToHex(T Value) {
  uint8_t Bytes[N];
  std::memcpy(Bytes, &Value, N);
  return BytesToHex(Bytes, N);
}

// The value whose first N bytes Text gives as hex digits (the rest zero); raises
// InvalidHex for Function when Text is not 2 N hex digits.
template <class T, size_t N>
T HexToPattern(const char* Function, const std::string& Text) {
  uint8_t Bytes[N];
  if (!HexToBytes(Text, Bytes, N)) InvalidHex(Function, Text);
  T Value{};
  std::memcpy(&Value, Bytes, N);
  return Value;
}

template <typename T>
T ReverseBytes(T Value) {
  uint8_t Bytes[sizeof(T)];
  std::memcpy(Bytes, &Value, sizeof(T));
  std::reverse(Bytes, Bytes + sizeof(T));
  std::memcpy(&Value, Bytes, sizeof(T));
  return Value;
}

double Frac(double x) { return x - std::trunc(x); }

// x itself, or the nearest integer when x lies within 3e-12 of it.
double SnapToInteger(double x) {
  const double r = std::nearbyint(x);
  return std::fabs(x - r) < 3e-12 ? r : x;
}

// Whole degrees of d as text: "-0" for a negative angle of less than one degree.
std::string WholeDegreesText(double d) {
  const double Whole = std::trunc(d);
  if (Whole == 0) return d < 0 ? "-0" : "0";
  return FormatReal(Whole, 1, 0);
}

// ---- scanner building blocks (0-based indices into a string_view) ----

bool IsBlank(char C) { return C == ' ' || C == '\t'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

size_t SkipBlanks(std::string_view S, size_t i) {
  while (i < S.size() && IsBlank(S[i])) ++i;
  return i;
}

// The 0-based start of a scan at the 1-based Position after blanks; false when there
// is nothing to read there.
bool BeginScan(const std::string& Text, int Position, size_t& Start) {
  if (Position < 1 || static_cast<size_t>(Position) > Text.size()) return false;
  Start = SkipBlanks(Text, static_cast<size_t>(Position) - 1);
  return Start < Text.size();
}

// Stores the 1-based position after a scan ending before index End; false if it does
// not fit an int (texts of 2 GiB and more).
bool EndScan(size_t End, int& Position) {
  if (End >= static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  Position = static_cast<int>(End) + 1;
  return true;
}

// Digits of base Base (2, 8 or 16) from i: the longest run, at least one digit, value
// at most 2^32 - 1. Leading zeros are free. On success End is after the run.
bool MatchUnsignedRun(std::string_view S, size_t i, int Base, size_t& End, uint32_t& Value) {
  uint64_t Acc = 0;
  size_t j = i;
  for (; j < S.size(); ++j) {
    const int d = hex::DigitValue(S[j]);
    if (d < 0 || d >= Base) break;
    Acc = Acc * static_cast<uint64_t>(Base) + static_cast<uint64_t>(d);
    if (Acc > 0xFFFFFFFFull) return false;
  }
  if (j == i) return false;
  End = j;
  Value = static_cast<uint32_t>(Acc);
  return true;
}

// Optional sign and decimal digits from i, in the 32-bit signed range.
bool MatchDecInt(std::string_view S, size_t i, size_t& End, int& Value) {
  bool Negative = false;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) {
    Negative = S[i] == '-';
    ++i;
  }
  const uint64_t Limit = Negative ? 2147483648ull : 2147483647ull;
  uint64_t Acc = 0;
  size_t j = i;
  for (; j < S.size() && IsDigit(S[j]); ++j) {
    Acc = Acc * 10 + static_cast<uint64_t>(S[j] - '0');
    if (Acc > Limit) return false;
  }
  if (j == i) return false;
  End = j;
  Value = Negative ? static_cast<int>(-static_cast<int64_t>(Acc)) : static_cast<int>(Acc);
  return true;
}

// A matched decimal number, normalised for std::from_chars ("-", digits, ".", digits,
// "e", exponent), with what is needed to tell an overflow from an underflow.
struct TDecimalMatch {
  size_t End = 0;
  std::string Normalized;
  bool HasPoint = false;
  bool AllZero = true;
  int64_t LeadExponent = 0;  // decimal exponent of the first significant digit (no exponent part)
  int64_t Exponent = 0;      // exponent part, saturated at +-1e9
};

bool IsSeparator(char C, int DecPSep) {
  switch (DecPSep) {
    case 1:
      return C == ',';
    case 2:
      return C == '.' || C == ',';
    default:
      return C == '.';
  }
}

// [sign] digits [sep digits] [exponent], at least one mantissa digit; the sign only
// when AllowSign, the exponent only when AllowExp.
bool MatchDecimal(std::string_view S, size_t i, bool AllowSign, bool AllowExp, int DecPSep, TDecimalMatch& M) {
  M = TDecimalMatch{};
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) {
    if (!AllowSign) return false;
    if (S[i] == '-') M.Normalized += '-';
    ++i;
  }
  size_t j = i;
  int64_t IntSignificant = 0;  // integer digits from the first non-zero one
  int64_t FracLeadingZeros = 0;
  size_t Digits = 0;
  for (; j < S.size() && IsDigit(S[j]); ++j, ++Digits) {
    if (S[j] != '0' || IntSignificant > 0) ++IntSignificant;
    M.Normalized += S[j];
  }
  if (j < S.size() && IsSeparator(S[j], DecPSep)) {
    const size_t AfterPoint = j + 1;
    size_t k = AfterPoint;
    bool SeenNonZero = false;
    std::string Fraction;
    for (; k < S.size() && IsDigit(S[k]); ++k) {
      if (S[k] != '0') SeenNonZero = true;
      if (!SeenNonZero) ++FracLeadingZeros;
      Fraction += S[k];
    }
    if (Digits > 0 || k > AfterPoint) {  // a point belongs to the number only beside a digit
      M.HasPoint = true;
      Digits += k - AfterPoint;
      if (M.Normalized.empty() || M.Normalized == "-") M.Normalized += '0';
      if (!Fraction.empty()) {
        M.Normalized += '.';
        M.Normalized += Fraction;
      }
      if (SeenNonZero) M.AllZero = false;
      j = k;
    }
  }
  if (Digits == 0) return false;
  if (IntSignificant > 0) M.AllZero = false;
  M.LeadExponent = IntSignificant > 0 ? IntSignificant - 1 : -(FracLeadingZeros + 1);
  if (AllowExp && j < S.size() && (S[j] == 'E' || S[j] == 'e')) {
    size_t k = j + 1;
    bool ExpNegative = false;
    if (k < S.size() && (S[k] == '+' || S[k] == '-')) {
      ExpNegative = S[k] == '-';
      ++k;
    }
    const size_t ExpDigitsStart = k;
    int64_t Exp = 0;
    for (; k < S.size() && IsDigit(S[k]); ++k) Exp = std::min<int64_t>(Exp * 10 + (S[k] - '0'), 1000000000);
    if (k > ExpDigitsStart) {  // an "E" without exponent digits is not part of the number
      M.Exponent = ExpNegative ? -Exp : Exp;
      M.Normalized += 'e';
      M.Normalized += std::to_string(M.Exponent);
      j = k;
    }
  }
  M.End = j;
  return true;
}

// Converts a match to a double; false on overflow (an underflow gives a signed 0).
bool DecimalValue(const TDecimalMatch& M, double& Value) {
  const char* First = M.Normalized.data();
  const char* Last = First + M.Normalized.size();
  double Parsed = 0;
  const auto [Ptr, Error] = std::from_chars(First, Last, Parsed);
  if (Error == std::errc() && Ptr == Last) {
    Value = Parsed;
    return true;
  }
  if (Error != std::errc::result_out_of_range) return false;  // not expected for a matched number
  // Out of range: at least 1 in magnitude means an overflow, else an underflow.
  if (M.LeadExponent + M.Exponent >= 0) return false;
  Value = M.Normalized[0] == '-' ? -0.0 : 0.0;
  return true;
}

// An unsigned decimal number with "." as the separator and no exponent (angle parts).
bool MatchAnglePart(std::string_view S, size_t i, size_t& End, double& Value, bool& HasPoint) {
  TDecimalMatch M;
  if (!MatchDecimal(S, i, false, false, 0, M)) return false;
  if (!DecimalValue(M, Value) || !std::isfinite(Value)) return false;
  End = M.End;
  HasPoint = M.HasPoint;
  return true;
}

// Length of a degree sign at i (UTF-8 C2 B0 or the Latin-1 byte B0), else 0.
size_t DegreeSignAt(std::string_view S, size_t i) {
  if (i < S.size() && static_cast<unsigned char>(S[i]) == 0xB0) return 1;
  if (i + 1 < S.size() && static_cast<unsigned char>(S[i]) == 0xC2 && static_cast<unsigned char>(S[i + 1]) == 0xB0)
    return 2;
  return 0;
}

// True when the text from i on is blank.
bool OnlyBlanksFrom(std::string_view S, size_t i) { return SkipBlanks(S, i) == S.size(); }

// ---- dates ----

char LowerAscii(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool MatchesIgnoringCase(std::string_view S, size_t i, std::string_view Word) {
  if (S.size() - i < Word.size()) return false;
  for (size_t k = 0; k < Word.size(); ++k)
    if (LowerAscii(S[i + k]) != LowerAscii(Word[k])) return false;
  return true;
}

struct TMonthName {
  const char* Name;
  int Month;
};

// Longer names first, so that a full name wins over its abbreviation.
constexpr TMonthName kEnglishMonths[] = {
    {"September", 9}, {"February", 2}, {"November", 11}, {"December", 12}, {"January", 1}, {"October", 10},
    {"August", 8},    {"March", 3},    {"April", 4},     {"June", 6},       {"July", 7},    {"Jan", 1},
    {"Feb", 2},       {"Mar", 3},      {"Apr", 4},       {"May", 5},        {"Jun", 6},     {"Jul", 7},
    {"Aug", 8},       {"Sep", 9},      {"Oct", 10},      {"Nov", 11},       {"Dec", 12}};

constexpr TMonthName kGermanMonths[] = {
    {"September", 9}, {"Dezember", 12}, {"November", 11}, {"Februar", 2},     {"Oktober", 10}, {"Januar", 1},
    {"August", 8},    {"M\xC3\xA4rz", 3}, {"Maerz", 3},   {"April", 4},       {"Juni", 6},     {"Juli", 7},
    {"M\xC3\xA4r", 3}, {"Jan", 1},      {"Feb", 2},       {"Mrz", 3},         {"Apr", 4},      {"Mai", 5},
    {"Jun", 6},       {"Jul", 7},       {"Aug", 8},       {"Sep", 9},         {"Okt", 10},     {"Nov", 11},
    {"Dez", 12}};

bool MatchMonthName(std::string_view S, size_t i, TLanguage Language, size_t& End, int& Month) {
  auto Try = [&](const auto& Table) {
    for (const TMonthName& N : Table) {
      if (MatchesIgnoringCase(S, i, N.Name)) {
        End = i + std::strlen(N.Name);
        Month = N.Month;
        return true;
      }
    }
    return false;
  };
  return Language == TLanguage::lgGerman ? Try(kGermanMonths) : Try(kEnglishMonths);
}

// MinDigits..MaxDigits decimal digits from i (greedy).
bool MatchDigits(std::string_view S, size_t i, int MinDigits, int MaxDigits, size_t& End, int& Value) {
  int Count = 0;
  int Acc = 0;
  size_t j = i;
  while (j < S.size() && Count < MaxDigits && IsDigit(S[j])) {
    Acc = Acc * 10 + (S[j] - '0');
    ++Count;
    ++j;
  }
  if (Count < MinDigits) return false;
  End = j;
  Value = Acc;
  return true;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t Era = (y >= 0 ? y : y - 399) / 400;
  const int64_t YearOfEra = y - Era * 400;
  const int64_t DayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  return Era * 146097 + DayOfEra - 719468;
}

enum class TDateField : uint8_t { Year4, Year2, MonthName, Month, Day, Hour, Minute, Second, Milli };

struct TDateParts {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Milli = 0;
};

// The part each field gives, by TDateField (both year forms the year, both month forms
// the month).
constexpr int TDateParts::*kDatePartOf[] = {&TDateParts::Year,   &TDateParts::Year,   &TDateParts::Month,
                                            &TDateParts::Month,  &TDateParts::Day,    &TDateParts::Hour,
                                            &TDateParts::Minute, &TDateParts::Second, &TDateParts::Milli};

}  // namespace

// ---- fixed-digit integer text ----

std::string Hex(int Value, uint8_t Digits) { return PatternDigits(Value, Digits, 8, 4); }
std::string Octal(int Value, uint8_t Digits) { return PatternDigits(Value, Digits, 11, 3); }
std::string Bin(int Value, uint8_t Digits) { return PatternDigits(Value, Digits, 32, 1); }

// ---- floating-point bit patterns ----

std::string FPNumToHex(double Value) { return PatternToHex<8>(Value); }
// The ten bytes of the x87 value as held in memory (significand, then sign and
// exponent); copying them keeps NaN payloads.
std::string FPNumToHex(Extended Value) { return PatternToHex<10>(Value); }
std::string FPNumToHex(float Value) { return PatternToHex<4>(Value); }

double HexToDouble(const std::string& Text) { return HexToPattern<double, 8>("HexToDouble", Text); }
Extended HexToExtended(const std::string& Text) { return HexToPattern<Extended, 10>("HexToExtended", Text); }
float HexToSingle(const std::string& Text) { return HexToPattern<float, 4>("HexToSingle", Text); }

double ConvertEndian(double Value) { return ReverseBytes(Value); }
float ConvertEndian(float Value) { return ReverseBytes(Value); }
uint16_t ConvertEndian(uint16_t Value) { return ReverseBytes(Value); }
int ConvertEndian(int Value) { return ReverseBytes(Value); }

// ---- formatted numbers ----

std::string EEngStr(double x, int Digits) {
  static constexpr const char* kPrefixes[11] = {"a", "f", "p", "n", "u", "m", "", "k", "M", "G", "T"};
  if (!std::isfinite(x)) return FormatReal(x, 1, 0);
  Digits = std::clamp(Digits, -9, 9);
  const int s = Digits >= 2 ? Digits - 1 : (Digits >= -1 ? 0 : Digits + 1);
  const int AbsS = s < 0 ? -s : s;
  if (x == 0) return strff(0, 1, AbsS);
  const bool Negative = x < 0;
  const double a = std::fabs(x);
  const double L = lg(a);
  const int e = IntNeg(L);
  const int g = std::clamp(IntNeg(L / 3), -6, 4);
  const int Decimals = std::max(0, AbsS + 3 * g - e);
  std::string Text = strff(a / std::pow(10.0, 3 * g), 1, Decimals);
  if (g != 0) {
    const char* Prefix = kPrefixes[g + 6];
    const size_t Point = Text.find('.');
    if (s < 0 && Point != std::string::npos)
      Text.replace(Point, 1, Prefix);
    else
      Text += Prefix;
  }
  return Negative ? "-" + Text : Text;
}

std::string strf(double x, int Width, int Decimals) {
  if (Decimals != -2 || !std::isfinite(x)) return FormatReal(x, Width, Decimals);
  const int W = Width > std::numeric_limits<int>::max() - 2 ? Width : Width + 2;
  std::string Text = FormatReal(x, W, -2);
  const size_t n = Text.size();
  // A four-digit exponent after "E" and its sign: keep its last two digits.
  if (n >= 6 && Text[n - 6] == 'E' && (Text[n - 5] == '+' || Text[n - 5] == '-') && IsDigit(Text[n - 4]) &&
      IsDigit(Text[n - 3]) && IsDigit(Text[n - 2]) && IsDigit(Text[n - 1])) {
    const bool Fits = Text[n - 4] == '0' && Text[n - 3] == '0';
    Text.erase(n - 4, 2);
    if (!Fits) std::fill(Text.begin(), Text.end(), '*');
  }
  return Text;
}

std::string MakeEFormat(double x, int TotalWidth, int SigDigits) {
  const int n = std::clamp(SigDigits, 2, 15);
  const int Width = std::clamp(TotalWidth, 8, 40);
  if (!std::isfinite(x)) return FormatReal(x, Width, 0);
  // " d.ddd...E+xxxx" with n - 1 decimals.
  const std::string t = FormatReal(x, n + 8, -1);
  const size_t First = t.find_first_of("0123456789");
  const size_t E = t.find('E');
  std::string Text;
  Text += First > 0 && t[First - 1] == '-' ? '-' : ' ';
  Text += "0.";
  Text += t[First];
  Text.append(t, First + 2, E - (First + 2));  // the digits after the point
  Text += 'E';
  int Exponent = 0;
  std::from_chars(t.data() + E + 2, t.data() + t.size(), Exponent);
  if (t[E + 1] == '-') Exponent = -Exponent;
  if (x != 0) ++Exponent;
  Text += Exponent < 0 ? '-' : '+';
  const int Magnitude = Exponent < 0 ? -Exponent : Exponent;
  if (Magnitude < 10) Text += '0';
  Text += std::to_string(Magnitude);
  if (static_cast<int>(Text.size()) < Width) Text.insert(0, static_cast<size_t>(Width) - Text.size(), ' ');
  return Text;
}

std::string Roman(int Value) {
  static constexpr struct {
    int Value;
    const char* Letters;
  } kTable[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string Text;
  if (Value <= 0 || Value >= 30000) return Text;
  for (const auto& Entry : kTable) {
    while (Value >= Entry.Value) {
      Text += Entry.Letters;
      Value -= Entry.Value;
    }
  }
  return Text;
}

// ---- angles ----

void ConvertDegrees(double& Degrees, double& Minutes, double& Seconds, TDegreeFormat SourceFormat,
                    TDegreeFormat TargetFormat) {
  if (!(Minutes >= 0 && Minutes <= 60)) throw ENUVMath1Error("ConvertDegrees: invalid range of minutes");
  if (!(Seconds >= 0 && Seconds <= 60)) throw ENUVMath1Error("ConvertDegrees: invalid range of seconds");
  const int Source = static_cast<int>(SourceFormat);
  const int Target = static_cast<int>(TargetFormat);
  if (Source > 2 || Target > 2) return;
  // The sign of the angle is the sign of Degrees (also of a negative zero); minutes
  // and seconds add to its magnitude.
  const double Sign = std::signbit(Degrees) ? -1.0 : 1.0;
  const double WholeMagnitude = std::fabs(std::trunc(Degrees));
  switch (Target * 3 + Source) {
    case 0:  // decimal degrees, unchanged
      Minutes = Seconds = 0;
      break;
    case 1:  // 0 <- 1
      Degrees = Sign * (WholeMagnitude + Minutes / 60);
      Minutes = Seconds = 0;
      break;
    case 2:  // 0 <- 2
      Degrees = Sign * (WholeMagnitude + std::trunc(Minutes) / 60 + Seconds / 3600);
      Minutes = Seconds = 0;
      break;
    case 3:  // 1 <- 0
      Minutes = Frac(std::fabs(Degrees)) * 60;
      Degrees = std::trunc(Degrees);
      Seconds = 0;
      break;
    case 4:  // 1 <- 1
      Seconds = 0;
      break;
    case 5:  // 1 <- 2
      Minutes = Minutes + Seconds / 60;
      Seconds = 0;
      break;
    case 6: {  // 2 <- 0
      const double m = Frac(std::fabs(Degrees)) * 60;
      Degrees = std::trunc(Degrees);
      Minutes = std::trunc(m);
      Seconds = Frac(std::fabs(m)) * 60;
      break;
    }
    case 7:  // 2 <- 1
      Seconds = Frac(std::fabs(Minutes)) * 60;
      Minutes = std::trunc(Minutes);
      break;
    default:  // 2 <- 2
      break;
  }
}

std::string DegreeToStr(double Angle, TDegreeFormat Format, int Decimals) {
  Decimals = std::clamp(Decimals, 0, 8);
  switch (static_cast<int>(Format)) {
    case 0:
      return FormatReal(Angle, 1, Decimals) + kDegreeSign;
    case 1: {
      const double d = SnapToInteger(SimpleRoundTo(Angle * 60, -Decimals) / 60);
      return WholeDegreesText(d) + kDegreeSign + " " + FormatReal(Frac(std::fabs(d)) * 60, Decimals + 3, Decimals) +
             "'";
    }
    case 2: {
      const double d = SnapToInteger(SimpleRoundTo(Angle * 3600, -Decimals) / 3600);
      const double m = SnapToInteger(Frac(std::fabs(d)) * 60);
      return WholeDegreesText(d) + kDegreeSign + " " + FormatReal(std::trunc(m), 2, 0) + "' " +
             FormatReal(Frac(m) * 60, Decimals + 3, Decimals) + "\"";
    }
    case 3:
      return FormatReal(Angle, 1, Decimals);
    default:
      return std::string();
  }
}

// ---- scanners ----

namespace {

int ScanUnsigned(const std::string& Text, int& Position, int Base) {
  size_t Start = 0, End = 0;
  uint32_t Value = 0;
  if (!BeginScan(Text, Position, Start) || !MatchUnsignedRun(Text, Start, Base, End, Value)) return 0;
  if (!EndScan(End, Position)) return 0;
  return static_cast<int>(Value);
}

}  // namespace

int ScanHex(const std::string& Text, int& Position) { return ScanUnsigned(Text, Position, 16); }
int ScanOctal(const std::string& Text, int& Position) { return ScanUnsigned(Text, Position, 8); }
int ScanBin(const std::string& Text, int& Position) { return ScanUnsigned(Text, Position, 2); }

int ScanDecimal(const std::string& Text, int& Position) {
  size_t Start = 0, End = 0;
  int Value = 0;
  if (!BeginScan(Text, Position, Start) || !MatchDecInt(Text, Start, End, Value)) return 0;
  if (!EndScan(End, Position)) return 0;
  return Value;
}

double ScanFPNum(const std::string& Text, bool AllowExp, int DecPSep, int& Position) {
  size_t Start = 0;
  TDecimalMatch M;
  double Value = 0;
  if (!BeginScan(Text, Position, Start) || !MatchDecimal(Text, Start, true, AllowExp, DecPSep, M) ||
      !DecimalValue(M, Value))
    return 0;
  if (!EndScan(M.End, Position)) return 0;
  return Value;
}

double ScanDegrees(const std::string& Text, int& Position, bool AllowSign, int& Format) {
  Format = -1;
  size_t i = 0;
  if (!BeginScan(Text, Position, i)) return 0;
  const std::string_view S = Text;
  bool Negative = false;
  if (S[i] == '+' || S[i] == '-') {
    if (!AllowSign) return 0;
    Negative = S[i] == '-';
    ++i;
  }
  double Deg = 0, Min = 0, Sec = 0;
  bool Point = false;
  size_t End = 0;
  if (!MatchAnglePart(S, i, End, Deg, Point)) return 0;
  int Found = 0;
  if (const size_t Mark = DegreeSignAt(S, End); Mark > 0) {
    End += Mark;
    // Then the minutes (') and the seconds ("), each only after a part without a
    // decimal point; a part of 60 or more makes the text invalid.
    double* const Parts[2] = {&Min, &Sec};
    for (const char Sign : {'\'', '"'}) {
      size_t PartEnd = 0;
      double Value = 0;
      if (Point || !MatchAnglePart(S, SkipBlanks(S, End), PartEnd, Value, Point) || PartEnd >= S.size() ||
          S[PartEnd] != Sign)
        break;
      if (Value >= 60) return 0;
      *Parts[Found] = Value;
      End = PartEnd + 1;
      ++Found;
    }
  }
  if (!EndScan(End, Position)) return 0;
  Format = Found;
  const double Value = Deg + Min / 60 + Sec / 3600;
  return Negative ? -Value : Value;
}

double ScanDateTime(const std::string& Text, const std::string& DateFormat, TLanguage Language, int& Position) {
  size_t i = 0;
  if (!BeginScan(Text, Position, i)) return 0;
  const std::string_view S = Text;
  const std::string_view P = DateFormat;
  TDateParts Parts;
  bool Seen[9] = {};
  bool AnyField = false;
  size_t k = 0;
  while (k < P.size()) {
    const char c = LowerAscii(P[k]);
    size_t Run = 1;
    while (k + Run < P.size() && LowerAscii(P[k + Run]) == c) ++Run;
    // The field letters: y (yy: two digits), m (mmm and longer: the month's name), d,
    // h, n, s, z; every other character stands for itself.
    constexpr std::string_view kLetters = "ymdhnsz";
    constexpr TDateField kFieldOf[] = {TDateField::Year4, TDateField::Month,  TDateField::Day,  TDateField::Hour,
                                       TDateField::Minute, TDateField::Second, TDateField::Milli};
    const size_t Letter = kLetters.find(c);
    const bool IsField = Letter != std::string_view::npos;
    TDateField Field = IsField ? kFieldOf[Letter] : TDateField::Year4;
    if (c == 'y' && Run == 2) Field = TDateField::Year2;
    if (c == 'm' && Run >= 3) Field = TDateField::MonthName;
    const int MaxDigits = c == 'z' ? 3 : (c == 'y' && Run != 2) ? 4 : 2;
    if (!IsField) {
      if (P[k] == ' ') {  // one or more blanks
        if (i >= S.size() || !IsBlank(S[i])) return 0;
        i = SkipBlanks(S, i);
      } else {
        if (i >= S.size() || LowerAscii(S[i]) != c) return 0;
        ++i;
      }
      ++k;
      continue;
    }
    if (c != 'y' && c != 'm' && Run > static_cast<size_t>(MaxDigits)) return 0;  // e.g. "ddd": not supported
    // Each kind of field once; the two year and the two month forms count as one.
    const int Slot = c == 'y' ? 0 : c == 'm' ? 1 : static_cast<int>(Field);
    if (Seen[Slot]) return 0;
    Seen[Slot] = true;
    AnyField = true;
    size_t End = 0;
    int Value = 0;
    if (Field == TDateField::MonthName) {
      if (!MatchMonthName(S, i, Language, End, Value)) return 0;
    } else {
      const int MinDigits = Field == TDateField::Year2 ? 2 : 1;
      if (!MatchDigits(S, i, MinDigits, MaxDigits, End, Value)) return 0;
    }
    if (Field == TDateField::Year2) Value = Value < 50 ? 2000 + Value : 1900 + Value;
    Parts.*kDatePartOf[static_cast<int>(Field)] = Value;
    i = End;
    k += Run;
  }
  if (!AnyField) return 0;
  const bool HasDate = Seen[0] || Seen[1] || Seen[static_cast<int>(TDateField::Day)];
  if (HasDate && !(Seen[0] && Seen[1] && Seen[static_cast<int>(TDateField::Day)])) return 0;
  if (Parts.Hour > 23 || Parts.Minute > 59 || Parts.Second > 59) return 0;
  int64_t DayNumber = 0;
  if (HasDate) {
    if (Parts.Year < 1 || Parts.Year > 9999 || Parts.Month < 1 || Parts.Month > 12 || Parts.Day < 1 ||
        Parts.Day > DaysInMonth(Parts.Year, Parts.Month))
      return 0;
    DayNumber = DaysFromCivil(Parts.Year, Parts.Month, Parts.Day) - DaysFromCivil(1899, 12, 30);
  }
  if (!EndScan(i, Position)) return 0;
  const double Fraction =
      ((Parts.Hour * 60.0 + Parts.Minute) * 60.0 + Parts.Second + Parts.Milli / 1000.0) / 86400.0;
  return DayNumber >= 0 ? static_cast<double>(DayNumber) + Fraction : static_cast<double>(DayNumber) - Fraction;
}

// ---- validators ----

bool IsValidDouble(const std::string& Text, bool AllowExp, TDecPSep DecPSep) {
  const size_t Start = SkipBlanks(Text, 0);
  TDecimalMatch M;
  double Value = 0;
  return MatchDecimal(Text, Start, true, AllowExp, static_cast<int>(DecPSep), M) && OnlyBlanksFrom(Text, M.End) &&
         DecimalValue(M, Value);
}

bool IsValidFPNum(const std::string& Text, TDecPSep DecPSep) {
  const size_t Start = SkipBlanks(Text, 0);
  TDecimalMatch M;
  return MatchDecimal(Text, Start, true, true, static_cast<int>(DecPSep), M) && OnlyBlanksFrom(Text, M.End);
}

namespace {

bool IsValidUnsigned(const std::string& Text, int Base) {
  size_t End = 0;
  uint32_t Value = 0;
  return MatchUnsignedRun(Text, SkipBlanks(Text, 0), Base, End, Value) && OnlyBlanksFrom(Text, End);
}

}  // namespace

bool IsValidHex(const std::string& Text) { return IsValidUnsigned(Text, 16); }
bool IsValidOct(const std::string& Text) { return IsValidUnsigned(Text, 8); }
bool IsValidBin(const std::string& Text) { return IsValidUnsigned(Text, 2); }

bool IsValidDecInt(const std::string& Text) {
  size_t End = 0;
  int Value = 0;
  return MatchDecInt(Text, SkipBlanks(Text, 0), End, Value) && OnlyBlanksFrom(Text, End);
}

}  // namespace nuv
