// Compressed movies: signature C, W, S (the file after its first 8 bytes is
// one zlib stream) and Z, W, S (LZMA). Both keep the uncompressed movie's
// version and FileLength in their first 8 bytes.
#pragma once

#include "base/MemoryLimits.h"
#include "base/SWFStreams.h"
#include "movie/SWFHeader.h"
#include "movie/SWFParser.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The compression that a movie's signature names: FWS, CWS or ZWS. Any other
// start raises "Invalid SWF signature".
TSWFCompression CompressionOf(std::span<const uint8_t> file);

// The uncompressed movie that a CWS or ZWS file holds, inflated into one
// block: the file's header block with the signature F, W, S, then what its
// compressed data inflate to. Data that are damaged or end early end the
// movie where that shows, and Problem says so; players open such movies as
// far as they go, and so do we.
//
// Never more than a movie can hold (4 GB) nor more than the compressed data
// can inflate to; the block grows as the data come, without copies, so a
// header that claims gigabytes costs nothing. The block holds the movie up
// to its FileLength where that counts (it is large enough for the movie's
// header), else all of it; what zlib data inflate to beyond is counted, not
// kept. An LZMA movie ends at a FileLength that counts, since its data need
// not mark their end.
struct TInflatedMovie {
  TSWFCompression Compression = TSWFCompression::ZLib;
  std::shared_ptr<uint8_t> Block;
  size_t Size = 0;            // bytes in Block
  uint64_t InflatedSize = 0;  // all that the file inflates to, header block included
  uint64_t HeaderSize = 0;    // of the movie header, by its frame rectangle
  std::optional<TSWFLoadWarning> Problem;
};

// Reads the compressed file from its start; fileSize bounds what it can
// inflate to. Raises "Invalid SWF signature" for anything but CWS and ZWS,
// and on a file too short for its header. The block never grows beyond the
// memory limit: data that inflate to more raise an error of kind
// OverMemoryLimit (a FileLength beyond the limit alone does not, since it
// may claim more than the data hold).
TInflatedMovie InflateMovie(TByteSource& file, uint64_t fileSize, const TMemoryLimits& limits = {});

// Writes the uncompressed movie (signature F, W, S) that a CWS or ZWS file
// holds, as the loader reads it: its data up to FileLength, or as far as they
// go where FileLength counts as absent, is larger than the data, or damage
// ends them early. The FileLength written is the length written. Returns the
// warnings the loader would give about the file's FileLength and data.
// Raises when not even the movie's header can be had, and for a movie that
// is not compressed.
std::vector<TSWFLoadWarning> DecompressMovie(TByteSource& file, uint64_t fileSize, TStream& out,
                                             const TMemoryLimits& limits = {});
std::vector<TSWFLoadWarning> DecompressMovie(std::span<const uint8_t> file, TStream& out,
                                             const TMemoryLimits& limits = {});

// Takes an uncompressed movie (signature F, W, S), written into it front to
// back, and writes it to out as a compressed movie: the same header block
// with the signature C, W, S (zlib, level 9) or Z, W, S (LZMA), then the rest
// compressed. Nothing is complete before Finish.
class TMovieCompressor : public TStream {
public:
  TMovieCompressor(TStream& out, TSWFCompression compression);
  ~TMovieCompressor() override;
  TMovieCompressor(const TMovieCompressor&) = delete;
  TMovieCompressor& operator=(const TMovieCompressor&) = delete;

  using TStream::Write;
  void Write(const void* buffer, size_t count) override;
  void Finish();

  class TEncoder;

private:
  TSWFCompression FCompression;
  std::vector<uint8_t> FHeader;  // the header block, until it is whole
  std::unique_ptr<TEncoder> FEncoder;
};

// Saves the movie, compressed as asked: the file is replaced only once it
// has been written completely (see TSafeFileWriter). Saving over the file the
// movie was loaded from is refused when that file changed since, with an
// error of kind ChangedOnDisk; once saved over, it is the movie's file as
// the save left it.
void SaveMovieToFile(TSWFParser& movie, const std::string& fileName, TSWFCompression compression);
