/*
 * Implements the byte streams. TStream's all-or-nothing ReadBuffer and WriteBuffer and its chunked
 * CopyFrom rest on the virtual Read, Write, Seek and Size. TMemoryStream serves these from a
 * growable byte vector and its own position, which may lie past the end, so a later Write
 * zero-fills the gap. TFileStream serves them from a C FILE with a 64 KiB buffer. It inserts a
 * positioning call whenever reading and writing alternate, and its Size and SetSize restore the
 * file position they move.
 */
#include "nuv/platform/Streams.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <sys/types.h>
#include <unistd.h>

namespace nuv {

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count > 0 && Read(Buffer, Count) != Count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count > 0 && Write(Buffer, Count) != Count) throw EStreamError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  // Count 0 rewinds Source and takes its whole size, so a source already at its end is still
  // copied from its start.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  // The chunk is at most 64 KiB, or smaller when Count is. For example, Count 100000 runs as 65536
  // then 34464 bytes. A short source read throws from ReadBuffer after the earlier chunks were
  // already written.
  std::vector<uint8_t> Chunk(static_cast<size_t>(std::min<int64_t>(Count, 1 << 16)));
  int64_t Done = 0;
  while (Done < Count) {
    const int64_t Want = std::min<int64_t>(Count - Done, static_cast<int64_t>(Chunk.size()));
    Source.ReadBuffer(Chunk.data(), Want);
    WriteBuffer(Chunk.data(), Want);
    Done += Want;
  }
  return Done;
}

// ---- TMemoryStream ----

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  // Reading at or past the end, which a Seek beyond it allows, returns 0 and leaves the position
  // where it is.
  if (Count <= 0 || FPosition >= Size()) return 0;
  const int64_t N = std::min(Count, Size() - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(N));
  FPosition += N;
  return N;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  // Refuses a write whose end would overflow int64_t, for example after a saturating Seek left the
  // position at the maximum.
  if (Count <= 0 || Count > std::numeric_limits<int64_t>::max() - FPosition) return 0;
  const int64_t End = FPosition + Count;
  // resize fills any gap between the old end and the position with zero bytes before the copy.
  if (End > Size()) {
    // A write far beyond the end that cannot be allocated writes nothing.
    try {
      // Capacity at least doubles, so a run of small appends costs amortised constant time. For
      // example, capacity 100 and End 101 reserves 200.
      if (static_cast<size_t>(End) > FData.capacity())
        FData.reserve(std::max(static_cast<size_t>(End), FData.capacity() * 2));
      FData.resize(static_cast<size_t>(End));
    } catch (const std::exception&) {
      return 0;
    }
  }
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = End;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t Base = 0;
  if (Origin == TSeekOrigin::soCurrent) Base = FPosition;
  if (Origin == TSeekOrigin::soEnd) Base = Size();
  // Saturating sum: Base is never negative, so only the upper end can overflow.
  if (Offset > std::numeric_limits<int64_t>::max() - Base)
    FPosition = std::numeric_limits<int64_t>::max();
  else
    FPosition = std::max<int64_t>(0, Base + Offset);
  return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  // A negative size empties the stream; clamping the position keeps Position <= Size.
  FData.resize(static_cast<size_t>(std::max<int64_t>(0, NewSize)));
  FPosition = std::min(FPosition, Size());
}

void TMemoryStream::Clear() {
  FData.clear();
  // clear alone keeps the allocation; shrink_to_fit releases it.
  FData.shrink_to_fit();
  FPosition = 0;
}

bool TMemoryStream::SaveToFile(const std::string& FileName) const {
  std::FILE* F = std::fopen(FileName.c_str(), "wb");
  if (F == nullptr) return false;
  const bool Ok = std::fwrite(FData.data(), 1, FData.size(), F) == FData.size();
  return std::fclose(F) == 0 && Ok;
}

bool TMemoryStream::LoadFromFile(const std::string& FileName) {
  try {
    TFileStream F(FileName, TFileMode::fmOpenRead);
    // Reads into a temporary, so a short read leaves the stream's contents and position untouched.
    std::vector<uint8_t> Data(static_cast<size_t>(F.Size()));
    if (F.Read(Data.data(), F.Size()) != F.Size()) return false;
    FData = std::move(Data);
    FPosition = 0;
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// ---- TFileStream ----

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : FFileName(FileName) {
  const char* ModeText = "rb";
  switch (Mode) {
    case TFileMode::fmCreate: ModeText = "w+b"; break;
    case TFileMode::fmOpenRead: ModeText = "rb"; break;
    // fmOpenWrite also opens with "r+b", so the file must already exist and stays readable.
    case TFileMode::fmOpenWrite: ModeText = "r+b"; break;
    case TFileMode::fmOpenReadWrite: ModeText = "r+b"; break;
  }
  FFile = std::fopen(FileName.c_str(), ModeText);
  if (FFile == nullptr) throw EInOutError("Cannot open file \"" + FileName + "\"");
  FBuffer.resize(1 << 16);
  // The destructor's fclose runs before the members are destroyed, so FBuffer outlives every use
  // the FILE makes of it.
  std::setvbuf(FFile, FBuffer.data(), _IOFBF, FBuffer.size());
}

TFileStream::~TFileStream() {
  if (FFile != nullptr) std::fclose(FFile);
}

void TFileStream::SwitchTo(TLastOp Op) {
  // Switching between output and input needs a positioning call on a C stream; a zero seek from
  // the current position is one and does not move the position.
  if (FLastOp != TLastOp::None && FLastOp != Op) fseeko(FFile, 0, SEEK_CUR);
  FLastOp = Op;
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  SwitchTo(TLastOp::Read);
  return static_cast<int64_t>(std::fread(Buffer, 1, static_cast<size_t>(Count), FFile));
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  SwitchTo(TLastOp::Write);
  return static_cast<int64_t>(std::fwrite(Buffer, 1, static_cast<size_t>(Count), FFile));
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int Whence = SEEK_SET;
  if (Origin == TSeekOrigin::soCurrent) Whence = SEEK_CUR;
  if (Origin == TSeekOrigin::soEnd) Whence = SEEK_END;
  // Position() arrives here; answering with ftello avoids a real seek on every query.
  if (Origin == TSeekOrigin::soCurrent && Offset == 0) return ftello(FFile);
  // A failed seek, for example to a negative offset, puts the position at 0, as the interface
  // requires for positions below 0.
  if (fseeko(FFile, static_cast<off_t>(Offset), Whence) != 0) fseeko(FFile, 0, SEEK_SET);
  return ftello(FFile);
}

int64_t TFileStream::Size() const {
  // Size moves the FILE to the end to measure it and then back, so the position is unchanged
  // afterwards.
  const off_t Here = ftello(FFile);
  fseeko(FFile, 0, SEEK_END);
  const off_t End = ftello(FFile);
  fseeko(FFile, Here, SEEK_SET);
  return End;
}

void TFileStream::SetSize(int64_t NewSize) {
  // Flushing first makes buffered writes land before the truncation rather than after it.
  std::fflush(FFile);
  const off_t Here = ftello(FFile);
  if (ftruncate(fileno(FFile), static_cast<off_t>(std::max<int64_t>(0, NewSize))) != 0)
    throw EInOutError("Cannot resize file \"" + FFileName + "\"");
  // The position is clamped to the new end: at 500, SetSize(100) leaves it at 100.
  fseeko(FFile, std::min<off_t>(Here, static_cast<off_t>(NewSize)), SEEK_SET);
}

}  // namespace nuv
