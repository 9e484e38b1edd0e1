// What the picture-reader targets share: arbitrary bytes read as one kind
// of picture data through the readers' one interface, the header first,
// then the picture. A picture that decodes must be of the size its header
// said, with an alpha plane where the header said (BMP: at most there,
// since an alpha plane that is 0 everywhere counts as none; and a picture
// without pixels, such as a GIF screen of 12 x 0, holds no plane at all).
#pragma once

#include "FuzzSupport.h"
#include "pictures/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

inline int FuzzPicture(TImageKind kind, const uint8_t* data, size_t size)
{
  const std::span bytes(data, size);
  const TImageCodec& codec = ImageCodec(kind);
  TImageHeader header;
  const bool headerRead = Attempt([&] { header = codec.ReadHeader(bytes); });
  std::unique_ptr<TOpenedImage> opened;
  if (!Attempt([&] { opened = codec.Open(bytes); }))
    return 0;
  TAlphaBitmap picture;
  if (!Attempt([&] { picture = opened->Decode(); }))
    return 0;
  if (!headerRead)
    Broken("a picture decodes whose header cannot be read");
  if (picture.Width() != header.Width || picture.Height() != header.Height)
    Broken("a picture decodes to another size than its header says");
  if (picture.HasAlpha() && !header.HasAlpha)
    Broken("a picture decodes with alpha that its header does not announce");
  const bool hasPixels = picture.Width() > 0 && picture.Height() > 0;
  if (kind != TImageKind::BMP && hasPixels && picture.HasAlpha() != header.HasAlpha)
    Broken("a picture decodes without the alpha its header announces");
  return 0;
}
