/*
 * Builds the window's views of picture records and carries out their drawing and replacement.
 * ViewAt picks the view class from the record's picture kind. Each view reads through FMovie and
 * writes through FEditable, which is null for views made from a const movie, so every replacing
 * method throws on those. Plain bitmaps are drawn through OverBlack wherever the picture may carry
 * alpha. LoadBitmapFromFile reads a picture file and keeps only its colours.
 */
#include "movie/SWFBitmaps.h"

#include "movie/PictureReplacement.h"
#include "movie/PictureTags.h"
#include "pictures/PictureFiles.h"

#include <exception>
#include <optional>

namespace {

// Which records the window shows as pictures, by their kind.
template <class TMovie, class TView>
std::unique_ptr<TView> ViewAt(TMovie& movie, TSWFParser* editable, size_t index)
{
  // An index past the end gives no kind, so the tags are never read out of range and the caller
  // gets nullptr.
  const std::optional<TPictureTagKind> kind =
      index < movie.Tags().size() ? PictureTagKindOf(movie.Tags()[index]) : std::nullopt;
  if (!kind)
    return nullptr;
  switch (*kind) {
  case TPictureTagKind::DefineBitsLossless:
    return std::make_unique<TSWFTagDefineBitsLossless>(movie, editable, index);
  case TPictureTagKind::DefineBitsLossless2:
    return std::make_unique<TSWFTagDefineBitsLossless2>(movie, editable, index);
  case TPictureTagKind::DefineBitsJPEG2:
    return std::make_unique<TSWFTagDefineBitsJPEG2>(movie, editable, index);
  case TPictureTagKind::DefineBits:
  case TPictureTagKind::DefineBitsJPEG3:
  case TPictureTagKind::DefineBitsJPEG4:
    return std::make_unique<TSWFTagJPEGPicture>(movie, editable, index);
  }
  // Reached only when the kind holds a value that no case names.
  return nullptr;
}

} // namespace

void TSWFAbstractBitmapTag::ReplaceFromBitmap(const TBitmap& bitmap)
{
  if (!FEditable)
    throw Tag().TagError("the movie is read-only here", TSWFErrorKind::General);
  FEditable->SetBody(FIndex, WindowPictureBody(Tag(), bitmap));
}

TAlphaBitmap TSWFAbstractBitmapTag::DrawAlphaPicture() const
{
  return DrawPictureUnnamed(Tag(), FMovie, true);
}

void TSWFAbstractBitmapTag::Replace(const TAlphaBitmap& picture, const TReplaceOptions& options)
{
  // With neither TrueColour nor KeepAlpha, alpha is dropped and the colours take the plain bitmap
  // path. With either one set, the whole picture and its options go to ReplacePicture.
  if (!options.TrueColour && !options.KeepAlpha) {
    ReplaceFromBitmap(picture.Colors());
    return;
  }
  if (!FEditable)
    throw Tag().TagError("the movie is read-only here", TSWFErrorKind::General);
  ReplacePicture(*FEditable, FIndex, picture, options);
}

// The colours as stored, without an alpha plane to drop.
void TSWFTagDefineBitsLossless::DrawToBitmap(TBitmap& bitmap) const
{
  bitmap = DrawPictureUnnamed(Tag(), FMovie, false).TakeColors();
}

void TSWFTagDefineBitsJPEG2::DrawToBitmap(TBitmap& bitmap) const
{
  // Alpha from PNG or GIF data is composited over black, since a TBitmap has no alpha plane.
  bitmap = OverBlack(DrawPictureUnnamed(Tag(), FMovie, true));
}

void TSWFTagJPEGPicture::DrawToBitmap(TBitmap& bitmap) const
{
  bitmap = OverBlack(DrawPicture(Tag(), FMovie));
}

TAlphaBitmap TSWFTagJPEGPicture::DrawAlphaPicture() const
{
  return DrawPicture(Tag(), FMovie);
}

void TSWFTagJPEGPicture::ReplaceFromBitmap(const TBitmap& bitmap)
{
  // Default options send a plain bitmap through ReplacePicture too, so JPEG records never take the
  // base class's path.
  Replace(TAlphaBitmap(bitmap), {});
}

void TSWFTagJPEGPicture::Replace(const TAlphaBitmap& picture, const TReplaceOptions& options)
{
  if (!FEditable)
    throw Tag().TagError("the movie is read-only here", TSWFErrorKind::General);
  ReplacePicture(*FEditable, FIndex, picture, options);
}

std::unique_ptr<TSWFAbstractBitmapTag> BitmapTagAt(TSWFParser& movie, size_t index)
{
  return ViewAt<TSWFParser, TSWFAbstractBitmapTag>(movie, &movie, index);
}

std::unique_ptr<const TSWFAbstractBitmapTag> BitmapTagAt(const TSWFParser& movie, size_t index)
{
  // A null editable makes every replacement on this view throw rather than write.
  return ViewAt<const TSWFParser, const TSWFAbstractBitmapTag>(movie, nullptr, index);
}

// --- Picture files ---------------------------------------------------------

std::unique_ptr<TBitmap> LoadBitmapFromFile(const std::string& fileName)
{
  // When a file cannot be loaded quietly, the result is empty and no message is shown; the caller
  // then gets nullptr.
  std::optional<TAlphaBitmap> picture = ReadNewPicture(fileName, TNoPicture::Quiet);
  // The window takes the colours as they are; alpha is dropped.
  return picture ? std::make_unique<TBitmap>(picture->TakeColors()) : nullptr;
}
