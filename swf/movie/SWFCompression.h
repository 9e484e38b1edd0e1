// Compressed movies: signature C, W, S (the file after its first 8 bytes is
// one zlib stream) and Z, W, S (LZMA). Both keep the uncompressed movie's
// version and FileLength in their first 8 bytes.
#pragma once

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

// The uncompressed movie that a CWS or ZWS file holds, inflated as it is
// read: the file's header block with the signature F, W, S, then what its
// compressed data inflate to. Data that are damaged or end early end the
// movie where that shows, and Problem says so; players open such movies as
// far as they go, and so do we.
//
// Never gives more than a movie can hold (4 GB) nor more than its compressed
// data can inflate to, and allocates only as it gives: a header that claims
// gigabytes costs nothing. An LZMA movie ends at its FileLength when that
// counts, since the data need not mark their end.
class TMovieInflater : public TByteSource {
public:
  // Reads the compressed file from the input's position, its start.
  // Raises on a file too short for its header.
  TMovieInflater(TSequentialInput& file, TSWFCompression compression);
  ~TMovieInflater() override;
  TMovieInflater(const TMovieInflater&) = delete;
  TMovieInflater& operator=(const TMovieInflater&) = delete;

  size_t Read(void* buffer, size_t count) override;
  // Why the movie ended before its compressed data did; none while all is
  // well.
  const std::optional<TSWFLoadWarning>& Problem() const { return FProblem; }

  class TDecoder;

private:
  size_t Inflate(uint8_t* out, size_t count);
  void NoteFirstRectangleByte(uint8_t byte);
  void CheckNothingBeyondBound();

  std::unique_ptr<TDecoder> FDecoder;
  TSWFCompression FCompression;
  uint8_t FHeader[HeaderBlockSize];
  uint32_t FFileLength = 0;
  uint64_t FProduced = 0;  // bytes given, header block included
  uint64_t FBound = 0;     // at most this many in all
  bool FBoundIsPlausibility = true;
  std::optional<TSWFLoadWarning> FProblem;
};

// Writes the uncompressed movie (signature F, W, S) that a CWS or ZWS file
// holds, as the loader reads it: its data up to FileLength, or as far as they
// go where FileLength counts as absent, is larger than the data, or damage
// ends them early. The FileLength written is the length written. Returns the
// warnings the loader would give about the file's FileLength and data.
// Raises when not even the movie's header can be had, and for a movie that
// is not compressed. Memory stays small whatever the header claims.
std::vector<TSWFLoadWarning> DecompressMovie(std::span<const uint8_t> file, TStream& out);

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
  TStream& FOut;
  TSWFCompression FCompression;
  std::vector<uint8_t> FHeader;  // the header block, until it is whole
  std::unique_ptr<TEncoder> FEncoder;
};

// Saves the movie as SaveToFile does, compressed as asked: the file is
// replaced only once it has been written completely.
void SaveMovieToFile(TSWFParser& movie, const std::string& fileName, TSWFCompression compression);
