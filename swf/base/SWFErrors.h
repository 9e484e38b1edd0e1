// The one exception hierarchy of the format library. Every failure carries a
// message meant for the user (what() is exactly that text), a kind that
// callers decide by, and, where the message names them, the file and the tag
// it is about. Callers never search the text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

enum class TSWFErrorKind {
  General,      // none of the kinds below
  NotAMovie,    // the data are no SWF movie at all
  Compressed,   // a compressed movie (CWS, ZWS) where an uncompressed one is needed
  Damaged,      // data that end early or contradict themselves
  Unsupported,  // sound data in a form that is not read or written
  TooLarge,     // beyond a limit: of the format, of a plausible size, of memory
  InputOutput,  // a file that cannot be opened, read, created or written
  ChangedOnDisk,  // a file to write over that changed since it was read
};

// The general exception: the program's own failures and those of the
// services it stands in for (files, pictures, memory).
class ESWFError : public std::runtime_error {
public:
  explicit ESWFError(const std::string& message, TSWFErrorKind kind = TSWFErrorKind::General)
      : std::runtime_error(message), FKind(kind)
  {
  }

  TSWFErrorKind Kind() const noexcept { return FKind; }
  // The file the message names; empty when it names none.
  const std::string& FileName() const noexcept { return FFileName; }
  // The index of the tag the message names (it begins with TSWfTag::Where());
  // -1 when it names none.
  int32_t TagIndex() const noexcept { return FTagIndex; }

  ESWFError& InFile(std::string fileName)
  {
    FFileName = std::move(fileName);
    return *this;
  }
  ESWFError& AtTag(int32_t tagIndex)
  {
    FTagIndex = tagIndex;
    return *this;
  }

private:
  TSWFErrorKind FKind;
  std::string FFileName;
  int32_t FTagIndex = -1;
};

// A read that would leave the block it reads from.
class ESWFReadError : public ESWFError {
public:
  explicit ESWFReadError(const std::string& message)
      : ESWFError(message, TSWFErrorKind::Damaged)
  {
  }
};

// zlib failures carry zlib's text for the return code.
class EZLibError : public ESWFError {
public:
  using ESWFError::ESWFError;
};

// Data that do not inflate are damaged data.
class EZDecompressionError : public EZLibError {
public:
  explicit EZDecompressionError(const std::string& message)
      : EZLibError(message, TSWFErrorKind::Damaged)
  {
  }
};

class EZCompressionError : public EZLibError {
public:
  using EZLibError::EZLibError;
};

// printf-style formatting for messages.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text to show for any exception: ours carry their own message; the
// standard library's out-of-memory error gets a readable one.
std::string MessageOf(const std::exception& error);

// The kind of any exception: ours say theirs; running out of memory is
// TooLarge; anything else General.
TSWFErrorKind KindOf(const std::exception& error);
