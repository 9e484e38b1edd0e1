#include "movie/SWFHeader.h"

#include "base/SWFErrors.h"

const char* const CompressedMovieAdvice =
    "the movie is compressed: 'quorvin-cli decompress' makes an uncompressed copy";

std::optional<TSWFCompression> SignatureCompression(std::span<const uint8_t> file)
{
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
  if (compression == TSWFCompression::None)
    return;
  throw ESWFError("Invalid SWF signature",
                  compression ? TSWFErrorKind::Compressed : TSWFErrorKind::NotAMovie);
}
