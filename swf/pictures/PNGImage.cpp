#include "pictures/PNGImage.h"

#include "base/SWFErrors.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// libpng refuses larger sides before it allocates anything; TBitmap and the
// plausibility rule judge the area afterwards.
constexpr uint32_t MaxSide = 1u << 20;

// What libpng reads from, and where its failures are kept: libpng reports a
// failure through a callback that must not return, so the callback notes the
// message and jumps back to the setjmp in RunGuarded.
struct TPNGInput {
  std::span<const uint8_t> Bytes;
  size_t Position = 0;
  char Message[200] = {};
};

TPNGInput& InputOf(png_structp png)
{
  return *static_cast<TPNGInput*>(png_get_io_ptr(png));
}

void ReadInput(png_structp png, png_bytep out, png_size_t count)
{
  TPNGInput& input = InputOf(png);
  if (count > input.Bytes.size() - input.Position)
    png_error(png, "the data end early");
  std::memcpy(out, input.Bytes.data() + input.Position, count);
  input.Position += count;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
  TPNGInput& input = *static_cast<TPNGInput*>(png_get_error_ptr(png));
  std::snprintf(input.Message, sizeof input.Message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng's reader and its info, destroyed on every path: a member of its
// own, so that they go also when the decoder's constructor fails.
struct TPNGReadStructs {
  png_structp Png = nullptr;
  png_infop Info = nullptr;

  TPNGReadStructs() = default;
  ~TPNGReadStructs() { png_destroy_read_struct(&Png, &Info, nullptr); }
  TPNGReadStructs(const TPNGReadStructs&) = delete;
  TPNGReadStructs& operator=(const TPNGReadStructs&) = delete;
};

// A libpng reader over a block of memory that the caller keeps, with the
// transformations that give 8-bit RGB or RGBA rows, its header read.
class TPNGDecoder {
public:
  explicit TPNGDecoder(std::span<const uint8_t> bytes);

  const TImageHeader& Header() const { return FHeader; }
  TAlphaBitmap Decode();

private:
  [[noreturn]] void Fail(const char* what, TSWFErrorKind kind = TSWFErrorKind::Damaged) const;
  // Runs step, a sequence of libpng calls; a libpng failure raises. Only
  // libpng's C frames and our callbacks lie between the setjmp and the
  // jump, so step must create no object with a destructor.
  template <typename Step>
  void Run(Step&& step)
  {
    if (!RunGuarded(step))
      Fail(FInput.Message);
  }
  template <typename Step>
  bool RunGuarded(Step& step)
  {
    if (setjmp(png_jmpbuf(FPng)))
      return false;
    step();
    return true;
  }
  void ReadHeader();

  TPNGInput FInput;
  TPNGReadStructs FStructs;
  png_structp& FPng = FStructs.Png;
  png_infop& FInfo = FStructs.Info;
  TImageHeader FHeader;
  int FChannels = 0;
};

// libpng's reader over data the caller keeps, its header read.
class TOpenedPNG : public TOpenedImage {
public:
  explicit TOpenedPNG(std::span<const uint8_t> bytes) : FDecoder(bytes) {}
  TAlphaBitmap Decode() override { return FDecoder.Decode(); }

private:
  TPNGDecoder FDecoder;
};

TPNGDecoder::TPNGDecoder(std::span<const uint8_t> bytes)
    : FInput{bytes}
{
  if (!IsPNGData(bytes))
    Fail("the data do not begin with the PNG signature");
  FPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, &FInput, OnError, OnWarning);
  if (FPng)
    FInfo = png_create_info_struct(FPng);
  if (!FPng || !FInfo)
    Fail("libpng could not start", TSWFErrorKind::General);
  ReadHeader();
}

void TPNGDecoder::Fail(const char* what, TSWFErrorKind kind) const
{
  throw ESWFError(Format("not a readable PNG image: %s", what), kind).AboutData().AtOffset(FInput.Position);
}

void TPNGDecoder::ReadHeader()
{
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool alpha = false;
  Run([&] {
    png_set_read_fn(FPng, &FInput, ReadInput);
    png_set_user_limits(FPng, MaxSide, MaxSide);
    png_read_info(FPng, FInfo);
    width = png_get_image_width(FPng, FInfo);
    height = png_get_image_height(FPng, FInfo);
    alpha = (png_get_color_type(FPng, FInfo) & PNG_COLOR_MASK_ALPHA) != 0 ||
            png_get_valid(FPng, FInfo, PNG_INFO_tRNS) != 0;
  });
  const int64_t pixels = int64_t{width} * height;
  if (pixels > TBitmap::MaxPixels)
    throw ESWFError(Format("a PNG image of %u x %u pixels is too large", width, height),
                    TSWFErrorKind::TooLarge)
        .AboutData();
  // Checked before anything is sized: a few bytes of header must not make
  // us allocate what their pixels would fill.
  if (pixels > PlausiblePixels(FInput.Bytes.size()))
    throw ESWFError(Format("%zu bytes of PNG data cannot describe %u x %u pixels", FInput.Bytes.size(),
                           width, height),
                    TSWFErrorKind::Damaged)
        .AboutData();
  FHeader = {TImageKind::PNG, static_cast<int>(width), static_cast<int>(height), alpha};
}

TAlphaBitmap TPNGDecoder::Decode()
{
  Run([&] {
    png_set_expand(FPng);  // palette to RGB, gray to 8 bits, tRNS to alpha
    png_set_strip_16(FPng);
    png_set_gray_to_rgb(FPng);
    png_set_interlace_handling(FPng);
    png_read_update_info(FPng, FInfo);
    FChannels = png_get_channels(FPng, FInfo);
  });
  if (FChannels != (FHeader.HasAlpha ? 4 : 3))
    Fail("unexpected channels after conversion", TSWFErrorKind::General);

  TAlphaBitmap picture;
  picture.SetSize(FHeader.Width, FHeader.Height, FHeader.HasAlpha, TAlphaForm::Straight);
  const size_t rowBytes = static_cast<size_t>(FHeader.Width) * static_cast<size_t>(FChannels);
  // RGB rows go straight into the picture; RGBA rows are read whole (an
  // interlaced picture comes in passes over all rows) and then split.
  std::vector<uint8_t> interleaved(FHeader.HasAlpha ? rowBytes * static_cast<size_t>(FHeader.Height) : 0);
  std::vector<png_bytep> rows(static_cast<size_t>(FHeader.Height));
  for (int y = 0; y < FHeader.Height; ++y)
    rows[static_cast<size_t>(y)] =
        FHeader.HasAlpha ? interleaved.data() + rowBytes * static_cast<size_t>(y) : picture.ScanLine(y);
  // What follows the pixels (text chunks, the end chunk) is not read:
  // damage there does not touch the picture.
  Run([&] { png_read_image(FPng, rows.data()); });
  if (!FHeader.HasAlpha)
    return picture;
  for (int y = 0; y < FHeader.Height; ++y) {
    const uint8_t* in = rows[static_cast<size_t>(y)];
    uint8_t* color = picture.ScanLine(y);
    uint8_t* alpha = picture.AlphaLine(y);
    for (int x = 0; x < FHeader.Width; ++x, in += 4, color += 3) {
      std::copy_n(in, 3, color);
      alpha[x] = in[3];
    }
  }
  return picture;
}

} // namespace

bool IsPNGData(std::span<const uint8_t> bytes)
{
  return bytes.size() >= sizeof PNGSignature && std::equal(std::begin(PNGSignature), std::end(PNGSignature), bytes.begin());
}

TImageHeader ReadPNGHeader(std::span<const uint8_t> bytes)
{
  return TPNGDecoder(bytes).Header();
}

std::unique_ptr<TOpenedImage> OpenPNG(std::span<const uint8_t> bytes)
{
  return std::make_unique<TOpenedPNG>(bytes);
}

TAlphaBitmap DecodePNG(std::span<const uint8_t> bytes)
{
  return TPNGDecoder(bytes).Decode();
}
