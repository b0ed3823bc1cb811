/*
 * Computes the reflected CRC-32 one byte at a time from a table built at compile time. It also
 * runs one independent register per byte position of an element, and those lane registers are then
 * complemented and written as hex. Callers own the registers and choose their start value.
 */
#include "nuv/base/Crc32.h"

#include <array>

#include "nuv/base/HexDigits.h"

namespace nuv {

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> Table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t C = i;
    // There are eight reflected shift steps per byte value; whenever the low bit is set, the
    // polynomial is xored in after the shift.
    for (int k = 0; k < 8; ++k) C = (C & 1) ? (0xEDB88320u ^ (C >> 1)) : (C >> 1);
    Table[i] = C;
  }
  return Table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

inline uint32_t Step(uint32_t Crc, uint8_t Byte) { return kCrcTable[(Crc ^ Byte) & 0xFF] ^ (Crc >> 8); }

template <size_t N>
void FeedFixed(const uint8_t* P, size_t NElem, uint32_t* Lanes) {
  uint32_t L[N];
  for (size_t j = 0; j < N; ++j) L[j] = Lanes[j];
  for (size_t k = 0; k < NElem; ++k, P += N)
    for (size_t j = 0; j < N; ++j) L[j] = Step(L[j], P[j]);
  for (size_t j = 0; j < N; ++j) Lanes[j] = L[j];
}

}  // namespace

uint32_t CalcNextCRC32(uint8_t InByte, uint32_t& CRC32) {
  CRC32 = Step(CRC32, InByte);
  return CRC32;
}

void FeedCRC32Lanes(const void* Data, size_t NElem, size_t ElemSize, uint32_t* Lanes) {
  const auto* P = static_cast<const uint8_t*>(Data);
  switch (ElemSize) {
    case 8: FeedFixed<8>(P, NElem, Lanes); return;
    case 4: FeedFixed<4>(P, NElem, Lanes); return;
    default:
      for (size_t k = 0; k < NElem; ++k, P += ElemSize)
        for (size_t j = 0; j < ElemSize; ++j) Lanes[j] = Step(Lanes[j], P[j]);
  }
}

std::string CRC32LanesToString(const uint32_t* Lanes, size_t NLanes) {
  std::string Text(NLanes * 8, '0');
  for (size_t j = 0; j < NLanes; ++j) {
    const uint32_t V = ~Lanes[j];
    // Digit d takes the nibble at bits 31-4d down to 28-4d, so the high nibble comes first:
    // 0xCBF43926 gives "CBF43926".
    for (int d = 0; d < 8; ++d) Text[j * 8 + static_cast<size_t>(d)] = hex::kDigits[(V >> (28 - 4 * d)) & 0xF];
  }
  return Text;
}

}  // namespace nuv
