// The picture tags as the window sees them: every kind PictureTags.h reads,
// each a thin view of one record of a movie that draws its picture
// (PictureTags.h) and gives it a new one (PictureReplacement.h). Also the
// picture files the window reads.
#pragma once

#include "movie/PictureReplacement.h"
#include "movie/SWFParser.h"
#include "pictures/AlphaBitmap.h"
#include "pictures/Bitmap.h"

#include <cstddef>
#include <memory>
#include <string>

// The record at an index of a movie, as a picture the window shows. Made by
// BitmapTagAt, which also decides which records are such pictures.
class TSWFAbstractBitmapTag {
public:
  // editable is the movie again, or nullptr for a view that only draws.
  // BitmapTagAt makes the view that fits the record.
  TSWFAbstractBitmapTag(const TSWFParser& movie, TSWFParser* editable, size_t index)
      : FMovie(movie), FEditable(editable), FIndex(index)
  {
  }
  virtual ~TSWFAbstractBitmapTag() = default;

  const TSWfTag& Tag() const { return FMovie.Tags()[FIndex]; }

  // Decodes the body and gives the bitmap the picture's size and pixels:
  // the colours as stored, which for the movie's premultiplied colours is
  // the picture over black, and PNG and GIF data with alpha drawn over
  // black. The bitmap changes only when drawing has succeeded.
  virtual void DrawToBitmap(TBitmap& bitmap) const = 0;
  // The same picture with its alpha plane where it has one, its colours
  // straight or premultiplied as its Form says: for drawing over something
  // else than black, and for picture files.
  virtual TAlphaBitmap DrawAlphaPicture() const;
  // Encodes the bitmap into a new body for the record, through its movie;
  // the record keeps its character id. The body changes only when encoding
  // has succeeded.
  virtual void ReplaceFromBitmap(const TBitmap& bitmap);
  // The same with the command line's choices. Without any, as
  // ReplaceFromBitmap with the picture's colours; with some, as
  // ReplacePicture does, in its words.
  virtual void Replace(const TAlphaBitmap& picture, const TReplaceOptions& options);

protected:
  const TSWFParser& FMovie;
  TSWFParser* FEditable;
  size_t FIndex;
};

// DefineBitsLossless (code 20): a picture whose pixels are one zlib stream
// (PictureBodies.h). A new picture is reduced to at most 256 colours and
// stored colour-mapped (format 3), whatever the format of the old one.
class TSWFTagDefineBitsLossless : public TSWFAbstractBitmapTag {
public:
  using TSWFAbstractBitmapTag::TSWFAbstractBitmapTag;
  void DrawToBitmap(TBitmap& bitmap) const override;
};

// DefineBitsLossless2 (code 36): the same with alpha, which the window
// leaves out; a new picture gets alpha 255.
class TSWFTagDefineBitsLossless2 : public TSWFTagDefineBitsLossless {
public:
  using TSWFTagDefineBitsLossless::TSWFTagDefineBitsLossless;
};

// DefineBitsJPEG2 (code 21): a picture whose body carries its own JPEG data,
// encoding tables included, or, since SWF 8, PNG or GIF data. A new picture
// is stored as JPEG data behind the bytes FF D9 FF D8, unless kept alpha
// makes it PNG data (ReplacePicture).
class TSWFTagDefineBitsJPEG2 : public TSWFAbstractBitmapTag {
public:
  using TSWFAbstractBitmapTag::TSWFAbstractBitmapTag;
  void DrawToBitmap(TBitmap& bitmap) const override;
};

// DefineBits (code 6, with the movie's JPEGTables), DefineBitsJPEG3 (35)
// and DefineBitsJPEG4 (90): drawn as PictureTags.h draws them, in its words.
// A new picture goes in as ReplacePicture puts it, which DefineBitsJPEG3
// and DefineBitsJPEG4 take.
class TSWFTagJPEGPicture : public TSWFAbstractBitmapTag {
public:
  using TSWFAbstractBitmapTag::TSWFAbstractBitmapTag;
  void DrawToBitmap(TBitmap& bitmap) const override;
  TAlphaBitmap DrawAlphaPicture() const override;
  void ReplaceFromBitmap(const TBitmap& bitmap) override;
  void Replace(const TAlphaBitmap& picture, const TReplaceOptions& options) override;
};

// The window's view of the record at index when it shows it as a picture:
// every picture tag (PictureTagKindOf); nullptr for every other record,
// which it shows as text, and for an index beyond the movie. The movie must
// outlive the view.
std::unique_ptr<TSWFAbstractBitmapTag> BitmapTagAt(TSWFParser& movie, size_t index);
// The same for drawing alone.
std::unique_ptr<const TSWFAbstractBitmapTag> BitmapTagAt(const TSWFParser& movie, size_t index);

// Reads a picture file into a new bitmap, by the file name's extension, as
// ReadNewPicture with TNoPicture::Quiet: .jpg/.jpeg and .gif files that
// cannot be loaded give no bitmap (nullptr) and no message; .bmp and .png
// files that cannot be read raise; any other extension gives an empty 0 x 0
// bitmap. Alpha is dropped: the bitmap has the picture's colours as the
// file stores them.
std::unique_ptr<TBitmap> LoadBitmapFromFile(const std::string& fileName);
