#include "pictures/PictureFiles.h"

#include "base/SWFErrors.h"
#include "pictures/ImageWriters.h"
#include "pictures/JPEGStream.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr TPictureFileType ReadableTypes[] = {
    {"CompuServe GIF Image", ".gif", TImageKind::GIF},
    {"GIF Image", ".gif", TImageKind::GIF},
    {"JPEG Image File", ".jpg", TImageKind::JPEG},
    {"JPEG Image File", ".jpeg", TImageKind::JPEG},
    {"Bitmaps", ".bmp", TImageKind::BMP},
    {"Portable Network Graphics", ".png", TImageKind::PNG},
};

std::optional<TImageKind> KindOfExtension(const std::string& extension)
{
  for (const TPictureFileType& type : ReadableTypes)
    if (type.Extension == extension)
      return type.Kind;
  return std::nullopt;
}

// Runs step, a step of reading the file; a failure becomes the result's,
// with the status given.
template <typename Step>
bool Attempt(TPictureFileRead& result, TPictureFileStatus failure, const std::string& fileName,
             Step step)
{
  try {
    DataFromFile(fileName, step);
    return true;
  } catch (const std::exception& error) {
    result.Status = failure;
    result.Error = std::current_exception();
    result.ErrorKind = KindOf(error);
    return false;
  }
}

// What the reader said about the data, without their file's name, which
// the message that quotes it gives already.
std::string ReadersWords(const std::exception_ptr& error)
{
  try {
    std::rethrow_exception(error);
  } catch (const ESWFError& failure) {
    return failure.Message();
  } catch (const std::exception& failure) {
    return MessageOf(failure);
  }
}

// As the window has always taken them: a JPEG or GIF file that does not
// load holds no picture; a bitmap or PNG file that does not is an error.
bool HoldsNoPictureUnlessItLoads(TImageKind kind)
{
  return kind == TImageKind::JPEG || kind == TImageKind::GIF;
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

bool IsJPEGFile(const std::string& fileName)
{
  const std::string extension = PictureExtension(fileName);
  return extension == ".jpg" || extension == ".jpeg";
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
  result.Kind = KindOfExtension(PictureExtension(fileName));
  if (!result.Kind)
    return result;
  // The file is read once, here; the reader sees bytes only. JPEG files
  // are read as the same data in a movie are, mended into one stream.
  std::vector<uint8_t> bytes;
  TJPEGStream data;
  std::unique_ptr<TOpenedImage> opened;
  const TImageCodec& codec = ImageCodec(*result.Kind);
  const auto open = [&] {
    data = *result.Kind == TImageKind::JPEG ? JPEGFileStream(bytes) : TJPEGStream{bytes, {}};
    opened = codec.Open(data.Bytes());
  };
  if (!Attempt(result, TPictureFileStatus::Unreadable, fileName, [&] { bytes = ReadFileBytes(fileName); }) ||
      !Attempt(result, TPictureFileStatus::Unreadable, fileName, open) ||
      !Attempt(result, TPictureFileStatus::Undecodable, fileName, [&] { result.Picture = opened->Decode(); }))
    return result;
  result.Status = TPictureFileStatus::Read;
  return result;
}

std::optional<TAlphaBitmap> ReadNewPicture(const std::string& fileName, TNoPicture noPicture)
{
  TPictureFileRead read = ReadPictureFile(fileName);
  const bool explained = noPicture == TNoPicture::Explained;
  switch (read.Status) {
  case TPictureFileStatus::Read:
  case TPictureFileStatus::UnknownType:
    if (!explained || (read.Picture.Width() > 0 && read.Picture.Height() > 0))
      return std::move(read.Picture);
    throw ESWFError(Format("%s gives no picture: pictures are read from %s files", fileName.c_str(),
                           ReadableExtensionsText().c_str()),
                    TSWFErrorKind::Unsupported)
        .InFile(fileName);
  case TPictureFileStatus::Unreadable:
    if (!HoldsNoPictureUnlessItLoads(*read.Kind))
      break;
    if (!explained)
      return std::nullopt;
    // Unless the file itself cannot be read: that says more.
    if (read.ErrorKind != TSWFErrorKind::InputOutput)
      throw ESWFError(Format("%s holds no picture that can be read", fileName.c_str()),
                      TSWFErrorKind::Damaged)
          .InFile(fileName)
          .WithNote(ReadersWords(read.Error));
    break;
  case TPictureFileStatus::Undecodable:
    break;
  }
  std::rethrow_exception(read.Error);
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
