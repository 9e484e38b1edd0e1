// Byte sinks and the in-memory stream that new tag bodies are built in.
#pragma once

#include "base/FileIdentity.h"

#include <cstddef>
#include <sys/stat.h>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Anything records can be written to.
class TStream {
public:
  virtual ~TStream() = default;
  virtual void Write(const void* buffer, size_t count) = 0;

  void Write(std::span<const uint8_t> bytes) { Write(bytes.data(), bytes.size()); }
  void WriteByte(uint8_t value) { Write(&value, 1); }
  void WriteWord(uint16_t value);   // little-endian
  void WriteDWord(uint32_t value);  // little-endian
};

// A growable block of bytes with a position, as used to assemble a body.
class TMemoryStream : public TStream {
public:
  using TStream::Write;
  void Write(const void* buffer, size_t count) override;
  // Copies up to count bytes from the position on; returns how many it took.
  size_t Read(void* buffer, size_t count);

  size_t Size() const { return FBytes.size(); }
  size_t Position() const { return FPosition; }
  void SetPosition(size_t position);
  void Clear();

  const std::vector<uint8_t>& Bytes() const { return FBytes; }
  std::vector<uint8_t> TakeBytes();

private:
  std::vector<uint8_t> FBytes;
  size_t FPosition = 0;
};

// Anything bytes can be read from, front to back: a file, a block in memory.
class TByteSource {
public:
  virtual ~TByteSource() = default;
  // Reads up to count bytes; fewer only at the end of the data.
  virtual size_t Read(void* buffer, size_t count) = 0;
};

// A block in memory as a source; the block must outlive it.
class TBlockSource : public TByteSource {
public:
  explicit TBlockSource(std::span<const uint8_t> block) : FBlock(block) {}
  size_t Read(void* buffer, size_t count) override;

private:
  std::span<const uint8_t> FBlock;  // what is still to be read
};

// A file opened for reading; closed when it goes out of scope.
class TInputFile : public TByteSource {
public:
  explicit TInputFile(const std::string& fileName);  // fails with "Cannot open file %s"
  ~TInputFile() override;
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  uint64_t Size() const { return FSize; }
  // Which file was opened, and what it was like then.
  TFileIdentity Identity() const;
  // Reads up to count bytes; fewer only at the end of the file.
  size_t Read(void* buffer, size_t count) override;
  // The same from the given offset, wherever the last Read ended.
  size_t ReadAt(uint64_t offset, void* buffer, size_t count);

private:
  std::string FFileName;
  int FHandle = -1;
  uint64_t FSize = 0;
  struct stat FInfo {};  // as the file was when it was opened
};

// Hands out the bytes of a block in memory front to back as views, never
// beyond a limit. Every view is bounds-checked here.
class TSequentialInput {
public:
  explicit TSequentialInput(std::span<const uint8_t> block) : FBlock(block), FEnd(block.size()) {}

  uint64_t Offset() const { return FOffset; }  // of the next byte
  uint64_t Remaining() const { return FEnd - FOffset; }
  // Hand out nothing at or beyond end (clamped to the size).
  void LimitTo(uint64_t end);

  // The next count bytes, views into the block; Take also moves past them.
  std::span<const uint8_t> Peek(size_t count) const
  {
    if (count > Remaining())
      FailPeek(count);
    return FBlock.subspan(FOffset, count);
  }
  std::span<const uint8_t> Take(size_t count)
  {
    const std::span<const uint8_t> bytes = Peek(count);
    FOffset += count;
    return bytes;
  }

private:
  [[noreturn]] void FailPeek(size_t count) const;

  std::span<const uint8_t> FBlock;
  uint64_t FOffset = 0;
  uint64_t FEnd;
};

// Reads a whole file into memory.
std::vector<uint8_t> ReadFileBytes(const std::string& fileName);

// A block of bytes that are not set until they are written. Large blocks
// ask for huge pages: a movie of hundreds of megabytes then costs a few
// hundred page faults instead of tens of thousands, which take longer than
// reading the file.
std::shared_ptr<uint8_t> NewByteBlock(size_t size);

// The memory of such blocks, for containers: AllocateBlock gives memory for
// size bytes, aligned for any type, which FreeBlock takes back.
void* AllocateBlock(size_t size);
void FreeBlock(void* block) noexcept;

// An allocator of that memory: a container of millions of small values
// (the records of a movie) takes it in huge pages too.
template <class T>
struct TBlockAllocator {
  using value_type = T;
  TBlockAllocator() = default;
  template <class U>
  TBlockAllocator(const TBlockAllocator<U>&) noexcept {}
  T* allocate(size_t count) { return static_cast<T*>(AllocateBlock(count * sizeof(T))); }
  void deallocate(T* block, size_t) noexcept { FreeBlock(block); }
  friend bool operator==(const TBlockAllocator&, const TBlockAllocator&) = default;
};

// Reads at most limit bytes from the start of the file into a new block.
struct TFileBlock {
  std::shared_ptr<uint8_t> Bytes;
  size_t Size = 0;
};
TFileBlock ReadFileStart(TInputFile& file, uint64_t limit);
