// Text scanners and validators: accepted grammar, position handling, failures and
// hostile input (empty text, positions outside the text, huge digit runs).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "nuv/Nuv_math1.h"

namespace nuv {
namespace {

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
const std::string kDeg = "\xC2\xB0";

// Positions are 1-based. Start is where scanning begins, and WantPos is where the position must
// end.
struct IntScanCase {
  std::string Text;
  int Start;
  int Want;     // value on success; 0 on failure
  int WantPos;  // position afterwards (Start on failure)
};

// Each case scans from its own copy of Start, so a failing scan is also checked to leave the
// position untouched. Long texts are cut to 40 characters in messages.
void CheckIntScanner(int (*Scan)(const std::string&, int&), const IntScanCase* Cases, size_t N, const char* Name) {
  for (size_t k = 0; k < N; ++k) {
    const IntScanCase& C = Cases[k];
    int Pos = C.Start;
    EXPECT_EQ(Scan(C.Text, Pos), C.Want) << Name << " \"" << C.Text.substr(0, 40) << "\" at " << C.Start;
    EXPECT_EQ(Pos, C.WantPos) << Name << " \"" << C.Text.substr(0, 40) << "\" at " << C.Start;
  }
}

TEST(Scanners, Hex) {
  // Leading blanks are skipped and digits are read up to the first non-hex character. Any value
  // fitting 32 bits is kept as its int bit pattern, so FFFFFFFF gives -1. No digit, a sign, 33
  // significant bits or a start outside the text returns 0 and leaves Pos, while leading zeros
  // never count toward the limit.
  const IntScanCase Cases[] = {
      {"FF", 1, 255, 3},
      {"  ff x", 1, 255, 5},
      {"FFFFFFFF", 1, -1, 9},
      {"80000000", 1, kIntMin, 9},
      {"000000000000000000Ab", 1, 0xAB, 21},  // leading zeros are free
      {"100000000", 1, 0, 1},                 // 33 bits
      {"", 1, 0, 1},
      {"AB", 0, 0, 0},
      {"AB", 3, 0, 3},
      {"AB", -5, 0, -5},
      {"AB", kIntMax, 0, kIntMax},
      {"G1", 1, 0, 1},
      {"x12", 2, 0x12, 4},
      {"12 34", 3, 0x34, 6},
      {"   ", 1, 0, 1},
      {"-1", 1, 0, 1},  // no sign
      {"1G", 1, 1, 2},
      {std::string(100000, '0') + "1", 1, 1, 100002},
      {std::string(100000, 'F'), 1, 0, 1},
  };
  CheckIntScanner(ScanHex, Cases, std::size(Cases), "ScanHex");
  // Hex(v, 8) writes eight digits, so reading them back must restore every int, including those
  // with the sign bit set.
  for (int v : {0, 1, -1, 0x7FFFFFFF, kIntMin, 0x1234ABCD}) {
    int Pos = 1;
    EXPECT_EQ(ScanHex(Hex(v, 8), Pos), v);
  }
}

TEST(Scanners, OctalAndBinary) {
  // Octal also allows 32 bits: 37777777777 is 2^32 - 1 and gives -1, while 40000000000 needs 33
  // bits and fails. 8 is no octal digit, so 78 stops after the 7.
  const IntScanCase OctCases[] = {
      {"777", 1, 511, 4},         {"37777777777", 1, -1, 12}, {"40000000000", 1, 0, 1}, {"78", 1, 7, 2},
      {"8", 1, 0, 1},             {"\t010", 1, 8, 5},         {"", 1, 0, 1},            {"7", 2, 0, 2},
      {std::string(5000, '7'), 1, 0, 1},
  };
  CheckIntScanner(ScanOctal, OctCases, std::size(OctCases), "ScanOctal");
  // Binary allows 32 significant digits behind any number of leading zeros.
  const IntScanCase BinCases[] = {
      {"101", 1, 5, 4},
      {std::string(32, '1'), 1, -1, 33},
      {"1" + std::string(32, '0'), 1, 0, 1},  // 33 significant bits
      {std::string(40, '0') + "1", 1, 1, 42},
      {"2", 1, 0, 1},
      {"1012", 1, 5, 4},
      {"", 0, 0, 0},
  };
  CheckIntScanner(ScanBin, BinCases, std::size(BinCases), "ScanBin");
}

TEST(Scanners, Decimal) {
  // One optional sign must stand directly before the digits, and the value must fit int:
  // -2147483648 passes, while 2147483648 and -2147483649 fail. A sign without digits fails, and
  // leading zeros do not count toward overflow.
  const IntScanCase Cases[] = {
      {"-2147483648", 1, kIntMin, 12},
      {"2147483647", 1, kIntMax, 11},
      {"2147483648", 1, 0, 1},
      {"-2147483649", 1, 0, 1},
      {"+12", 1, 12, 4},
      {"- 12", 1, 0, 1},
      {"12abc", 1, 12, 3},
      {"-", 1, 0, 1},
      {"+", 1, 0, 1},
      {"  -7,", 1, -7, 5},
      {"0000000000000000000042", 1, 42, 23},
      {std::string(1000, '9'), 1, 0, 1},
      {"a=15", 3, 15, 5},
      {"", 1, 0, 1},
  };
  CheckIntScanner(ScanDecimal, Cases, std::size(Cases), "ScanDecimal");
}

TEST(Scanners, FPNum) {
  struct Case {
    std::string Text;
    bool AllowExp;
    int Sep;
    int Start;
    double Want;
    int WantPos;
  };
  // Sep 0 accepts only the point, 1 only the comma, and 2 either. A separator that is not accepted
  // ends the number, so 3,25 with Sep 0 reads 3 and stops before the comma. With Sep 2, a second
  // separator ends it too, so 3.2.5 gives 3.2.
  const Case Cases[] = {
      {"3.25", true, 0, 1, 3.25, 5},
      {"3,25", true, 1, 1, 3.25, 5},
      {"3,25", true, 0, 1, 3, 2},
      {"3.25", true, 1, 1, 3, 2},
      {"3,25", true, 2, 1, 3.25, 5},
      {"3.25", true, 2, 1, 3.25, 5},
      {"3.2.5", true, 2, 1, 3.2, 4},
      {"3.25", true, 7, 1, 3.25, 5},  // other ordinals: the point
      {"-1.5e3", true, 0, 1, -1500, 7},
      {"-1.5E+3x", true, 0, 1, -1500, 8},
      {"-1.5e3", false, 0, 1, -1.5, 5},
      {"2e", true, 0, 1, 2, 2},
      {"2e+", true, 0, 1, 2, 2},
      {".5", true, 0, 1, 0.5, 3},
      {"+.5", true, 0, 1, 0.5, 4},
      {"5.", true, 0, 1, 5, 3},
      {" \t 0.1 ", true, 0, 1, 0.1, 7},
      {"9007199254740993", true, 0, 1, 9007199254740992.0, 17},  // correctly rounded, ties to even
      {"1e400", true, 0, 1, 0, 1},                              // overflow fails
      {"1e99999999999999999999", true, 0, 1, 0, 1},
      {"1" + std::string(400, '0'), true, 0, 1, 0, 1},
      {"1" + std::string(300, '0'), true, 0, 1, 1e300, 302},
      {"0." + std::string(400, '0') + "1", true, 0, 1, 0, 404},  // underflow gives 0
      {"0e99999999999", true, 0, 1, 0, 14},
      {".", true, 0, 1, 0, 1},
      {"-.", true, 0, 1, 0, 1},
      {"e5", true, 0, 1, 0, 1},
      {"", true, 0, 1, 0, 1},
      {"1", true, 0, 2, 0, 2},
      {"1", true, 0, 0, 0, 0},
      {"x = 2.5", true, 0, 4, 2.5, 8},
  };
  // An exponent letter without digits is left unread, and a mantissa needs at least one digit. A
  // value beyond the double range fails, whether from a huge exponent or 401 digits. A value too
  // small for a double, or a zero mantissa with a huge exponent, gives 0 and consumes the text.
  for (const Case& C : Cases) {
    int Pos = C.Start;
    EXPECT_EQ(ScanFPNum(C.Text, C.AllowExp, C.Sep, Pos), C.Want) << '"' << C.Text.substr(0, 30) << '"';
    EXPECT_EQ(Pos, C.WantPos) << '"' << C.Text.substr(0, 30) << '"';
  }
  int Pos = 1;
  // Underflow keeps the sign: -1e-400 gives negative zero and still reads all seven characters.
  const double Tiny = ScanFPNum("-1e-400", true, 0, Pos);
  EXPECT_EQ(Tiny, 0.0);
  EXPECT_TRUE(std::signbit(Tiny));
  EXPECT_EQ(Pos, 8);
}

TEST(Scanners, Degrees) {
  struct Case {
    std::string Text;
    bool AllowSign;
    double Want;
    int WantFormat;
    int WantPos;
  };
  // Format reports what was read: 0 for decimal degrees, 1 for degrees and minutes, 2 for degrees,
  // minutes and seconds, and -1 for failure with Pos unchanged. Minutes and seconds must stay
  // below 60 and follow whole degrees only. A fractional minute ends the scan before any seconds,
  // and a number without its mark is left unread.
  const Case Cases[] = {
      {"12.5", true, 12.5, 0, 5},
      {"12.5" + kDeg, true, 12.5, 0, 7},
      {"12" + kDeg + "30'", true, 12.5, 1, 8},
      {"12" + kDeg + " 30' 45\"", true, 12.5125, 2, 13},
      {"12" + kDeg + "30.5'", true, 12 + 30.5 / 60, 1, 10},
      {"12" + kDeg + " 30", true, 12, 0, 5},
      {"12" + kDeg + "75'", true, 0, -1, 1},
      {"12" + kDeg + "30' 60\"", true, 0, -1, 1},
      {"-12" + kDeg + "30'", true, -12.5, 1, 9},
      {"-12" + kDeg + "30'", false, 0, -1, 1},
      {"12.5" + kDeg + "30'", true, 12.5, 0, 7},  // no minutes after decimal degrees
      {"12" + kDeg + "30.5' 10\"", true, 12 + 30.5 / 60, 1, 10},
      {"12\xB0" "30'", true, 12.5, 1, 7},  // Latin-1 degree sign
      {kDeg, true, 0, -1, 1},
      {"", true, 0, -1, 1},
      {"'30", true, 0, -1, 1},
      {"1" + std::string(400, '0'), true, 0, -1, 1},
  };
  for (const Case& C : Cases) {
    int Pos = 1, Format = 99;
    EXPECT_DOUBLE_EQ(ScanDegrees(C.Text, Pos, C.AllowSign, Format), C.Want) << C.Text.substr(0, 30);
    EXPECT_EQ(Format, C.WantFormat) << C.Text.substr(0, 30);
    EXPECT_EQ(Pos, C.WantPos) << C.Text.substr(0, 30);
  }
  // A start past the end of the text fails like any other bad input: 0, Format -1, and Pos kept.
  int Pos = 3, Format = 0;
  EXPECT_EQ(ScanDegrees("12", Pos, true, Format), 0);
  EXPECT_EQ(Format, -1);
  EXPECT_EQ(Pos, 3);
}

TEST(Scanners, DegreesReadWhatDegreeToStrWrites) {
  // Each format's output at two decimals must scan back to the angle with the matching format code
  // and be consumed to its end.
  for (double Angle : {12.5, -0.5, 47.25, 359.75, -12.75}) {  // exact in every notation at 2 decimals
    for (TDegreeFormat F : {TDegreeFormat::dfDecDeg, TDegreeFormat::dfDegMin, TDegreeFormat::dfDegMinSec}) {
      const std::string Text = DegreeToStr(Angle, F, 2);
      int Pos = 1, Format = -1;
      EXPECT_NEAR(ScanDegrees(Text, Pos, true, Format), Angle, 1e-12) << Text;
      EXPECT_EQ(Format, static_cast<int>(F)) << Text;
      EXPECT_EQ(Pos, static_cast<int>(Text.size()) + 1) << Text;
    }
  }
}

TEST(Scanners, DateTime) {
  using L = TLanguage;
  struct Case {
    std::string Text, Pattern;
    L Language;
    int Start;
    double Want;  // 0 and WantPos = Start on failure
    int WantPos;
  };
  const double T123015 = (12 * 3600 + 30 * 60 + 15) / 86400.0;
  // Values are day counts with the time as a fraction of 86400 seconds. For negative days the
  // fraction is subtracted, so 06:00 one day before day 0 gives -1.25 and one day after gives
  // 1.25. Two-digit years 24 and 49 land in the 2000s and 99 in the 1900s. Month names match
  // without regard to case or extra spaces, and German ones may use ae for the umlaut. An unknown
  // language value still scans numeric fields.
  const Case Cases[] = {
      {"2024-02-29", "yyyy-mm-dd", L::lgEnglish, 1, 45351, 11},
      {"2023-02-29", "yyyy-mm-dd", L::lgEnglish, 1, 0, 1},  // no such day
      {"1900-02-29", "yyyy-mm-dd", L::lgEnglish, 1, 0, 1},
      {"2000-02-29", "yyyy-mm-dd", L::lgEnglish, 1, 36585, 11},
      {"29. M\xC3\xA4rz 2024", "dd. mmmm yyyy", L::lgGerman, 1, 45380, 15},
      {"29. maerz 2024", "dd. mmmm yyyy", L::lgGerman, 1, 45380, 15},
      {"29 Mrz 2024", "dd mmm yyyy", L::lgGerman, 1, 45380, 12},
      {"29 Mar 24", "dd mmm yy", L::lgEnglish, 1, 45380, 10},
      {"29   MARCH 24", "dd mmm yy", L::lgEnglish, 1, 45380, 14},
      {"29 Mar 24", "dd mmm yy", L::lgGerman, 1, 0, 1},  // "Mar" is not German
      {"4 July 99", "d mmmm yy", L::lgEnglish, 1, 36345, 10},
      {"01/01/49", "mm/dd/yy", L::lgEnglish, 1, 54424, 9},
      {"12:30:15", "hh:nn:ss", L::lgEnglish, 1, T123015, 9},
      {"12:30:15.500", "hh:nn:ss.zzz", L::lgEnglish, 1, T123015 + 0.5 / 86400, 13},
      {"29.12.1899 06:00", "dd.mm.yyyy hh:nn", L::lgEnglish, 1, -1.25, 17},  // before day 0: minus the time
      {"31.12.1899 06:00", "dd.mm.yyyy hh:nn", L::lgEnglish, 1, 1.25, 17},
      {"1899-12-30", "yyyy-mm-dd", L::lgEnglish, 1, 0, 11},
      {"0001-01-01", "yyyy-mm-dd", L::lgEnglish, 1, -693593, 11},
      {"9999-12-31", "yyyy-mm-dd", L::lgEnglish, 1, 2958465, 11},
      {"2024-1-5", "yyyy-m-d", L::lgEnglish, 1, 45296, 9},
      {"2024-01-05T10:00", "yyyy-mm-ddThh:nn", L::lgEnglish, 1, 45296 + 10 / 24.0, 17},
      {"x 2024-01-05 rest", "yyyy-mm-dd", L::lgEnglish, 2, 45296, 13},
      {"2024-13-01", "yyyy-mm-dd", L::lgEnglish, 1, 0, 1},
      {"0000-01-01", "yyyy-mm-dd", L::lgEnglish, 1, 0, 1},
      {"2024-01-05", "", L::lgEnglish, 1, 0, 1},
      {"2024-01-05", "----", L::lgEnglish, 1, 0, 1},
      {"2024", "yyyy", L::lgEnglish, 1, 0, 1},  // a date needs year, month and day
      {"10:61", "hh:nn", L::lgEnglish, 1, 0, 1},
      {"24:00", "hh:nn", L::lgEnglish, 1, 0, 1},
      {"2024-01-05", "yyyy-mm-dd-hh", L::lgEnglish, 1, 0, 1},  // text ends early
      {"Fri 05", "ddd dd", L::lgEnglish, 1, 0, 1},  // weekday names are not supported
      {"05 05", "dd dd", L::lgEnglish, 1, 0, 1},    // a field twice
      {"2024-01-05", "yyyy-mm-dd", L::lgEnglish, 11, 0, 11},
      {"", "yyyy-mm-dd", L::lgEnglish, 1, 0, 1},
      {"2024-01-05", "yyyy-mm-dd", static_cast<L>(7), 1, 45296, 11},
  };
  // Failures must return 0 and leave Pos at Start. 1e-9 of a day is under a tenth of a
  // millisecond, fine enough to check the zzz field.
  for (const Case& C : Cases) {
    int Pos = C.Start;
    EXPECT_NEAR(ScanDateTime(C.Text, C.Pattern, C.Language, Pos), C.Want, 1e-9) << C.Text << " / " << C.Pattern;
    EXPECT_EQ(Pos, C.WantPos) << C.Text << " / " << C.Pattern;
  }
}

TEST(Validators, Numbers) {
  using S = TDecPSep;
  struct Case {
    std::string Text;
    bool AllowExp;
    S Sep;
    bool Double, FPNum;
  };
  // IsValidDouble needs the whole trimmed text to be one number within the double range, with an
  // exponent only when AllowExp is set. IsValidFPNum checks the grammar only and always allows the
  // exponent, so 1e400 and a 100000-digit integer pass it. inf, nan and hex floats pass neither.
  const Case Cases[] = {
      {"3.25", true, S::dsPoint, true, true},
      {" -3.25 ", true, S::dsPoint, true, true},
      {"3,25", true, S::dsPoint, false, false},
      {"3,25", true, S::dsComma, true, true},
      {"3,25", true, S::dsBoth, true, true},
      {"3.2,5", true, S::dsBoth, false, false},
      {"1e5", true, S::dsPoint, true, true},
      {"1e5", false, S::dsPoint, false, true},
      {"1e400", true, S::dsPoint, false, true},  // beyond the double range
      {"1e-400", true, S::dsPoint, true, true},  // rounds to 0
      {"1e", true, S::dsPoint, false, false},
      {"", true, S::dsPoint, false, false},
      {"   ", true, S::dsPoint, false, false},
      {".", true, S::dsPoint, false, false},
      {"+", true, S::dsPoint, false, false},
      {"1 2", true, S::dsPoint, false, false},
      {"inf", true, S::dsPoint, false, false},
      {"nan", true, S::dsPoint, false, false},
      {"0x1p3", true, S::dsPoint, false, false},
      {std::string(100000, '1'), true, S::dsPoint, false, true},
      {"0." + std::string(100000, '1'), true, S::dsPoint, true, true},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(IsValidDouble(C.Text, C.AllowExp, C.Sep), C.Double) << '"' << C.Text.substr(0, 30) << '"';
    EXPECT_EQ(IsValidFPNum(C.Text, C.Sep), C.FPNum) << '"' << C.Text.substr(0, 30) << '"';
  }
}

TEST(Validators, Integers) {
  struct Case {
    std::string Text;
    bool Hex, Oct, Bin, Dec;
  };
  // Each validator needs the whole trimmed text to be digits of its base, with the value fitting
  // 32 bits and leading zeros free. Only the decimal one takes a sign, and it keeps to the signed
  // int range, while hex, octal and binary allow all 32 unsigned bits. Prefixes such as 0x and
  // fractions are rejected.
  const Case Cases[] = {
      {"101", true, true, true, true},
      {" 1 ", true, true, true, true},
      {"789", true, false, false, true},
      {"FFFFFFFF", true, false, false, false},
      {"ffffffff0", false, false, false, false},
      {"-12", false, false, false, true},
      {"+12", false, false, false, true},
      {"2147483647", false, false, false, true},
      {"2147483648", false, false, false, false},
      {"-2147483648", false, false, false, true},
      {"37777777777", false, true, false, false},
      {"7FFFFFFF", true, false, false, false},
      {"47777777777", false, false, false, false},
      {std::string(32, '1'), false, false, true, false},
      {std::string(33, '1'), false, false, false, false},
      {std::string(100000, '0') + "1", true, true, true, true},
      {"", false, false, false, false},
      {"  ", false, false, false, false},
      {"1 1", false, false, false, false},
      {"0x10", false, false, false, false},
      {"1.0", false, false, false, false},
  };
  for (const Case& C : Cases) {
    const std::string T = C.Text.substr(0, 30);
    EXPECT_EQ(IsValidHex(C.Text), C.Hex) << T;
    EXPECT_EQ(IsValidOct(C.Text), C.Oct) << T;
    EXPECT_EQ(IsValidBin(C.Text), C.Bin) << T;
    EXPECT_EQ(IsValidDecInt(C.Text), C.Dec) << T;
  }
}

}  // namespace
}  // namespace nuv
