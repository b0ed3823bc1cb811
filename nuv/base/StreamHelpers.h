// File: nuv/base/StreamHelpers.h
// Binary values in streams: the 10-byte little-endian extended value and the 4-byte
// little-endian 32-bit integer. A reader that cannot get all bytes sets EndOfStream,
// returns 0 and leaves the stream at its end; it never reads past the end.
#pragma once

#include <cstdint>

#include "nuv/platform/Runtime.h"
#include "nuv/platform/Streams.h"

namespace nuv {

// Writers and readers of the two values at the stream's position.
NUV_API void WriteExtendedToStream(TStream& OutStream, Extended Value);
NUV_API Extended ReadExtendedFromStream(TStream& InStream, bool& EndOfStream);
NUV_API void WriteLongintToStream(TStream& OutStream, int32_t Value);
NUV_API int32_t ReadLongintFromStream(TStream& InStream, bool& EndOfStream);

// Pointer forms: an absent stream writes nothing and reads as the end of the stream.
NUV_API void WriteExtendedToStream(TStream* OutStream, Extended Value);
NUV_API Extended ReadExtendedFromStream(TStream* InStream, bool& EndOfStream);
NUV_API void WriteLongintToStream(TStream* OutStream, int32_t Value);
NUV_API int32_t ReadLongintFromStream(TStream* InStream, bool& EndOfStream);

}  // namespace nuv
