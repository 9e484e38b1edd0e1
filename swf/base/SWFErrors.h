// The one exception hierarchy of the format library. Every failure carries a
// message saying what went wrong, a kind that callers decide by, and the
// context it happened in as data: the file, the tag, the part of the data
// and the offset there. Whoever knows a piece of context attaches it where
// it is known (the reader of a tag's body its tag, the code that read a file
// the file's name), and what() is the user's text, composed from all of it
// by one function. Callers never search the text, nor paste into it.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

enum class TSWFErrorKind {
  General,      // none of the kinds below
  NotAMovie,    // the data are no SWF movie at all
  Compressed,   // a compressed movie (CWS, ZWS) where an uncompressed one is needed
  Damaged,      // data that end early or contradict themselves
  Unsupported,  // sound data in a form that is not read or written
  TooLarge,     // beyond a limit: of the format, of a plausible size, of memory
  InputOutput,  // a file that cannot be opened, read, created or written
  ChangedOnDisk,  // a file to write over that changed since it was read
  OverMemoryLimit,  // a movie or picture that needs more memory than the limit the user set
};

// The general exception: the program's own failures and those of the
// services it stands in for (files, pictures, memory).
//
// The user's text reads: the tag's place, the file (or the data's part, or
// both), the message, the offset, the note:
//   "tag 5 (tagDefineBitsJPEG2): not a readable PNG image: CRC error (at offset 33)"
//   "photo.bmp, pixel data: cannot read 24 bytes at offset 255: the data end at 78"
//   "tag 3 (tagDefineBits): JPEG error: Huffman table 0x00 was not defined (no JPEGTables record before ...)"
// Context once attached stays: a second file or tag attached to the same
// error is the same one seen from further out, and changes nothing.
class ESWFError : public std::exception {
public:
  explicit ESWFError(std::string message, TSWFErrorKind kind = TSWFErrorKind::General);

  // The user's text: the message with its context.
  const char* what() const noexcept override { return FText.c_str(); }
  TSWFErrorKind Kind() const noexcept { return FKind; }
  // What went wrong, without any context.
  const std::string& Message() const noexcept { return FMessage; }
  // The file the error is about; empty when there is none.
  const std::string& FileName() const noexcept { return FFileName; }
  // The index of the tag the error is about, whose place leads the text; -1
  // when there is none.
  int32_t TagIndex() const noexcept { return FTagIndex; }
  const std::string& TagPlace() const noexcept { return FTagPlace; }
  // The part of the data being read: "pixel data", "JPEG data".
  const std::string& Part() const noexcept { return FPart; }
  // Where in the data a decoder stopped, for messages that do not say so
  // themselves.
  std::optional<uint64_t> Offset() const noexcept { return FOffset; }

  // The file the message itself names ("Cannot open file photo.png"): the
  // name is data only.
  ESWFError& InFile(const std::string& fileName);
  // The file whose data were being read: the text leads with its name
  // ("photo.png: ...").
  ESWFError& FromFile(const std::string& fileName);
  // Says that the message is a reader's own about the data it was given,
  // which takes their name in front once it is known (DataFrom). Errors of
  // a part of the data (InPart) are such messages too.
  ESWFError& AboutData();
  bool IsAboutData() const noexcept { return FAboutData; }
  // The file the data came from: FromFile for a message about the data;
  // other messages (the bitmap's limits, libjpeg's numbered messages) have
  // always stood alone, and stay as they are.
  ESWFError& DataFrom(const std::string& fileName);
  // The tag the error happened in, and its place, "tag 5 (tagPlaceObject2)".
  ESWFError& AtTag(int32_t tagIndex, const std::string& place);
  // The tag the message itself names: the index is data only.
  ESWFError& AtTag(int32_t tagIndex);
  // The published name of the tag whose body the message is about
  // ("DefineBitsLossless"): "tag NAME: " leads the message where no tag's
  // place does, and is left out where one does, so that the tag is named
  // once.
  ESWFError& OfTagNamed(const std::string& name);
  ESWFError& InPart(const std::string& part);
  // Where a reader of a block was, as its context names it: the place of
  // the tag whose body it reads (AtTag), or, for tagIndex -1, the part of
  // the data (InPart).
  ESWFError& InBlock(int32_t tagIndex, const std::string& context);
  ESWFError& AtOffset(uint64_t offset);
  // Why it may have happened, after the message in parentheses.
  ESWFError& WithNote(const std::string& note);
  // The system's error number for a failed file operation, kept as data:
  // the text stays as it is, and a caller that shows errors to people may
  // add the system's reason ("No such file or directory") its own way.
  ESWFError& WithSystemError(int errorNumber);
  // 0 when the system gave no reason.
  int SystemError() const noexcept { return FSystemError; }

  // The text without the tag's place, for lines that name the tag their own way.
  std::string TextWithoutTag() const;

private:
  // The one place that makes the user's text from the message and its context.
  std::string Compose(bool withTag) const;
  void Recompose() { FText = Compose(true); }

  TSWFErrorKind FKind;
  std::string FMessage;
  std::string FFileName;
  bool FFileLeads = false;
  bool FAboutData = false;
  int32_t FTagIndex = -1;
  std::string FTagPlace;
  std::string FTagName;
  std::string FPart;
  std::optional<uint64_t> FOffset;
  std::string FNote;
  int FSystemError = 0;
  std::string FText;
};

// A read that would leave the block it reads from.
class ESWFReadError : public ESWFError {
public:
  explicit ESWFReadError(std::string message)
      : ESWFError(std::move(message), TSWFErrorKind::Damaged)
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
  explicit EZDecompressionError(std::string message)
      : EZLibError(std::move(message), TSWFErrorKind::Damaged)
  {
  }
};

class EZCompressionError : public EZLibError {
public:
  using EZLibError::EZLibError;
};

// A value read from outside data, or the error that tells why it could not
// be. Readers that meet many damaged records in one run hand their failures
// on as such values: raising each one would cost more than the reading.
template <typename T>
class TOrError {
public:
  TOrError(T value) : FValue(std::move(value)) {}
  TOrError(ESWFError error) : FError(std::move(error)) {}

  bool Ok() const { return FValue.has_value(); }
  const T& Value() const { return *FValue; }
  const ESWFError& Error() const { return *FError; }
  ESWFError& Error() { return *FError; }
  // The value, or else the error raised.
  T ValueOrRaise() &&
  {
    if (FError)
      throw std::move(*FError);
    return std::move(*FValue);
  }

private:
  std::optional<T> FValue;
  std::optional<ESWFError> FError;
};

// Run step and give what it gives; an ESWFError it raises goes on, as
// itself, from the file (FromFile), or with its data from the file
// (DataFrom).
template <typename Step>
decltype(auto) FromFile(const std::string& fileName, Step&& step)
{
  try {
    return step();
  } catch (ESWFError& error) {
    error.FromFile(fileName);
    throw;
  }
}
template <typename Step>
decltype(auto) DataFromFile(const std::string& fileName, Step&& step)
{
  try {
    return step();
  } catch (ESWFError& error) {
    error.DataFrom(fileName);
    throw;
  }
}

// printf-style formatting for messages.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text to show for any exception: ours carry their own message; the
// standard library's out-of-memory error gets a readable one.
std::string MessageOf(const std::exception& error);

// Any exception as one of ours: ours as they are, context and all; others
// with MessageOf's text and KindOf's kind, and no context yet.
ESWFError ErrorOf(const std::exception& error);

// The kind of any exception: ours say theirs; running out of memory is
// TooLarge; anything else General.
TSWFErrorKind KindOf(const std::exception& error);
