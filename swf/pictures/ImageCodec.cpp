#include "pictures/ImageCodec.h"

#include "pictures/BMPReader.h"
#include "pictures/GIFImage.h"
#include "pictures/JPEGImage.h"
#include "pictures/PNGImage.h"

#include <iterator>

namespace {

// A BMP file is decoded whole as it is opened: it has no step between its
// header and its pixels that would tell a file that loads from one that
// does not.
class TOpenedBMP : public TOpenedImage {
public:
  explicit TOpenedBMP(std::span<const uint8_t> file) : FPicture(ReadBMPWithAlpha(file)) {}
  TAlphaBitmap Decode() override { return std::move(FPicture); }

private:
  TAlphaBitmap FPicture;
};

std::unique_ptr<TOpenedImage> OpenBMP(std::span<const uint8_t> file)
{
  return std::make_unique<TOpenedBMP>(file);
}

// In the order of TImageKind.
constexpr TImageCodec Codecs[] = {
    {TImageKind::BMP, IsBMPData, ReadBMPHeader, OpenBMP},
    {TImageKind::GIF, IsGIFData, ReadGIFHeader, OpenGIF},
    {TImageKind::JPEG, IsJPEGData, ReadJPEGHeader, OpenJPEG},
    {TImageKind::PNG, IsPNGData, ReadPNGHeader, OpenPNG},
};

constexpr bool InOrderOfKinds()
{
  for (size_t i = 0; i < std::size(Codecs); ++i)
    if (static_cast<size_t>(Codecs[i].Kind) != i)
      return false;
  return true;
}
static_assert(InOrderOfKinds(), "ImageCodec finds a kind's reader by its value");

} // namespace

const TImageCodec& ImageCodec(TImageKind kind)
{
  return Codecs[static_cast<size_t>(kind)];
}

TAlphaBitmap DecodeImage(TImageKind kind, std::span<const uint8_t> data)
{
  return ImageCodec(kind).Open(data)->Decode();
}
