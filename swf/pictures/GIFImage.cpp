#include "pictures/GIFImage.h"

#include "base/SWFErrors.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

// What giflib reads from: the file's bytes and how far it has come, so that
// errors can say where they happened.
struct TGIFInput {
  std::span<const uint8_t> Bytes;
  size_t Position = 0;
};

int ReadInput(GifFileType* gif, GifByteType* buffer, int count)
{
  auto* input = static_cast<TGIFInput*>(gif->UserData);
  const size_t taken = std::min(static_cast<size_t>(std::max(count, 0)), input->Bytes.size() - input->Position);
  std::copy_n(input->Bytes.begin() + static_cast<ptrdiff_t>(input->Position), taken, buffer);
  input->Position += taken;
  return static_cast<int>(taken);
}

struct TGIFCloser {
  void operator()(GifFileType* gif) const
  {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

TColor ColorOf(const GifColorType& color)
{
  return RGBColor(color.Red, color.Green, color.Blue);
}

// The image row of each stored line. Interlaced frames store every 8th row
// from row 0, then every 8th from row 4, every 4th from row 2 and every 2nd
// from row 1.
std::vector<int> RowsOfStoredLines(int height, bool interlaced)
{
  std::vector<int> rows;
  rows.reserve(height);
  if (!interlaced) {
    for (int row = 0; row < height; ++row)
      rows.push_back(row);
    return rows;
  }
  static constexpr int start[] = {0, 4, 2, 1};
  static constexpr int step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int row = start[pass]; row < height; row += step[pass])
      rows.push_back(row);
  return rows;
}

}  // namespace

// Walks the records up to the first frame and decodes it. Later frames are
// not read, so damage after the first frame does not matter.
class TGIFDecoder {
public:
  // withPixels false stops after the first frame's descriptor.
  TGIFDecoder(TGIFImage& image, std::span<const uint8_t> bytes, bool withPixels = true)
      : FImage(image), FInput{bytes}, FWithPixels(withPixels)
  {
  }
  void Run();

private:
  [[noreturn]] void Fail(int gifError) const;
  void Check(int result) const
  {
    if (result == GIF_ERROR)
      Fail(FGif->Error);
  }
  void ReadScreen();
  void ReadExtension();
  void ReadFrame();

  TGIFImage& FImage;
  TGIFInput FInput;
  std::unique_ptr<GifFileType, TGIFCloser> FGif;
  bool FWithPixels;
  // From the graphic control extension that precedes the frame.
  int FTransparentIndex = -1;
};

void TGIFDecoder::Fail(int gifError) const
{
  const char* reason = GifErrorString(gifError);
  throw ESWFError(Format("not a readable GIF image: %s", reason ? reason : "unknown error"),
                  TSWFErrorKind::Damaged)
      .AboutData()
      .AtOffset(FInput.Position);
}

void TGIFDecoder::Run()
{
  int error = 0;
  FGif.reset(DGifOpen(&FInput, ReadInput, &error));
  if (!FGif)
    Fail(error);
  ReadScreen();
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    Check(DGifGetRecordType(FGif.get(), &type));
    switch (type) {
    case IMAGE_DESC_RECORD_TYPE:
      ReadFrame();
      return;
    case EXTENSION_RECORD_TYPE:
      ReadExtension();
      break;
    case TERMINATE_RECORD_TYPE:
      return;
    default:
      Fail(D_GIF_ERR_WRONG_RECORD);
    }
  }
}

void TGIFDecoder::ReadScreen()
{
  FImage.FWidth = FGif->SWidth;
  FImage.FHeight = FGif->SHeight;
  const ColorMapObject* colors = FGif->SColorMap;
  if (colors && FGif->SBackGroundColor >= 0 && FGif->SBackGroundColor < colors->ColorCount)
    FImage.FBackground = ColorOf(colors->Colors[FGif->SBackGroundColor]);
}

void TGIFDecoder::ReadExtension()
{
  int code = 0;
  GifByteType* block = nullptr;
  Check(DGifGetExtension(FGif.get(), &code, &block));
  // block[0] is the sub-block's length: packed flags, delay (2), index.
  if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
    FTransparentIndex = (block[1] & 0x01) ? block[4] : -1;
  while (block)
    Check(DGifGetExtensionNext(FGif.get(), &block));
}

void TGIFDecoder::ReadFrame()
{
  Check(DGifGetImageDesc(FGif.get()));
  const GifImageDesc& desc = FGif->Image;
  TGIFImage::TFrame frame;
  frame.Left = desc.Left;
  frame.Top = desc.Top;
  frame.Width = desc.Width;
  frame.Height = desc.Height;
  frame.Interlaced = desc.Interlace;
  frame.TransparentIndex = FTransparentIndex;
  if (int64_t{frame.Width} * frame.Height > TBitmap::MaxPixels)
    throw ESWFError(Format("the first frame is too large: %d x %d pixels", frame.Width, frame.Height),
                    TSWFErrorKind::TooLarge)
        .AboutData();

  const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : FGif->SColorMap;
  if (colors) {
    frame.HasColorTable = true;
    for (int i = 0; i < std::min(colors->ColorCount, 256); ++i)
      frame.Colors[i] = ColorOf(colors->Colors[i]);
  }

  if (FWithPixels && frame.Width > 0) {
    // Grown line by line, so that memory follows the data actually there.
    std::vector<GifPixelType> line(frame.Width);
    for (int row = 0; row < frame.Height; ++row) {
      Check(DGifGetLine(FGif.get(), line.data(), frame.Width));
      frame.Lines.insert(frame.Lines.end(), line.begin(), line.end());
    }
  }
  FImage.FFrame = std::move(frame);
}

void TGIFImage::LoadFromBytes(std::span<const uint8_t> bytes)
{
  TGIFImage loaded;
  loaded.FFileSize = bytes.size();
  TGIFDecoder(loaded, bytes).Run();
  *this = std::move(loaded);
}

void TGIFImage::AssignTo(TBitmap& bitmap) const
{
  TAlphaBitmap picture;
  AssignTo(picture);
  bitmap = picture.TakeColors();
}

void TGIFImage::AssignTo(TAlphaBitmap& picture) const
{
  if (!FFrame) {
    picture = TAlphaBitmap();
    return;
  }
  const TFrame& frame = *FFrame;
  if (!frame.HasColorTable)
    throw ESWFError("the first frame has no colour table", TSWFErrorKind::Damaged).AboutData();
  // The screen around the frame costs no data: a few bytes could ask for
  // the largest bitmap there is. (Beyond MaxPixels, SetSize says so itself.)
  const int64_t pixels = int64_t{FWidth} * FHeight;
  if (pixels <= TBitmap::MaxPixels && pixels > PlausiblePixels(FFileSize))
    throw ESWFError(Format("a file of %llu bytes cannot describe a screen of %d x %d pixels",
                           static_cast<unsigned long long>(FFileSize), FWidth, FHeight),
                    TSWFErrorKind::Damaged)
        .AboutData();
  const bool withAlpha = frame.TransparentIndex >= 0;
  // Drawn aside, so that a failure leaves the picture as it was.
  TAlphaBitmap drawn;
  drawn.SetSize(FWidth, FHeight, withAlpha, TAlphaForm::Straight);
  for (int y = 0; y < FHeight; ++y) {
    uint8_t* row = drawn.ScanLine(y);
    for (int x = 0; x < FWidth; ++x)
      PutColor(row + 3 * x, FBackground);
  }

  const std::vector<int> rows = RowsOfStoredLines(frame.Height, frame.Interlaced);
  const int right = std::min(FWidth, frame.Left + frame.Width);
  for (int line = 0; line < frame.Height; ++line) {
    const int y = frame.Top + rows[line];
    if (y >= FHeight)
      continue;
    const uint8_t* indices = frame.Lines.data() + static_cast<size_t>(line) * frame.Width;
    uint8_t* target = drawn.ScanLine(y);
    uint8_t* alpha = withAlpha ? drawn.AlphaLine(y) : nullptr;
    for (int x = frame.Left; x < right; ++x) {
      const int index = indices[x - frame.Left];
      if (index == frame.TransparentIndex)
        continue;
      PutColor(target + 3 * x, frame.Colors[index]);
      if (alpha)
        alpha[x] = 255;
    }
  }
  picture = std::move(drawn);
}

bool IsGIFData(std::span<const uint8_t> bytes)
{
  const auto startsWith = [bytes](std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
  };
  return startsWith("GIF89a") || startsWith("GIF87a");
}

TImageHeader ReadGIFHeader(std::span<const uint8_t> bytes)
{
  TGIFImage image;
  image.FFileSize = bytes.size();
  TGIFDecoder(image, bytes, false).Run();
  // Without a frame there is no picture, as AssignTo draws it.
  if (!image.FFrame)
    return {TImageKind::GIF, 0, 0, false};
  return {TImageKind::GIF, image.FWidth, image.FHeight, image.FFrame->TransparentIndex >= 0};
}

namespace {

class TOpenedGIF : public TOpenedImage {
public:
  explicit TOpenedGIF(std::span<const uint8_t> bytes) { FImage.LoadFromBytes(bytes); }
  TAlphaBitmap Decode() override
  {
    TAlphaBitmap picture;
    FImage.AssignTo(picture);
    return picture;
  }

private:
  TGIFImage FImage;
};

} // namespace

std::unique_ptr<TOpenedImage> OpenGIF(std::span<const uint8_t> bytes)
{
  return std::make_unique<TOpenedGIF>(bytes);
}
