// ASC header reader: the header the curve fitter writes, variants, and hostile files.
#include <gtest/gtest.h>

#include <string>

#include "nuv/Nuv_base.h"
#include "platform/TempDir.h"

namespace nuv {
namespace {

// THeader collects the eight out-parameters of ReadHeaderOfASC. Its defaults (Code 99, counts -9,
// all flags true) differ from anything a successful or failed read is expected to give, so each
// check shows the reader really wrote the field.
struct THeader {
  int Code = 99;
  std::string Comment;
  int Columns = -9, Rows = -9;
  bool Flags[4] = {true, true, true, true};
};

// Code holds the reader's return value: 0 on success and negative on failure.
THeader Read(const std::string& FileName) {
  THeader H;
  H.Code = ReadHeaderOfASC(FileName, H.Comment, H.Columns, H.Rows, H.Flags[0], H.Flags[1], H.Flags[2], H.Flags[3]);
  return H;
}

// kExport has the layout that ReadsTheExportHeader checks: a comment line, the column count, the
// row count and a flags line, each ending in CRLF with a ';' remark after a tab, followed by the
// column names and the data rows.
const char* const kExport =
    "Exported by NUV TCurveFit component: a.asc\r\n"
    "2\t;nr. of columns\r\n"
    "3\t;nr. of rows\r\n"
    "FALSE TRUE FALSE\t;row attributes, column names, row names\r\n"
    "x   y\r\n"
    "1.00\t2.00\r\n"
    "2.00\t4.00\r\n"
    "3.00\t6.00\r\n";

TEST(AscHeader, ReadsTheExportHeader) {
  nuvtest::TempDir Dir;
  nuvtest::WriteBytes(Dir.File("a.asc"), kExport);
  const THeader H = Read(Dir.File("a.asc"));
  EXPECT_EQ(H.Code, 0);
  EXPECT_EQ(H.Comment, "Exported by NUV TCurveFit component: a.asc");
  EXPECT_EQ(H.Columns, 2);
  EXPECT_EQ(H.Rows, 3);
  EXPECT_FALSE(H.Flags[0]);
  EXPECT_TRUE(H.Flags[1]);
  EXPECT_FALSE(H.Flags[2]);
  // The flags line names only three values, so the fourth output comes back false.
  EXPECT_FALSE(H.Flags[3]);
}

// The cases vary line ends (LF, CR alone, CRLF) and spelling: flags are read case-insensitively,
// tabs and spaces both separate them, leading blanks and ';' remarks are skipped, an empty comment
// line is accepted and a row count of 0 is valid.
TEST(AscHeader, Variants) {
  struct Case {
    const char* Bytes;
    bool Flags[4];
  };
  const Case Cases[] = {
      {"c\n2\n0\ntrue false True FALSE\nx y\n", {true, false, true, false}},
      {"c\r2\r1\rFALSE FALSE FALSE TRUE\r1 2\r", {false, false, false, true}},
      {"\r\n  4 ;cols\r\n1\r\n\tTRUE\tTRUE\tTRUE ;all\r\n1 2 3 4 5 6\r\n", {true, true, true, false}},
  };
  nuvtest::TempDir Dir;
  for (const Case& C : Cases) {
    nuvtest::WriteBytes(Dir.File("v.asc"), C.Bytes);
    const THeader H = Read(Dir.File("v.asc"));
    EXPECT_EQ(H.Code, 0) << C.Bytes;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(H.Flags[i], C.Flags[i]) << C.Bytes << " flag " << i;
  }
}

// The codes sort failures by stage: -2 when the file ends, or no line end is found, before the
// flags line; -3 for a count that is not a decimal within 32 bits, a column count below 1, a
// negative row count, or more rows than the file holds; -4 for a flags line with too few, too many
// or unknown words.
TEST(AscHeader, HostileFiles) {
  struct Case {
    std::string Bytes;
    int Code;
  };
  const Case Cases[] = {
      {"", -2},
      {"comment only\r\n", -2},
      {"c\r\n2\r\n3\r\n", -2},                                   // no flags line
      {"c\r\nabc\r\n3\r\nFALSE FALSE FALSE\r\n", -3},
      {"c\r\n0\r\n3\r\nFALSE FALSE FALSE\r\n", -3},              // no columns
      {"c\r\n2\r\n-1\r\nFALSE FALSE FALSE\r\n", -3},
      {"c\r\n$10\r\n1\r\nFALSE FALSE FALSE\r\n", -3},            // not decimal
      {"c\r\n2.5\r\n1\r\nFALSE FALSE FALSE\r\n", -3},
      {"c\r\n99999999999\r\n1\r\nFALSE FALSE FALSE\r\n", -3},    // beyond 32 bits
      {"c\r\n2\r\n2147483647\r\nFALSE FALSE FALSE\r\n1 2\r\n", -3},  // more rows than the file holds
      {"c\r\n2147483647\r\n2147483647\r\nFALSE FALSE FALSE\r\n", -3},
      {"c\r\n\r\n3\r\nFALSE FALSE FALSE\r\n", -3},               // empty count line
      {"c\r\n2\r\n1\r\nFALSE TRUE\r\n1 2\r\n", -4},
      {"c\r\n2\r\n1\r\nYES NO MAYBE\r\n1 2\r\n", -4},
      {"c\r\n2\r\n1\r\nFALSE FALSE FALSE FALSE FALSE\r\n1 2\r\n", -4},
      {"c\r\n2\r\n1\r\n;FALSE FALSE FALSE\r\n1 2\r\n", -4},
      {std::string("\0\xff\x01\r\n\0\r\n\0\r\n\0\r\n", 13), -3},
      {std::string(200000, 'z'), -2},                            // one endless line
  };
  nuvtest::TempDir Dir;
  for (const Case& C : Cases) {
    nuvtest::WriteBytes(Dir.File("h.asc"), C.Bytes);
    const THeader H = Read(Dir.File("h.asc"));
    EXPECT_EQ(H.Code, C.Code) << testing::PrintToString(C.Bytes.substr(0, 60));
  }
  // A missing file gives -1, and the second read checks that a failure resets Columns, Comment and
  // the flags rather than leaving THeader's defaults.
  EXPECT_EQ(Read(Dir.File("missing.asc")).Code, -1);
  const THeader Missing = Read(Dir.File("missing.asc"));
  EXPECT_EQ(Missing.Columns, 0);  // outputs are reset on every failure
  EXPECT_EQ(Missing.Comment, "");
  EXPECT_FALSE(Missing.Flags[0]);
}

// A 100000-character comment is cut to 65536 characters, and parsing still continues with the
// count lines after it.
TEST(AscHeader, LongCommentIsCut) {
  nuvtest::TempDir Dir;
  nuvtest::WriteBytes(Dir.File("l.asc"), std::string(100000, 'c') + "\r\n2\r\n1\r\nFALSE FALSE FALSE\r\n1 2\r\n");
  const THeader H = Read(Dir.File("l.asc"));
  EXPECT_EQ(H.Code, 0);
  EXPECT_EQ(H.Comment.size(), 65536u);
  EXPECT_EQ(H.Rows, 1);
}

}  // namespace
}  // namespace nuv
