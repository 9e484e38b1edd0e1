// Picture files as a whole: which files are read and how (by the name's
// extension), reading one into a bitmap, and writing a bitmap as a BMP or
// PNG file.
#pragma once

#include "base/SafeFileWriter.h"
#include "base/SWFErrors.h"
#include "base/SWFStreams.h"
#include "pictures/AlphaBitmap.h"
#include "pictures/Bitmap.h"
#include "pictures/ImageCodec.h"

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The extension of a file name, lower-cased (ASCII letters only), dot
// included: the rest of the name from its last '.', when that comes after
// the last '/', '\' and ':'. Empty when there is none, so "C:\my.pics\photo"
// and "photos.d/photo" have none; "archive.tar.JPG" has ".jpg".
std::string PictureExtension(const std::string& fileName);
// Whether the name ends in .jpg or .jpeg, in any case.
bool IsJPEGFile(const std::string& fileName);

// A kind of picture file that is read, as file dialogs offer it.
struct TPictureFileType {
  std::string_view Description;  // "JPEG Image File"
  std::string_view Extension;    // ".jpg"
  TImageKind Kind;               // what files of this extension are read as
};

// Every kind of picture file that ReadPictureFile reads, in the order a
// dialog offers them; an extension may stand under more than one name.
std::span<const TPictureFileType> ReadablePictureTypes();

// The extensions ReadPictureFile reads, in alphabetical order, as text for
// people: ".bmp, .gif, .jpeg and .jpg".
std::string ReadableExtensionsText();

enum class TPictureFileStatus {
  Read,         // Picture holds the file's picture
  UnknownType,  // the extension names no kind of file that is read
  Unreadable,   // the file cannot be read, or does not load as its kind: Error says why
  Undecodable,  // the file loaded, its picture could not be decoded: Error says why
};

struct TPictureFileRead {
  TPictureFileStatus Status = TPictureFileStatus::UnknownType;
  std::optional<TImageKind> Kind;  // what the extension says the file is
  // With straight alpha where the file has it: GIF transparency, BMP alpha
  // masks, PNG alpha and tRNS. Its colours alone are what the window takes.
  TAlphaBitmap Picture;
  std::exception_ptr Error;  // the reader's error, to pass on as it is
  TSWFErrorKind ErrorKind = TSWFErrorKind::General;
};

// Reads a picture file by its extension (.bmp, .gif, .jpg, .jpeg, .png):
// the file once, then its reader's two steps (ImageCodec: Open, Decode).
// JPEG files are read as JPEGFileStream mends them, as movies' data are.
// The readers' messages about the data take the file's name in front
// (ESWFError::DataFrom).
// Raises nothing itself: the result says why a file gave no picture.
TPictureFileRead ReadPictureFile(const std::string& fileName);

// How a file that gives no picture is told, by the caller that reads it for
// a new picture.
enum class TNoPicture {
  // As the window has always done: a JPEG or GIF file that does not load
  // gives nothing, without a word; a file of a kind that is not read, or
  // without pixels, gives an empty picture.
  Quiet,
  // As the command-line tool needs it: each of those raises, saying why.
  Explained,
};

// Reads the picture file that is to become a tag's new picture. Bitmap and
// PNG files that do not load, and every picture that loads but does not
// decode, raise their reader's error. With TNoPicture::Explained the result
// is never empty, and a JPEG or GIF file that does not load, or a file of
// another kind, raises an error about that file (ESWFError::InFile), a file
// that does not load with its reader's words as the note.
std::optional<TAlphaBitmap> ReadNewPicture(const std::string& fileName, TNoPicture noPicture);

enum class TPictureFileFormat { BMP, PNG };

// The format a file name asks for by its extension: ".bmp" or ".png"; none
// for any other name.
std::optional<TPictureFileFormat> PictureFileFormatOf(const std::string& fileName);

// Writes the bitmap in the format its extension asks for. The file is
// replaced only once it is complete. Pictures of width or height 0, which
// neither format can hold, and other extensions raise.
void SaveBitmapToFile(const TBitmap& bitmap, const std::string& fileName,
                      TCommitMode mode = TCommitMode::Durable);
// The same for a picture that may have alpha: a PNG file keeps it, with
// straight colours (RGBA); a BMP file, 24-bit, gets the picture over black.
void SavePictureToFile(TAlphaBitmap picture, const std::string& fileName,
                       TCommitMode mode = TCommitMode::Durable);
// The bytes of the file that SavePictureToFile writes for the format, in
// memory; it raises as SavePictureToFile does for a picture of no pixels.
std::vector<uint8_t> EncodePicture(TAlphaBitmap picture, TPictureFileFormat format);
