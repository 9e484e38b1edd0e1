/*
 * Turns reference files and in-memory formats into bitmaps for tests to compare, and builds inputs
 * for them. The PPM, PAM and PNG readers each check the header and fill a TBitmap or TAlphaBitmap
 * row by row with straight colours. They throw std::runtime_error on bad or short input. InfoBMP
 * and EncodeJPEG produce bytes, and DecodeJPEG reads them back through TJPEGImage. The two
 * Difference overloads report the first mismatch as text; the alpha one falls back to the colour
 * one for plain pictures and for size changes.
 */
#include "PictureTestSupport.h"

#include "base/ByteOrder.h"
#include "pictures/JPEGImage.h"

#include <algorithm>
#include <fstream>
#include <png.h>
#include <sstream>
#include <stdexcept>
#include <vector>

// FMovie is declared before FView, so it is built before BitmapTagAt looks up the record at index
// in it.
TPictureRecord::TPictureRecord(uint16_t tagCode, const Bytes& body, int32_t index)
    : FMovie(MovieWithRecord(tagCode, body, index)), FView(BitmapTagAt(FMovie, static_cast<size_t>(index)))
{
  if (!FView)
    throw std::logic_error("the window shows no picture for tag code " + std::to_string(tagCode));
}

TBitmap ReadPPM(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // Consumes the single whitespace byte after maxval, so that the pixel bytes start with the first
  // row.
  in.get();
  if (!in || magic != "P6" || maxValue != 255)
    throw std::runtime_error("not a P6 file with maxval 255: " + path.string());
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    in.read(reinterpret_cast<char*>(bitmap.ScanLine(y)), static_cast<std::streamsize>(bitmap.RowBytes()));
  // A failed read sticks on the stream, so this one check after the loop catches a file that runs
  // short in any row.
  if (!in)
    throw std::runtime_error("short PPM file: " + path.string());
  return bitmap;
}

Bytes InfoBMP(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes& palette,
              const Bytes& pixels, uint32_t colorsUsed)
{
  Bytes file = Hex("42 4D");
  // 54 is the 14-byte file header plus the 40-byte info header. For example, no palette and 16
  // pixel bytes give a file size of 70 and a pixel offset of 54.
  AppendLittleEndian(file, static_cast<uint32_t>(54 + palette.size() + pixels.size()), 4);
  AppendLittleEndian(file, 0, 4);
  AppendLittleEndian(file, static_cast<uint32_t>(54 + palette.size()), 4);
  AppendLittleEndian(file, 40, 4);
  AppendLittleEndian(file, static_cast<uint32_t>(width), 4);
  // The cast keeps the bit pattern, so a negative height, which BMP reads as top-down rows, passes
  // through unchanged.
  AppendLittleEndian(file, static_cast<uint32_t>(height), 4);
  AppendLittleEndian(file, 1, 2);
  AppendLittleEndian(file, bits, 2);
  AppendLittleEndian(file, compression, 4);
  AppendLittleEndian(file, static_cast<uint32_t>(pixels.size()), 4);
  AppendLittleEndian(file, 2835, 4);
  AppendLittleEndian(file, 2835, 4);
  AppendLittleEndian(file, colorsUsed, 4);
  AppendLittleEndian(file, 0, 4);
  return file + palette + pixels;
}

TBitmap DecodeJPEG(const Bytes& stream)
{
  TMemoryStream memory;
  memory.Write(stream);
  // Rewinds so that LoadFromStream reads from the first byte written.
  memory.SetPosition(0);
  TJPEGImage jpeg;
  jpeg.LoadFromStream(memory);
  TBitmap bitmap;
  jpeg.AssignTo(bitmap);
  return bitmap;
}

Bytes EncodeJPEG(const TBitmap& bitmap)
{
  TJPEGImage jpeg;
  jpeg.Assign(bitmap);
  TMemoryStream memory;
  jpeg.SaveToStream(memory);
  return memory.TakeBytes();
}

TBitmap SmallPicture()
{
  TBitmap bitmap(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      bitmap.SetPixel(x, y, RGBColor(static_cast<uint8_t>(x * 60), static_cast<uint8_t>(y * 120), 200));
  return bitmap;
}

TAlphaBitmap ReadPAM(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::string magic, key, tupleType;
  int width = 0, height = 0, depth = 0, maxValue = 0;
  in >> magic;
  // Header tokens are read until ENDHDR. Only the five known keys take a value; any other token is
  // passed over on its own.
  while (in >> key && key != "ENDHDR") {
    if (key == "WIDTH")
      in >> width;
    else if (key == "HEIGHT")
      in >> height;
    else if (key == "DEPTH")
      in >> depth;
    else if (key == "MAXVAL")
      in >> maxValue;
    else if (key == "TUPLTYPE")
      in >> tupleType;
  }
  // Consumes the newline after ENDHDR before the binary rows.
  in.get();
  // Depth must match the tuple type, 4 with RGB_ALPHA or 3 with RGB; anything else throws below.
  const bool alpha = tupleType == "RGB_ALPHA" && depth == 4;
  if (!in || magic != "P7" || maxValue != 255 || !(alpha || (tupleType == "RGB" && depth == 3)))
    throw std::runtime_error("not a P7 file of RGB or RGB_ALPHA with maxval 255: " + path.string());
  TAlphaBitmap picture;
  picture.SetSize(width, height, alpha, TAlphaForm::Straight);
  std::vector<char> row(static_cast<size_t>(width) * static_cast<size_t>(depth));
  for (int y = 0; y < height; ++y) {
    in.read(row.data(), static_cast<std::streamsize>(row.size()));
    for (int x = 0; x < width; ++x) {
      // Each row holds depth bytes per pixel. The first three are colour, and the fourth, when
      // there is alpha, goes to the alpha plane.
      const auto* pixel = reinterpret_cast<const uint8_t*>(row.data()) + x * depth;
      std::copy_n(pixel, 3, picture.ScanLine(y) + 3 * x);
      if (alpha)
        picture.AlphaLine(y)[x] = pixel[3];
    }
  }
  if (!in)
    throw std::runtime_error("short PAM file: " + path.string());
  return picture;
}

TAlphaBitmap ReadPNGWithLibpng(const std::filesystem::path& path)
{
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error(std::string("libpng: ") + image.message);
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Asks libpng to convert whatever the file holds to 8-bit RGBA or RGB, keeping alpha only when
  // the file has it.
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 lets libpng use packed rows of width times channels, which the indexing
  // below relies on.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    throw std::runtime_error(std::string("libpng: ") + image.message);
  const int width = static_cast<int>(image.width);
  const int channels = alpha ? 4 : 3;
  TAlphaBitmap picture;
  picture.SetSize(width, static_cast<int>(image.height), alpha, TAlphaForm::Straight);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < width; ++x) {
      // For example, with width 10 and RGBA, pixel (2, 1) starts at (1*10+2)*4 = 48.
      const uint8_t* pixel = pixels.data() + (static_cast<size_t>(y) * width + x) * channels;
      std::copy_n(pixel, 3, picture.ScanLine(y) + 3 * x);
      if (alpha)
        picture.AlphaLine(y)[x] = pixel[3];
    }
  return picture;
}

std::string Difference(const TAlphaBitmap& expected, const TAlphaBitmap& actual)
{
  std::ostringstream out;
  if (expected.HasAlpha() != actual.HasAlpha()) {
    out << (actual.HasAlpha() ? "an alpha plane, expected none" : "no alpha plane, expected one");
    return out.str();
  }
  // Form matters only with an alpha plane; the form of a plain picture is not checked.
  if (expected.Form() != actual.Form() && expected.HasAlpha())
    return "colours of another form (straight or premultiplied)";
  if (!expected.HasAlpha())
    return Difference(expected.Colors(), actual.Colors());
  // When the sizes differ, the colour Difference reports them, before the loop could index past
  // the smaller alpha plane.
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height())
    return Difference(expected.Colors(), actual.Colors());
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x) {
      const int alpha = expected.AlphaLine(y)[x];
      const TColor wanted = expected.Colors().GetPixel(x, y);
      const TColor got = actual.Colors().GetPixel(x, y);
      // Alpha must match everywhere, but colour only where alpha is not 0.
      if (actual.AlphaLine(y)[x] != alpha || (alpha != 0 && wanted != got)) {
        out << "pixel (" << x << ", " << y << ") is 0x" << std::hex << got << " alpha " << std::dec
            << int{actual.AlphaLine(y)[x]} << ", expected 0x" << std::hex << wanted << " alpha "
            << std::dec << alpha;
        return out.str();
      }
    }
  return {};
}

TAlphaBitmap WithAlpha(const TBitmap& colors, TAlphaForm form)
{
  TAlphaBitmap picture(colors);
  std::vector<uint8_t> alpha(static_cast<size_t>(colors.Width()) * static_cast<size_t>(colors.Height()));
  for (size_t i = 0; i < alpha.size(); ++i)
    alpha[i] = static_cast<uint8_t>(i * 37 % 256);
  picture.SetAlpha(alpha, form);
  return picture;
}

std::string Difference(const TBitmap& expected, const TBitmap& actual)
{
  std::ostringstream out;
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
    out << "size " << actual.Width() << " x " << actual.Height() << ", expected " << expected.Width()
        << " x " << expected.Height();
    return out.str();
  }
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x)
      if (expected.GetPixel(x, y) != actual.GetPixel(x, y)) {
        // Coordinates are written in decimal and colours in hex, switching the stream's base
        // between them.
        out << std::hex << "pixel (" << std::dec << x << ", " << y << ") is 0x" << std::hex
            << actual.GetPixel(x, y) << ", expected 0x" << expected.GetPixel(x, y);
        return out.str();
      }
  return {};
}
