// File: nuv/platform/Streams.h
// Byte streams: the abstract TStream, the growable in-memory TMemoryStream and the
// buffered file-backed TFileStream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "nuv/platform/Exceptions.h"
#include "nuv/platform/TObject.h"

namespace nuv {

// Origin of TStream::Seek: the start, the current position or the end of the stream.
enum class TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

// Raised by ReadBuffer/WriteBuffer when a stream cannot deliver or take all bytes.
class NUV_API EStreamError : public EInOutError {
 public:
  using EInOutError::EInOutError;
};

// A sequence of bytes with a position: the interface of memory and file streams.
class NUV_API TStream : public TObject {
 public:
  std::string ClassName() const override { return "TStream"; }

  // Reads up to Count bytes into Buffer at the current position; returns the number
  // of bytes read (fewer at the end of the stream, 0 for Count <= 0).
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  // Writes Count bytes at the current position; returns the number written.
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // Moves the position; returns the new position. Positions below 0 become 0.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  // The length of the stream in bytes.
  virtual int64_t Size() const = 0;
  // Truncates or extends the stream (new bytes are 0); the position is kept but
  // never beyond the new end.
  virtual void SetSize(int64_t NewSize) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }
  // Bytes between the position and the end.
  int64_t Remaining() { return Size() - Position(); }

  // All-or-nothing variants: EStreamError "Stream read error" / "Stream write error".
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  // Copies Count bytes (0: the whole of Source from its start) from Source; returns the count.
  int64_t CopyFrom(TStream& Source, int64_t Count);
};

// A stream held in memory; it grows as it is written.
class NUV_API TMemoryStream : public TStream {
 public:
  std::string ClassName() const override { return "TMemoryStream"; }

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() const override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t NewSize) override;

  // Empties the stream (size and position 0).
  void Clear();
  // The bytes of the stream.
  const uint8_t* Memory() const { return FData.data(); }
  uint8_t* Memory() { return FData.data(); }
  // Whole-stream file copies; false when the file cannot be written or read.
  bool SaveToFile(const std::string& FileName) const;
  bool LoadFromFile(const std::string& FileName);

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// File open modes of TFileStream.
enum class TFileMode : uint8_t {
  fmCreate,         // create or truncate, read and write
  fmOpenRead,       // existing file, read only
  fmOpenWrite,      // existing file, write only
  fmOpenReadWrite   // existing file, read and write
};

// A stream on a file, opened by the constructor and closed by the destructor.
class NUV_API TFileStream : public TStream {
 public:
  // Opens FileName; raises EInOutError "Cannot open file "<name>"" when that fails.
  TFileStream(const std::string& FileName, TFileMode Mode);
  ~TFileStream() override;
  std::string ClassName() const override { return "TFileStream"; }

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() const override;
  void SetSize(int64_t NewSize) override;

  const std::string& FileName() const { return FFileName; }

 private:
  // C streams need a positioning call between a read and a following write (and
  // vice versa); the last direction is remembered to insert one.
  enum class TLastOp : uint8_t { None, Read, Write };
  void SwitchTo(TLastOp Op);

  std::FILE* FFile = nullptr;
  std::string FFileName;
  std::vector<char> FBuffer;
  TLastOp FLastOp = TLastOp::None;
};

}  // namespace nuv
