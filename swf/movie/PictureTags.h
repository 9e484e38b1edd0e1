// Every tag that carries a picture, through one interface, whatever its
// code: what kind of picture it is and how large, read from the headers
// alone, and the picture itself with its alpha.
//
//   DefineBits (6)            JPEG image data; the encoding tables stand in
//                             the movie's JPEGTables record (8)
//   DefineBitsJPEG2 (21)      JPEG, PNG or GIF data
//   DefineBitsJPEG3 (35)      the same, and for JPEG a zlib-compressed alpha
//                             plane of one byte per pixel
//   DefineBitsJPEG4 (90)      the same as DefineBitsJPEG3 with a deblocking
//                             value, which is ignored
//   DefineBitsLossless (20)   formats 3, 4 and 5, opaque
//   DefineBitsLossless2 (36)  the same with alpha
//
// The bodies are read by PictureBodies.h. Failures raise ESWFError naming
// the tag (its message begins with Where(), and it carries the tag's index).
#pragma once

#include "base/MemoryLimits.h"
#include "movie/SWFParser.h"
#include "pictures/AlphaBitmap.h"

#include <cstdint>
#include <optional>
#include <string_view>

enum class TPictureTagKind {
  DefineBits,
  DefineBitsJPEG2,
  DefineBitsJPEG3,
  DefineBitsJPEG4,
  DefineBitsLossless,
  DefineBitsLossless2,
};

// How the pixels are stored.
enum class TPictureFormat {
  Lossless3,  // colour table and index rows
  Lossless4,  // 15-bit colours
  Lossless5,  // 32-bit: alpha (or an unused byte), red, green, blue
  JPEG,
  PNG,
  GIF,
};

// "DefineBitsJPEG3"
std::string_view PictureTagKindName(TPictureTagKind kind);
// "lossless3", "lossless4", "lossless5", "jpeg", "png", "gif"
std::string_view PictureFormatName(TPictureFormat format);

struct TPictureHeader {
  TPictureTagKind Kind = TPictureTagKind::DefineBits;
  TPictureFormat Format = TPictureFormat::JPEG;
  uint16_t CharacterID = 0;
  int Width = 0;
  int Height = 0;
  // Whether DrawPicture gives an alpha plane: DefineBitsLossless2 of
  // formats 3 and 5, JPEG data with an alpha plane, PNG data with alpha or
  // tRNS, GIF data with a transparent colour.
  bool HasAlpha = false;
};

// The kind of picture tags of the code carry; none for codes of records
// that carry no picture. The one place that tells picture tags by code.
std::optional<TPictureTagKind> PictureTagKindOf(uint16_t tagCode);
std::optional<TPictureTagKind> PictureTagKindOf(const TSWfTag& tag);

// The header facts of a picture tag, read without decoding a pixel: the
// fixed fields, or the headers of JPEG, PNG and GIF data. The movie gives a
// DefineBits tag its encoding tables. Raises for a record that carries no
// picture and for a body whose header cannot be read.
TPictureHeader ReadPictureHeader(const TSWfTag& tag, const TSWFParser& movie);
// The same with the failure as a value, in the same words and naming the
// tag as the raised one does: for surveys of every picture tag of a movie,
// where damaged tags may be the many and raising each failure would cost
// more than reading the header.
TOrError<TPictureHeader> TryReadPictureHeader(const TSWfTag& tag, const TSWFParser& movie);
// The header, or none where it cannot be read: for comparing sizes before
// and after a replacement.
std::optional<TPictureHeader> PictureHeaderOrNone(const TSWfTag& tag, const TSWFParser& movie);

// The picture of a picture tag, of the size ReadPictureHeader gives, with
// an alpha plane when the header says HasAlpha. Colours are as stored:
// premultiplied where the movie stores them so (DefineBitsLossless2, JPEG
// with an alpha plane), straight in PNG and GIF data; OverBlack gives what
// the window shows, Straightened what picture files hold. A picture whose
// pixels (width x height x 4 bytes) would take more than the memory limit
// raises an error of kind OverMemoryLimit before anything is decoded.
TAlphaBitmap DrawPicture(const TSWfTag& tag, const TSWFParser& movie, const TMemoryLimits& limits = {});

// The same in the words the window has always used, which do not lead with
// the tag's place for lossless bodies and JPEG data. Without keepAlpha a
// lossless picture comes without its alpha plane: its stored colours alone,
// the picture over black.
TAlphaBitmap DrawPictureUnnamed(const TSWfTag& tag, const TSWFParser& movie, bool keepAlpha,
                                const TMemoryLimits& limits = {});
