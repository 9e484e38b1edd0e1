/*
 * Classifies a file by its three-byte signature, sizes the movie header from the first byte of its
 * frame rectangle, and decides whether FileLength counts and which warning it earns.
 * SignatureCompression feeds RequireUncompressedSignature. MovieHeaderSize yields the headerSize
 * that RequireMovieHeader, FileLengthCounts and FileLengthWarning all take, so they agree on one
 * header size. FileLengthWarning calls FileLengthCounts itself, so the warning and the loader's
 * use of FileLength follow the same rule.
 */
#include "movie/SWFHeader.h"

#include "base/SWFErrors.h"

const char* const CompressedMovieAdvice =
    "the movie is compressed: 'quorvin-cli decompress' makes an uncompressed copy";

namespace {

// Widens to unsigned long long, the type that %llu expects, since uint64_t need not be that type
// on every platform.
unsigned long long ULL(uint64_t value)
{
  return value;
}

} // namespace

std::string_view CompressionName(TSWFCompression compression)
{
  // No default case: None, and any value outside the enum, reach the "none" after the switch.
  switch (compression) {
  case TSWFCompression::ZLib: return "zlib";
  case TSWFCompression::LZMA: return "lzma";
  case TSWFCompression::None: break;
  }
  return "none";
}

std::optional<TSWFCompression> SignatureCompression(std::span<const uint8_t> file)
{
  // Both checks must pass: W and S at positions 1 and 2, then a known first letter. For example,
  // "CWS" gives ZLib, while "GWS" or a two-byte file gives none.
  if (file.size() < 3 || file[1] != 'W' || file[2] != 'S')
    return std::nullopt;
  switch (file[0]) {
  case 'F': return TSWFCompression::None;
  case 'C': return TSWFCompression::ZLib;
  case 'Z': return TSWFCompression::LZMA;
  default: return std::nullopt;
  }
}

void RequireUncompressedSignature(std::span<const uint8_t> file)
{
  const std::optional<TSWFCompression> compression = SignatureCompression(file);
  // Only F, W, S passes. A recognised compressed signature raises of kind Compressed and anything
  // else of kind NotAMovie, so callers can tell them apart.
  if (compression == TSWFCompression::None)
    return;
  throw ESWFError("Invalid SWF signature",
                  compression ? TSWFErrorKind::Compressed : TSWFErrorKind::NotAMovie);
}

uint64_t MovieHeaderSize(uint8_t firstRectangleByte)
{
  // The top five bits give the field width Nbits, and the rectangle takes 5 + 4*Nbits bits rounded
  // up to whole bytes, followed by 4 bytes of frame rate and count. Byte 0x78: Nbits 15,
  // (5+60+7)/8 = 9, so 8+9+4 = 21. Nbits 31 gives 29, the LargestMovieHeaderSize.
  const int rectBits = firstRectangleByte >> 3;
  return HeaderBlockSize + (5 + 4 * rectBits + 7) / 8 + 4;
}

uint64_t MovieHeaderSize(std::span<const uint8_t> movieStart)
{
  // With no byte after the header block the width is taken as 0, giving 8 + 1 + 4 = 13 bytes, the
  // smallest header there can be.
  return MovieHeaderSize(movieStart.size() > HeaderBlockSize ? movieStart[HeaderBlockSize] : 0);
}

void RequireMovieHeader(uint64_t headerSize, uint64_t available)
{
  if (available < headerSize)
    throw ESWFError(Format("Not a complete SWF movie: its header, frame rectangle, frame rate "
                           "and frame count need %llu bytes, but only %llu are there",
                           ULL(headerSize), ULL(available)),
                    TSWFErrorKind::Damaged);
}

bool FileLengthCounts(uint32_t fileLength, uint64_t headerSize)
{
  // A FileLength of 0, or 12 against a 13-byte header, cannot be the movie's length, so it is
  // ignored rather than used to cut the data short.
  return fileLength >= headerSize;
}

std::optional<TSWFLoadWarning> FileLengthWarning(uint32_t fileLength, uint64_t headerSize,
                                                 uint64_t size, TSWFCompression compression)
{
  // Compression changes only the wording: for a compressed file, size is what the data inflated
  // to.
  const bool inflated = compression != TSWFCompression::None;
  // FileLength taken as absent: the warning points at offset 4, where FileLength is stored, and
  // ignores nothing, since all the data are used.
  if (!FileLengthCounts(fileLength, headerSize))
    return TSWFLoadWarning{4, -1, 0,
                           Format("FileLength is %u byte%s, too few for the movie's header; the "
                                  "%llu bytes that the %s are taken instead",
                                  fileLength, fileLength == 1 ? "" : "s", ULL(size),
                                  inflated ? "data inflate to" : "file has")};
  // FileLength past the data: the movie ends with the data, so there is nothing to count as
  // ignored.
  if (fileLength > size)
    return TSWFLoadWarning{4, -1, 0,
                           inflated ? Format("FileLength is %u bytes, but the data inflate to only "
                                             "%llu", fileLength, ULL(size))
                                    : Format("FileLength is %u bytes, but the file has only %llu",
                                             fileLength, ULL(size))};
  // FileLength short of the data: the warning sits where the movie ends and counts what follows.
  // FileLength 100 with 130 bytes gives offset 100 and 30 bytes ignored.
  if (fileLength < size)
    return TSWFLoadWarning{fileLength, -1, size - fileLength,
                           Format("%llu %s %safter the FileLength of %u bytes %s ignored",
                                  ULL(size - fileLength), size - fileLength == 1 ? "byte" : "bytes",
                                  inflated ? "inflated " : "", fileLength, size - fileLength == 1 ? "is" : "are")};
  return std::nullopt;
}
