/*
 * Writes and reads the 10-byte extended value and the 4-byte integer in little-endian byte order.
 * Overloads taking a pointer forward to the reference forms. Readers report a short read through
 * EndOfStream and then return 0.
 */
#include "nuv/base/StreamHelpers.h"

namespace nuv {

void WriteExtendedToStream(TStream& OutStream, Extended Value) {
  uint8_t Bytes[10];
  EncodeExtended(Value, Bytes);
  OutStream.WriteBuffer(Bytes, 10);
}

Extended ReadExtendedFromStream(TStream& InStream, bool& EndOfStream) {
  uint8_t Bytes[10];
  // A read of fewer than 10 bytes returns 0 without decoding the partial bytes.
  EndOfStream = InStream.Read(Bytes, 10) != 10;
  return EndOfStream ? 0 : DecodeExtended(Bytes);
}

void WriteLongintToStream(TStream& OutStream, int32_t Value) {
  const uint32_t U = static_cast<uint32_t>(Value);
  // Byte 0 holds the lowest eight bits, so -2 (0xFFFFFFFE) is written as FE FF FF FF.
  const uint8_t Bytes[4] = {static_cast<uint8_t>(U), static_cast<uint8_t>(U >> 8),
                            static_cast<uint8_t>(U >> 16), static_cast<uint8_t>(U >> 24)};
  OutStream.WriteBuffer(Bytes, 4);
}

int32_t ReadLongintFromStream(TStream& InStream, bool& EndOfStream) {
  uint8_t B[4];
  EndOfStream = InStream.Read(B, 4) != 4;
  if (EndOfStream) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(B[0]) | (static_cast<uint32_t>(B[1]) << 8) |
                              (static_cast<uint32_t>(B[2]) << 16) | (static_cast<uint32_t>(B[3]) << 24));
}

void WriteExtendedToStream(TStream* OutStream, Extended Value) {
  if (OutStream != nullptr) WriteExtendedToStream(*OutStream, Value);
}

Extended ReadExtendedFromStream(TStream* InStream, bool& EndOfStream) {
  // EndOfStream starts as true so that a null stream reports the end; the reference form
  // overwrites it when a stream is given.
  EndOfStream = true;
  return InStream != nullptr ? ReadExtendedFromStream(*InStream, EndOfStream) : 0;
}

void WriteLongintToStream(TStream* OutStream, int32_t Value) {
  if (OutStream != nullptr) WriteLongintToStream(*OutStream, Value);
}

int32_t ReadLongintFromStream(TStream* InStream, bool& EndOfStream) {
  // As above, EndOfStream stays true only for a null stream.
  EndOfStream = true;
  return InStream != nullptr ? ReadLongintFromStream(*InStream, EndOfStream) : 0;
}

}  // namespace nuv
