/*
 * Implements the little-endian encodings of the block file. 32-bit integers are handled byte by
 * byte. Doubles are swapped only on a big-endian host. The header block is built from a
 * TMatBlockHeader and read back into one.
 */
#include "nuv/matrix/MatBinary.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace nuv {

void PutLE32(uint8_t* P, int32_t V) {
  const auto U = static_cast<uint32_t>(V);
  // Byte k takes bits 8k..8k+7 of the unsigned value, so V = -1 writes four bytes of 255.
  for (int k = 0; k < 4; ++k) P[k] = static_cast<uint8_t>(U >> (8 * k));
}

int32_t GetLE32(const uint8_t* P) {
  uint32_t U = 0;
  for (int k = 0; k < 4; ++k) U |= static_cast<uint32_t>(P[k]) << (8 * k);
  // Casting back to signed restores negative values, so four bytes of 255 read as -1.
  return static_cast<int32_t>(U);
}

void SwapToLittleEndian(double* P, size_t N) {
  // The swapping branch is compiled only for a big-endian host; elsewhere the call does nothing.
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t k = 0; k < N; ++k) {
      uint64_t U;
      std::memcpy(&U, P + k, 8);
      U = __builtin_bswap64(U);
      std::memcpy(P + k, &U, 8);
    }
  } else {
    (void)P;
    (void)N;
  }
}

void EncodeMatBlockHeader(const TMatBlockHeader& H, uint8_t* Block) {
  // Zeroing first leaves every byte after the identifier zero, as the header layout requires.
  std::memset(Block, 0, kMatBlockSize);
  PutLE32(Block, H.NumX);
  PutLE32(Block + 4, H.NumY);
  PutLE32(Block + 8, H.NumZ);
  PutLE32(Block + 12, H.NumT);
  // A 300-byte identifier stores 255 at offset 16 and only its first 255 bytes.
  const size_t L = std::min(H.DataID.size(), kMatBlockMaxIDLength);
  Block[16] = static_cast<uint8_t>(L);
  std::memcpy(Block + 17, H.DataID.data(), L);
}

void DecodeMatBlockHeader(const uint8_t* Block, TMatBlockHeader& H) {
  H.NumX = GetLE32(Block);
  H.NumY = GetLE32(Block + 4);
  H.NumZ = GetLE32(Block + 8);
  H.NumT = GetLE32(Block + 12);
  H.DataID.assign(reinterpret_cast<const char*>(Block + 17), Block[16]);
}

}  // namespace nuv
