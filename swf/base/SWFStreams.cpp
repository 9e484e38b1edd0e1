#include "base/SWFStreams.h"

#include "base/ByteOrder.h"
#include "base/SWFErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t WriteBufferSize = 1 << 20;
constexpr size_t ReadBufferSize = 1 << 20;

std::string FolderOf(const std::string& fileName)
{
  const size_t slash = fileName.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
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
  const size_t end = FPosition + count;
  if (end > FBytes.size())
    FBytes.resize(end);
  std::memcpy(FBytes.data() + FPosition, buffer, count);
  FPosition = end;
}

size_t TMemoryStream::Read(void* buffer, size_t count)
{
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
  return std::exchange(FBytes, {});
}

TSafeFileWriter::TSafeFileWriter(const std::string& fileName, TCommitMode mode)
    : FFileName(fileName), FMode(mode)
{
  std::string pattern = FolderOf(fileName) + "/.quorvin-save-XXXXXX";
  FHandle = ::mkstemp(pattern.data());
  if (FHandle < 0)
    throw ESWFError(Format("Cannot create file %s", fileName.c_str()), TSWFErrorKind::InputOutput).InFile(fileName);
  FTempName = pattern;
  // Keep the permissions of the file being replaced; a new file gets the
  // usual ones for the user's umask.
  struct stat existing;
  if (::stat(fileName.c_str(), &existing) == 0) {
    ::fchmod(FHandle, existing.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(FHandle, 0666 & ~mask);
  }
  FBuffer.reserve(WriteBufferSize);
}

TSafeFileWriter::~TSafeFileWriter()
{
  if (FHandle >= 0) {
    ::close(FHandle);
    ::unlink(FTempName.c_str());
  }
}

void TSafeFileWriter::Write(const void* buffer, size_t count)
{
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (FBuffer.size() + count > WriteBufferSize)
    Flush();
  if (count >= WriteBufferSize)
    WriteOut(bytes, count);
  else
    FBuffer.insert(FBuffer.end(), bytes, bytes + count);
}

void TSafeFileWriter::Flush()
{
  WriteOut(FBuffer.data(), FBuffer.size());
  FBuffer.clear();
}

void TSafeFileWriter::WriteOut(const uint8_t* bytes, size_t count)
{
  while (count > 0) {
    const ssize_t written = ::write(FHandle, bytes, count);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      FailWrite(written < 0 ? errno : ENOSPC);
    bytes += written;
    count -= static_cast<size_t>(written);
  }
}

void TSafeFileWriter::FailWrite(int error)
{
  throw ESWFError(Format("Cannot write file %s: %s", FFileName.c_str(), std::strerror(error)),
                  TSWFErrorKind::InputOutput).InFile(FFileName);
}

void TSafeFileWriter::Commit()
{
  Flush();
  if (FMode == TCommitMode::Durable && ::fsync(FHandle) != 0)
    FailWrite(errno);
  const int handle = std::exchange(FHandle, -1);
  if (::close(handle) != 0) {
    const int error = errno;
    ::unlink(FTempName.c_str());
    FailWrite(error);
  }
  if (::rename(FTempName.c_str(), FFileName.c_str()) != 0) {
    const int error = errno;
    ::unlink(FTempName.c_str());
    FailWrite(error);
  }
}

TInputFile::TInputFile(const std::string& fileName) : FFileName(fileName)
{
  FHandle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (FHandle < 0 || ::fstat(FHandle, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (FHandle >= 0)
      ::close(FHandle);
    throw ESWFError(Format("Cannot open file %s", fileName.c_str()), TSWFErrorKind::InputOutput).InFile(fileName);
  }
  FSize = static_cast<uint64_t>(info.st_size);
}

TInputFile::~TInputFile()
{
  ::close(FHandle);
}

size_t TInputFile::Read(void* buffer, size_t count)
{
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(FHandle, bytes + done, count - done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw ESWFError(Format("Cannot read file %s: %s", FFileName.c_str(), std::strerror(errno)),
                      TSWFErrorKind::InputOutput).InFile(FFileName);
    if (got == 0)
      break;
    done += static_cast<size_t>(got);
  }
  return done;
}

TSequentialInput::TSequentialInput(std::span<const uint8_t> block)
    : FBlock(block), FSize(block.size()), FEnd(block.size())
{
}

TSequentialInput::TSequentialInput(TInputFile& file)
    : FFile(&file), FSize(file.Size()), FEnd(file.Size())
{
}

void TSequentialInput::LimitTo(uint64_t end)
{
  FEnd = std::max(FOffset, std::min(end, FSize));
}

std::span<const uint8_t> TSequentialInput::Peek(size_t count)
{
  if (count > Remaining())
    throw ESWFReadError(Format("cannot read %zu bytes at offset %llu: the data end at %llu", count,
                               static_cast<unsigned long long>(FOffset),
                               static_cast<unsigned long long>(FEnd)));
  if (!FFile)
    return FBlock.subspan(FOffset, count);
  Fill(count);
  return std::span(FBuffer).subspan(FBufferStart, count);
}

std::span<const uint8_t> TSequentialInput::Take(size_t count)
{
  const std::span<const uint8_t> bytes = Peek(count);
  FOffset += count;
  if (FFile)
    FBufferStart += count;
  return bytes;
}

// Makes the buffer hold at least count bytes from FOffset on; Peek has
// checked that they lie before FEnd.
void TSequentialInput::Fill(size_t count)
{
  if (FBufferEnd - FBufferStart >= count)
    return;
  std::copy(FBuffer.begin() + FBufferStart, FBuffer.begin() + FBufferEnd, FBuffer.begin());
  FBufferEnd -= FBufferStart;
  FBufferStart = 0;
  if (FBuffer.size() < count)
    FBuffer.resize(std::max(count, ReadBufferSize));
  const size_t wanted = std::min<uint64_t>(FBuffer.size() - FBufferEnd, FEnd - FOffset - FBufferEnd);
  FBufferEnd += FFile->Read(FBuffer.data() + FBufferEnd, wanted);
  if (FBufferEnd < count)  // the file shrank while we read it
    throw ESWFError(Format("the file ended at %llu bytes while it was read",
                           static_cast<unsigned long long>(FOffset + FBufferEnd)),
                    TSWFErrorKind::InputOutput);
}

std::vector<uint8_t> ReadFileBytes(const std::string& fileName)
{
  TInputFile file(fileName);
  std::vector<uint8_t> bytes(file.Size());
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return bytes;
}
