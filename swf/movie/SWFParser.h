// The movie model: one tag record (TSWfTag), the table of tag names, and the
// movie (TSWFParser) with its header, its tags in file order, load and save.
#pragma once

#include "base/FileIdentity.h"
#include "base/SWFBasicTypes.h"
#include "base/SWFErrors.h"
#include "base/SWFStreams.h"
#include "movie/SWFHeader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The name of a tag code, "unknown tag (?)" for codes without one.
std::string_view GetTagName(uint16_t tagCode);

// One tag record: its code, its length fields exactly as they stood in the
// file, its body and its position in the file. A loaded body is a view into
// the block its movie read the file into (the movie keeps the block as long
// as its tags); a copied or replaced body is the tag's own.
//
// The length fields are the only record of the body's size and always
// describe the body held: they change only together with it.
// (The lower-case f in the class name is kept as is on purpose.)
class TSWfTag {
public:
  TSWfTag() = default;
  virtual ~TSWfTag() { FreeBody(); }
  TSWfTag(const TSWfTag&) = delete;
  TSWfTag& operator=(const TSWfTag&) = delete;

  int32_t Index = 0;     // position among all records of the file, from 0
  uint16_t TagCode = 0;  // 10 bits

  // The 6-bit length field as read, 0 to 63; 63 marks the long form.
  uint16_t ShortLength() const { return FShortLength; }
  // The 32-bit length of the long form; meaningful only when ShortLength is 63.
  uint32_t LongLength() const { return FLongLength; }
  int32_t BodyLength() const;
  // Bytes that SaveToStream writes: header and body.
  int64_t RecordSize() const;
  std::span<const uint8_t> Data() const { return {FBody, static_cast<size_t>(BodyLength())}; }

  // Takes the length fields of a record header and a copy of the body that
  // follows it: the first BodyLength bytes of source.
  void CopyData(uint16_t shortLength, uint32_t longLength, std::span<const uint8_t> source);
  // The same without the copy: the body stays where source is, which must
  // outlive the tag or its next body.
  void ViewData(uint16_t shortLength, uint32_t longLength, std::span<const uint8_t> source);
  // Replaces the body; bodies of 63 bytes or more take the long form, shorter
  // ones the short form (LongLength then keeps its old value).
  void SetBody(const std::vector<uint8_t>& body);

  void WriteHeader(TStream& out) const;
  // Decodes the body into the fields of a subclass; the base has none.
  virtual void Parse() {}
  virtual void SaveToStream(TStream& out) const;
  // Text describing the decoded body, lines ended by CR LF; empty in the base.
  virtual std::string GetDescription() { return {}; }
  std::string_view GetTagName() const { return ::GetTagName(TagCode); }

  // "tag 5 (tagPlaceObject2)": where this record is, for error messages.
  std::string Where() const;
  // A reader over the body whose errors name this tag.
  TSWFStreamReader BodyReader() const;
  // An error whose message begins with Where() and which carries Index.
  ESWFError TagError(const std::string& what, TSWFErrorKind kind) const;

private:
  // The body length the header fields give, refused beyond what source holds.
  size_t CheckedLength(uint16_t shortLength, uint32_t longLength,
                       std::span<const uint8_t> source) const;

  // Takes a copy of the bytes as the tag's own body.
  void OwnCopyOf(std::span<const uint8_t> bytes);
  void FreeBody();

  // Kept to 32 bytes: a movie may hold millions of tags.
  uint16_t FShortLength = 0;
  uint32_t FLongLength = 0;
  bool FOwnsBody = false;          // FBody was made by new[] for this tag
  const uint8_t* FBody = nullptr;  // BodyLength() bytes
};

// Which files a load takes.
enum class TSWFLoadMode {
  Uncompressed,    // signature F, W, S only: others raise "Invalid SWF signature"
  AnyCompression,  // also C, W, S and Z, W, S, inflated into the movie's block
};

// The movie: the SWF file header and every tag record in file order.
class TSWFParser {
public:
  TSWFParser() = default;
  TSWFParser(TSWFParser&&) noexcept = default;
  TSWFParser& operator=(TSWFParser&&) noexcept = default;

  TRect FrameSize;         // twips
  uint16_t FrameRate = 0;  // 8.8 fixed point, as stored
  uint16_t FrameCount = 0;

  std::array<uint8_t, 3> Signature() const { return {FHeader[0], FHeader[1], FHeader[2]}; }
  uint8_t Version() const { return FHeader[3]; }
  // As loaded; after a save, the length just written.
  uint32_t FileLength() const;
  // Every record in file order. The movie owns the tags.
  const std::vector<TSWfTag*>& Tags() const { return FTags; }
  // The last JPEGTables record before the tag at index, whose encoding
  // tables DefineBits tags use; nullptr when there is none. Looked up in a
  // list made at load, since a movie may hold many thousands of DefineBits
  // tags and scanning from the start for each would take minutes.
  const TSWfTag* JPEGTablesBefore(size_t index) const;
  // What the last successful load found wrong; empty for a sound file.
  const std::vector<TSWFLoadWarning>& LoadWarnings() const { return FLoadWarnings; }
  // The compression of the file last loaded; the movie itself, as saved, is
  // always uncompressed.
  TSWFCompression Compression() const { return FCompression; }

  // Replace the whole movie by the file's. On failure the movie stays exactly
  // as it was. The file is read in one block, which the tags' bodies are
  // views into; no more of it is read than FileLength gives, unless that is
  // too small for the movie's header. A compressed movie is inflated into
  // its block as it is read.
  void LoadFromFile(const std::string& fileName, TSWFLoadMode mode = TSWFLoadMode::Uncompressed);
  // The same from a file in memory, which is copied.
  void LoadFromBytes(std::span<const uint8_t> file, TSWFLoadMode mode = TSWFLoadMode::Uncompressed);
  // The same from a block that the movie takes over without a copy.
  void LoadFromBlock(std::vector<uint8_t> file);

  // The file last loaded, as it was when it was read, or as the last save
  // over it left it; none for a movie loaded from memory. Saving over that
  // file checks that it is still so.
  const std::optional<TFileIdentity>& SourceFile() const { return FSourceFile; }
  void SetSourceFile(std::optional<TFileIdentity> file) { FSourceFile = std::move(file); }

  // Writes the movie with a recomputed FileLength, as SaveMovieToFile does
  // uncompressed.
  void SaveToFile(const std::string& fileName);
  void SaveToStream(TStream& out);

  static std::unique_ptr<TSWfTag> CreateTag(uint16_t tagCode);
  // Whether CreateTag makes a class of its own for the code, not TSWfTag.
  static bool HasOwnClass(uint16_t tagCode);
  // The frame rectangle with 16-bit fields, or wider ones for values that
  // 16 bits cannot hold.
  static void WriteRect(TStream& out, const TRect& rect);
  void ClearTags();

  int32_t Width() const;   // pixels
  int32_t Height() const;  // pixels

private:
  // The block that the loaded tags' bodies are views into; shared, so that it
  // can hold a read file or a vector handed over alike.
  using TBlock = std::shared_ptr<const uint8_t>;

  // block holds the first size bytes of a movie of movieSize bytes (the
  // file, or what it inflates to).
  void Load(TBlock block, size_t size, uint64_t movieSize, TSWFCompression compression);
  void LoadCompressed(TByteSource& file, uint64_t fileSize);
  void LoadFrame(TSequentialInput& input, uint64_t headerSize);
  void LoadTags(TSequentialInput& input);
  struct TRecordHeader {
    uint16_t TagCode = 0;
    uint16_t ShortLength = 0;
    uint32_t LongLength = 0;
    std::span<const uint8_t> Body;
  };
  static std::variant<TRecordHeader, std::string> TakeRecordHeader(TSequentialInput& input);
  void ReservePlainTags(TSequentialInput input);
  void AddTag(const TRecordHeader& header);
  void SetFileLength(uint32_t length);

  std::array<uint8_t, 8> FHeader{};  // signature, version, FileLength as in the file
  TBlock FBlock;
  // Tags of the plain class, made one after the other in one block, since a
  // movie may have millions.
  class TPlainTags {
  public:
    explicit TPlainTags(size_t capacity);
    ~TPlainTags();
    TPlainTags(const TPlainTags&) = delete;
    TPlainTags& operator=(const TPlainTags&) = delete;
    // A new tag; nullptr when the block is full.
    TSWfTag* Add();

  private:
    std::shared_ptr<uint8_t> FStorage;
    size_t FCapacity;
    size_t FUsed = 0;
  };

  // FTags points into both.
  std::unique_ptr<TPlainTags> FPlainTags;
  std::vector<std::unique_ptr<TSWfTag>> FOwnClassTags;
  std::vector<TSWfTag*> FTags;
  std::vector<uint32_t> FJPEGTablesIndices;  // in file order
  std::vector<TSWFLoadWarning> FLoadWarnings;
  TSWFCompression FCompression = TSWFCompression::None;
  std::optional<TFileIdentity> FSourceFile;
};
