/*
 * Implements byte sinks and sources: little-endian writes on any stream, a growable memory stream
 * with a position, a source over a memory block, and POSIX input that opens only regular files.
 * ReadFile-style reads go through ReadFully, which retries interrupted calls, turns other failures
 * into InputOutput errors naming the file, and stops short only at end of file. Byte blocks come
 * from AllocateBlock, which aligns large ones to 2 MiB and advises huge pages; ReadFileStart and
 * ReadFileBytes read a file into memory.
 */
#include "base/SWFStreams.h"

#include "base/ByteOrder.h"
#include "base/SWFErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Calls readSome(into, wanted, done) until count bytes are in or the file
// ends; fewer bytes come back only at the end of the file.
template <class TReadSome>
size_t ReadFully(const std::string& fileName, void* buffer, size_t count, TReadSome readSome)
{
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    // done is passed so ReadAt can compute its file offset; Read ignores it because the
    // descriptor's own position advances.
    const ssize_t got = readSome(bytes + done, count - done, done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw ESWFError(Format("Cannot read file %s: %s", fileName.c_str(), std::strerror(errno)),
                      TSWFErrorKind::InputOutput)
          .InFile(fileName);
    // A zero return is end of file; the caller gets fewer than count bytes.
    if (got == 0)
      break;
    done += static_cast<size_t>(got);
  }
  return done;
}

} // namespace

void TStream::WriteWord(uint16_t value)
{
  uint8_t bytes[2];
  PutLittleEndian(bytes, value, 2);
  Write(bytes, 2);
}

void TStream::WriteDWord(uint32_t value)
{
  uint8_t bytes[4];
  PutLittleEndian(bytes, value, 4);
  Write(bytes, 4);
}

void TMemoryStream::Write(const void* buffer, size_t count)
{
  if (count == 0)
    return;
  // A write may run past the end: at position 2 of a 5-byte stream, 4 bytes make the size 6 and
  // overwrite bytes 2 to 4.
  const size_t end = FPosition + count;
  if (end > FBytes.size())
    FBytes.resize(end);
  std::memcpy(FBytes.data() + FPosition, buffer, count);
  FPosition = end;
}

size_t TMemoryStream::Read(void* buffer, size_t count)
{
  // The position never exceeds the size, because SetPosition clamps it and Write and Read advance
  // only within the bytes, so the subtraction cannot wrap.
  const size_t taken = std::min(count, FBytes.size() - FPosition);
  if (taken > 0)
    std::memcpy(buffer, FBytes.data() + FPosition, taken);
  FPosition += taken;
  return taken;
}

void TMemoryStream::SetPosition(size_t position)
{
  FPosition = std::min(position, FBytes.size());
}

void TMemoryStream::Clear()
{
  FBytes.clear();
  FPosition = 0;
}

std::vector<uint8_t> TMemoryStream::TakeBytes()
{
  FPosition = 0;
  // The stream is left empty at position 0.
  return std::exchange(FBytes, {});
}

namespace {

// What a file that is not a regular one is, in words.
const char* NonRegularKind(mode_t mode)
{
  if (S_ISDIR(mode))
    return "a folder";
  if (S_ISFIFO(mode))
    return "a FIFO (named pipe)";
  if (S_ISSOCK(mode))
    return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "a device";
  return "no regular file";
}

} // namespace

TInputFile::TInputFile(const std::string& fileName) : FFileName(fileName)
{
  // Opened without waiting: a FIFO would otherwise block the open until
  // someone writes to it. Only regular files are read.
  FHandle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  const bool opened = FHandle >= 0;
  // The stat result counts only when the open succeeded.
  const bool stated = opened && ::fstat(FHandle, &info) == 0;
  if (!stated || !S_ISREG(info.st_mode)) {
    // errno is read before close, which could change it. A file that is not regular gets reason 0
    // and a phrase naming its kind instead.
    const int reason = stated ? 0 : errno;
    if (opened)
      ::close(FHandle);
    const std::string what = stated ? Format(": it is %s, not a regular file", NonRegularKind(info.st_mode)) : "";
    throw ESWFError(Format("Cannot open file %s%s", fileName.c_str(), what.c_str()), TSWFErrorKind::InputOutput)
        .InFile(fileName)
        .WithSystemError(reason);
  }
  ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
  // The size is taken at open, so later growth or shrinking of the file is not reflected.
  FSize = static_cast<uint64_t>(info.st_size);
  FInfo = info;
}

TFileIdentity TInputFile::Identity() const
{
  return IdentityOf(FInfo, FFileName);
}

TInputFile::~TInputFile()
{
  ::close(FHandle);
}

size_t TBlockSource::Read(void* buffer, size_t count)
{
  const size_t taken = std::min(count, FBlock.size());
  std::copy_n(FBlock.begin(), taken, static_cast<uint8_t*>(buffer));
  FBlock = FBlock.subspan(taken);
  return taken;
}

size_t TInputFile::Read(void* buffer, size_t count)
{
  return ReadFully(FFileName, buffer, count,
                   [&](uint8_t* into, size_t wanted, size_t) { return ::read(FHandle, into, wanted); });
}

size_t TInputFile::ReadAt(uint64_t offset, void* buffer, size_t count)
{
  return ReadFully(FFileName, buffer, count, [&](uint8_t* into, size_t wanted, size_t done) {
    // Adding done resumes a short read where it stopped; pread leaves the position that Read uses
    // untouched.
    return ::pread(FHandle, into, wanted, static_cast<off_t>(offset + done));
  });
}

void TSequentialInput::LimitTo(uint64_t end)
{
  // The end is clamped to the block and never set before the offset, so Remaining cannot wrap.
  // With a 100-byte block at offset 40, LimitTo(20) gives end 40 and LimitTo(500) gives end 100.
  FEnd = std::max(FOffset, std::min<uint64_t>(end, FBlock.size()));
}

void TSequentialInput::FailPeek(size_t count) const
{
  throw ESWFReadError(Format("cannot read %zu bytes at offset %llu: the data end at %llu", count,
                             static_cast<unsigned long long>(FOffset),
                             static_cast<unsigned long long>(FEnd)));
}

std::vector<uint8_t> ReadFileBytes(const std::string& fileName)
{
  TInputFile file(fileName);
  std::vector<uint8_t> bytes(file.Size());
  // If the file shrank since it was opened, the vector is cut to what was actually read.
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return bytes;
}

std::shared_ptr<uint8_t> NewByteBlock(size_t size)
{
  // The deleter is FreeBlock, because the memory comes from malloc or aligned_alloc, not from new.
  return std::shared_ptr<uint8_t>(static_cast<uint8_t*>(AllocateBlock(size)), FreeBlock);
}

void* AllocateBlock(size_t size)
{
  constexpr size_t HugePage = size_t{2} << 20;
  if (size < HugePage) {
    // At least one byte is requested, so a null result always means failure.
    void* bytes = std::malloc(std::max<size_t>(size, 1));
    if (!bytes)
      throw std::bad_alloc();
    return bytes;
  }
  // This check keeps the rounding below from overflowing.
  if (size > SIZE_MAX - HugePage)
    throw std::bad_alloc();
  // aligned_alloc needs a size that is a multiple of the alignment: 3 MiB rounds up to 4 MiB.
  const size_t rounded = (size + HugePage - 1) & ~(HugePage - 1);
  void* bytes = std::aligned_alloc(HugePage, rounded);
  if (!bytes)
    throw std::bad_alloc();
  ::madvise(bytes, rounded, MADV_HUGEPAGE);  // advice only: without it, small pages
  return bytes;
}

void FreeBlock(void* block) noexcept
{
  std::free(block);
}

TFileBlock ReadFileStart(TInputFile& file, uint64_t limit)
{
  TFileBlock block;
  block.Size = static_cast<size_t>(std::min(limit, file.Size()));
  block.Bytes = NewByteBlock(block.Size);
  // Size becomes the count actually read, which is smaller if the file shrank after it was opened.
  block.Size = file.ReadAt(0, block.Bytes.get(), block.Size);  // fewer if the file shrank
  return block;
}
