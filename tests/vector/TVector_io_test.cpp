// TVector stream records and text files: exact layouts, round trips, event counts and
// hostile or damaged input.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "nuv/Nuv_vector.h"
#include "platform/TempDir.h"

namespace nuv {
namespace {

// Counts OnChange calls; the handler keeps the this pointer, so the counter must not move while
// the vector may fire.
struct TChangeCounter {
  explicit TChangeCounter(TVector& V) {
    V.SetOnChange([this](TObject*) { ++Count; });
  }
  int Count = 0;
};

// Sizes the vector first, since SetElem ignores positions beyond the current size, then writes
// Values to positions 1..n.
void SetValues(TVector& V, std::initializer_list<double> Values) {
  V.Resize(static_cast<int>(Values.size()));
  int k = 1;
  for (const double X : Values) V.SetElem(k++, X);
}

std::vector<double> Elems(const TVector& V) {
  std::vector<double> R;
  for (int k = 1; k <= V.NrOfElem(); ++k) R.push_back(V.Elem(k));
  return R;
}

// Produces upper-case hex of N bytes with a '|' before every tenth byte after the first. Each
// 10-byte extended value therefore shows as one group, as in the k constants below.
std::string Hex(const uint8_t* B, int64_t N) {
  static const char* D = "0123456789ABCDEF";
  std::string S;
  for (int64_t i = 0; i < N; ++i) {
    if (i % 10 == 0 && i > 0) S += '|';
    S += D[B[i] >> 4];
    S += D[B[i] & 15];
  }
  return S;
}

// 10-byte x87 patterns of a few values, worked out by hand (see the runtime tests).
const char* const kOne = "0000000000000080FF3F";
const char* const kTwo = "00000000000000800040";
const char* const kThree = "00000000000000C00040";
const char* const kMinusTwo = "000000000000008000C0";
const char* const kHalf = "0000000000000080FE3F";

// A record is the low bound, the high bound and then each value, all written as 10-byte extended
// numbers in that order.
TEST(TVectorStream, RecordLayoutIsExact) {
  struct Case {
    int Lo, Hi;
    std::string Bytes;
  };
  // Traced for values (1, -2, 0.5): (0, 0) means the whole vector, with bounds 1 and 3. (2, 3) and
  // the exchanged (3, 2) both give bounds 2 and 3, then -2 and 0.5. (-4, 1) clamps to 1..1, giving
  // bounds 1 and 1 and value 1.
  const Case Cases[] = {
      {0, 0, std::string(kOne) + "|" + kThree + "|" + kOne + "|" + kMinusTwo + "|" + kHalf},
      {2, 3, std::string(kTwo) + "|" + kThree + "|" + kMinusTwo + "|" + kHalf},
      {3, 2, std::string(kTwo) + "|" + kThree + "|" + kMinusTwo + "|" + kHalf},    // ordered
      {-4, 1, std::string(kOne) + "|" + kOne + "|" + kOne},                        // clamped
  };
  TVector V;
  SetValues(V, {1.0, -2.0, 0.5});
  for (const Case& C : Cases) {
    // Passing a null pointer by reference lets SaveToStream create the stream; the test then owns
    // it through unique_ptr.
    TMemoryStream* S = nullptr;
    V.SaveToStream(S, C.Lo, C.Hi);  // creates the stream
    ASSERT_NE(S, nullptr);
    std::unique_ptr<TMemoryStream> Owned(S);
    int Lo = C.Lo, Hi = C.Hi;
    V.MakeValidElemRange(Lo, Hi);
    // The size is two bounds plus Hi - Lo + 1 values, 10 bytes each: the whole vector (1..3) gives
    // 10 * 5 = 50.
    EXPECT_EQ(S->Size(), 10 * (Hi - Lo + 3));
    EXPECT_EQ(Hex(S->Memory(), S->Size()), C.Bytes) << C.Lo << ' ' << C.Hi;
  }
}

// Saving must fire no events and must append at the stream's current position, here after a 4-byte
// marker.
TEST(TVectorStream, SavingFiresNothingAndAppendsAtThePosition) {
  TVector V;
  SetValues(V, {4, 5});
  TChangeCounter C(V);
  TMemoryStream S;
  S.Write("HEAD", 4);
  TMemoryStream* P = &S;
  V.SaveToStream(P, 0, 0);
  V.SaveToStream(P, 2, 2);
  EXPECT_EQ(P, &S);  // an existing stream is used, not replaced
  // The total is 4 marker bytes, then 10 * (2 + 2) for the whole record and 10 * (2 + 1) for
  // element 2 alone.
  EXPECT_EQ(S.Size(), 4 + 40 + 30);
  EXPECT_EQ(C.Count, 0);
  // Both records read back in turn.
  S.SetPosition(4);
  TVector A, B;
  EXPECT_TRUE(A.LoadFromStream(&S, true));
  EXPECT_TRUE(B.LoadFromStream(&S, true));
  EXPECT_EQ(Elems(A), (std::vector<double>{4, 5}));
  EXPECT_EQ(Elems(B), (std::vector<double>{0, 5}));  // resized to HighElem = 2, element 1 untouched
  // Nothing is left, so the two loads consumed exactly the two records.
  EXPECT_EQ(S.Remaining(), 0);
}

TEST(TVectorStream, RoundTripRestoresEveryBitPattern) {
  // Special values come first: both zeros, the smallest subnormal, the smallest normal, the
  // largest finite value and both infinities.
  std::vector<double> Values = {0.0, -0.0, 1.0, -1.0, 0.1, std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  // Xorshift steps fill the rest with pseudo-random bit patterns, up to 5000 values.
  uint64_t X = 0x9E3779B97F4A7C15ULL;
  while (Values.size() < 5000) {
    X ^= X << 13;
    X ^= X >> 7;
    X ^= X << 17;
    double D;
    std::memcpy(&D, &X, 8);
    // NaN patterns are left out of the round trip.
    if (!std::isnan(D)) Values.push_back(D);
  }
  TVector V;
  V.Resize(static_cast<int>(Values.size()));
  // The raw data pointer takes all bit patterns at once, without going through SetElem.
  std::memcpy(V.Data(), Values.data(), Values.size() * 8);
  TMemoryStream* S = nullptr;
  V.SaveToStream(S, 0, 0);
  std::unique_ptr<TMemoryStream> Owned(S);
  S->SetPosition(0);
  TVector W;
  TChangeCounter C(W);
  ASSERT_TRUE(W.LoadFromStream(S, true));
  EXPECT_EQ(W.NrOfElem(), V.NrOfElem());
  // Equal check sums mean every bit pattern, signed zero and subnormals included, came back
  // unchanged through the 10-byte format.
  EXPECT_EQ(W.CRCofData(), V.CRCofData());
  EXPECT_EQ(C.Count, 1 + static_cast<int>(Values.size()) + 1);  // resize, every element, end
  EXPECT_FALSE(W.IsEmpty());
}

// Two records go into one file and are then loaded back in order from the same open stream until
// it ends.
TEST(TVectorStream, FileStreamOverloads) {
  nuvtest::TempDir Dir;
  TVector V;
  SetValues(V, {1.25, -3, 1e300});
  {
    TFileStream F(Dir.File("v.bin"), TFileMode::fmCreate);
    V.SaveToStream(&F, 0, 0);
    V.SaveToStream(&F, 3, 3);
    // A null TFileStream pointer writes nothing.
    V.SaveToStream(static_cast<TFileStream*>(nullptr), 0, 0);  // nothing
  }
  // The file holds 10 * (2 + 3) bytes for the whole record plus 10 * (2 + 1) for element 3.
  EXPECT_EQ(nuvtest::ReadBytes(Dir.File("v.bin")).size(), 50u + 30u);
  TFileStream F(Dir.File("v.bin"), TFileMode::fmOpenRead);
  TVector W;
  EXPECT_TRUE(W.LoadFromStream(&F, true));
  EXPECT_EQ(Elems(W), Elems(V));
  // Clear zeroes the vector, so the second record (element 3 alone, Adjust false) can only set the
  // last element.
  W.Clear();
  EXPECT_TRUE(W.LoadFromStream(&F, false));
  EXPECT_EQ(Elems(W), (std::vector<double>{0, 0, 1e300}));
  EXPECT_FALSE(W.LoadFromStream(&F, false));  // end of the file
  EXPECT_FALSE(W.LoadFromStream(static_cast<TFileStream*>(nullptr), true));
}

// A hand-made record: the two bounds and the values, each as an extended number.
std::unique_ptr<TMemoryStream> Record(Extended Lo, Extended Hi, std::initializer_list<double> Values) {
  auto S = std::make_unique<TMemoryStream>();
  WriteExtendedToStream(*S, Lo);
  WriteExtendedToStream(*S, Hi);
  for (const double V : Values) WriteExtendedToStream(*S, V);
  // Rewinds so a load starts at the low bound.
  S->SetPosition(0);
  return S;
}

TEST(TVectorStream, LoadRules) {
  struct Case {
    const char* What;
    Extended Lo, Hi;
    std::vector<double> Values;
    bool Adjust;
    bool WantResult;
    std::vector<double> Want;  // vector (10, 20, 30) before the load
    int WantEvents;
  };
  // Events count one for a size change, one per element written and one at the end. In "below 1
  // skipped" four values are read for positions -1..2, and only 3 and 4 land, at 1 and 2. In
  // "halves to even" both 1.5 and 2.5 round to 2, so the single value goes to element 2.
  // "truncated" writes the two values present, then reports failure. With Adjust, the too-short
  // record is refused before any resize.
  const Case Cases[] = {
      {"whole", 1, 3, {1, 2, 3}, false, true, {1, 2, 3}, 4},
      {"part", 2, 3, {7, 8}, false, true, {10, 7, 8}, 3},
      {"grow", 2, 5, {7, 8, 9, 6}, true, true, {10, 7, 8, 9, 6}, 1 + 4 + 1},
      {"shrink", 1, 2, {5, 6}, true, true, {5, 6}, 1 + 2 + 1},
      {"High beyond N", 1, 4, {1, 2, 3, 4}, false, false, {10, 20, 30}, 1},
      {"below 1 skipped", -1, 2, {1, 2, 3, 4}, false, true, {3, 4, 30}, 3},
      {"reversed: no values", 3, 2, {}, false, true, {10, 20, 30}, 1},
      {"High <= 0 keeps the size", -2, 0, {1, 2, 3}, true, true, {10, 20, 30}, 1},
      {"halves to even", 1.5L, 2.5L, {9}, false, true, {10, 9, 30}, 2},
      {"truncated", 1, 3, {1, 2}, false, false, {1, 2, 30}, 3},
      {"truncated, no resize", 1, 5, {1, 2}, true, false, {10, 20, 30}, 1},
  };
  for (const Case& C : Cases) {
    TVector V;
    SetValues(V, {10, 20, 30});
    TChangeCounter Counter(V);
    // The bounds are written first and the values appended at the end, so Values may be shorter
    // than Hi - Lo + 1.
    auto S = Record(C.Lo, C.Hi, {});
    S->Seek(0, TSeekOrigin::soEnd);
    for (const double X : C.Values) WriteExtendedToStream(*S, X);
    S->SetPosition(0);
    EXPECT_EQ(V.LoadFromStream(S.get(), C.Adjust), C.WantResult) << C.What;
    EXPECT_EQ(Elems(V), C.Want) << C.What;
    EXPECT_EQ(Counter.Count, C.WantEvents) << C.What;
  }
}

// Without Adjust, a high bound above N is refused right after the header, before any value is
// read.
TEST(TVectorStream, HighBeyondNReadsNoElement) {
  TVector V;
  SetValues(V, {1, 2});
  auto S = Record(1, 3, {7, 8, 9});
  EXPECT_FALSE(V.LoadFromStream(S.get(), false));
  // The 20 bytes are the two 10-byte bounds.
  EXPECT_EQ(S->Position(), 20);  // only the two bounds were read
  EXPECT_EQ(Elems(V), (std::vector<double>{1, 2}));
}

TEST(TVectorStream, EndWithinTheBoundsFiresNothing) {
  // Lengths 0, 9, 10 and 19 all end before the second bound is complete. A failure there fires no
  // event at all, unlike failures after the header, which still fire the end event.
  for (const int Bytes : {0, 9, 10, 19}) {
    auto S = Record(1, 1, {5});
    S->SetSize(Bytes);
    S->SetPosition(0);
    TVector V;
    TChangeCounter C(V);
    EXPECT_FALSE(V.LoadFromStream(S.get(), true)) << Bytes;
    EXPECT_EQ(C.Count, 0) << Bytes;
  }
  TVector V;
  EXPECT_FALSE(V.LoadFromStream(static_cast<TMemoryStream*>(nullptr), true));
}

// The header claims about 2^31 elements while the stream holds one value, so the load must fail
// without growing the vector.
TEST(TVectorStream, HostileHeaderIsRefusedQuickly) {
  // 30 bytes: bounds 1 and 2147483647, then one value.
  auto S = Record(1, 2147483647, {42});
  ASSERT_EQ(S->Size(), 30);
  TVector V;
  TChangeCounter C(V);
  const auto Start = std::chrono::steady_clock::now();
  EXPECT_FALSE(V.LoadFromStream(S.get(), true));
  // The two-second bound requires the refusal to finish quickly in spite of the huge claimed
  // count.
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
  EXPECT_EQ(V.NrOfElem(), 1);
  // The single event is the end event; the size stays 1.
  EXPECT_EQ(C.Count, 1);
  // The vector stays usable.
  EXPECT_TRUE(V.Resize(3));
  V.SetElem(3, 1.5);
  EXPECT_EQ(V.Elem(3), 1.5);
  // Other wild bounds: a single value at a far position, huge and non-finite bounds.
  struct Case {
    Extended Lo, Hi;
  };
  // Far, huge, infinite and NaN bounds must not grow the vector beyond a handful of elements,
  // whatever the load returns.
  const Case Cases[] = {{2147483647, 2147483647}, {1e30L, 1e30L}, {-1e30L, 1e30L},
                        {std::numeric_limits<Extended>::infinity(), 5}, {std::nanl(""), std::nanl("")}};
  for (const Case& K : Cases) {
    auto R = Record(K.Lo, K.Hi, {1});
    TVector W;
    W.LoadFromStream(R.get(), true);
    EXPECT_LE(W.NrOfElem(), 5);
  }
}

// Growth is accepted when the record really holds the values it claims.
TEST(TVectorStream, ModerateGrowthFollowsTheRecord) {
  // A record of elements 900..1000 (101 values) resizes an empty vector to 1000.
  TVector Src;
  Src.Resize(1000);
  Src.Fill(2.5);
  TMemoryStream* S = nullptr;
  Src.SaveToStream(S, 900, 1000);
  std::unique_ptr<TMemoryStream> Owned(S);
  S->SetPosition(0);
  TVector V;
  EXPECT_TRUE(V.LoadFromStream(S, true));
  EXPECT_EQ(V.NrOfElem(), 1000);
  // Element 899 lies outside the record and keeps 0.0; element 900 is the record's first value.
  EXPECT_EQ(V.Elem(899), 0.0);
  EXPECT_EQ(V.Elem(900), 2.5);
}

// ---- text files ----

TEST(TVectorText, StoreLayouts) {
  // The file is a header "First Last" and one value per line, every line ended by CR LF.
  struct Case {
    int First, Last, Precision;
    const char* Bytes;
  };
  // Precision 0 and above is fixed-point with that many decimals. -1 is scientific with 4 decimals
  // and -2 with 17, both with a four-digit exponent and a space for a positive sign, and other
  // precisions are clamped into -2..20. Bounds are ordered, then First is raised to 1 and Last
  // lowered to N, with no whole-vector rule: (0, 0) becomes "1 0" and (5, 7) becomes "5 3", both
  // without values.
  const Case Cases[] = {
      {1, 3, 2, "1 3\r\n1.50\r\n-2.25\r\n0.00\r\n"},
      {1, 3, 0, "1 3\r\n2\r\n-2\r\n0\r\n"},
      {1, 3, -1, "1 3\r\n 1.5000E+0000\r\n-2.2500E+0000\r\n 1.0000E-0005\r\n"},
      {2, 2, -2, "2 2\r\n-2.25000000000000000E+0000\r\n"},
      {3, 1, 1, "1 3\r\n1.5\r\n-2.2\r\n0.0\r\n"},  // exchanged; -2.25 to even
      {0, 0, 2, "1 0\r\n"},                         // no (0, 0) rule: header only
      {-5, 9, 3, "1 3\r\n1.500\r\n-2.250\r\n0.000\r\n"},
      {5, 7, 2, "5 3\r\n"},
      {1, 1, -3, "1 1\r\n1.50\r\n"},                // below -2: 2
      {1, 1, 99, "1 1\r\n1.50000000000000000000\r\n"},  // above 20: 20
  };
  nuvtest::TempDir Dir;
  TVector V;
  SetValues(V, {1.5, -2.25, 1e-5});
  TChangeCounter C(V);
  for (const Case& K : Cases) {
    const std::string Name = Dir.File("s.txt");
    EXPECT_TRUE(V.StoreOnFile(K.First, K.Last, K.Precision, Name));
    EXPECT_EQ(nuvtest::ReadBytes(Name), K.Bytes) << K.First << ' ' << K.Last << ' ' << K.Precision;
  }
  // Storing only reads the vector and fires no event.
  EXPECT_EQ(C.Count, 0);
  // A file that cannot be created gives false.
  EXPECT_FALSE(V.StoreOnFile(1, 3, 2, Dir.File("no/such/dir/s.txt")));
}

// Every scientific line has the same width whatever the value: 13 for precision -1 and 26 for -2.
TEST(TVectorText, ScientificFieldsHaveFixedWidths) {
  nuvtest::TempDir Dir;
  TVector V;
  SetValues(V, {1.0, -123456.789, 6.02214076e23, -1e-300, 0.0});
  for (const auto& [Precision, Width] : {std::pair{-1, 13}, std::pair{-2, 26}}) {
    ASSERT_TRUE(V.StoreOnFile(1, 5, Precision, Dir.File("w.txt")));
    TTextFile F;
    ASSERT_TRUE(F.Reset(Dir.File("w.txt")));
    std::string Line;
    // The first line is the header.
    F.ReadLine(Line);
    for (int k = 1; k <= 5; ++k) {
      ASSERT_TRUE(F.ReadLine(Line));
      EXPECT_EQ(static_cast<int>(Line.size()), Width) << Line;
      // The field starts with a sign or space and one digit, so the point is always at index 2. E,
      // the exponent sign and four digits take the last six characters.
      EXPECT_EQ(Line[2], '.');
      EXPECT_EQ(Line[Width - 6], 'E');
    }
  }
}

// Precision -2 prints 18 significant digits, more than the 17 a double needs to read back
// unchanged. The loaded data therefore match bit for bit, -0.0, the smallest subnormal and the
// largest finite value included.
TEST(TVectorText, RoundTripInScientific26IsExact) {
  nuvtest::TempDir Dir;
  TVector V;
  V.Resize(2000);
  RandSeed(17);
  V.FillRandomGauss(0, 1e10);
  V.SetElem(1, -0.0);
  V.SetElem(2, std::numeric_limits<double>::denorm_min());
  V.SetElem(3, std::numeric_limits<double>::max());
  ASSERT_TRUE(V.StoreOnFile(1, V.NrOfElem(), -2, Dir.File("r.txt")));
  TVector W;
  ASSERT_TRUE(W.LoadFromFile(Dir.File("r.txt"), true));
  EXPECT_EQ(W.CRCofData(), V.CRCofData());
}

// With Adjust, header "3 5" grows a two-element vector to 5. Elements 1 and 2 keep their values,
// and 7, 8 and 9 fill 3..5.
TEST(TVectorText, HeaderThreeFive) {
  nuvtest::TempDir Dir;
  nuvtest::WriteBytes(Dir.File("h.txt"), "3 5\r\n7\r\n8\r\n9\r\n");
  TVector V;
  SetValues(V, {1, 2});
  TChangeCounter C(V);
  EXPECT_TRUE(V.LoadFromFile(Dir.File("h.txt"), true));
  EXPECT_EQ(Elems(V), (std::vector<double>{1, 2, 7, 8, 9}));
  EXPECT_EQ(C.Count, 1 + 3 + 1);  // resize, three elements, end
}

TEST(TVectorText, LoadRules) {
  struct Case {
    const char* What;
    const char* Bytes;
    bool Adjust;
    bool WantResult;
    std::vector<double> Want;  // vector (10, 20, 30) before the load
    int WantEvents;
  };
  // Each token takes the next position whether or not it parses, so "abc" and "4x" leave their
  // elements unchanged. Line breaks do not matter, and tabs separate like spaces. A header that is
  // not two integers fails before any event. In "hostile low" every value falls below position 1,
  // so only the resize to 2 and the end event fire.
  const Case Cases[] = {
      {"garbage tokens", "1 3\r\n1.0\r\nabc\r\n3e0\r\n", false, true, {1, 20, 3}, 3},
      {"token glued to text", "1 3 4x 5 6", false, true, {10, 5, 6}, 3},
      {"fewer values", "1 3\n-1\n", false, true, {-1, 20, 30}, 2},
      {"one line, tabs", "2\t3\t8\t9", false, true, {10, 8, 9}, 3},
      {"LastElem beyond N", "1 4\r\n1\r\n2\r\n3\r\n4\r\n", false, false, {10, 20, 30}, 1},
      {"below 1 skipped", "-1 2\r\n1 2 3 4", false, true, {3, 4, 30}, 3},
      {"shrink", "1 2\r\n5 6", true, true, {5, 6}, 4},
      {"reversed header", "3 1\r\n5 6", true, true, {10}, 2},  // resized to LastElem, no values
      {"bad header", "x y\r\n1 2", false, false, {10, 20, 30}, 0},
      {"half header", "1", false, false, {10, 20, 30}, 0},
      {"real header", "1.0 3\r\n1 2 3", false, false, {10, 20, 30}, 0},
      {"empty file", "", false, false, {10, 20, 30}, 0},
      {"hostile size", "1 2147483647\r\n1 2 3", true, false, {10, 20, 30}, 1},
      {"hostile low", "-2147483648 2\r\n1 2 3", true, true, {10, 20}, 2},
  };
  nuvtest::TempDir Dir;
  for (const Case& K : Cases) {
    nuvtest::WriteBytes(Dir.File("l.txt"), K.Bytes);
    TVector V;
    SetValues(V, {10, 20, 30});
    TChangeCounter C(V);
    EXPECT_EQ(V.LoadFromFile(Dir.File("l.txt"), K.Adjust), K.WantResult) << K.What;
    EXPECT_EQ(Elems(V), K.Want) << K.What;
    EXPECT_EQ(C.Count, K.WantEvents) << K.What;
  }
  TVector V;
  TChangeCounter C(V);
  // A missing file fails before any event.
  EXPECT_FALSE(V.LoadFromFile(Dir.File("missing.txt"), true));
  EXPECT_EQ(C.Count, 0);
}

TEST(TVectorText, AutoDetect) {
  struct Case {
    const char* What;
    const char* Bytes;
    bool Adjust;
    std::vector<double> Want;  // vector (10, 20, 30) before the load
  };
  // AutoDetect reads no header. In "blank and text lines not counted" three lines hold a number,
  // so the size is 3, and the tokens 1.5, abc and 2 take positions 1..3, with abc leaving 20 in
  // place. Without Adjust the size stays 3 and only the first three values are read, and with no
  // digits at all the size is kept.
  const Case Cases[] = {
      {"one per line", "1.5\r\n-2\r\n3e2\r\n4\r\n", true, {1.5, -2, 300, 4}},
      {"blank and text lines not counted", "1.5\r\n\r\n  \r\nabc\r\n2 3\r\n-4e1\n", true, {1.5, 20, 2}},
      {"no adjust", "1\n2\n3\n4\n5\n", false, {1, 2, 3}},
      {"fewer values", "7\n", false, {7, 20, 30}},
      {"no digits: size kept", "x\r\ny\r\n", true, {10, 20, 30}},
      {"empty", "", true, {10, 20, 30}},
  };
  nuvtest::TempDir Dir;
  for (const Case& K : Cases) {
    nuvtest::WriteBytes(Dir.File("a.txt"), K.Bytes);
    TVector V;
    SetValues(V, {10, 20, 30});
    TChangeCounter C(V);
    EXPECT_TRUE(V.LoadFromFile(Dir.File("a.txt"), K.Adjust, true)) << K.What;
    EXPECT_EQ(Elems(V), K.Want) << K.What;
    // At least one event fires even when nothing is loaded.
    EXPECT_GE(C.Count, 1) << K.What;
  }
  TVector V;
  EXPECT_FALSE(V.LoadFromFile(Dir.File("missing.txt"), true, true));
  // AutoDetect false is the header form.
  nuvtest::WriteBytes(Dir.File("h.txt"), "1 2\r\n5\r\n6\r\n");
  EXPECT_TRUE(V.LoadFromFile(Dir.File("h.txt"), true, false));
  EXPECT_EQ(Elems(V), (std::vector<double>{5, 6}));
}

}  // namespace
}  // namespace nuv
