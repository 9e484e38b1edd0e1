// Primitive SWF encodings: the bounds-checked stream reader over a borrowed
// block, the RECT, MATRIX and colour transform records (shown as text by
// text/TagDescription.h), and the bit writer that is the reader's mirror.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// An SWF RECT in twips: Left = Xmin, Top = Ymin, Right = Xmax, Bottom = Ymax.
class ESWFReadError;

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  friend bool operator==(const TRect&, const TRect&) = default;
};

// An SWF MATRIX. Scale and rotate/skew factors are plain numbers (the file
// holds 16.16 fixed point), translations are in pixels (the file holds twips).
// A new matrix is the identity, which is also what a record without scale or
// rotate/skew part leaves in those fields.
struct TSWFMatrix {
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  double RotateSkew0 = 0.0;
  double RotateSkew1 = 0.0;
  double TranslateX = 0.0;
  double TranslateY = 0.0;

  friend bool operator==(const TSWFMatrix&, const TSWFMatrix&) = default;
};

// An SWF colour transform, CXFORM or CXFORMWITHALPHA. Multipliers are 8.8
// fixed point (256 = 1.0). ReadCXForm sets every term: an absent multiplier is
// 256, an absent addend 0, and so are the alpha terms of a record without alpha.
struct TSWFCXForm {
  bool HasAddTerms = false;
  bool HasMultTerms = false;
  int16_t RedMultTerm = 0;
  int16_t GreenMultTerm = 0;
  int16_t BlueMultTerm = 0;
  int16_t AlphaMultTerm = 255;
  int16_t RedAddTerm = 0;
  int16_t GreenAddTerm = 0;
  int16_t BlueAddTerm = 0;
  int16_t AlphaAddTerm = 255;

  friend bool operator==(const TSWFCXForm&, const TSWFCXForm&) = default;
};

// Reads bytes, little-endian integers, NUL-terminated strings and bit fields
// (most significant bit first) from a block that belongs to somebody else.
//
// This reader owns the bounds of the block: every read that would take bytes
// outside it raises ESWFReadError naming the context and the offset, and
// touches nothing outside. Callers never compare positions themselves.
//
// Readers that would rather not raise (a survey of many damaged records, where
// unwinding would cost more than the reading) ask CanRead or CanSkip first
// and take the error a read would raise as a value (ReadFailure,
// SkipFailure): the same error, bounds kept in this one place.
//
// Byte-level reads (ReadByte/Word/DWord) drop pending bits; bit-level records
// (ReadRect and the composite records) drop them and leave the unread rest of
// their last byte pending; ReadString, Skip, Seek, CurrentPointer and
// Remaining leave them alone.
class TSWFStreamReader {
public:
  // context names the block in error messages: the place of the tag whose
  // body it is, e.g. "tag 5 (tagPlaceObject2)", with tagIndex that tag's
  // index; otherwise (tagIndex -1) the part of the data, e.g. "pixel data".
  TSWFStreamReader(const uint8_t* buffer, int64_t size, std::string context = "data",
                   int32_t tagIndex = -1);
  explicit TSWFStreamReader(std::span<const uint8_t> block, std::string context = "data",
                            int32_t tagIndex = -1);

  // Offset of the next whole byte to be taken.
  int64_t Position() const { return FPosition; }
  int64_t Size() const { return FSize; }
  // Goes to the offset, wherever it is: the next read from outside the
  // block fails there, naming it.
  void Seek(int64_t position) { FPosition = position; }
  // Pending bits of the byte under bit-reading, right-aligned, and how many.
  int32_t BitsLeft() const { return FBitsLeft; }
  uint32_t BitBuffer() const { return FBitBuffer; }

  void Reset();
  void AlignByte();

  uint32_t GetBits(int width);   // width 0 to 32
  int32_t GetSBits(int width);   // width 0 to 32, two's complement
  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadDWord();
  std::string ReadString();
  TRect ReadRect();
  TSWFMatrix ReadMatrix();
  // withAlpha selects CXFORMWITHALPHA over CXFORM.
  TSWFCXForm ReadCXForm(bool withAlpha);

  void Skip(int64_t count);
  // Only where Remaining() is positive.
  const uint8_t* CurrentPointer() const { return FBuffer + FPosition; }
  int64_t Remaining() const { return FSize - FPosition; }

  // The next count bytes as a view into the block, then skips them.
  std::span<const uint8_t> ReadBytes(int64_t count);
  // The same without moving past them.
  std::span<const uint8_t> PeekBytes(int64_t count) const;

  const std::string& Context() const { return FContext; }

  // Whether count bytes lie at Position inside the block, so that a read
  // or a skip of them succeeds.
  bool CanRead(int64_t count) const;
  bool CanSkip(int64_t count) const;
  // The error a read or skip of count bytes raises here when it cannot.
  ESWFReadError ReadFailure(int64_t count) const;
  ESWFReadError SkipFailure(int64_t count) const;

private:
  // Raises unless count bytes lie at Position inside the block.
  void Require(int64_t count) const;
  // ESWFReadError saying what, with the context attached.
  ESWFReadError Failure(const std::string& what) const;
  [[noreturn]] void Fail(const std::string& what) const;

  const uint8_t* FBuffer;
  int64_t FSize;
  int64_t FPosition = 0;
  int32_t FBitsLeft = 0;
  uint32_t FBitBuffer = 0;
  std::string FContext;
  int32_t FTagIndex;
};

// Packs bit fields most significant bit first, as the reader takes them.
class TSWFBitWriter {
public:
  void PutBits(uint32_t value, int width);  // the low width bits of value
  void PutSBits(int32_t value, int width) { PutBits(static_cast<uint32_t>(value), width); }
  // The bytes written so far, the last one filled up with zero bits.
  const std::vector<uint8_t>& Bytes() const { return FBytes; }

private:
  std::vector<uint8_t> FBytes;
  int FFreeBits = 0;  // unused low bits of the last byte
};

// Smallest width of a signed bit field that holds value.
int SignedBitWidth(int32_t value);
