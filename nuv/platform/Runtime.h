// File: nuv/platform/Runtime.h
// Runtime helpers: the 80-bit Extended type and its byte codec, rounding (halves
// to even; to a power of ten), integer parsing, the platform's real-to-text
// formatting, and file helpers.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "nuv/platform/export.h"

namespace nuv {

// The 80-bit extended-precision type of accumulations and of stream records.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "nuvcalqpack needs long double to be the 80-bit x87 format");

// The 10-byte little-endian x87 layout of an extended value (64-bit significand with
// explicit integer bit, 15-bit biased exponent, sign). Encoded and decoded
// arithmetically, so the bytes do not depend on the host's long double.
NUV_API void EncodeExtended(Extended Value, uint8_t Bytes[10]);
NUV_API Extended DecodeExtended(const uint8_t Bytes[10]);
// The same codec for double values, by bit arithmetic on the double's fields (fast
// path of the stream records): EncodeExtendedFromDouble(x) writes the bytes of
// EncodeExtended(x), DecodeExtendedToDouble gives static_cast<double>(DecodeExtended)
// (rounded to nearest, halves to even).
NUV_API void EncodeExtendedFromDouble(double Value, uint8_t Bytes[10]);
NUV_API double DecodeExtendedToDouble(const uint8_t Bytes[10]);

// Rounds to the nearest integer, halves to even. Values beyond the 64-bit range
// saturate at its ends; NaN gives 0.
NUV_API int64_t Round(double X);
NUV_API int64_t Round(Extended X);
// Rounds to the nearest 32-bit integer, halves to even, saturating at the ends of the
// 32-bit range (NaN gives 0): for indices and counts read from untrusted sources.
NUV_API int RoundToInt(double X);
NUV_API int RoundToInt(Extended X);

// ln|Gamma(X)|, the value of std::lgamma, computed without the C library's global sign
// variable (signgam) that std::lgamma writes, so that threads may call it at once.
NUV_API double LogAbsGamma(double X);
NUV_API Extended LogAbsGamma(Extended X);

// Rounds Value to a multiple of 10^Digits, halves away from zero
// (SimpleRoundTo(1.2345, -2) = 1.23, SimpleRoundTo(1250, 2) = 1300).
NUV_API double SimpleRoundTo(double Value, int Digits = -2);

// Parses an optionally signed decimal integer (leading and trailing blanks allowed,
// "$" or "0x" prefix for hexadecimal). StrToInt raises EConvertError
// "'<text>' is not a valid integer value" on failure; TryStrToInt returns false.
NUV_API bool TryStrToInt(std::string_view Text, int& Value);
NUV_API int StrToInt(std::string_view Text);
// Parses a floating-point number (optional sign, digits, point, exponent; "." only);
// leading and trailing blanks allowed. False for anything else.
NUV_API bool TryStrToFloat(std::string_view Text, double& Value);

// The platform's formatted real-to-text conversion with field width Width and
// precision Precision:
//  - Precision >= 0: fixed-point with Precision decimals (no point for 0),
//    right-aligned in at least Width characters;
//  - Precision < 0: scientific in a field of Width characters: a blank or minus sign,
//    one digit, the point, max(1, Width - 9) digits, "E", the exponent's sign and four
//    exponent digits (Width 13 -> " 1.5000E+0000"), right-aligned in Width.
// Digits are the exact decimal expansion of the double, correctly rounded.
// Infinities and NaN give "+Inf", "-Inf" and "Nan", right-aligned.
NUV_API std::string FormatReal(double Value, int Width, int Precision);

// File helpers.
NUV_API bool FileExists(const std::string& FileName);
NUV_API bool DeleteFile(const std::string& FileName);

}  // namespace nuv
