// File: nuv/base/Strings.h
// Text helpers of the base package: fixed-point number text, pattern tests,
// control-character removal, character replacement and quoted-name parsing.
// Texts are byte strings; bytes of 128 and above (UTF-8) pass through untouched.
#pragma once

#include <string>

#include "nuv/platform/export.h"

namespace nuv {

// Fixed-point text of Value with Decimals decimals (negative counts as 0; no decimal
// point for 0), right-aligned in at least Width characters (strff(3.14159, 1, 2) = "3.14").
NUV_API std::string strff(double Value, int Width, int Decimals);

// Tests whether Text contains Pattern. A pattern that is exactly one of the class
// names below tests for one character of that class (ASCII only):
//   "//dig"   a decimal digit 0-9          "//alpha" a letter A-Z or a-z
//   "//upper" a capital letter A-Z         "//lower" a small letter a-z
//   "//alnum" a letter or a digit          "//space" blank, TAB, CR, LF, FF or VT
//   "//ctrl"  a control character (codes 0-31 and 127)
// Any other pattern is a plain, case-sensitive substring ("//digit" and "//" are
// searched literally); the empty pattern is contained in every text.
NUV_API bool StringContains(const std::string& Text, const std::string& Pattern);

// Text without its control characters (codes 0-31 and 127); every other byte is kept
// in order.
NUV_API std::string RemoveControlChars(const std::string& Text);

// Text with every occurrence of the byte OldChar replaced by NewChar.
NUV_API std::string ReplaceCharInString(const std::string& Text, char OldChar, char NewChar);

// Parses a name that may be enclosed in QuoteChar, one character per call, and
// returns true when the name is complete (it is then in Name). State holds the
// parser's state between calls; start with State = 0. Whitespace means blank, TAB,
// CR and LF.
//   State 0 (before a name): whitespace is skipped; QuoteChar clears Name and moves
//     to 2; any other character starts Name with it and moves to 1.
//   State 1 (unquoted name): whitespace completes the name (it is consumed) -> true,
//     State 0; any other character, QuoteChar included, is appended.
//   State 2 (quoted name): QuoteChar completes the name -> true, State 0 (so "" gives
//     the empty name); every other character, whitespace included, is appended.
// Any other State value is taken as 0. At the end of the input, pass a blank to
// complete a pending unquoted name. QuoteChar should not be a whitespace character
// (whitespace is tested first).
NUV_API bool ParseQuotedName(char NextChar, char QuoteChar, std::string& Name, int& State);

}  // namespace nuv
