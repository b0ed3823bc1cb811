// File: nuv/matrix/MatBinary.h
// Module-internal pieces of the binary formats of the matrix classes: little-endian
// 32-bit integers and doubles, and the header block of the block file written by
// TMat4D (and, for one layer and one time slot, by TMatrix). Not exported.
//
// Block file: 4096-byte blocks. Block 0 is the header: columns, rows, layers and time
// slots as little-endian int32 at offsets 0, 4, 8 and 12; the identifier's length L
// (0..255) at 16 and its L bytes from 17; the rest zero when written and ignored when
// read. Blocks 1, 2, ... hold little-endian doubles, 512 per block; the last block is
// written in full (zeros after the last value) and there is at least one data block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nuv {

inline constexpr size_t kMatBlockSize = 4096;
inline constexpr size_t kMatBlockValues = kMatBlockSize / sizeof(double);
inline constexpr size_t kMatBlockMaxIDLength = 255;

void PutLE32(uint8_t* P, int32_t V);
int32_t GetLE32(const uint8_t* P);

// Converts N doubles in place between the host's order and the file's little-endian
// order (the same operation both ways; nothing on a little-endian host).
void SwapToLittleEndian(double* P, size_t N);

struct TMatBlockHeader {
  int32_t NumX = 0;
  int32_t NumY = 0;
  int32_t NumZ = 0;
  int32_t NumT = 0;
  std::string DataID;
};

// Writes the header block (kMatBlockSize bytes) of H; the identifier is cut to 255 bytes.
void EncodeMatBlockHeader(const TMatBlockHeader& H, uint8_t* Block);
// Reads the header block of kMatBlockSize bytes.
void DecodeMatBlockHeader(const uint8_t* Block, TMatBlockHeader& H);

}  // namespace nuv
