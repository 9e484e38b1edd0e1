#include "pictures/PictureFiles.h"

#include "base/SWFErrors.h"
#include "pictures/BMPReader.h"
#include "pictures/GIFImage.h"
#include "pictures/ImageWriters.h"
#include "pictures/JPEGImage.h"
#include "pictures/PNGImage.h"

#include <algorithm>
#include <vector>

namespace {

constexpr TPictureFileType ReadableTypes[] = {
    {"CompuServe GIF Image", ".gif"}, {"GIF Image", ".gif"}, {"JPEG Image File", ".jpg"},
    {"JPEG Image File", ".jpeg"},     {"Bitmaps", ".bmp"},   {"Portable Network Graphics", ".png"},
};

void Fail(TPictureFileRead& result, TPictureFileStatus status, const std::exception& error)
{
  result.Status = status;
  result.Error = std::current_exception();
  result.ErrorKind = KindOf(error);
}

void DecodeInto(const TJPEGImage& image, TAlphaBitmap& picture)
{
  TBitmap colors;
  image.AssignTo(colors);
  picture = TAlphaBitmap(std::move(colors));
}

void DecodeInto(const TGIFImage& image, TAlphaBitmap& picture)
{
  image.AssignTo(picture);
}

// The codec's errors name the data in their text; these were a file's.
template <typename Step>
void InTheFile(const std::string& fileName, Step step)
{
  try {
    step();
  } catch (ESWFError& error) {
    throw std::move(error.InFile(fileName));
  }
}

// A PNG file held in memory: its header read when it is loaded, its
// pixels when it is decoded.
class TPNGFile {
public:
  void LoadFromFile(const std::string& fileName)
  {
    std::vector<uint8_t> bytes = ReadFileBytes(fileName);
    InTheFile(fileName, [&] { ReadPNGHeader(bytes, fileName); });
    FBytes = std::move(bytes);
    FName = fileName;
  }
  friend void DecodeInto(const TPNGFile& file, TAlphaBitmap& picture)
  {
    InTheFile(file.FName, [&] { picture = DecodePNG(file.FBytes, file.FName); });
  }

private:
  std::vector<uint8_t> FBytes;
  std::string FName;
};

// Readers whose first step reads the file and its header and whose second
// decodes the picture, so that the result can tell the two failures apart.
template <class TImage>
void ReadInTwoSteps(const std::string& fileName, TPictureFileRead& result)
{
  TImage image;
  try {
    image.LoadFromFile(fileName);
  } catch (const std::exception& error) {
    Fail(result, TPictureFileStatus::Unreadable, error);
    return;
  }
  try {
    DecodeInto(image, result.Picture);
    result.Status = TPictureFileStatus::Read;
  } catch (const std::exception& error) {
    Fail(result, TPictureFileStatus::Undecodable, error);
  }
}

// A BMP file is read and decoded in one go.
void ReadBMPFile(const std::string& fileName, TPictureFileRead& result)
{
  try {
    result.Picture = ReadBMPWithAlpha(ReadFileBytes(fileName), fileName);
    result.Status = TPictureFileStatus::Read;
  } catch (const std::exception& error) {
    Fail(result, TPictureFileStatus::Unreadable, error);
  }
}

} // namespace

std::string PictureExtension(const std::string& fileName)
{
  const size_t delimiter = fileName.find_last_of("./\\:");
  if (delimiter == std::string::npos || fileName[delimiter] != '.')
    return {};
  std::string extension = fileName.substr(delimiter);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

std::span<const TPictureFileType> ReadablePictureTypes()
{
  return ReadableTypes;
}

std::string ReadableExtensionsText()
{
  std::vector<std::string_view> extensions;
  for (const TPictureFileType& type : ReadableTypes)
    extensions.push_back(type.Extension);
  std::sort(extensions.begin(), extensions.end());
  extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
  std::string text;
  for (size_t i = 0; i < extensions.size(); ++i) {
    if (i > 0)
      text += i + 1 == extensions.size() ? " and " : ", ";
    text += extensions[i];
  }
  return text;
}

TPictureFileRead ReadPictureFile(const std::string& fileName)
{
  TPictureFileRead result;
  result.Extension = PictureExtension(fileName);
  if (result.Extension == ".jpg" || result.Extension == ".jpeg")
    ReadInTwoSteps<TJPEGImage>(fileName, result);
  else if (result.Extension == ".gif")
    ReadInTwoSteps<TGIFImage>(fileName, result);
  else if (result.Extension == ".bmp")
    ReadBMPFile(fileName, result);
  else if (result.Extension == ".png")
    ReadInTwoSteps<TPNGFile>(fileName, result);
  return result;
}

std::optional<TPictureFileFormat> PictureFileFormatOf(const std::string& fileName)
{
  const std::string extension = PictureExtension(fileName);
  if (extension == ".bmp")
    return TPictureFileFormat::BMP;
  if (extension == ".png")
    return TPictureFileFormat::PNG;
  return std::nullopt;
}

namespace {

TPictureFileFormat RequireWritableName(const std::string& fileName)
{
  const std::optional<TPictureFileFormat> format = PictureFileFormatOf(fileName);
  if (!format)
    throw ESWFError(Format("Cannot write %s: pictures are written as .bmp or .png files",
                           fileName.c_str()),
                    TSWFErrorKind::Unsupported)
        .InFile(fileName);
  return *format;
}

} // namespace

void SaveBitmapToFile(const TBitmap& bitmap, const std::string& fileName, TCommitMode mode)
{
  const TPictureFileFormat format = RequireWritableName(fileName);
  // Checked before the file is created, so that nothing is left behind.
  RequireWritablePicture(bitmap, format == TPictureFileFormat::BMP ? "BMP" : "PNG");
  TSafeFileWriter file(fileName, mode);
  if (format == TPictureFileFormat::BMP)
    WriteBMP(bitmap, file);
  else
    WritePNG(bitmap, file);
  file.Commit();
}

std::vector<uint8_t> EncodePicture(TAlphaBitmap picture, TPictureFileFormat format)
{
  TMemoryStream out;
  if (format == TPictureFileFormat::BMP || !picture.HasAlpha()) {
    const TBitmap colors = OverBlack(std::move(picture));
    if (format == TPictureFileFormat::BMP)
      WriteBMP(colors, out);
    else
      WritePNG(colors, out);
  } else {
    RequireWritablePicture(picture.Colors(), "PNG");
    WritePNG(Straightened(std::move(picture)), out);
  }
  return out.TakeBytes();
}

void SavePictureToFile(TAlphaBitmap picture, const std::string& fileName, TCommitMode mode)
{
  // Encoded before the file is created, so that a failure leaves nothing behind.
  const std::vector<uint8_t> bytes = EncodePicture(std::move(picture), RequireWritableName(fileName));
  TSafeFileWriter file(fileName, mode);
  file.Write(bytes);
  file.Commit();
}
