// The PNG reader on data in memory: pictures our writer made come back
// whole, and every cut-off prefix of a file fails with a message.
#include "base/SWFErrors.h"
#include "PhotoLikePicture.h"
#include "PictureTestSupport.h"
#include "pictures/ImageWriters.h"
#include "pictures/PNGImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TAlphaBitmap Translucent(int width, int height)
{
  return WithAlpha(PhotoLikePicture(width, height), TAlphaForm::Straight);
}

Bytes PNGOf(const TAlphaBitmap& picture)
{
  TMemoryStream stream;
  WritePNG(picture, stream);
  return stream.Bytes();
}

TEST(PNGImage, ReadsWhatTheWriterWrote)
{
  for (const TAlphaBitmap& picture : {Translucent(33, 17), TAlphaBitmap(PhotoLikePicture(5, 9))}) {
    const Bytes png = PNGOf(picture);
    const TImageHeader header = ReadPNGHeader(png);
    EXPECT_EQ(header.Width, picture.Width());
    EXPECT_EQ(header.Height, picture.Height());
    EXPECT_EQ(header.HasAlpha, picture.HasAlpha());
    EXPECT_EQ(Difference(picture, DecodePNG(png)), "");
  }
}

TEST(PNGImage, EveryCutOffPrefixFailsWithAMessage)
{
  const Bytes png = PNGOf(Translucent(12, 7));
  for (size_t size = 0; size < png.size() - 12; ++size) {  // the end chunk is not read
    const Bytes prefix(png.begin(), png.begin() + static_cast<ptrdiff_t>(size));
    try {
      DataFromFile("cut.png", [&] { DecodePNG(prefix); });
      ADD_FAILURE() << "a prefix of " << size << " bytes decoded";
    } catch (const ESWFError& error) {
      EXPECT_EQ(std::string(error.what()).rfind("cut.png: ", 0), 0u) << error.what();
    }
  }
}

TEST(PNGImage, DamagedChunkIsRefused)
{
  Bytes png = PNGOf(Translucent(4, 4));
  png[20] ^= 0x01;  // inside the header chunk: its CRC no longer fits
  try {
    DataFromFile("crc.png", [&] { ReadPNGHeader(png); });
    ADD_FAILURE() << "read without error";
  } catch (const ESWFError& error) {
    EXPECT_STREQ(error.what(), "crc.png: not a readable PNG image: IHDR: CRC error (at offset 33)");
    EXPECT_EQ(error.Kind(), TSWFErrorKind::Damaged);
  }
}

} // namespace
