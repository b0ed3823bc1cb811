// Text files: CR LF line ends on writing, lines and whitespace-separated numbers on
// reading (CR LF, LF and CR line ends), failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuv/Nuv_platform.h"
#include "platform/TempDir.h"

namespace nuv {
namespace {

// WriteLine with no argument writes only the CR LF, so the earlier Write("a") and it together form
// the single line "a". Rewrite starts the file empty, which is why the first check sees exactly
// these bytes.
TEST(TextFile, WriteLinesEndWithCrLf) {
  nuvtest::TempDir Dir;
  const std::string Name = Dir.File("t.txt");
  TTextFile F;
  ASSERT_TRUE(F.Rewrite(Name));
  EXPECT_TRUE(F.WriteLine("1 3"));
  EXPECT_TRUE(F.Write("a"));
  EXPECT_TRUE(F.WriteLine());
  EXPECT_TRUE(F.Close());
  EXPECT_EQ(nuvtest::ReadBytes(Name), "1 3\r\na\r\n");
  // Append reopens the same object after Close and writes after the existing bytes, so the earlier
  // two lines survive and "b" becomes the third.
  ASSERT_TRUE(F.Append(Name));
  EXPECT_TRUE(F.WriteLine("b"));
  F.Close();
  EXPECT_EQ(nuvtest::ReadBytes(Name), "1 3\r\na\r\nb\r\n");
}

TEST(TextFile, ReadLinesOfEveryLineEnd) {
  struct Case {
    const char* Bytes;
    std::vector<std::string> Lines;
  };
  // A line end that closes the last line adds no empty line ("a\r\nb\r\n" gives two lines), but
  // "\n" alone gives one empty line. In "x\r\r\ny" the lone CR ends "x" and the following CR LF
  // ends one empty line, so CR LF is taken as a single line end.
  const Case Cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"", {}},
      {"x\r\r\ny", {"x", "", "y"}},
  };
  nuvtest::TempDir Dir;
  for (const Case& C : Cases) {
    const std::string Name = Dir.File("lines.txt");
    nuvtest::WriteBytes(Name, C.Bytes);
    TTextFile F;
    ASSERT_TRUE(F.Reset(Name));
    std::vector<std::string> Got;
    std::string Line;
    while (F.ReadLine(Line)) Got.push_back(Line);
    EXPECT_EQ(Got, C.Lines) << "input " << testing::PrintToString(std::string(C.Bytes));
    // Eof is expected to be true once ReadLine has returned false for every input, the empty file
    // included.
    EXPECT_TRUE(F.Eof());
  }
}

TEST(TextFile, ReadLineCutsAtMaxLength) {
  nuvtest::TempDir Dir;
  const std::string Name = Dir.File("long.txt");
  nuvtest::WriteBytes(Name, std::string(10000, 'x') + "\r\nnext\r\n");
  TTextFile F;
  ASSERT_TRUE(F.Reset(Name));
  std::string Line;
  // The limit of 16 keeps only the first 16 characters, and the rest of the 10000-character line
  // is discarded up to its line end. The next call therefore returns "next" and not more x's.
  ASSERT_TRUE(F.ReadLine(Line, 16));
  EXPECT_EQ(Line, std::string(16, 'x'));
  ASSERT_TRUE(F.ReadLine(Line, 16));
  EXPECT_EQ(Line, "next");
}

TEST(TextFile, ReadNumbersAcrossLinesAndGarbage) {
  nuvtest::TempDir Dir;
  const std::string Name = Dir.File("n.txt");
  nuvtest::WriteBytes(Name, " 3\t-7\r\n 1.5000E+0000\r\nabc 2.5x\n\n-0.25\r\n \t\r\n");
  TTextFile F;
  ASSERT_TRUE(F.Reset(Name));
  int I = 0;
  EXPECT_TRUE(F.ReadInteger(I));
  EXPECT_EQ(I, 3);
  EXPECT_TRUE(F.ReadInteger(I));
  EXPECT_EQ(I, -7);
  double D = 0;
  EXPECT_TRUE(F.ReadDouble(D));
  EXPECT_EQ(D, 1.5);
  D = 99;
  // A failed ReadDouble still consumes its token and leaves D unchanged, so the next call moves on
  // to "2.5x".
  EXPECT_FALSE(F.ReadDouble(D));  // "abc": consumed, not a number
  EXPECT_FALSE(F.ReadDouble(D));  // "2.5x"
  EXPECT_EQ(D, 99);
  EXPECT_TRUE(F.ReadDouble(D));
  EXPECT_EQ(D, -0.25);
  // After -0.25 only " \t\r\n" remains, which is not yet end of file. ReadDouble then fails for
  // lack of a token, and only then does Eof turn true.
  EXPECT_FALSE(F.Eof());  // trailing whitespace is content
  EXPECT_FALSE(F.ReadDouble(D));
  EXPECT_TRUE(F.Eof());
  std::string Token;
  EXPECT_FALSE(F.ReadToken(Token));
}

// Each failure here is reported as a false result; the test expects no exception. After the failed
// Rewrite no file is open, so both WriteLine and ReadLine fail.
TEST(TextFile, FailuresAreResults) {
  nuvtest::TempDir Dir;
  TTextFile F;
  EXPECT_FALSE(F.Reset(Dir.File("missing.txt")));
  EXPECT_FALSE(F.IsOpen());
  EXPECT_FALSE(F.Rewrite(Dir.File("no/dir/x.txt")));
  EXPECT_FALSE(F.WriteLine("x"));
  std::string Line;
  EXPECT_FALSE(F.ReadLine(Line));
  nuvtest::WriteBytes(Dir.File("r.txt"), "1\r\n");
  ASSERT_TRUE(F.Reset(Dir.File("r.txt")));
  EXPECT_FALSE(F.Write("x"));  // opened for reading
}

// Tokens are cut to 4096 characters, and the rest of the 5000-digit token is skipped. Because of
// that the next ReadInteger reads 42 rather than the leftover digits.
TEST(TextFile, LongTokenIsCut) {
  nuvtest::TempDir Dir;
  const std::string Name = Dir.File("tok.txt");
  nuvtest::WriteBytes(Name, std::string(5000, '7') + " 42");
  TTextFile F;
  ASSERT_TRUE(F.Reset(Name));
  std::string Token;
  ASSERT_TRUE(F.ReadToken(Token));
  EXPECT_EQ(Token.size(), 4096u);
  int I = 0;
  EXPECT_TRUE(F.ReadInteger(I));
  EXPECT_EQ(I, 42);
}

}  // namespace
}  // namespace nuv
