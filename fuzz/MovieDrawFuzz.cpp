// Loads arbitrary bytes as a movie and reads the header of every picture tag
// and draws its picture, which must be of the header's size and have alpha
// as the header says; the window's drawing must be that picture over black.
// Then every tag that the window can give a new picture gets one and is
// drawn again: a body we wrote ourselves must draw, at the size of the
// picture it was made from. So must every body that replace's options make
// from a translucent picture.
#include "FuzzSupport.h"
#include "movie/PictureReplacement.h"
#include "movie/PictureTags.h"
#include "movie/SWFBitmaps.h"
#include "movie/SWFParser.h"
#include "PictureTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

void DrawWithAlpha(TSWfTag& tag, const TSWFParser& movie)
{
  TPictureHeader header;
  const bool headerRead = Attempt([&] { header = ReadPictureHeader(tag, movie); });
  TAlphaBitmap picture;
  if (!Attempt([&] { picture = DrawPicture(tag, movie); }))
    return;
  if (headerRead && (picture.Width() != header.Width || picture.Height() != header.Height))
    Broken("a picture draws at another size than its header says");
  if (headerRead && picture.HasAlpha() != header.HasAlpha)
    Broken("a picture's alpha is not as its header says");
  auto* bitmapTag = dynamic_cast<TSWFAbstractBitmapTag*>(&tag);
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
  if (dynamic_cast<TSWFTagDefineBitsLossless*>(&tag) && redrawn != picture)
    Broken("a replaced lossless picture draws other pixels");
}

void ReplaceWithOptions(TSWfTag& tag, const TSWFParser& movie)
{
  static const TAlphaBitmap picture = WithAlpha(SmallPicture(), TAlphaForm::Straight);
  for (const TReplaceOptions options : {TReplaceOptions{true, true}, TReplaceOptions{false, true}}) {
    if (!Attempt([&] { ReplacePicture(tag, picture, options); }))
      continue;
    TAlphaBitmap redrawn;
    if (!Attempt([&] { redrawn = DrawPicture(tag, movie); }))
      Broken("a picture that replace made does not draw");
    if (redrawn.Width() != picture.Width() || redrawn.Height() != picture.Height())
      Broken("a picture that replace made draws at another size");
    if (redrawn.HasAlpha() != HoldsAlpha(tag))
      Broken("a picture that replace made has alpha where its tag holds none, or none where it does");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const TBitmap picture = SmallPicture();
  TSWFParser movie;
  if (!Attempt([&] { movie.LoadFromBytes(std::span(data, size)); }))
    return 0;
  for (const auto& tag : movie.Tags())
    if (PictureTagKindOf(*tag))
      DrawWithAlpha(*tag, movie);
  for (const auto& tag : movie.Tags())
    if (auto* bitmapTag = dynamic_cast<TSWFAbstractBitmapTag*>(tag))
      DrawAndReplace(*bitmapTag, picture);
  for (const auto& tag : movie.Tags())
    if (IsReplaceablePicture(*tag))
      ReplaceWithOptions(*tag, movie);
  return 0;
}
