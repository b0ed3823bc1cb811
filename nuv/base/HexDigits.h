// File: nuv/base/HexDigits.h
// Library-internal: the upper-case hexadecimal digits and the value of a digit, shared
// by the library's hexadecimal texts (check sums, Hex and FPNumToHex, the escaped
// identifiers of the matrix data file). Included by sources only; not exported.
#pragma once

namespace nuv::hex {

inline constexpr char kDigits[] = "0123456789ABCDEF";

// 0..15 for a hexadecimal digit of either case, -1 for any other character.
constexpr int DigitValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace nuv::hex
