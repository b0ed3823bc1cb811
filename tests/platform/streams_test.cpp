// Memory and file streams: reading, writing, seeking, sizes, failures.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "nuv/Nuv_platform.h"
#include "platform/TempDir.h"

namespace nuv {
namespace {

TEST(MemoryStream, WriteSeekRead) {
  TMemoryStream S;
  EXPECT_EQ(S.Size(), 0);
  EXPECT_EQ(S.Write("abcdef", 6), 6);
  EXPECT_EQ(S.Position(), 6);
  // Seek returns the new position: 6 - 4 = 2.
  EXPECT_EQ(S.Seek(-4, TSeekOrigin::soEnd), 2);
  char Buf[8] = {};
  EXPECT_EQ(S.Read(Buf, 8), 4);  // only what is left
  EXPECT_STREQ(Buf, "cdef");
  EXPECT_EQ(S.Read(Buf, 1), 0);  // at the end
  EXPECT_EQ(S.Remaining(), 0);
  // A seek before the start stops at 0.
  EXPECT_EQ(S.Seek(-100, TSeekOrigin::soCurrent), 0);  // clamped at the start
  EXPECT_EQ(S.Read(Buf, 0), 0);
  // A count of zero or less reads nothing.
  EXPECT_EQ(S.Read(Buf, -3), 0);
}

TEST(MemoryStream, WriteBeyondEndZeroFills) {
  TMemoryStream S;
  S.Write("ab", 2);
  // Seeking past the end and then writing fills the gap with zero bytes; a size of 2 plus a seek
  // to 5 and one byte gives a size of 6.
  S.Seek(5, TSeekOrigin::soBeginning);
  S.Write("z", 1);
  ASSERT_EQ(S.Size(), 6);
  EXPECT_EQ(std::memcmp(S.Memory(), "ab\0\0\0z", 6), 0);
}

TEST(MemoryStream, HugeSeekSaturatesAndWritesNothing) {
  TMemoryStream S;
  S.Write("abc", 3);
  const int64_t Max = std::numeric_limits<int64_t>::max();
  // Seek saturates at the int64 maximum rather than overflowing.
  EXPECT_EQ(S.Seek(Max, TSeekOrigin::soCurrent), Max);
  EXPECT_EQ(S.Seek(Max, TSeekOrigin::soEnd), Max);
  // At a position that far out, Write writes nothing and returns 0 instead of throwing, and Size
  // stays 3.
  EXPECT_EQ(S.Write("x", 1), 0);
  EXPECT_EQ(S.Size(), 3);
  char C;
  EXPECT_EQ(S.Read(&C, 1), 0);
  // WriteBuffer, unlike Write, throws when it cannot write every byte.
  EXPECT_THROW(S.WriteBuffer("x", 1), EStreamError);
}

TEST(MemoryStream, ReadBufferAllOrNothing) {
  TMemoryStream S;
  S.Write("abc", 3);
  S.SetPosition(0);
  char Buf[4];
  try {
    // Only 3 bytes are available, so asking for 4 throws instead of returning a short read.
    S.ReadBuffer(Buf, 4);
    ADD_FAILURE();
  } catch (const EStreamError& E) {
    EXPECT_EQ(E.Message(), "Stream read error");
  }
}

TEST(MemoryStream, SetSizeClampsPosition) {
  TMemoryStream S;
  S.Write("abcdef", 6);
  S.SetSize(2);
  EXPECT_EQ(S.Size(), 2);
  // Shrinking the stream below the position moves the position to the new end.
  EXPECT_EQ(S.Position(), 2);
  S.SetSize(4);
  // Growing the stream fills the new bytes with zeros.
  EXPECT_EQ(std::memcmp(S.Memory(), "ab\0\0", 4), 0);
  S.Clear();
  EXPECT_EQ(S.Size(), 0);
  EXPECT_EQ(S.Position(), 0);
}

TEST(MemoryStream, CopyFromWholeSource) {
  TMemoryStream A, B;
  A.Write("hello", 5);
  B.Write(">", 1);
  // The copy is written at B's position 1, after the ">".
  EXPECT_EQ(B.CopyFrom(A, 0), 5);  // 0: the whole source from its start
  ASSERT_EQ(B.Size(), 6);
  EXPECT_EQ(std::memcmp(B.Memory(), ">hello", 6), 0);
}

TEST(MemoryStream, FileRoundTrip) {
  nuvtest::TempDir Dir;
  TMemoryStream A;
  A.Write("\x00\x01\xff", 3);
  ASSERT_TRUE(A.SaveToFile(Dir.File("m.bin")));
  TMemoryStream B;
  ASSERT_TRUE(B.LoadFromFile(Dir.File("m.bin")));
  ASSERT_EQ(B.Size(), 3);
  EXPECT_EQ(std::memcmp(B.Memory(), "\x00\x01\xff", 3), 0);
  EXPECT_FALSE(B.LoadFromFile(Dir.File("missing.bin")));
  // A failed load leaves the earlier content in place.
  EXPECT_EQ(B.Size(), 3);  // unchanged after the failure
  // A missing directory gives false rather than an exception.
  EXPECT_FALSE(A.SaveToFile(Dir.File("no/such/dir/m.bin")));
}

TEST(FileStream, CreateWriteReadSeek) {
  nuvtest::TempDir Dir;
  const std::string Name = Dir.File("f.bin");
  {
    TFileStream F(Name, TFileMode::fmCreate);
    EXPECT_EQ(F.Write("0123456789", 10), 10);
    EXPECT_EQ(F.Size(), 10);
    EXPECT_EQ(F.Position(), 10);  // Size() keeps the position
    F.SetPosition(3);
    char Buf[4] = {};
    EXPECT_EQ(F.Read(Buf, 3), 3);
    EXPECT_STREQ(Buf, "345");
    // A write right after a read (no explicit seek) lands at the position.
    EXPECT_EQ(F.Write("xy", 2), 2);
    char C = 0;
    EXPECT_EQ(F.Read(&C, 1), 1);  // and a read right after a write
    // After "345" the position is 6. "xy" overwrites bytes 6 and 7, so the next read returns byte
    // 8, '8'.
    EXPECT_EQ(C, '8');
    // Truncates the file; the end of the block closes it, so ReadBytes sees "0123".
    F.SetSize(4);
    EXPECT_EQ(F.Size(), 4);
    EXPECT_EQ(F.Position(), 4);
  }
  EXPECT_EQ(nuvtest::ReadBytes(Name), "0123");
  TFileStream R(Name, TFileMode::fmOpenRead);
  EXPECT_EQ(R.Size(), 4);
  EXPECT_EQ(R.Seek(-2, TSeekOrigin::soEnd), 2);
  char Buf[8] = {};
  EXPECT_EQ(R.Read(Buf, 8), 2);
  EXPECT_STREQ(Buf, "23");
  // A read-only stream returns 0 from Write rather than throwing.
  EXPECT_EQ(R.Write("z", 1), 0);  // read-only
}

TEST(FileStream, MissingFileRaises) {
  nuvtest::TempDir Dir;
  const std::string Name = Dir.File("none.bin");
  try {
    TFileStream F(Name, TFileMode::fmOpenRead);
    ADD_FAILURE();
  } catch (const EInOutError& E) {
    // The message quotes the full path.
    EXPECT_EQ(E.Message(), "Cannot open file \"" + Name + "\"");
  }
  // Opening for reading and writing also needs an existing file.
  EXPECT_THROW(TFileStream(Name, TFileMode::fmOpenReadWrite), EInOutError);
}

}  // namespace
}  // namespace nuv
