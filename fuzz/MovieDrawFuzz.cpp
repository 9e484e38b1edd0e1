// Loads arbitrary bytes as a movie and draws every picture tag, then gives it
// a new picture and draws it again. A body we wrote ourselves must draw, at
// the size of the picture it was made from.
#include "FuzzSupport.h"
#include "movie/SWFBitmaps.h"
#include "movie/SWFParser.h"
#include "PictureTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const TBitmap picture = SmallPicture();
  TSWFParser movie;
  if (!Attempt([&] { movie.LoadFromBytes(std::span(data, size)); }))
    return 0;
  for (const auto& tag : movie.Tags())
    if (auto* bitmapTag = dynamic_cast<TSWFAbstractBitmapTag*>(tag))
      DrawAndReplace(*bitmapTag, picture);
  return 0;
}
