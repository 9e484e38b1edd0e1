// The movie (TSWFParser): its header and its tag records in file order,
// load and save, and the one way a record's body changes.
#pragma once

#include "base/FileIdentity.h"
#include "base/MemoryLimits.h"
#include "base/SWFBasicTypes.h"
#include "base/SWFErrors.h"
#include "base/SWFStreams.h"
#include "movie/SWFHeader.h"
#include "movie/SaveLoss.h"
#include "movie/SWFTagCodes.h"
#include "movie/TagRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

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
  // A copy of millions of records is never wanted by accident.
  TSWFParser(const TSWFParser&) = delete;
  TSWFParser& operator=(const TSWFParser&) = delete;

  TRect FrameSize;         // twips
  uint16_t FrameRate = 0;  // 8.8 fixed point, as stored
  uint16_t FrameCount = 0;

  std::array<uint8_t, 3> Signature() const { return {FHeader[0], FHeader[1], FHeader[2]}; }
  uint8_t Version() const { return FHeader[3]; }
  // As loaded; after a save, the length just written.
  uint32_t FileLength() const;
  // Every record in file order, read-only: a body changes only through
  // SetBody.
  std::span<const TSWfTag> Tags() const { return FTags; }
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
  // views into; the records end at FileLength, unless that is too small for
  // the movie's header, and what follows is kept for the save. A compressed
  // movie is inflated into its block as it is read. A movie whose block
  // would be larger than the memory limit raises an error of kind
  // OverMemoryLimit: an uncompressed one before it is read, a compressed
  // one once its data inflate beyond the limit.
  void LoadFromFile(const std::string& fileName, TSWFLoadMode mode = TSWFLoadMode::Uncompressed,
                    const TMemoryLimits& limits = {});
  // The same from a file in memory, which is copied.
  void LoadFromBytes(std::span<const uint8_t> file, TSWFLoadMode mode = TSWFLoadMode::Uncompressed,
                     const TMemoryLimits& limits = {});
  // The same from a block that the movie takes over without a copy.
  void LoadFromBlock(std::vector<uint8_t> file);

  // The file last loaded, as it was when it was read, or as the last save
  // over it left it; none for a movie loaded from memory. Saving over that
  // file checks that it is still so.
  const std::optional<TFileIdentity>& SourceFile() const { return FSourceFile; }
  void SetSourceFile(std::optional<TFileIdentity> file) { FSourceFile = std::move(file); }

  // What saving this movie would leave out of what its file held; empty
  // when a save keeps all of it. A record cut off by the end of the data
  // is written back as it was, and so are the bytes after FileLength in an
  // uncompressed file.
  std::vector<TSaveLoss> SaveLosses() const { return SaveLossesOf(FLoadWarnings, FCompression); }

  // Writes the movie with a recomputed FileLength, as SaveMovieToFile does
  // uncompressed: the header, the frame rectangle in its original bits
  // unless FrameSize changed, the records, the record cut off by the end of
  // the data as far as it went, and the bytes that followed FileLength.
  void SaveToFile(const std::string& fileName);
  void SaveToStream(TStream& out);

  // Gives the record at index a new body, in the header form that FormFor
  // gives its length; the record keeps its code and index. Raises for a body
  // of more than 2147483647 bytes, changing nothing.
  void SetBody(size_t index, std::vector<uint8_t> body);
  // What holds the bytes of the body of the record at index: whoever shares
  // it may go on using that record's Data() as it is now, also after the
  // body was replaced or the movie loaded anew or destroyed.
  std::shared_ptr<const void> BodyOwner(size_t index) const;

  // Where the record at index begins in the movie as it stands now: after
  // the header and every record before it, as SaveToStream writes them. For
  // a compressed file, the offset in the movie it inflates to.
  uint64_t RecordOffset(size_t index) const;

  // The frame rectangle with 16-bit fields, or wider ones for values that
  // 16 bits cannot hold.
  static void WriteRect(TStream& out, const TRect& rect);

  int32_t Width() const;   // pixels
  int32_t Height() const;  // pixels

private:
  // The block that the loaded tags' bodies are views into; shared, so that it
  // can hold a read file or a vector handed over alike.
  using TBlock = std::shared_ptr<const uint8_t>;

  // block holds the first size bytes of a movie of movieSize bytes (the
  // file, or what it inflates to).
  void Load(TBlock block, size_t size, uint64_t movieSize, TSWFCompression compression);
  void LoadCompressed(TByteSource& file, uint64_t fileSize, const TMemoryLimits& limits);
  void LoadFrame(TSequentialInput& input, uint64_t headerSize);
  std::vector<uint8_t> FrameRectBytes() const;
  void LoadTags(TSequentialInput& input);
  struct TRecordHeader {
    uint16_t TagCode = 0;
    THeaderForm Form = THeaderForm::Short;
    std::span<const uint8_t> Body;
  };
  static std::variant<TRecordHeader, std::string> TakeRecordHeader(TSequentialInput& input);
  void ReserveRecords(TSequentialInput input);
  void AddRecord(const TRecordHeader& header);
  void SetFileLength(uint32_t length);

  std::array<uint8_t, 8> FHeader{};  // signature, version, FileLength as in the file
  TBlock FBlock;
  // The frame rectangle as read: writers need not use the narrowest fields,
  // and a save must not change bytes that nobody changed.
  std::vector<uint8_t> FRectBytes;
  TRect FRectRead;
  // Views into FBlock: the record that the end of the data cut off, as far
  // as it went, and what followed FileLength.
  std::span<const uint8_t> FCutOffRecord;
  std::span<const uint8_t> FAfterEnd;
  // Values, one after the other, in huge pages: a movie may have millions
  // of records.
  std::vector<TSWfTag, TBlockAllocator<TSWfTag>> FTags;
  // The bodies given by SetBody, by index; the others are in FBlock.
  std::unordered_map<size_t, std::shared_ptr<const std::vector<uint8_t>>> FOwnBodies;
  std::vector<uint32_t> FJPEGTablesIndices;  // in file order
  std::vector<TSWFLoadWarning> FLoadWarnings;
  TSWFCompression FCompression = TSWFCompression::None;
  std::optional<TFileIdentity> FSourceFile;
};
