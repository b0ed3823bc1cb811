// File: nuv/math1/conversion.h
// Number and text conversion: fixed-digit hexadecimal, octal and binary text, the bit
// patterns of floating-point numbers, byte-order reversal, engineering and scientific
// formats, Roman numerals, angles in degrees/minutes/seconds, text scanners and validators.
//
// Angle texts use the degree sign "°" encoded in UTF-8 (the two bytes C2 B0); the
// scanners also accept the single Latin-1 byte B0.
#pragma once

#include <cstdint>
#include <string>

#include "nuv/base/Types.h"
#include "nuv/math1/Math1Error.h"
#include "nuv/platform/Runtime.h"

namespace nuv {

// ---- fixed-digit integer text ----

// Exactly Digits digits of the 32-bit two's-complement pattern of Value, taken from
// the lowest bits upwards and written most significant first with leading zeros;
// higher bits that do not fit are dropped. Digits is clamped to 1..8 (Hex, 4 bits per
// digit, "0123456789ABCDEF"), 1..11 (Octal, 3 bits) or 1..32 (Bin, 1 bit); 0 counts
// as 1. Hex(255, 4) = "00FF", Hex(-1, 8) = "FFFFFFFF", Octal(8, 3) = "010", Bin(5, 0) = "1".
NUV_API std::string Hex(int Value, uint8_t Digits);
NUV_API std::string Octal(int Value, uint8_t Digits);
NUV_API std::string Bin(int Value, uint8_t Digits);

// ---- floating-point bit patterns ----

// The bytes of the value's representation from the most significant to the least,
// two upper-case hexadecimal digits each: 16 characters for a double (1.0 gives
// "3FF0000000000000"), 20 for the 80-bit extended, 8 for a single.
NUV_API std::string FPNumToHex(double Value);
NUV_API std::string FPNumToHex(Extended Value);
NUV_API std::string FPNumToHex(float Value);

// Exact inverses of FPNumToHex, bit for bit (signed zeros, infinities and NaN payloads
// included). The text must have exactly 16 (20, 8) characters, each a hexadecimal
// digit in either case; otherwise ENUVError "HexToDouble: invalid hex string "
// (respectively "HexToExtended: ...", "HexToSingle: ...") followed by the text in
// double quotation marks.
NUV_API double HexToDouble(const std::string& Text);
NUV_API Extended HexToExtended(const std::string& Text);
NUV_API float HexToSingle(const std::string& Text);

// The value with its bytes in reverse order (8, 4, 2 and 4 bytes).
NUV_API double ConvertEndian(double Value);
NUV_API float ConvertEndian(float Value);
NUV_API uint16_t ConvertEndian(uint16_t Value);
NUV_API int ConvertEndian(int Value);

// ---- formatted numbers ----

// Engineering notation with a metric prefix (a f p n u m, none, k M G T for the
// exponent groups 10^-18 .. 10^12). Digits is clamped to -9..9; |s| + 1 significant
// digits are shown, s = Digits - 1 for Digits >= 2, 0 for -1..1, Digits + 1 for
// Digits <= -2. A negative Digits writes the prefix in place of the decimal point.
// EEngStr(4700, 2) = "4.7k", EEngStr(4700, -2) = "4k7", EEngStr(0.0012, 3) = "1.20m",
// EEngStr(999, 3) = "999"; values outside 1e-18 .. 1e15 keep the extreme prefix.
// Infinities and NaN give "+Inf", "-Inf" and "Nan".
NUV_API std::string EEngStr(double x, int Digits);

// The platform formatting (FormatReal) with Width and Decimals, except for
// Decimals = -2: scientific text of Width characters with a two-digit exponent
// (strf(1.5, 10, -2) = " 1.500E+00"), or Width asterisks when the exponent needs three
// digits (|exponent| >= 100). Infinities and NaN give the platform's text ("+Inf",
// "-Inf", "Nan") right-aligned in Width.
NUV_API std::string strf(double x, int Width, int Decimals);

// Scientific text with the mantissa written as 0.ddd: a blank or "-", "0.", n
// significant digits (SigDigits clamped to 2..15), "E", the exponent's sign and at
// least two exponent digits; padded with blanks on the left to TotalWidth (clamped to
// 8..40). MakeEFormat(1234.5, 12, 3) = "   0.123E+04", MakeEFormat(-0.00123, 8, 2) =
// "-0.12E-02", MakeEFormat(0, 8, 2) = " 0.00E+00".
// Exponents of 100 or more in magnitude (|x| >= about 1e99, or below about 1e-100) are
// written with three digits, so the text is one character longer: never a wrong
// exponent. Infinities and NaN give the platform's text right-aligned in TotalWidth.
NUV_API std::string MakeEFormat(double x, int TotalWidth, int SigDigits);

// Roman numeral of 1..29999 (subtractive pairs CM, CD, XC, XL, IX, IV; thousands as
// repeated M): Roman(1994) = "MCMXCIV", Roman(4000) = "MMMM". Other values: "".
NUV_API std::string Roman(int Value);

// ---- angles ----

// Converts an angle between the notations of TDegreeFormat (0 decimal degrees;
// 1 whole degrees and decimal minutes; 2 whole degrees, whole minutes and decimal
// seconds), in place. The sign stays on Degrees; minutes and seconds come out
// non-negative. Minutes or seconds outside 0..60 (or NaN) raise ENUVMath1Error
// "ConvertDegrees: invalid range of minutes" / "... of seconds" before anything
// changes. Other format ordinals (dfPlainNum included) change nothing.
// 12.515625 (format 0) -> 12, 30, 56.25 (format 2).
NUV_API void ConvertDegrees(double& Degrees, double& Minutes, double& Seconds, TDegreeFormat SourceFormat,
                            TDegreeFormat TargetFormat);

// Text of an angle given in decimal degrees; Decimals clamped to 0..8:
//  dfDecDeg:    "12.50°" (the platform formatting, width 1);
//  dfDegMin:    rounded to Decimals of a minute: "12°  30'" (minutes right-aligned in
//               Decimals + 3 characters); -0.5 gives "-0°  30'";
//  dfDegMinSec: rounded to Decimals of a second: "12° 30'  45\"";
//  dfPlainNum:  the number alone ("12.50"); other ordinals: "".
NUV_API std::string DegreeToStr(double Angle, TDegreeFormat Format, int Decimals);

// ---- scanners ----
//
// Common rules of the scanners:
//  - Position is the 1-based index of the next character of Text to read.
//  - Blanks (space, tab) at Position are skipped; then the longest text of the
//    scanner's grammar is read.
//  - Success: the value is returned and Position is set to the first character after
//    the scanned text (Text.size() + 1 at the end of the text).
//  - Failure: the result is 0, Position is left unchanged (and ScanDegrees sets its
//    Format to -1). So a scan succeeded exactly when Position advanced.
//  - A Position below 1 or beyond the text, or a text without the expected characters
//    there, is a failure. Digit runs of any length are read without overflow: a value
//    that does not fit the result is a failure.
//  - A scanner stops at the first character that does not continue its grammar
//    ("12abc" gives 12 and leaves Position at "a").

// Hexadecimal digits (either case, no prefix, no sign) giving up to 32 bits; the bits
// form a 32-bit two's-complement value, so ScanHex of Hex(v, 8) is v ("FFFFFFFF" -> -1).
// Leading zeros are free; more than 32 significant bits fail.
NUV_API int ScanHex(const std::string& Text, int& Position);
// Octal digits 0..7 up to 37777777777 (32 bits), as ScanHex.
NUV_API int ScanOctal(const std::string& Text, int& Position);
// Binary digits 0 and 1, up to 32 significant bits, as ScanHex.
NUV_API int ScanBin(const std::string& Text, int& Position);
// An optional sign directly followed by decimal digits, -2147483648..2147483647.
NUV_API int ScanDecimal(const std::string& Text, int& Position);

// A decimal floating-point number: optional sign, digits with at most one decimal
// separator and at least one digit ("5", "5.", ".5", "-0.25"), then, when AllowExp is
// true, an optional exponent "E" or "e", optional sign and at least one digit (an "E"
// without a valid exponent is left unread). DecPSep is the ordinal of TDecPSep:
// 0 point, 1 comma, 2 either; other values mean the point. The value is correctly
// rounded; a magnitude beyond the double range fails, one below it gives a signed 0.
NUV_API double ScanFPNum(const std::string& Text, bool AllowExp, int DecPSep, int& Position);

// An angle: degrees with an optional decimal part (separator "."), optionally
// followed directly by the degree sign; after a degree sign on whole degrees, optional
// blanks and minutes directly followed by "'"; after whole minutes, optional blanks and
// seconds directly followed by '"'. "12.5", "12.5°", "12°30.5'", "12° 30' 45.5\"".
// A leading sign is accepted only when AllowSign is true. Minutes or seconds of 60 or
// more fail. Parts without their mark are not read ("12° 30" reads "12°").
// Result: decimal degrees (deg + min/60 + sec/3600, with the sign); Format is set to
// the TDegreeFormat ordinal of what was read (0, 1 or 2), or -1 on failure.
NUV_API double ScanDegrees(const std::string& Text, int& Position, bool AllowSign, int& Format);

// A date and/or time laid out by the pattern DateFormat, as a day number counted from
// 30 December 1899 00:00 with the time of day as fraction (the common spreadsheet
// convention; days before that date are negative and subtract the fraction).
// Pattern elements (letters case-insensitive):
//   yyyy  year, 1..4 digits (1..9999)      yy   year, 2 digits, 1950..2049
//   mmmm, mmm  month name, full or abbreviated to three letters, case-insensitive, in
//         Language (English; German with "März" in UTF-8, "Maerz" and "Mrz" too)
//   mm, m  month 1..12, 1 or 2 digits      dd, d  day of the month, 1 or 2 digits
//   hh, h  hour 0..23                      nn, n  minute 0..59
//   ss, s  second 0..59                    zzz, z milliseconds, 1..3 digits
//   a blank: one or more blanks or tabs;   any other character: itself.
// Year, month and day appear all together or not at all (a time alone gives the
// fraction of a day); the date must exist (29 February only in leap years). An empty
// pattern or one without any element fails.
NUV_API double ScanDateTime(const std::string& Text, const std::string& DateFormat, TLanguage Language,
                            int& Position);

// ---- validators ----
// The whole text, with optional blanks (space, tab) before and after, must be one
// number of the stated kind; an empty or blank text is invalid.

// A decimal number of the ScanFPNum grammar (exponent only when AllowExp, separator by
// DecPSep) whose value is representable as a double (an overflow is invalid; values
// below the double range round to 0 and are valid).
NUV_API bool IsValidDouble(const std::string& Text, bool AllowExp, TDecPSep DecPSep);
// Floating-point syntax (ScanFPNum grammar with exponent), regardless of magnitude.
NUV_API bool IsValidFPNum(const std::string& Text, TDecPSep DecPSep);
// Hexadecimal, octal, binary digits fitting 32 bits (what ScanHex/ScanOctal/ScanBin read).
NUV_API bool IsValidHex(const std::string& Text);
NUV_API bool IsValidOct(const std::string& Text);
NUV_API bool IsValidBin(const std::string& Text);
// An optionally signed decimal integer in -2147483648..2147483647.
NUV_API bool IsValidDecInt(const std::string& Text);

}  // namespace nuv
