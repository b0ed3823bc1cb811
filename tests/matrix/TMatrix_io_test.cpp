// TMatrix formats: interchange text, data file (with AutoDetect), stream record and
// binary file. Every format: an exact round trip of size, values and identifier, and
// truncated or lying input that must fail with the matrix left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "nuv/Nuv_matrix.h"
#include "platform/TempDir.h"

namespace nuv {
namespace {

using nuvtest::ReadBytes;
using nuvtest::TempDir;
using nuvtest::WriteBytes;

// Values that a lossy text would not restore: thirds, extremes, signed zero, subnormals.
const double kHardValues[] = {1.0 / 3,
                              -2.0 / 7,
                              0.1,
                              -0.0,
                              1e308,
                              std::numeric_limits<double>::denorm_min(),
                              -std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              123456789.125,
                              std::nextafter(1.0, 2.0),
                              -6.02214076e23};

// A Nc x Nr matrix filled from kHardValues and then from a fixed pseudo-random pattern.
void FillHard(TMatrix& M, int Nc, int Nr, const std::string& DataID) {
  // Resize comes first so that each SetElem lands inside the extents.
  M.Resize(Nc, Nr);
  M.SetDataID(DataID);
  size_t k = 0;
  // Fixed starting state, so every run produces the same values.
  uint64_t State = 88172645463325252ull;
  for (int c = 1; c <= Nc; ++c)
    for (int r = 1; r <= Nr; ++r, ++k) {
      if (k < std::size(kHardValues)) {
        M.SetElem(c, r, kHardValues[k]);
      } else {
        // An xorshift step of the 64-bit state.
        State ^= State << 13;
        State ^= State >> 7;
        State ^= State << 17;
        double V;
        // The mask keeps the sign bit and the 52 fraction bits. The exponent field becomes 0x3F0
        // plus a number from 0 to 31, so each value is finite and normal, never infinity or NaN.
        const uint64_t Bits = (State & 0x800FFFFFFFFFFFFFull) | (uint64_t(0x3F0 + (State >> 52) % 32) << 52);
        std::memcpy(&V, &Bits, 8);
        M.SetElem(c, r, V);
      }
    }
}

// Same size, identifier and bit patterns.
void ExpectSameMatrix(const TMatrix& A, const TMatrix& B) {
  EXPECT_EQ(A.NrOfColumns(), B.NrOfColumns());
  EXPECT_EQ(A.NrOfRows(), B.NrOfRows());
  EXPECT_EQ(A.DataID(), B.DataID());
  // Equal check sums mean equal bit patterns, including signed zeros, which == would not tell
  // apart.
  EXPECT_EQ(A.CRCofData(), B.CRCofData());
}

// A matrix that failed readers must leave as it was.
struct Sentinel {
  TMatrix M;
  std::string Crc;
  // Known size, values and identifier, recorded before any failing read, so that a partial write
  // shows up.
  Sentinel() {
    M.Resize(2, 3);
    M.Fill(7.25);
    M.SetDataID("sentinel");
    Crc = M.CRCofData();
  }
  void ExpectUnchanged(const std::string& Context) const {
    EXPECT_EQ(M.NrOfColumns(), 2) << Context;
    EXPECT_EQ(M.NrOfRows(), 3) << Context;
    EXPECT_EQ(M.DataID(), "sentinel") << Context;
    EXPECT_EQ(M.CRCofData(), Crc) << Context;
  }
};

std::string StreamText(TMemoryStream& S) {
  // Copies exactly Size bytes of the stream's memory.
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

void SetStreamText(TMemoryStream& S, const std::string& Text) {
  S.Clear();
  S.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
  // Rewinding is needed because readers start at the current position.
  S.SetPosition(0);
}

// ---------------------------------------------------------------- interchange text

TEST(TMatrixXml, TagVocabulary) {
  const std::pair<TMatXmlTag, const char*> Tags[] = {
      {TMatXmlTag::xmlMatNumCols, "numcols"},         {TMatXmlTag::xmlMatNumRows, "numrows"},
      {TMatXmlTag::xmlMatNumLayers, "numplanes"},     {TMatXmlTag::xmlMatNumTimeSlots, "numtimeslots"},
      {TMatXmlTag::xmlMatCell, "cell"},               {TMatXmlTag::xmlMatBegin, "matrix"},
      {TMatXmlTag::xmlMatEnd, "/matrix"},             {TMatXmlTag::xmlInvalid, "invalidtag"}};
  // Each tag maps to its name and back. xmlInvalid only has a name; looking it up, or a wrongly
  // cased name such as "Matrix", gives xmlInvalid.
  for (const auto& [Tag, Name] : Tags) {
    EXPECT_EQ(MatXmlTagName(Tag), Name);
    if (Tag != TMatXmlTag::xmlInvalid) {
      EXPECT_EQ(MatXmlTagOf(Name), Tag);
    }
  }
  EXPECT_EQ(MatXmlTagName(static_cast<TMatXmlTag>(200)), "invalidtag");
  EXPECT_EQ(MatXmlTagOf("Matrix"), TMatXmlTag::xmlInvalid);
  EXPECT_EQ(MatXmlTagOf("invalidtag"), TMatXmlTag::xmlInvalid);
}

TEST(TMatrixXml, WrittenTextUsesOnlyTheVocabulary) {
  TMatrix M;
  M.Resize(2, 2);
  M.SetElem(2, 1, 0.5);
  TMemoryStream S;
  // true adds the XML declaration line. Lines end in CR LF, the identifier's <, & and " are
  // escaped, and each cell is written as column, row, value.
  M.WriteToXMLStream(&S, true, "a<b & \"c\"");
  const std::string Text = StreamText(S);
  EXPECT_EQ(Text.rfind("<?xml version=\"1.0\"?>\r\n<matrix dataid=\"a&lt;b &amp; &quot;c&quot;\">\r\n"
                       "<numcols>2</numcols>\r\n<numrows>2</numrows>\r\n<cell>1 1 0</cell>\r\n",
                       0),
            0u)
      << Text;
  EXPECT_NE(Text.find("<cell>2 1 0.5</cell>"), std::string::npos);
  // Every tag name: the letters after "<" or "</".
  std::set<std::string> Names;
  // Tag names are the lowercase letters after < or </. The declaration contributes no name because
  // ? is not a letter, so e stays equal to k.
  for (size_t i = Text.find('<'); i != std::string::npos; i = Text.find('<', i + 1)) {
    size_t k = i + 1;
    if (k < Text.size() && Text[k] == '/') ++k;
    size_t e = k;
    while (e < Text.size() && Text[e] >= 'a' && Text[e] <= 'z') ++e;
    if (e > k) Names.insert(Text.substr(i + 1, e - i - 1));
  }
  for (const std::string& N : Names) {
    const std::string Bare = N[0] == '/' ? N.substr(1) : N;
    EXPECT_NE(MatXmlTagOf(Bare), TMatXmlTag::xmlInvalid) << N;
  }
}

TEST(TMatrixXml, RoundTripsThroughStreamFileAndOpenTextFile) {
  TempDir Dir;
  // The sizes include empty extents on either side. The identifier holds a tab, CR LF and
  // characters that need escaping, all of which must survive.
  for (const auto& [Nc, Nr] : {std::pair{3, 5}, std::pair{1, 1}, std::pair{0, 4}, std::pair{6, 0}}) {
    TMatrix Src;
    FillHard(Src, Nc, Nr, "id with\ttab, <angle> & \"quotes\"\r\nand a second line");
    Src.SetPrecision(1, -1);  // the shortest exact text

    TMemoryStream S;
    Src.WriteToXMLStream(&S, false, "");
    S.SetPosition(0);
    TMatrix A;
    int Changes = 0;
    A.SetOnChange([&](TObject*) { ++Changes; });
    ASSERT_TRUE(A.ReadFromXMLStream(&S, ""));
    EXPECT_EQ(Changes, 1);
    ExpectSameMatrix(Src, A);
    // Reading stops right after </matrix>, leaving its CR LF in the stream for whatever comes
    // next.
    EXPECT_EQ(S.Position(), S.Size() - 2);  // right after the closing tag, before its line end

    const std::string File = Dir.File("m.xml");
    ASSERT_TRUE(Src.SaveAsXMLFile(File, ""));
    TMatrix B;
    ASSERT_TRUE(B.LoadFromXMLFile(File, Src.DataID()));
    ExpectSameMatrix(Src, B);

    TTextFile F;
    ASSERT_TRUE(F.Rewrite(File));
    // The identifier argument replaces the matrix's own, so C must come back as "other".
    EXPECT_TRUE(Src.WriteToOpenXMLFile(F, true, "other"));
    EXPECT_TRUE(F.WriteLine("trailing line"));
    F.Close();
    ASSERT_TRUE(F.Reset(File));
    TMatrix C;
    ASSERT_TRUE(C.ReadFromOpenXMLFile(F, "other"));
    std::string Rest;
    // The next line is still readable, so the reader consumed nothing past the matrix.
    EXPECT_TRUE(F.ReadLine(Rest));
    EXPECT_EQ(Rest, "trailing line");
    EXPECT_EQ(C.DataID(), "other");
    EXPECT_EQ(C.CRCofData(), Src.CRCofData());
  }
}

// Precision selects the value text: significant digits, fixed decimals, or exact.
TEST(TMatrixXml, PrecisionSelectsTheValueText) {
  struct Case {
    int P1, P2;
    double Value;
    const char* Text;
  };
  // Where the second setting is 0 or more, the text has that many decimals, even with a first
  // setting of 25. Otherwise a positive first setting gives significant digits (1234.5 at 3 gives
  // 1.23e+03), and -1 gives the shortest text that reads back exactly. 1.005 becomes 1.00 because
  // the stored double lies just below 1.005.
  const Case Cases[] = {
      {15, -1, 1.0 / 3, "0.333333333333333"}, {3, -1, 1234.5, "1.23e+03"}, {0, 2, 1.005, "1.00"},
      {0, 2, 2.5, "2.50"},                     {-1, -1, 0.1, "0.1"},        {-1, -1, 1.0 / 3, "0.3333333333333333"},
      {25, 0, 7.5, "8"},                       {0, 0, -0.0, "-0"},
  };
  for (const Case& C : Cases) {
    TMatrix M;
    M.SetElem(1, 1, C.Value);
    M.SetPrecision(1, C.P1);
    M.SetPrecision(2, C.P2);
    TMemoryStream S;
    M.WriteToXMLStream(&S, false, "");
    const std::string Want = std::string("<cell>1 1 ") + C.Text + "</cell>";
    EXPECT_NE(StreamText(S).find(Want), std::string::npos) << StreamText(S);
  }
  // 15 digits (the default) restore 1/3 only approximately, 17 exactly.
  TMatrix M, R;
  M.SetElem(1, 1, 1.0 / 3);
  TMemoryStream S;
  M.WriteToXMLStream(&S, false, "");
  S.SetPosition(0);
  ASSERT_TRUE(R.ReadFromXMLStream(&S, ""));
  EXPECT_NE(R.Elem(1, 1), 1.0 / 3);
  // 0.333333333333333 differs from 1/3 by about 3.3e-16, within 1e-15 but not equal.
  EXPECT_NEAR(R.Elem(1, 1), 1.0 / 3, 1e-15);
  M.SetPrecision(1, 17);
  S.Clear();
  M.WriteToXMLStream(&S, false, "");
  S.SetPosition(0);
  ASSERT_TRUE(R.ReadFromXMLStream(&S, ""));
  EXPECT_EQ(R.Elem(1, 1), 1.0 / 3);
}

TEST(TMatrixXml, SelectsByIdentifierAndReadsSequentially) {
  TMatrix A, B;
  A.Resize(1, 2);
  A.Fill(1);
  B.Resize(2, 1);
  B.Fill(2);
  TMemoryStream S;
  // The comment contains <matrix>, so the reader must skip comments rather than match that text.
  const std::string Lead = "<root><!-- a comment with <matrix> inside -->\n";
  S.WriteBuffer(Lead.data(), static_cast<int64_t>(Lead.size()));
  A.WriteToXMLStream(&S, false, "first");
  B.WriteToXMLStream(&S, false, "second");
  S.WriteBuffer("</root>", 7);

  TMatrix R;
  S.SetPosition(0);
  // A non-empty identifier skips matrices whose identifier differs.
  ASSERT_TRUE(R.ReadFromXMLStream(&S, "second"));
  EXPECT_EQ(R.DataID(), "second");
  EXPECT_EQ(R.NrOfColumns(), 2);
  S.SetPosition(0);
  ASSERT_TRUE(R.ReadFromXMLStream(&S, ""));
  EXPECT_EQ(R.DataID(), "first");
  // An empty identifier takes the next matrix from the current position.
  ASSERT_TRUE(R.ReadFromXMLStream(&S, ""));  // continues after the first one
  EXPECT_EQ(R.DataID(), "second");
  EXPECT_EQ(R.Elem(2, 1), 2);
  const int64_t End = S.Position();
  EXPECT_FALSE(R.ReadFromXMLStream(&S, ""));
  EXPECT_EQ(S.Position(), End);  // a failed read leaves the position alone
  S.SetPosition(0);
  // A search that finds nothing rewinds to where it began.
  EXPECT_FALSE(R.ReadFromXMLStream(&S, "third"));
  EXPECT_EQ(S.Position(), 0);
  EXPECT_FALSE(R.ReadFromXMLStream(nullptr, ""));
  EXPECT_FALSE(R.LoadFromXMLFile("/nonexistent/dir/m.xml", ""));
}

TEST(TMatrixXml, AcceptsForeignLayout) {
  // Other writers: one line, cells in any order, blanks, a self-closing unknown tag,
  // another quote style and an unescaped identifier character.
  const std::string Text =
      "<matrix  dataid='x&#65;y' ><numrows> 2 </numrows><note/><numcols>1</numcols>"
      "<cell> 1 2  -1.5e3 </cell><cell>1 1 +INF</cell></matrix>";
  TMemoryStream S;
  SetStreamText(S, Text);
  TMatrix M;
  // The character reference must be resolved for "x&#65;y" to match "xAy". Cells may arrive in any
  // order, and "+INF" must read as infinity.
  ASSERT_TRUE(M.ReadFromXMLStream(&S, "xAy"));
  EXPECT_EQ(M.NrOfColumns(), 1);
  EXPECT_EQ(M.NrOfRows(), 2);
  EXPECT_EQ(M.Elem(1, 2), -1500);
  EXPECT_EQ(M.Elem(1, 1), std::numeric_limits<double>::infinity());
}

TEST(TMatrixXml, RefusesBadOrLyingInput) {
  // Each text must fail. The cases include: no end tag, a missing or repeated count, too few cells
  // for the counts, a cell outside them or written twice, a value not a number, missing, or
  // followed by extra text, a count that is negative, too large for 32 bits or fractional, a cell
  // before the counts, a mismatched end tag, a nested matrix, a cut end tag, empty input and plain
  // text.
  const char* Bad[] = {
      "<matrix><numcols>1</numcols><numrows>1</numrows><cell>1 1 5</cell>",                   // no end tag
      "<matrix><numcols>1</numcols><cell>1 1 5</cell></matrix>",                                // no numrows
      "<matrix><numcols>100000</numcols><numrows>100000</numrows><cell>1 1 5</cell></matrix>",  // cells missing
      "<matrix><numcols>1</numcols><numrows>1</numrows><cell>1 2 5</cell></matrix>",           // outside
      "<matrix><numcols>2</numcols><numrows>1</numrows><cell>1 1 5</cell><cell>1 1 6</cell></matrix>",  // twice
      "<matrix><numcols>1</numcols><numrows>1</numrows><cell>1 1 five</cell></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><cell>1 1</cell></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><cell>1 1 5 6</cell></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><cell>0 1 5</cell></matrix>",
      "<matrix><numcols>-1</numcols><numrows>1</numrows></matrix>",
      "<matrix><numcols>2147483648</numcols><numrows>0</numrows></matrix>",
      "<matrix><numcols>1.5</numcols><numrows>1</numrows></matrix>",
      "<matrix><numcols>1</numcols><numcols>1</numcols><numrows>1</numrows><cell>1 1 5</cell></matrix>",
      "<matrix><cell>1 1 5</cell><numcols>1</numcols><numrows>1</numrows></matrix>",
      "<matrix><numcols>0</numcols><numrows>2000000000</numrows></matrix>",  // a huge empty store
      "<matrix><numcols>1</numcols><numrows>1</numrows><cell>1 1 5</numrows></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><matrix></matrix></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><cell>1 1 5</cell></matrix",
      "",
      "no xml at all",
  };
  for (const char* Text : Bad) {
    Sentinel S;
    TMemoryStream In;
    SetStreamText(In, Text);
    EXPECT_FALSE(S.M.ReadFromXMLStream(&In, "")) << Text;
    S.ExpectUnchanged(Text);
  }
}

TEST(TMatrixXml, EveryTruncationFails) {
  TMatrix Src;
  FillHard(Src, 2, 3, "cut");
  TMemoryStream Full;
  Src.WriteToXMLStream(&Full, true, "");
  const std::string Text = StreamText(Full);
  const size_t Last = Text.find("</matrix>") + std::strlen("</matrix>");
  // Every prefix up to the last byte of </matrix> is tried, from the empty one onwards.
  for (size_t n = 0; n < Last; ++n) {
    Sentinel S;
    TMemoryStream In;
    SetStreamText(In, Text.substr(0, n));
    ASSERT_FALSE(S.M.ReadFromXMLStream(&In, "")) << n;
    S.ExpectUnchanged(std::to_string(n));
  }
}

// ---------------------------------------------------------------- data file

TEST(TMatrixDataFile, RoundTripRestoresSizeValuesAndIdentifier) {
  TempDir Dir;
  const std::string File = Dir.File("mat.dat");
  for (const auto& [Nc, Nr] : {std::pair{4, 3}, std::pair{1, 1}, std::pair{0, 5}, std::pair{3, 0}, std::pair{40, 70}}) {
    TMatrix Src;
    // The identifier holds CR LF and a control byte, which must survive the line-based format.
    FillHard(Src, Nc, Nr, "50% done\r\n\x01 end");
    ASSERT_TRUE(Src.StoreOnFile(0, 0, 0, 0, File));
    TMatrix Dst;
    int Changes = 0;
    Dst.SetOnChange([&](TObject*) { ++Changes; });
    ASSERT_TRUE(Dst.LoadFromFile(File, true)) << Nc << ' ' << Nr;
    EXPECT_EQ(Changes, 1);
    ExpectSameMatrix(Src, Dst);
  }
}

TEST(TMatrixDataFile, LayoutAndSubBlocks) {
  TempDir Dir;
  const std::string File = Dir.File("block.dat");
  TMatrix Src;
  Src.Resize(4, 3);
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 3; ++r) Src.SetElem(c, r, c + r / 4.0);
  Src.SetDataID("blk");
  // The arguments are corners (3, 9) and (2, 2) as column, row. Sorted, that is columns 2..3 and
  // rows 2..9, and rows are limited to the 3 present.
  ASSERT_TRUE(Src.StoreOnFile(3, 9, 2, 2, File));  // columns 2..3, rows 2..3
  // The header holds column count, row count, then the block's low column, low row, high column
  // and high row. Next come the identifier line and one line per block row, columns across. With c
  // + r / 4, (2, 2) is 2.5 and (3, 3) is 3.75.
  EXPECT_EQ(ReadBytes(File), "4 3 2 2 3 3\r\nblk\r\n2.5 3.5\r\n2.75 3.75\r\n");

  // Adjusting: the stored size, the block at its place, the rest kept by position.
  TMatrix A;
  A.Resize(1, 1);
  A.SetElem(1, 1, -1);
  // The matrix is resized to 4x3 by position, so (1, 1) keeps -1 and the new (4, 3) is zero.
  ASSERT_TRUE(A.LoadFromFile(File, true));
  EXPECT_EQ(A.NrOfColumns(), 4);
  EXPECT_EQ(A.NrOfRows(), 3);
  EXPECT_EQ(A.Elem(1, 1), -1);
  EXPECT_EQ(A.Elem(2, 2), 2.5);
  EXPECT_EQ(A.Elem(3, 3), 3.75);
  EXPECT_EQ(A.Elem(4, 3), 0);
  EXPECT_EQ(A.DataID(), "blk");

  // Not adjusting: the block must fit into the present size.
  TMatrix Fits, TooSmall;
  // The block reaches column 3, row 3. A 3x3 matrix holds it; the 2x3 Sentinel lacks column 3.
  Fits.Resize(3, 3);
  ASSERT_TRUE(Fits.LoadFromFile(File, false));
  EXPECT_EQ(Fits.NrOfColumns(), 3);
  EXPECT_EQ(Fits.Elem(3, 2), 3.5);
  Sentinel S;
  EXPECT_FALSE(S.M.LoadFromFile(File, false));
  S.ExpectUnchanged("block does not fit");
}

TEST(TMatrixDataFile, RefusesBadOrLyingFiles) {
  TempDir Dir;
  const std::string File = Dir.File("bad.dat");
  const char* Bad[] = {
      "",
      "2 2 1 1 2 2\r\n",                                // no identifier line
      "2 2 1 1 2 2\r\nid\r\n1 2\r\n",                   // a row missing
      "2 2 1 1 2 2\r\nid\r\n1 2\r\n3\r\n",              // a short row
      "2 2 1 1 2 2\r\nid\r\n1 2\r\n3 4 5\r\n",          // a long row
      "2 2 1 1 2 2\r\nid\r\n1 x\r\n3 4\r\n",            // not a number
      "2 2 1 1 3 2\r\nid\r\n1 2 3\r\n3 4 5\r\n",        // block outside the stored size
      "2 2 0 1 2 2\r\nid\r\n1 2\r\n3 4\r\n",            // block starts at 0
      "-2 2 1 1 0 0\r\nid\r\n",                         // negative size
      "2 2 1 1 2\r\nid\r\n1 2\r\n3 4\r\n",              // five header numbers
      "2 2.5 1 1 2 2\r\nid\r\n1 2\r\n3 4\r\n",          // not an integer
      "100000 100000 1 1 100000 100000\r\nid\r\n1 2\r\n",  // claims 10^10 values
      "2000000000 1000 1 1 1 1\r\nid\r\n5\r\n",         // a huge size for one value
  };
  for (const char* Text : Bad) {
    // Every bad file must fail and leave the Sentinel exactly as it was.
    WriteBytes(File, Text);
    Sentinel S;
    EXPECT_FALSE(S.M.LoadFromFile(File, true)) << Text;
    S.ExpectUnchanged(Text);
  }
  Sentinel S;
  EXPECT_FALSE(S.M.LoadFromFile(Dir.File("missing.dat"), true));
  S.ExpectUnchanged("missing");
  TMatrix M;
  EXPECT_FALSE(M.StoreOnFile(0, 0, 0, 0, Dir.File("no/such/dir/x.dat")));
}

TEST(TMatrixDataFile, EveryTruncationFails) {
  TempDir Dir;
  const std::string File = Dir.File("cut.dat");
  TMatrix Src;
  FillHard(Src, 3, 2, "cut");
  ASSERT_TRUE(Src.StoreOnFile(0, 0, 0, 0, File));
  const std::string Text = ReadBytes(File);
  // Cutting inside the last value still leaves a number; cut before its line instead.
  const size_t LastLine = Text.rfind("\r\n", Text.size() - 3) + 2;
  for (size_t n = 0; n < LastLine; ++n) {
    WriteBytes(File, Text.substr(0, n));
    Sentinel S;
    EXPECT_FALSE(S.M.LoadFromFile(File, true)) << n;
    S.ExpectUnchanged(std::to_string(n));
  }
}

TEST(TMatrixDataFile, AutoDetectReadsAPlainTable) {
  TempDir Dir;
  const std::string File = Dir.File("table.txt");
  // Blank and whitespace-only lines are skipped. Tabs and runs of spaces separate values, and both
  // LF and CR LF end lines.
  WriteBytes(File, "\n  1\t2.5  -3\r\n\n4 5 6e1  \n \t\n7 8 9\n");
  TMatrix M;
  M.SetDataID("kept");
  // The third argument enables AutoDetect. Each line is a row and each value a column, so (3, 2)
  // comes from "6e1" = 60.
  ASSERT_TRUE(M.LoadFromFile(File, true, true));
  EXPECT_EQ(M.NrOfColumns(), 3);
  EXPECT_EQ(M.NrOfRows(), 3);
  EXPECT_EQ(M.Elem(2, 1), 2.5);
  EXPECT_EQ(M.Elem(3, 2), 60);
  EXPECT_EQ(M.Elem(1, 3), 7);
  // A plain table carries no identifier, so the old one stays.
  EXPECT_EQ(M.DataID(), "kept");

  // Without adjusting: what fits lands at its place, the rest stays.
  TMatrix Small;
  Small.Resize(2, 4);
  Small.Fill(-1);
  // Without adjusting, columns 1..2 of rows 1..3 land. Column 3 is dropped, and row 4 keeps -1.
  ASSERT_TRUE(Small.LoadFromFile(File, false, true));
  EXPECT_EQ(Small.NrOfColumns(), 2);
  EXPECT_EQ(Small.Elem(2, 3), 8);
  EXPECT_EQ(Small.Elem(1, 4), -1);

  // AutoDetect false reads the data file format.
  TMatrix Src;
  FillHard(Src, 2, 2, "df");
  ASSERT_TRUE(Src.StoreOnFile(0, 0, 0, 0, File));
  TMatrix Back;
  ASSERT_TRUE(Back.LoadFromFile(File, true, false));
  ExpectSameMatrix(Src, Back);

  // Each must fail: uneven row lengths, a word, no data, and only blank lines.
  for (const char* Bad : {"1 2\n3\n", "1 2\n3 x\n", "", "\n \n", "1 2 3\n4 5 6 7\n"}) {
    WriteBytes(File, Bad);
    Sentinel S;
    EXPECT_FALSE(S.M.LoadFromFile(File, true, true)) << Bad;
    S.ExpectUnchanged(Bad);
  }
}

// ---------------------------------------------------------------- stream record

TEST(TMatrixStream, RoundTripsAndRecordsFollowEachOther) {
  TMatrix A, B;
  FillHard(A, 5, 4, "first");
  FillHard(B, 0, 3, "second, empty");
  TMemoryStream* S = nullptr;
  // Passed a null pointer, SaveToStream creates a memory stream that the caller must delete.
  A.SaveToStream(S, 0, 0, 0, 0);  // creates the stream
  ASSERT_NE(S, nullptr);
  B.SaveToStream(S, 0, 0, 0, 0);
  // A record is six 10-byte header fields (60), a 4-byte identifier length, the identifier and 10
  // bytes per value. For A that is 64 + 5 ("first") + 20 * 10; for B, 64 + 13 with no values.
  EXPECT_EQ(S->Size(), 64 + 5 + 200 + 64 + 13);
  S->SetPosition(0);
  TMatrix R1, R2;
  ASSERT_TRUE(R1.LoadFromStream(S, true));
  ASSERT_TRUE(R2.LoadFromStream(S, true));
  ExpectSameMatrix(A, R1);
  ExpectSameMatrix(B, R2);
  EXPECT_EQ(S->Position(), S->Size());
  // At the end of the stream a further record cannot be read.
  EXPECT_FALSE(R2.LoadFromStream(S, true));
  delete S;

  TempDir Dir;
  const std::string File = Dir.File("rec.bin");
  {
    TFileStream Out(File, TFileMode::fmCreate);
    // Only a block is written, but the record keeps the full 5x4 size, so cells outside the block
    // load as 0.
    A.SaveToStream(&Out, 2, 2, 3, 3);
  }
  TFileStream In(File, TFileMode::fmOpenRead);
  TMatrix Sub;
  ASSERT_TRUE(Sub.LoadFromStream(&In, true));
  EXPECT_EQ(Sub.NrOfColumns(), 5);
  EXPECT_EQ(Sub.NrOfRows(), 4);
  EXPECT_EQ(Sub.Elem(3, 3), A.Elem(3, 3));
  EXPECT_EQ(Sub.Elem(1, 1), 0.0);
  // This overload takes the file stream by value and cannot create one. With null, loading fails
  // and saving must not fault.
  EXPECT_FALSE(Sub.LoadFromStream(static_cast<TFileStream*>(nullptr), true));
  A.SaveToStream(static_cast<TFileStream*>(nullptr), 0, 0, 0, 0);
}

TEST(TMatrixStream, RecordLayout) {
  TMatrix M;
  M.Resize(2, 1);
  M.SetElem(1, 1, 1.0);
  M.SetElem(2, 1, -2.0);
  M.SetDataID("ab");
  TMemoryStream* S = nullptr;
  M.SaveToStream(S, 0, 0, 0, 0);
  std::unique_ptr<TMemoryStream> Owner(S);
  ASSERT_EQ(S->Size(), 6 * 10 + 4 + 2 + 2 * 10);
  const uint8_t* P = S->Memory();
  // Header fields in order: columns, rows, then the block's low column, low row, high column and
  // high row.
  const double Header[6] = {2, 1, 1, 1, 2, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(static_cast<double>(DecodeExtended(P + 10 * k)), Header[k]);
  // The identifier length is a 4-byte little-endian integer.
  EXPECT_EQ(P[60], 2);
  EXPECT_EQ(P[61] | P[62] | P[63], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(P + 64), 2), "ab");
  // 1.0 as x87 extended: significand 8000000000000000, exponent 3FFF.
  const uint8_t One[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(std::memcmp(P + 66, One, 10), 0);
  EXPECT_EQ(static_cast<double>(DecodeExtended(P + 76)), -2.0);
}

TEST(TMatrixStream, TruncatedOrLyingRecordsFail) {
  TMatrix Src;
  FillHard(Src, 3, 2, "rec");
  TMemoryStream* Full = nullptr;
  Src.SaveToStream(Full, 0, 0, 0, 0);
  std::unique_ptr<TMemoryStream> Owner(Full);
  const std::string Bytes = StreamText(*Full);
  for (size_t n = 0; n < Bytes.size(); ++n) {
    TMemoryStream In;
    SetStreamText(In, Bytes.substr(0, n));
    Sentinel S;
    ASSERT_FALSE(S.M.LoadFromStream(&In, true)) << n;
    S.ExpectUnchanged(std::to_string(n));
    // A failed read here leaves the stream at its end, unlike the text reader.
    EXPECT_EQ(In.Position(), In.Size());
  }
  // Header fields that lie: huge extents, a block outside, an identifier longer than
  // the stream, a non-integer count.
  struct Patch {
    int Field;
    Extended Value;
  };
  // Field k occupies bytes 10k..10k+9; field 6 is the 4-byte identifier length at byte 60. The
  // patches set huge extents, a high column 9 past 3 columns, a low column 0, identifier lengths
  // -1 and 1e9, a low row of 1.5, and a high row of 1e12.
  const Patch Patches[] = {{0, 2e9L}, {1, 2e9L}, {4, 9}, {2, 0}, {6, -1}, {6, 1e9L}, {3, 1.5L}, {5, 1e12L}};
  for (const Patch& P : Patches) {
    std::string Lying = Bytes;
    if (P.Field < 6) {
      uint8_t Ext[10];
      EncodeExtended(P.Value, Ext);
      std::memcpy(Lying.data() + 10 * P.Field, Ext, 10);
    } else {
      const auto V = static_cast<int32_t>(P.Value);
      std::memcpy(Lying.data() + 60, &V, 4);
    }
    TMemoryStream In;
    SetStreamText(In, Lying);
    Sentinel S;
    EXPECT_FALSE(S.M.LoadFromStream(&In, true)) << P.Field;
    S.ExpectUnchanged(std::to_string(P.Field));
  }
  // A sound record that does not fit without adjusting is passed over.
  TMemoryStream In;
  SetStreamText(In, Bytes + Bytes);
  TMatrix Small;
  EXPECT_FALSE(Small.LoadFromStream(&In, false));
  // The record that does not fit is still consumed, so the next read starts at the second copy.
  EXPECT_EQ(In.Position(), static_cast<int64_t>(Bytes.size()));
  EXPECT_TRUE(Small.LoadFromStream(&In, true));
}

// ---------------------------------------------------------------- binary file

TEST(TMatrixBinary, RoundTripAndHeader) {
  TempDir Dir;
  const std::string File = Dir.File("m.bin");
  for (const auto& [Nc, Nr] : {std::pair{3, 4}, std::pair{1, 1}, std::pair{0, 0}, std::pair{7, 0}, std::pair{33, 31}}) {
    TMatrix Src;
    FillHard(Src, Nc, Nr, "binary id");
    ASSERT_TRUE(Src.SaveBinary(File));
    const int64_t NValues = static_cast<int64_t>(Nc) * Nr;
    // One 4096-byte header block, then data blocks of 512 doubles, at least one even when there is
    // no value. 33 x 31 = 1023 values need 2 data blocks, giving 3 * 4096 bytes.
    const int64_t Blocks = 1 + std::max<int64_t>(1, (NValues + 511) / 512);
    EXPECT_EQ(static_cast<int64_t>(ReadBytes(File).size()), 4096 * Blocks);
    TMatrix Dst;
    int Changes = 0;
    Dst.SetOnChange([&](TObject*) { ++Changes; });
    ASSERT_TRUE(Dst.LoadBinary(File));
    EXPECT_EQ(Changes, 1);
    ExpectSameMatrix(Src, Dst);
    int C = -1, R = -1;
    std::string ID;
    // The header reader returns counts and identifier without loading values.
    EXPECT_TRUE(Dst.ReadBinaryHeader(File, C, R, ID));
    EXPECT_EQ(C, Nc);
    EXPECT_EQ(R, Nr);
    EXPECT_EQ(ID, "binary id");
  }
}

TEST(TMatrixBinary, ByteLayoutIsTheOneLayerBlockFile) {
  TempDir Dir;
  const std::string File = Dir.File("layout.bin");
  TMatrix M;
  M.Resize(2, 3);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 3; ++r) M.SetElem(c, r, 10.0 * c + r);
  M.SetDataID(std::string(300, 'x'));  // cut to 255 bytes
  ASSERT_TRUE(M.SaveBinary(File));
  const std::string B = ReadBytes(File);
  ASSERT_EQ(B.size(), 8192u);
  // Four 32-bit counts: columns, rows, layers, then time slots.
  const int32_t Want[4] = {2, 3, 1, 1};
  for (int k = 0; k < 4; ++k) {
    int32_t V;
    std::memcpy(&V, B.data() + 4 * k, 4);
    EXPECT_EQ(V, Want[k]);
  }
  // A length byte of 255 follows the counts, then the identifier bytes, then zeros to the end of
  // the block.
  EXPECT_EQ(static_cast<uint8_t>(B[16]), 255);
  EXPECT_EQ(B.substr(17, 255), std::string(255, 'x'));
  EXPECT_EQ(B.substr(272, 4096 - 272), std::string(4096 - 272, '\0'));
  // Row by row, columns fastest, then zeros.
  const double Order[6] = {11, 21, 12, 22, 13, 23};
  for (int k = 0; k < 6; ++k) {
    double V;
    std::memcpy(&V, B.data() + 4096 + 8 * k, 8);
    EXPECT_EQ(V, Order[k]);
  }
  // Memory holds the matrix column by column, yet the file is row by row. The equal check sum
  // after loading shows the order is converted back.
  EXPECT_EQ(B.substr(4096 + 48), std::string(4096 - 48, '\0'));
  TMatrix R;
  ASSERT_TRUE(R.LoadBinary(File));
  EXPECT_EQ(R.DataID(), std::string(255, 'x'));
  EXPECT_EQ(R.CRCofData(), M.CRCofData());
}

TEST(TMatrixBinary, TruncatedOrLyingFilesFail) {
  TempDir Dir;
  const std::string File = Dir.File("src.bin");
  TMatrix Src;
  // 600 values take 4800 bytes, more than one 4096-byte data block.
  FillHard(Src, 30, 20, "bin");  // 600 values: two data blocks
  ASSERT_TRUE(Src.SaveBinary(File));
  const std::string Bytes = ReadBytes(File);
  const std::string Cut = Dir.File("cut.bin");
  // Every cut that loses a value (the padding of the last block may go).
  for (const size_t n : {size_t(0), size_t(100), size_t(4095), size_t(4096), size_t(4104), size_t(8192),
                         size_t(4096 + 600 * 8 - 1)}) {
    WriteBytes(Cut, Bytes.substr(0, n));
    Sentinel S;
    EXPECT_FALSE(S.M.LoadBinary(Cut)) << n;
    S.ExpectUnchanged(std::to_string(n));
    int C, R;
    std::string ID;
    EXPECT_FALSE(S.M.ReadBinaryHeader(Cut, C, R, ID)) << n;
  }
  // Header plus exactly the 4800 value bytes is enough; the padding of the last block may be
  // missing.
  WriteBytes(Cut, Bytes.substr(0, 4096 + 600 * 8));
  TMatrix Short;
  EXPECT_TRUE(Short.LoadBinary(Cut));
  EXPECT_EQ(Short.CRCofData(), Src.CRCofData());

  struct Patch {
    int Offset;
    int32_t Value;
  };
  // Offsets 0 and 4 patch the column and row counts, 8 the layers and 12 the time slots. 3 slots
  // of 600 values would need 14400 data bytes, while the file has 8192.
  const Patch Patches[] = {{0, 1000000}, {4, 1000000}, {0, -1}, {4, -5}, {8, 2}, {8, 0}, {12, 0}, {12, 3},
                           {0, 0x7FFFFFFF}};
  for (const Patch& P : Patches) {
    std::string Lying = Bytes;
    std::memcpy(Lying.data() + P.Offset, &P.Value, 4);
    WriteBytes(Cut, Lying);
    Sentinel S;
    EXPECT_FALSE(S.M.LoadBinary(Cut)) << P.Offset << ' ' << P.Value;
    S.ExpectUnchanged(std::to_string(P.Offset));
  }
  // The header's counts come back even when the file cannot be loaded.
  std::string NoLayers = Bytes;
  const int32_t Zero = 0;
  std::memcpy(NoLayers.data() + 8, &Zero, 4);
  WriteBytes(Cut, NoLayers);
  int C = 0, R = 0;
  std::string ID;
  // The header is read before the layer count is rejected, so the outputs are filled even though
  // the call fails.
  EXPECT_FALSE(Src.ReadBinaryHeader(Cut, C, R, ID));
  EXPECT_EQ(C, 30);
  EXPECT_EQ(R, 20);
  EXPECT_EQ(ID, "bin");
  Sentinel S;
  EXPECT_FALSE(S.M.LoadBinary(Dir.File("missing.bin")));
  EXPECT_FALSE(S.M.ReadBinaryHeader(Dir.File("missing.bin"), C, R, ID));
  // A file that cannot be opened resets C to 0 (it was 30) and empties the identifier.
  EXPECT_EQ(C, 0);
  EXPECT_EQ(ID, "");
  EXPECT_FALSE(Src.SaveBinary(Dir.File("no/such/dir/x.bin")));
}

// A file of several time slots of one layer gives its first slot.
TEST(TMatrixBinary, ReadsTheFirstTimeSlot) {
  TempDir Dir;
  const std::string File = Dir.File("slots.bin");
  std::string B(4096 * 2, '\0');
  // 2 columns, 1 row, 1 layer and 3 time slots: six values, two per slot. The first slot is 1 and
  // 2.
  const int32_t Head[4] = {2, 1, 1, 3};
  std::memcpy(B.data(), Head, 16);
  const double Values[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(B.data() + 4096, Values, sizeof(Values));
  WriteBytes(File, B);
  TMatrix M;
  ASSERT_TRUE(M.LoadBinary(File));
  EXPECT_EQ(M.NrOfColumns(), 2);
  EXPECT_EQ(M.NrOfRows(), 1);
  EXPECT_EQ(M.Elem(1, 1), 1);
  EXPECT_EQ(M.Elem(2, 1), 2);
}

}  // namespace
}  // namespace nuv
