// export and replace: the picture of a bitmap tag out to a file, and in from one.
#include "Commands.h"

#include "base/SWFErrors.h"
#include "movie/SWFBitmaps.h"
#include "pictures/PictureFiles.h"
#include "Progress.h"

#include <filesystem>
#include <system_error>

namespace {

// Exported pictures can always be made again from the movie, and waiting for
// the disk after each one would cost more than drawing and encoding it.
// They are still never seen half-written.
constexpr TCommitMode ExportCommit = TCommitMode::Atomic;

TSWFAbstractBitmapTag& BitmapTagAt(const TSWFParser& movie, size_t index)
{
  TSWfTag& tag = TagAt(movie, index);
  auto* bitmapTag = dynamic_cast<TSWFAbstractBitmapTag*>(&tag);
  if (!bitmapTag)
    throw ESWFError(Format("%s holds no picture: only DefineBitsLossless, DefineBitsLossless2 and "
                           "DefineBitsJPEG2 tags do", tag.Where().c_str()));
  return *bitmapTag;
}

// Valid once the tag has parsed its body, as drawing does.
uint16_t CharacterIdOf(const TSWFAbstractBitmapTag& tag)
{
  if (const auto* lossless = dynamic_cast<const TSWFTagDefineBitsLossless*>(&tag))
    return lossless->CharacterID;
  if (const auto* jpeg = dynamic_cast<const TSWFTagDefineBitsJPEG2*>(&tag))
    return jpeg->CharacterID;
  return 0;
}

// "tag0012-char0005.png": sorts by position, and says which character it is.
std::string ExportName(const TSWFAbstractBitmapTag& tag, TPictureFileFormat format)
{
  return Format("tag%04d-char%04u.%s", tag.Index, unsigned{CharacterIdOf(tag)},
                format == TPictureFileFormat::BMP ? "bmp" : "png");
}

TPictureFileFormat FormatOption(const TCommandLine& line)
{
  const std::string format = line.Value("--format").value_or("png");
  if (format == "png")
    return TPictureFileFormat::PNG;
  if (format == "bmp")
    return TPictureFileFormat::BMP;
  throw EUsageError(Format("--format takes png or bmp, not '%s'", format.c_str()));
}

void CreateFolder(const std::string& folder)
{
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder))
    throw ESWFError(Format("Cannot create folder %s: %s", folder.c_str(),
                           error ? error.message().c_str() : "a file of that name is in the way"));
}

int ExportOne(const TCommandLine& line)
{
  static constexpr std::string_view Arguments[] = {"FILE", "INDEX", "OUT"};
  line.RequirePositionals(Arguments);
  if (line.Has("--format"))
    throw EUsageError("--format goes with --all; a single picture takes the format of OUT");
  const std::string& outName = line.Positionals()[2];
  if (!PictureFileFormatOf(outName))
    throw EUsageError(Format("OUT must end in .png or .bmp: '%s'", outName.c_str()));
  const size_t index = ParseTagIndex(line.Positionals()[1]);
  const TSWFParser movie = LoadMovie(line.Positionals()[0]);
  TSWFAbstractBitmapTag& tag = BitmapTagAt(movie, index);
  try {
    TBitmap picture;
    tag.DrawToBitmap(picture);
    SaveBitmapToFile(picture, outName, ExportCommit);
  } catch (const std::exception& error) {
    throw TagFailure(tag, error);
  }
  return 0;
}

int ExportAll(const TCommandLine& line, TCliContext& context)
{
  static constexpr std::string_view Arguments[] = {"FILE"};
  line.RequirePositionals(Arguments);
  const TPictureFileFormat format = FormatOption(line);
  const std::filesystem::path folder = *line.Value("--all");
  const TSWFParser movie = LoadMovie(line.Positionals()[0]);
  CreateFolder(folder.string());

  std::vector<TSWFAbstractBitmapTag*> pictures;
  for (const auto& tag : movie.Tags())
    if (auto* bitmapTag = dynamic_cast<TSWFAbstractBitmapTag*>(tag))
      pictures.push_back(bitmapTag);

  TProgress progress(context.Err, context.ErrIsTerminal, "exporting pictures", pictures.size());
  size_t failed = 0;
  TBitmap picture;
  for (size_t i = 0; i < pictures.size(); ++i) {
    TSWFAbstractBitmapTag& tag = *pictures[i];
    try {
      tag.DrawToBitmap(picture);
      SaveBitmapToFile(picture, (folder / ExportName(tag, format)).string(), ExportCommit);
    } catch (const std::exception& error) {
      progress.Note("quorvin-cli: " + AboutTag(tag, error));
      ++failed;
    }
    progress.Step(i + 1);
  }
  progress.Finish();
  if (failed == 0)
    return 0;
  context.Err << "quorvin-cli: " << failed << " of " << pictures.size()
              << " pictures could not be exported\n";
  return 1;
}

// The picture of the file; why there is none, when there is none.
TBitmap LoadReplacement(const std::string& fileName)
{
  TPictureFileRead read = ReadPictureFile(fileName);
  const bool empty = read.Picture.Width() == 0 || read.Picture.Height() == 0;
  switch (read.Status) {
  case TPictureFileStatus::Read:
  case TPictureFileStatus::UnknownType:
    if (!empty)
      return std::move(read.Picture);
    throw ESWFError(Format("%s gives no picture: pictures are read from %s files", fileName.c_str(),
                           ReadableExtensionsText().c_str()),
                    TSWFErrorKind::Unsupported);
  case TPictureFileStatus::Unreadable:
    // As the window: a JPEG or GIF file that does not load holds no picture,
    // unless the file itself cannot be read.
    if (read.Extension != ".bmp" && read.ErrorKind != TSWFErrorKind::InputOutput)
      throw ESWFError(Format("%s holds no picture that can be read", fileName.c_str()),
                      TSWFErrorKind::Damaged);
    break;
  case TPictureFileStatus::Undecodable:
    break;
  }
  std::rethrow_exception(read.Error);
}

} // namespace

int RunExport(const TCommandLine& line, TCliContext& context)
{
  return line.Has("--all") ? ExportAll(line, context) : ExportOne(line);
}

int RunReplace(const TCommandLine& line, TCliContext&)
{
  static constexpr std::string_view Arguments[] = {"FILE", "INDEX", "PICTURE"};
  line.RequirePositionals(Arguments);
  const std::optional<std::string> outName = line.Value("-o");
  if (!outName)
    throw EUsageError("missing -o OUT: the movie is written only where -o says");
  const size_t index = ParseTagIndex(line.Positionals()[1]);
  TSWFParser movie = LoadMovie(line.Positionals()[0]);
  TSWFAbstractBitmapTag& tag = BitmapTagAt(movie, index);
  const TBitmap picture = LoadReplacement(line.Positionals()[2]);
  try {
    tag.ReplaceFromBitmap(picture);
  } catch (const std::exception& error) {
    throw TagFailure(tag, error);
  }
  movie.SaveToFile(*outName);
  return 0;
}
