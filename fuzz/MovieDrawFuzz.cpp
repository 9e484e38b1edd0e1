// Loads arbitrary bytes as a movie and reads the body, the header and the
// picture of every picture tag: a body that reads must be written back from
// its fields byte for byte, and the picture must be of the header's size and
// have alpha as the header says; the window's drawing must be that picture
// over black. Then every tag that the window can give a new picture gets one
// and is drawn again: a body we wrote ourselves must draw, at the size of
// the picture it was made from. So must every body that replace's options
// make from a translucent picture.
#include "FuzzSupport.h"
#include "movie/PictureBodies.h"
#include "movie/PictureReplacement.h"
#include "movie/PictureTags.h"
#include "movie/SWFBitmaps.h"
#include "movie/SWFParser.h"
#include "PictureTestSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// A body read whole is written back byte for byte. One whose ImageDataSize
// was mended on reading (0 or beyond the body) is written back sound, so
// other bytes are its due.
void ReadBodyAndWriteItBack(const TSWfTag& tag)
{
  std::vector<uint8_t> written;
  bool mended = false;
  const auto readJPEG = [&] {
    const TJPEGFamilyBody fields = ParseJPEGFamilyBody(tag);
    mended = fields.ImageDataSizeIgnored;
    written = EncodeJPEGFamilyBody(tag.TagCode, fields);
  };
  const auto readLossless = [&] { written = EncodeLosslessBody(ParseLosslessBody(tag)); };
  const bool read = IsJPEGFamilyCode(tag.TagCode) ? Attempt(readJPEG) : Attempt(readLossless);
  if (read && !mended && !std::ranges::equal(written, tag.Data()))
    Broken("a picture body is written back from its fields with other bytes");
}

void DrawWithAlpha(const TSWFParser& movie, size_t index)
{
  const TSWfTag& tag = movie.Tags()[index];
  TPictureHeader header;
  const bool headerRead = Attempt([&] { header = ReadPictureHeader(tag, movie); });
  TAlphaBitmap picture;
  if (!Attempt([&] { picture = DrawPicture(tag, movie); }))
    return;
  if (headerRead && (picture.Width() != header.Width || picture.Height() != header.Height))
    Broken("a picture draws at another size than its header says");
  if (headerRead && picture.HasAlpha() != header.HasAlpha)
    Broken("a picture's alpha is not as its header says");
  const auto bitmapTag = BitmapTagAt(movie, index);
  TBitmap drawn;
  if (bitmapTag && Attempt([&] { bitmapTag->DrawToBitmap(drawn); }) && drawn != OverBlack(picture))
    Broken("the window draws another picture than the picture over black");
}

void DrawAndReplace(TSWFAbstractBitmapTag& tag, const TBitmap& picture)
{
  TBitmap drawn;
  Attempt([&] { tag.DrawToBitmap(drawn); });
  if (!Attempt([&] { tag.ReplaceFromBitmap(picture); }))
    return;
  TBitmap redrawn;
  if (!Attempt([&] { tag.DrawToBitmap(redrawn); }))
    Broken("a replaced picture does not draw");
  if (redrawn.Width() != picture.Width() || redrawn.Height() != picture.Height())
    Broken("a replaced picture draws at another size");
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag.Tag());
  const bool lossless = kind == TPictureTagKind::DefineBitsLossless || kind == TPictureTagKind::DefineBitsLossless2;
  if (lossless && redrawn != picture)
    Broken("a replaced lossless picture draws other pixels");
}

void ReplaceWithOptions(TSWFParser& movie, size_t index)
{
  static const TAlphaBitmap picture = WithAlpha(SmallPicture(), TAlphaForm::Straight);
  for (const TReplaceOptions options : {TReplaceOptions{true, true}, TReplaceOptions{false, true}}) {
    bool asPNG = false;
    if (!Attempt([&] { asPNG = StoredAsPNG(movie, index, picture, options); }) ||
        !Attempt([&] { ReplacePicture(movie, index, picture, options); }))
      continue;
    TAlphaBitmap redrawn;
    if (!Attempt([&] { redrawn = DrawPicture(movie.Tags()[index], movie); }))
      Broken("a picture that replace made does not draw");
    if (redrawn.Width() != picture.Width() || redrawn.Height() != picture.Height())
      Broken("a picture that replace made draws at another size");
    if (redrawn.HasAlpha() != (HoldsAlpha(movie.Tags()[index]) || asPNG))
      Broken("a picture that replace made has alpha where its tag holds none, or none where it does");
    if (asPNG && Straightened(redrawn) != picture)
      Broken("a picture stored as PNG data draws other pixels");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const TBitmap picture = SmallPicture();
  TSWFParser movie;
  if (!Attempt([&] { movie.LoadFromBytes(std::span(data, size)); }))
    return 0;
  const size_t count = movie.Tags().size();
  for (size_t i = 0; i < count; ++i)
    if (PictureTagKindOf(movie.Tags()[i])) {
      ReadBodyAndWriteItBack(movie.Tags()[i]);
      DrawWithAlpha(movie, i);
    }
  for (size_t i = 0; i < count; ++i)
    if (const auto bitmapTag = BitmapTagAt(movie, i))
      DrawAndReplace(*bitmapTag, picture);
  for (size_t i = 0; i < count; ++i)
    if (IsReplaceablePicture(movie.Tags()[i]))
      ReplaceWithOptions(movie, i);
  return 0;
}
