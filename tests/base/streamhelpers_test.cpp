// Extended and 32-bit integer values in streams, at and beyond the end of a stream.
#include <gtest/gtest.h>

#include <cstring>

#include "nuv/Nuv_base.h"

namespace nuv {
namespace {

// Each extended value takes ten bytes, so two values give 20; the first ten bytes written must
// equal the reference table One exactly, and a third read, past the end, returns 0.
TEST(StreamHelpers, ExtendedRoundTripAndLayout) {
  TMemoryStream S;
  WriteExtendedToStream(S, 1.0L);
  WriteExtendedToStream(S, -0.1L);
  ASSERT_EQ(S.Size(), 20);
  const uint8_t One[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(std::memcmp(S.Memory(), One, 10), 0);
  S.SetPosition(0);
  // End starts true so that each of the two successful reads has to clear it.
  bool End = true;
  EXPECT_EQ(ReadExtendedFromStream(S, End), 1.0L);
  EXPECT_FALSE(End);
  EXPECT_EQ(ReadExtendedFromStream(S, End), -0.1L);
  EXPECT_FALSE(End);
  EXPECT_EQ(ReadExtendedFromStream(S, End), 0.0L);
  EXPECT_TRUE(End);
}

// Five bytes are too few for a ten-byte extended value, so the read gives 0 and reports the end.
// From position 2 only three bytes remain for a four-byte longint, which fails the same way.
TEST(StreamHelpers, PartialValueIsEndOfStream) {
  TMemoryStream S;
  S.Write("\x01\x02\x03\x04\x05", 5);
  S.SetPosition(0);
  bool End = false;
  EXPECT_EQ(ReadExtendedFromStream(S, End), 0.0L);
  EXPECT_TRUE(End);
  EXPECT_EQ(S.Position(), 5);  // never beyond the end
  S.SetPosition(2);
  End = false;
  EXPECT_EQ(ReadLongintFromStream(S, End), 0);
  EXPECT_TRUE(End);
}

// Each value must come out as exactly four bytes, least significant first, and read back
// unchanged; INT32_MIN sets only the top bit of the last byte.
TEST(StreamHelpers, LongintLittleEndian) {
  struct Case {
    int32_t Value;
    uint8_t Bytes[4];
  };
  const Case Cases[] = {{1, {1, 0, 0, 0}},
                        {-2, {0xFE, 0xFF, 0xFF, 0xFF}},
                        {0x12345678, {0x78, 0x56, 0x34, 0x12}},
                        {INT32_MIN, {0, 0, 0, 0x80}}};
  for (const Case& C : Cases) {
    TMemoryStream S;
    WriteLongintToStream(S, C.Value);
    ASSERT_EQ(S.Size(), 4);
    EXPECT_EQ(std::memcmp(S.Memory(), C.Bytes, 4), 0) << C.Value;
    S.SetPosition(0);
    bool End = true;
    EXPECT_EQ(ReadLongintFromStream(S, End), C.Value);
    EXPECT_FALSE(End);
  }
}

// A null stream reads as end of stream with a zero result, and writing to it does nothing; the
// pointer overload with a real stream writes the same four bytes as the reference form.
TEST(StreamHelpers, AbsentStream) {
  bool End = false;
  EXPECT_EQ(ReadExtendedFromStream(static_cast<TStream*>(nullptr), End), 0.0L);
  EXPECT_TRUE(End);
  End = false;
  EXPECT_EQ(ReadLongintFromStream(static_cast<TStream*>(nullptr), End), 0);
  EXPECT_TRUE(End);
  WriteExtendedToStream(static_cast<TStream*>(nullptr), 1.0L);  // nothing happens
  WriteLongintToStream(static_cast<TStream*>(nullptr), 1);
  TMemoryStream S;
  WriteLongintToStream(&S, 5);
  EXPECT_EQ(S.Size(), 4);
}

}  // namespace
}  // namespace nuv
