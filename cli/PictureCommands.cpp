// export: the picture of a picture tag out to a file; what the picture tags
// of a movie hold, for info and tags.
#include "Commands.h"

#include "base/SWFErrors.h"
#include "movie/PictureTags.h"
#include "pictures/PictureFiles.h"
#include "Progress.h"
#include "text/Json.h"
#include "Workers.h"

#include <filesystem>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <system_error>
#include <vector>

namespace {

bool IsPictureTag(const TSWfTag& tag)
{
  return PictureTagKindOf(tag).has_value();
}

} // namespace

const TCharacterTags PictureTags{IsPictureTag, "picture tag"};

const TSWfTag& PictureTagAt(const TSWFParser& movie, const TTagChoice& choice)
{
  const TSWfTag& tag = ChosenTag(movie, choice, PictureTags);
  if (!PictureTagKindOf(tag))
    throw ESWFError(Format("%s holds no picture: only DefineBits, DefineBitsJPEG2, DefineBitsJPEG3, "
                           "DefineBitsJPEG4, DefineBitsLossless and DefineBitsLossless2 tags do",
                           tag.Where().c_str()));
  return tag;
}

namespace {

// Exported pictures can always be made again from the movie, and waiting for
// the disk after each one would cost more than drawing and encoding it.
// They are still never seen half-written.
constexpr TCommitMode ExportCommit = TCommitMode::Atomic;

// "tag0012-char0005.png": sorts by position, and says which character it is.
std::string ExportName(const TSWfTag& tag, uint16_t characterId, TPictureFileFormat format)
{
  return Format("tag%04d-char%04u.%s", tag.Index, unsigned{characterId},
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
  RequireFileName(outName, "OUT");
  if (!PictureFileFormatOf(outName))
    throw EUsageError(Format("OUT must end in .png or .bmp: '%s'", outName.c_str()));
  const TTagChoice choice = ParseTagChoice(line.Positionals()[1]);
  const TSWFParser movie = LoadMovie(line.Positionals()[0]);
  const TSWfTag& tag = PictureTagAt(movie, choice);
  try {
    SavePictureToFile(DrawPicture(tag, movie), outName, ExportCommit);
  } catch (const std::exception& error) {
    throw TagFailure(tag, error);
  }
  return 0;
}

// One picture of export --all as a worker leaves it: the file's name and
// bytes, or why there are none.
struct TExported {
  std::string Name;
  std::vector<uint8_t> Bytes;
  std::string Failure;
};

TExported ExportPicture(const TSWfTag& tag, const TSWFParser& movie, const std::filesystem::path& folder,
                        TPictureFileFormat format)
{
  try {
    const uint16_t characterId = ReadPictureHeader(tag, movie).CharacterID;
    return {(folder / ExportName(tag, characterId, format)).string(),
            EncodePicture(DrawPicture(tag, movie), format), {}};
  } catch (const std::exception& error) {
    return {{}, {}, AboutTag(tag, error)};
  }
}

void WriteExported(const TExported& exported)
{
  TSafeFileWriter file(exported.Name, ExportCommit);
  file.Write(exported.Bytes);
  file.Commit();
}

// Each picture allocates and frees blocks of its own size a few times over
// (pixels, filtered rows, the deflated file). By default glibc gives blocks
// of that size back to the kernel when they are freed, and the next picture
// has them faulted in and zeroed anew, which took as long as the deflating.
// Kept instead, they serve picture after picture; beyond 32 MiB, blocks are
// still the kernel's.
void KeepFreedPictureMemory()
{
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

// Pictures are drawn and encoded on every core; the files are written, and
// failures told, in the order of the tags, as one worker would. Each worker
// draws only its own tag, and the movie is only read while they run.
int ExportAll(const TCommandLine& line, TCliContext& context)
{
  static constexpr std::string_view Arguments[] = {"FILE"};
  line.RequirePositionals(Arguments);
  const TPictureFileFormat format = FormatOption(line);
  const unsigned workers = WorkerCount(line);
  const std::filesystem::path folder = *line.Value("--all");
  const TSWFParser movie = LoadMovie(line.Positionals()[0]);
  CreateFolder(folder.string());
  KeepFreedPictureMemory();

  std::vector<const TSWfTag*> pictures;
  for (const TSWfTag& tag : movie.Tags())
    if (PictureTagKindOf(tag))
      pictures.push_back(&tag);

  TProgress progress(context.Err, context.ErrIsTerminal, "exporting pictures", pictures.size());
  size_t failed = 0;
  const auto make = [&](size_t i) { return ExportPicture(*pictures[i], movie, folder, format); };
  const auto take = [&](size_t i, TExported exported) {
    if (exported.Failure.empty()) {
      try {
        WriteExported(exported);
      } catch (const std::exception& error) {
        exported.Failure = AboutTag(*pictures[i], error);
      }
    }
    if (!exported.Failure.empty()) {
      progress.Note("quorvin-cli: " + exported.Failure);
      ++failed;
    }
    progress.Step(i + 1);
  };
  RunOnWorkers<TExported>(pictures.size(), {workers, 2 * size_t{workers}, TDelivery::InOrder}, make, take);
  progress.Finish();
  if (failed == 0)
    return 0;
  context.Err << "quorvin-cli: " << failed << " of " << pictures.size()
              << " pictures could not be exported\n";
  return 1;
}

} // namespace

int RunExport(const TCommandLine& line, TCliContext& context)
{
  return line.Has("--all") ? ExportAll(line, context) : ExportOne(line);
}


namespace {

// The header facts of a picture tag, or why they cannot be read.
struct TPictureFacts {
  TPictureTagKind Kind;
  std::optional<TPictureHeader> Header;
  std::string Problem;
};

std::optional<TPictureFacts> PictureFactsOf(const TSWfTag& tag, const TSWFParser& movie)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  if (!kind)
    return std::nullopt;
  TPictureFacts facts{*kind, std::nullopt, {}};
  // Read without raising: a movie may hold many damaged picture tags.
  const TOrError<TPictureHeader> header = TryReadPictureHeader(tag, movie);
  if (header.Ok())
    facts.Header = header.Value();
  else
    facts.Problem = header.Error().what();  // about this tag already
  return facts;
}

} // namespace

void PrintPictureLines(const TSWFParser& movie, std::ostream& out)
{
  for (const TSWfTag& tag : movie.Tags()) {
    const std::optional<TPictureFacts> facts = PictureFactsOf(tag, movie);
    if (!facts)
      continue;
    if (!facts->Header) {
      out << "Picture: " << facts->Problem << '\n';
      continue;
    }
    const TPictureHeader& header = *facts->Header;
    out << "Picture: tag " << tag.Index << ", character " << header.CharacterID << ", "
        << PictureTagKindName(header.Kind) << ", " << PictureFormatName(header.Format) << ", "
        << header.Width << " x " << header.Height << (header.HasAlpha ? ", alpha" : "") << '\n';
  }
}

std::optional<std::string> PictureJson(const TSWfTag& tag, const TSWFParser& movie)
{
  const std::optional<TPictureFacts> facts = PictureFactsOf(tag, movie);
  if (!facts)
    return std::nullopt;
  TJsonObject json;
  json.AddString("kind", PictureTagKindName(facts->Kind));
  if (!facts->Header)
    return json.AddString("error", facts->Problem).Text();
  const TPictureHeader& header = *facts->Header;
  return json.AddString("format", PictureFormatName(header.Format))
      .AddNumber("characterId", header.CharacterID)
      .AddNumber("width", header.Width)
      .AddNumber("height", header.Height)
      .AddBool("alpha", header.HasAlpha)
      .Text();
}
