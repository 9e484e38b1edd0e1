// The four picture readers through their one interface: the signature, the
// header without the pixels, then the pixels, which must agree with it.
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "pictures/ImageCodec.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr TImageKind Kinds[] = {TImageKind::BMP, TImageKind::GIF, TImageKind::JPEG, TImageKind::PNG};

struct TCodecCase {
  const char* File;  // in tests/data
  TImageKind Kind;
  TImageHeader Header;
  friend void PrintTo(const TCodecCase& c, std::ostream* os) { *os << c.File; }
};

class ImageCodecs : public testing::TestWithParam<TCodecCase> {
protected:
  Bytes Data() const { return ReadFile(TestData(GetParam().File)); }
};

TEST_P(ImageCodecs, ReadTheHeaderThenDecodeWhatItSays)
{
  const TCodecCase& c = GetParam();
  const Bytes data = Data();
  const TImageHeader header = ImageCodec(c.Kind).ReadHeader(data);
  EXPECT_EQ(header.Kind, c.Kind);
  EXPECT_EQ(header.Width, c.Header.Width);
  EXPECT_EQ(header.Height, c.Header.Height);
  EXPECT_EQ(header.HasAlpha, c.Header.HasAlpha);

  const TAlphaBitmap picture = DecodeImage(c.Kind, data);
  EXPECT_EQ(picture.Width(), header.Width);
  EXPECT_EQ(picture.Height(), header.Height);
  // An alpha mask whose plane is 0 everywhere counts as none in BMP files.
  if (c.Kind == TImageKind::BMP)
    EXPECT_TRUE(!picture.HasAlpha() || header.HasAlpha);
  else
    EXPECT_EQ(picture.HasAlpha(), header.HasAlpha);
}

TEST_P(ImageCodecs, KnowTheirOwnDataByTheirBeginning)
{
  const Bytes data = Data();
  for (const TImageKind kind : Kinds)
    EXPECT_EQ(ImageCodec(kind).Sniff(data), kind == GetParam().Kind) << static_cast<int>(kind);
}

TEST_P(ImageCodecs, RefuseDataOfAnotherKind)
{
  const Bytes data = Data();
  for (const TImageKind kind : Kinds) {
    if (kind == GetParam().Kind)
      continue;
    EXPECT_THROW(ImageCodec(kind).ReadHeader(data), ESWFError) << static_cast<int>(kind);
    EXPECT_THROW(ImageCodec(kind).Open(data), ESWFError) << static_cast<int>(kind);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ImageCodecs, testing::Values(
    TCodecCase{"pictures/info-24.bmp", TImageKind::BMP, {TImageKind::BMP, 7, 5, false}},
    TCodecCase{"pictures/v5-argb1555.bmp", TImageKind::BMP, {TImageKind::BMP, 5, 3, true}},
    TCodecCase{"pictures/gif-plain.gif", TImageKind::GIF, {TImageKind::GIF, 7, 5, false}},
    TCodecCase{"pictures/gif-transparent-offset.gif", TImageKind::GIF, {TImageKind::GIF, 12, 8, true}},
    TCodecCase{"pictures/jpeg-7x5.jpg", TImageKind::JPEG, {TImageKind::JPEG, 7, 5, false}},
    TCodecCase{"pictures/png-7x5.png", TImageKind::PNG, {TImageKind::PNG, 7, 5, false}},
    TCodecCase{"png/rgba8.png", TImageKind::PNG, {TImageKind::PNG, 9, 7, true}}),
    NamedBy(&TCodecCase::File));

// Opening reads as far as a picture file must to count as loaded, which the
// window tells apart from a picture that loads but does not decode: the
// header of JPEG and PNG data, a GIF's first frame with its pixel data, a
// whole BMP file. Each file here is cut inside its pixel data.
struct TCutCase {
  const char* File;
  TImageKind Kind;
  size_t Cut;  // bytes taken from the end
  bool Opens;
  friend void PrintTo(const TCutCase& c, std::ostream* os) { *os << c.File; }
};

class CutPictures : public testing::TestWithParam<TCutCase> {};

TEST_P(CutPictures, OpenAsFarAsTheirKindLoads)
{
  const TCutCase& c = GetParam();
  Bytes data = ReadFile(TestData(c.File));
  data.resize(data.size() - c.Cut);
  std::unique_ptr<TOpenedImage> opened;
  if (!c.Opens) {
    EXPECT_THROW(opened = ImageCodec(c.Kind).Open(data), ESWFError);
    return;
  }
  ASSERT_NO_THROW(opened = ImageCodec(c.Kind).Open(data));
  EXPECT_THROW(opened->Decode(), ESWFError);
}

INSTANTIATE_TEST_SUITE_P(Pictures, CutPictures, testing::Values(
    TCutCase{"pictures/info-24.bmp", TImageKind::BMP, 1, false},
    TCutCase{"pictures/gif-plain.gif", TImageKind::GIF, 8, false},
    TCutCase{"pictures/jpeg-7x5.jpg", TImageKind::JPEG, 6, true},
    TCutCase{"pictures/png-7x5.png", TImageKind::PNG, 20, true}),
    NamedBy(&TCutCase::File));

} // namespace
