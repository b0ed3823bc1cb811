/*
 * Implements the byte-string helpers with local ASCII character tests, so the locale and a signed
 * char never change the classes, and bytes of 128 and above fall outside every class. The
 * quoted-name parser is a small state machine whose state the caller carries from one call to the
 * next.
 */
#include "nuv/base/Strings.h"

#include <algorithm>

#include "nuv/platform/Runtime.h"

namespace nuv {

namespace {

bool IsDigit(unsigned char C) { return C >= '0' && C <= '9'; }
bool IsUpper(unsigned char C) { return C >= 'A' && C <= 'Z'; }
bool IsLower(unsigned char C) { return C >= 'a' && C <= 'z'; }
bool IsAlpha(unsigned char C) { return IsUpper(C) || IsLower(C); }
bool IsAlnum(unsigned char C) { return IsAlpha(C) || IsDigit(C); }
bool IsSpace(unsigned char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v'; }
// Bytes 128 and above are not control characters here, so RemoveControlChars keeps UTF-8 sequences
// whole.
bool IsCtrl(unsigned char C) { return C < 32 || C == 127; }

bool IsNameWhite(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

template <typename Pred>
bool AnyOf(const std::string& Text, Pred P) {
  // Casts each char to unsigned char before the test, so bytes above 127 are seen as 128..255
  // rather than as negative values.
  return std::any_of(Text.begin(), Text.end(), [&](char C) { return P(static_cast<unsigned char>(C)); });
}

}  // namespace

std::string strff(double Value, int Width, int Decimals) {
  return FormatReal(Value, Width, Decimals < 0 ? 0 : Decimals);
}

bool StringContains(const std::string& Text, const std::string& Pattern) {
  // Only a pattern longer than two characters that starts with "//" can name a class; an exact
  // match picks the class, and anything else falls through to the substring search.
  if (Pattern.size() > 2 && Pattern[0] == '/' && Pattern[1] == '/') {
    if (Pattern == "//dig") return AnyOf(Text, IsDigit);
    if (Pattern == "//alpha") return AnyOf(Text, IsAlpha);
    if (Pattern == "//upper") return AnyOf(Text, IsUpper);
    if (Pattern == "//lower") return AnyOf(Text, IsLower);
    if (Pattern == "//alnum") return AnyOf(Text, IsAlnum);
    if (Pattern == "//space") return AnyOf(Text, IsSpace);
    if (Pattern == "//ctrl") return AnyOf(Text, IsCtrl);
  }
  return Text.find(Pattern) != std::string::npos;
}

std::string RemoveControlChars(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (const char C : Text)
    if (!IsCtrl(static_cast<unsigned char>(C))) Result += C;
  return Result;
}

std::string ReplaceCharInString(const std::string& Text, char OldChar, char NewChar) {
  std::string Result = Text;
  std::replace(Result.begin(), Result.end(), OldChar, NewChar);
  return Result;
}

bool ParseQuotedName(char NextChar, char QuoteChar, std::string& Name, int& State) {
  switch (State) {
    case 1:
      if (IsNameWhite(NextChar)) {
        State = 0;
        return true;
      }
      Name += NextChar;
      return false;
    case 2:
      if (NextChar == QuoteChar) {
        State = 0;
        return true;
      }
      Name += NextChar;
      return false;
    // Any state other than 1 or 2 lands here and is reset to 0; leading whitespace is consumed
    // without starting a name.
    default:
      State = 0;
      if (IsNameWhite(NextChar)) return false;
      // Name is cleared only when a new name starts, so the last completed name stays readable
      // while whitespace is being skipped.
      Name.clear();
      if (NextChar == QuoteChar) {
        State = 2;
      } else {
        Name += NextChar;
        State = 1;
      }
      return false;
  }
}

}  // namespace nuv
