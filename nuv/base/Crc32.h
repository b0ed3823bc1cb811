// File: nuv/base/Crc32.h
// CRC-32 with the reflected polynomial EDB88320 (the zlib/PNG CRC): the one-byte
// step, and the multi-lane check sums of the containers (one register per byte
// position of an element, written as 8-digit upper-case hexadecimal groups).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "nuv/platform/export.h"

namespace nuv {

// Advances the CRC register CRC32 by one byte, in place, and returns the new value.
// Start at 0xFFFFFFFF and complement the end: "123456789" gives CBF43926.
NUV_API uint32_t CalcNextCRC32(uint8_t InByte, uint32_t& CRC32);

// Feeds NElem elements of ElemSize bytes (1..16) at Data into ElemSize registers:
// byte j of every element goes into Lanes[j]. The registers are advanced in place
// (start them at 0xFFFFFFFF).
NUV_API void FeedCRC32Lanes(const void* Data, size_t NElem, size_t ElemSize, uint32_t* Lanes);

// Complements NLanes registers and concatenates them as 8 upper-case hex digits each.
NUV_API std::string CRC32LanesToString(const uint32_t* Lanes, size_t NLanes);

}  // namespace nuv
