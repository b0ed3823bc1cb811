// CRC-32 step and multi-lane check sums.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nuv/Nuv_base.h"

namespace nuv {
namespace {

TEST(Crc32, CheckValueOf123456789) {
  // The published check value of CRC-32 (reflected polynomial EDB88320).
  uint32_t Crc = 0xFFFFFFFFu;
  for (const char C : std::string("123456789")) CalcNextCRC32(static_cast<uint8_t>(C), Crc);
  EXPECT_EQ(~Crc, 0xCBF43926u);
  uint32_t Other = 0xFFFFFFFFu;
  EXPECT_EQ(CalcNextCRC32('1', Other), Other);  // returns the advanced register
}

// Elements whose bytes all equal the digits '1'..'9' in turn: every lane then sees
// "123456789" and must hold the check value.
TEST(Crc32, EveryLaneSeesItsBytePosition) {
  for (const size_t ElemSize : {size_t{1}, size_t{3}, size_t{4}, size_t{8}, size_t{16}}) {
    std::vector<uint8_t> Data;
    for (char C = '1'; C <= '9'; ++C) Data.insert(Data.end(), ElemSize, static_cast<uint8_t>(C));
    std::vector<uint32_t> Lanes(ElemSize, 0xFFFFFFFFu);
    FeedCRC32Lanes(Data.data(), 9, ElemSize, Lanes.data());
    std::string Want;
    for (size_t j = 0; j < ElemSize; ++j) Want += "CBF43926";
    EXPECT_EQ(CRC32LanesToString(Lanes.data(), ElemSize), Want) << ElemSize;
  }
}

TEST(Crc32, LanesAreIndependent) {
  // Lane 0 gets "123456789", lane 1 only zero bytes: lane 1 must equal the CRC of nine
  // zero bytes computed byte by byte, whatever lane 0 holds.
  std::vector<uint8_t> Data;
  for (char C = '1'; C <= '9'; ++C) {
    Data.push_back(static_cast<uint8_t>(C));
    Data.push_back(0);
  }
  uint32_t Lanes[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  FeedCRC32Lanes(Data.data(), 9, 2, Lanes);
  uint32_t Zero = 0xFFFFFFFFu;
  for (int i = 0; i < 9; ++i) CalcNextCRC32(0, Zero);
  EXPECT_EQ(~Lanes[0], 0xCBF43926u);
  EXPECT_EQ(Lanes[1], Zero);
}

TEST(Crc32, LanesToStringComplementsAndFormats) {
  const uint32_t Lanes[3] = {0xFFFFFFFFu, 0x00000000u, 0x0123ABCDu};
  EXPECT_EQ(CRC32LanesToString(Lanes, 3), "00000000FFFFFFFFFEDC5432");
  EXPECT_EQ(CRC32LanesToString(Lanes, 0), "");
}

}  // namespace
}  // namespace nuv
