// Text helpers: pattern tests, control characters, replacement, quoted names, strff.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuv/Nuv_base.h"

namespace nuv {
namespace {

// A pattern of "//" and a known class name is true when any character of the text is in that
// class. Any other pattern, "//digit" and bare "//" among them, is a plain case-sensitive
// substring, and an empty pattern matches even an empty text. Bytes of a UTF-8 sequence are not
// letters: only the ASCII 't' makes the third-last case true.
TEST(StringContains, ClassesAndSubstrings) {
  struct Case {
    const char* Text;
    const char* Pattern;
    bool Want;
  };
  const Case Cases[] = {
      {"abc 7", "//dig", true},     {"abc", "//dig", false},      {"", "//dig", false},
      {"   \t", "//dig", false},    {"1.5E+0000", "//dig", true}, {"xyz", "//alpha", true},
      {"123 !", "//alpha", false},  {"abC", "//upper", true},     {"abc", "//upper", false},
      {"ABc", "//lower", true},     {"ABC", "//lower", false},    {"..9", "//alnum", true},
      {"...", "//alnum", false},    {"a b", "//space", true},     {"ab\r", "//space", true},
      {"ab", "//space", false},     {"a\x01", "//ctrl", true},    {"a\x7f", "//ctrl", true},
      {"ab", "//ctrl", false},      {"hello world", "lo w", true}, {"hello", "Hello", false},
      {"x//digy", "//digit", false}, {"a//digit", "//digit", true}, {"anything", "", true},
      {"", "", true},               {"a//b", "//", true},         {"ab", "//", false},
      {"\xc3\xa9t\xc3\xa9", "//alpha", true}, {"\xc3\xa9", "//alpha", false},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(StringContains(C.Text, C.Pattern), C.Want) << '"' << C.Text << "\" / \"" << C.Pattern << '"';
}

// Tab, CR, LF, DEL and an embedded NUL are dropped, while bytes of 128 and above pass untouched.
TEST(StringHelpers, RemoveControlChars) {
  EXPECT_EQ(RemoveControlChars("a\tb\r\nc\x7f" "d"), "abcd");
  EXPECT_EQ(RemoveControlChars(std::string("x\0y", 3)), "xy");
  EXPECT_EQ(RemoveControlChars("caf\xc3\xa9 ok"), "caf\xc3\xa9 ok");  // UTF-8 untouched
  EXPECT_EQ(RemoveControlChars(""), "");
}

TEST(StringHelpers, ReplaceCharInString) {
  EXPECT_EQ(ReplaceCharInString("a\nb\nc", '\n', ' '), "a b c");
  EXPECT_EQ(ReplaceCharInString("abc", 'x', 'y'), "abc");
  EXPECT_EQ(ReplaceCharInString("", 'a', 'b'), "");
  EXPECT_EQ(ReplaceCharInString("aaa", 'a', 'a'), "aaa");
}

// Feeds Input character by character (then one blank) and collects the names.
std::vector<std::string> ParseAll(const std::string& Input, char Quote) {
  std::vector<std::string> Names;
  std::string Name;
  // State 0 means between names; the caller keeps State and Name between calls and hands them back
  // with each character.
  int State = 0;
  // The extra blank ends a trailing unquoted name, while a name still inside an open quote is
  // never reported, so "\"unterminated" gives no name at all.
  for (const char C : Input + " ")
    if (ParseQuotedName(C, Quote, Name, State)) Names.push_back(Name);
  return Names;
}

// Whitespace outside quotes ends a name and runs of it give no empty names, yet an empty quoted
// pair does give an empty name; the last check shows that the quote character is a parameter.
TEST(ParseQuotedName, StateMachine) {
  struct Case {
    const char* Input;
    std::vector<std::string> Names;
  };
  const Case Cases[] = {
      {"x   y", {"x", "y"}},
      {"\"first col\"\t\"second\"", {"first col", "second"}},
      {"\"\" abc", {"", "abc"}},
      {"  \r\n lead", {"lead"}},
      {"ab\"cd", {"ab\"cd"}},             // a quote inside an unquoted name is kept
      {"\"a\tb\r\nc\"", {"a\tb\r\nc"}},   // everything inside quotes is kept
      {"\"unterminated", {}},
      {"", {}},
  };
  for (const Case& C : Cases) EXPECT_EQ(ParseAll(C.Input, '"'), C.Names) << C.Input;
  EXPECT_EQ(ParseAll("'a b' c", '\''), (std::vector<std::string>{"a b", "c"}));
}

// A state outside the known values is handled like state 0: 'a' starts a new name that replaces
// "old" and moves to state 1, and the blank then completes it and returns to 0.
TEST(ParseQuotedName, UnknownStateRestarts) {
  std::string Name = "old";
  int State = 77;
  EXPECT_FALSE(ParseQuotedName('a', '"', Name, State));
  EXPECT_EQ(State, 1);
  EXPECT_EQ(Name, "a");
  EXPECT_TRUE(ParseQuotedName(' ', '"', Name, State));
  EXPECT_EQ(Name, "a");
  EXPECT_EQ(State, 0);
}

// The width is a minimum: "3.14" needs four characters, more than width 1, and is not cut, while
// "-2.5" is padded on the left to six.
TEST(StringHelpers, Strff) {
  EXPECT_EQ(strff(3.14159, 1, 2), "3.14");
  EXPECT_EQ(strff(-2.5, 6, 1), "  -2.5");
  EXPECT_EQ(strff(7.5, 1, -3), "8");  // negative decimals count as 0; halves to even
  EXPECT_EQ(strff(0, 1, 0), "0");
}

}  // namespace
}  // namespace nuv
