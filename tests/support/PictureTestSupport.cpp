#include "PictureTestSupport.h"

#include "base/ByteOrder.h"
#include "pictures/JPEGImage.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

TBitmap ReadPPM(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  if (!in || magic != "P6" || maxValue != 255)
    throw std::runtime_error("not a P6 file with maxval 255: " + path.string());
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    in.read(reinterpret_cast<char*>(bitmap.ScanLine(y)), static_cast<std::streamsize>(bitmap.RowBytes()));
  if (!in)
    throw std::runtime_error("short PPM file: " + path.string());
  return bitmap;
}

Bytes InfoBMP(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes& palette,
              const Bytes& pixels, uint32_t colorsUsed)
{
  Bytes file = Hex("42 4D");
  AppendLittleEndian(file, static_cast<uint32_t>(54 + palette.size() + pixels.size()), 4);
  AppendLittleEndian(file, 0, 4);
  AppendLittleEndian(file, static_cast<uint32_t>(54 + palette.size()), 4);
  AppendLittleEndian(file, 40, 4);
  AppendLittleEndian(file, static_cast<uint32_t>(width), 4);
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
        out << std::hex << "pixel (" << std::dec << x << ", " << y << ") is 0x" << std::hex
            << actual.GetPixel(x, y) << ", expected 0x" << expected.GetPixel(x, y);
        return out.str();
      }
  return {};
}
