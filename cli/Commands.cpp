/*
 * Implements the info, tags, describe and decompress commands, plus helpers that the other
 * commands share. Each command checks its positionals and loads the movie through LoadMovie, which
 * refuses "-" and adds the file name to any load error. Output goes to the context's Out stream,
 * and errors propagate as exceptions. Choosing a tag goes through ChosenTag, which falls back to
 * TagAt for a plain index. A command that writes a movie calls PrepareMovieWrite after reading and
 * before committing, and holds an edit lock when it writes over the file it reads.
 */
#include "Commands.h"

#include "base/ByteOrder.h"
#include "base/SafeFileWriter.h"
#include "base/SWFErrors.h"
#include "base/SWFStreams.h"
#include "movie/SaveLoss.h"
#include "movie/SWFCompression.h"
#include "movie/SWFTagCodes.h"
#include "MovieFacts.h"
#include "text/Json.h"
#include "text/PictureUsersText.h"
#include "text/TagDescription.h"
#include "text/TagText.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Names the header form shown in the header column of tags output and in its JSON header field.
const char* HeaderForm(const TSWfTag& tag)
{
  return tag.Form() == THeaderForm::Long ? "long" : "short";
}

std::string BodyLengthText(const TSWfTag& tag)
{
  // The length as an unsigned 32-bit decimal. It serves both as the text column and, unquoted, as
  // the JSON length field.
  return std::to_string(static_cast<uint32_t>(tag.BodyLength()));
}

// info --json: every picture tag's index, its facts as tags --json gives
// them, and its users.
std::string PicturesJson(const TSWFParser& movie)
{
  // Users are worked out once for the whole movie and then looked up per tag by index.
  const TMovieUsers users = MovieUsers(movie);
  std::vector<std::string> pictures;
  for (const TSWfTag& tag : movie.Tags()) {
    const std::optional<std::string> picture = PictureJson(tag, movie);
    // PictureJson gives nothing for a tag that is not a picture, so only picture tags appear in
    // the array.
    if (!picture)
      continue;
    TJsonObject json;
    json.AddNumber("tagIndex", tag.Index).AddJson("picture", *picture);
    // The users field is left out when UsersJson has nothing for this tag.
    if (const std::optional<std::string> used = UsersJson(users, static_cast<size_t>(tag.Index)))
      json.AddJson("users", *used);
    pictures.push_back(json.Text());
  }
  return JsonArray(pictures);
}

} // namespace

std::string AboutFile(const std::string& fileName, const std::exception& error)
{
  // Returns only the message text of the rewrapped error, led by the file name.
  return FileFailure(fileName, error).what();
}

void RequireFileName(const std::string& name, const char* role)
{
  if (name == "-")
    throw EUsageError(Format("%s '-': standard input and output cannot stand for it here; name a file", role));
}

TSWFParser LoadMovie(const std::string& fileName)
{
  RequireFileName(fileName, "movie");
  TSWFParser movie;
  try {
    // Any failure is rethrown through FileFailure, which keeps its kind and adds the file name.
    movie.LoadFromFile(fileName, TSWFLoadMode::AnyCompression);
  } catch (const std::exception& error) {
    throw FileFailure(fileName, error);
  }
  return movie;
}

void PrepareMovieWrite(const std::string& fileName, std::span<const TSWFLoadWarning> warnings,
                       TSWFCompression compression, bool dropDamagedTail, TCliContext& context)
{
  // Every warning is printed, even when the save loses nothing.
  for (const TSWFLoadWarning& warning : warnings)
    context.Err << "quorvin-cli: warning: " << fileName << ": " << warning.Text << '\n';
  // Which warnings amount to a loss depends on the compression the movie will be saved with.
  const std::vector<TSaveLoss> losses = SaveLossesOf(warnings, compression);
  if (losses.empty())
    return;
  std::string lost;
  // Joins the loss texts with "; ", so two losses A and B read "A; B".
  for (const TSaveLoss& loss : losses)
    lost += (lost.empty() ? "" : "; ") + SaveLossText(loss);
  // With the option, only a warning naming what is lost is printed, and the caller goes on to
  // save.
  if (dropDamagedTail) {
    context.Err << "quorvin-cli: warning: " << fileName << ": not saved, as " << DropDamagedTailOption
                << " asks: " << lost << '\n';
    return;
  }
  // Without the option, the save is refused with kind Damaged and tied to the file. The message
  // names the option that would allow it.
  throw ESWFError(Format("saving would lose what could not be read: %s; give %s to save without it",
                         lost.c_str(), DropDamagedTailOption),
                  TSWFErrorKind::Damaged)
      .FromFile(fileName);
}

const TSWfTag& TagAt(const TSWFParser& movie, size_t index)
{
  const size_t count = movie.Tags().size();
  // An empty movie gets its own message, because count - 1 would wrap around for a size_t of 0.
  // With 3 tags the message reads "numbered 0 to 2".
  if (index >= count) {
    if (count == 0)
      throw EUsageError("INDEX is out of range: the movie has no tags");
    throw EUsageError(Format("INDEX is out of range: the movie has %zu tag%s, numbered 0 to %zu",
                             count, count == 1 ? "" : "s", count - 1));
  }
  return movie.Tags()[index];
}

const TSWfTag& ChosenTag(const TSWFParser& movie, const TTagChoice& choice, const TCharacterTags& kind)
{
  // A plain number indexes the whole tag list, and the tag's kind is not checked.
  if (!choice.ByCharacter)
    return TagAt(movie, choice.Value);
  // Collects every tag of the given kind whose leading character id equals the choice. A tag with
  // no leading id never matches.
  std::vector<const TSWfTag*> found;
  for (const TSWfTag& tag : movie.Tags())
    if (kind.Defines(tag) && LeadingCharacterId(tag) == choice.Value)
      found.push_back(&tag);
  if (found.size() == 1)
    return *found[0];
  if (found.empty())
    throw EUsageError(Format("no %s defines character %zu", kind.Name, choice.Value));
  // At most three indices are named: matches at tags 2, 4, 9 and 11 give "tags 2, 4, 9, ...".
  constexpr size_t Named = 3;
  std::string indices;
  for (size_t i = 0; i < found.size() && i < Named; ++i)
    indices += (i > 0 ? ", " : "") + std::to_string(found[i]->Index);
  if (found.size() > Named)
    indices += ", ...";
  throw EUsageError(Format("character %zu is defined by %zu %ss (tags %s): choose one by its index",
                           choice.Value, found.size(), kind.Name, indices.c_str()));
}

bool SameFile(const std::string& a, const std::string& b)
{
  std::error_code error;
  // Any filesystem error, such as a name that does not exist, counts as "not the same file"
  // instead of raising.
  return std::filesystem::equivalent(a, b, error) && !error;
}

std::optional<TFileEditLock> EditLockIfSame(const std::string& source, const std::string& target,
                                            TCliContext& context)
{
  std::optional<TFileEditLock> lock;
  // When source and target differ, no lock is taken and the result stays empty.
  if (SameFile(source, target))
    lock.emplace(source, [&] {
      // The lambda captures source and context by reference and prints a waiting notice on
      // standard error each time it is called.
      context.Err << "quorvin-cli: waiting while another program edits " << source << '\n';
    });
  return lock;
}

std::string AboutTag(const TSWfTag& tag, const std::exception& error)
{
  return TagFailure(tag, error).what();
}

ESWFError FileFailure(const std::string& fileName, const std::exception& error)
{
  ESWFError failure = ErrorOf(error);
  failure.FromFile(fileName);
  return failure;
}

ESWFError TagFailure(const TSWfTag& tag, const std::exception& error)
{
  ESWFError failure = ErrorOf(error);
  failure.AtTag(tag.Index, tag.Where());
  return failure;
}

std::string PublishedTagJson(uint16_t tagCode)
{
  const std::string_view name = PublishedTagName(tagCode);
  // Returns the literal null unquoted, so callers insert the result with AddJson, not AddString.
  return name.empty() ? "null" : JsonString(name);
}

int RunInfo(const TCommandLine& line, TCliContext& context)
{
  static constexpr std::string_view Arguments[] = {"FILE"};
  line.RequirePositionals(Arguments);
  const std::string& fileName = line.Positionals()[0];
  const TSWFParser movie = LoadMovie(fileName);
  std::ostream& out = context.Out;
  if (line.Has("--json")) {
    // The JSON form is a single line: the movie facts with a pictures array added.
    out << MovieFileJson(fileName, FileSizeOf(fileName), movie)
               .AddJson("pictures", PicturesJson(movie))
               .Text()
        << '\n';
    return 0;
  }
  out << "Width: " << movie.Width() << '\n'
      << "Height: " << movie.Height() << '\n'
      << "Version: " << unsigned{movie.Version()} << '\n'
      << "FrameRate: " << FrameRateText(movie.FrameRate) << '\n'
      << "FrameCount: " << movie.FrameCount << '\n'
      << "TagCount: " << movie.Tags().size() << '\n'
      << "Compression: " << CompressionName(movie.Compression()) << '\n'
      << "FileSize: " << FileSizeOf(fileName) << '\n'
      << "FileLength: " << movie.FileLength() << '\n';
  // Load warnings follow the header lines, one per line.
  for (const TSWFLoadWarning& warning : movie.LoadWarnings())
    out << "Warning: " << warning.Text << '\n';
  PrintPictureLines(movie, out);
  return 0;
}

int RunTags(const TCommandLine& line, TCliContext& context)
{
  static constexpr std::string_view Arguments[] = {"FILE"};
  line.RequirePositionals(Arguments);
  const TSWFParser movie = LoadMovie(line.Positionals()[0]);
  std::ostream& out = context.Out;
  if (!line.Has("--json")) {
    for (const TSWfTag& tag : movie.Tags())
      out << tag.Index << '\t' << tag.TagCode << '\t' << tag.GetTagName() << '\t'
          << BodyLengthText(tag) << '\t' << HeaderForm(tag) << '\n';
    return 0;
  }
  const TMovieUsers users = MovieUsers(movie);
  // The JSON array is written piece by piece: one object per line, indented two spaces, with a
  // comma after every object but the last. Two tags give "[\n  {...},\n  {...}\n]\n", and no tags
  // give "[]".
  out << '[';
  const char* separator = "\n";
  for (const TSWfTag& tag : movie.Tags()) {
    TJsonObject json;
    json.AddNumber("tagIndex", tag.Index)
        .AddNumber("code", tag.TagCode)
        .AddString("name", tag.GetTagName())
        .AddJson("type", PublishedTagJson(tag.TagCode))
        .AddJson("length", BodyLengthText(tag))
        .AddString("header", HeaderForm(tag));
    if (const std::optional<std::string> picture = PictureJson(tag, movie))
      json.AddJson("picture", *picture);
    if (const std::optional<std::string> used = UsersJson(users, static_cast<size_t>(tag.Index)))
      json.AddJson("users", *used);
    out << separator << "  " << json.Text();
    separator = ",\n";
  }
  out << (movie.Tags().empty() ? "]\n" : "\n]\n");
  return 0;
}

int RunDescribe(const TCommandLine& line, TCliContext& context)
{
  static constexpr std::string_view Arguments[] = {"FILE", "INDEX"};
  line.RequirePositionals(Arguments);
  // INDEX is parsed before the movie is loaded, so a malformed INDEX raises without reading the
  // file.
  const TTagChoice choice = ParseTagChoice(line.Positionals()[1]);
  const TSWFParser movie = LoadMovie(line.Positionals()[0]);
  // Any character may be described: shapes, sprites and sounds as well as
  // pictures.
  static const TCharacterTags CharacterTags{[](const TSWfTag& tag) { return DefinesCharacter(tag.TagCode); },
                                            "tag"};
  // By index any tag can be chosen, even one that defines no character. By @id only tags that
  // define a character count.
  const TSWfTag& tag = ChosenTag(movie, choice, CharacterTags);
  std::string description;
  try {
    description = GetDescription(tag);
  } catch (const std::exception& error) {
    // A description failure is rethrown with the tag's place in its message.
    throw TagFailure(tag, error);
  }
  description += UsersLines(MovieUsers(movie), static_cast<size_t>(tag.Index));
  context.Out << TTagText(description, tag.Data()).Utf8Text();
  return 0;
}

int RunDecompress(const TCommandLine& line, TCliContext& context)
{
  static constexpr std::string_view Arguments[] = {"IN", "OUT"};
  line.RequirePositionals(Arguments);
  const std::string& inName = line.Positionals()[0];
  const std::string& outName = line.Positionals()[1];
  RequireFileName(inName, "IN");
  RequireFileName(outName, "OUT");
  // The check compares files, not spellings, so "./a.swf" and "a.swf" count as the same and need
  // --in-place.
  if (!line.Has("--in-place") && SameFile(inName, outName))
    throw EUsageError(Format("OUT '%s' is IN itself: give --in-place to write over it", outName.c_str()));
  // Declared before the reader and writer, so it is released last, after both are destroyed. It is
  // empty when IN and OUT differ.
  const std::optional<TFileEditLock> lock = EditLockIfSame(inName, outName, context);
  TInputFile file(inName);
  TSafeFileWriter out(outName, TCommitMode::Durable, file.Identity());
  std::vector<TSWFLoadWarning> warnings;
  try {
    // A decompression failure is reported against IN. The returned warnings decide below whether
    // the result may be kept.
    warnings = DecompressMovie(file, file.Size(), out);
  } catch (const std::exception& error) {
    throw FileFailure(inName, error);
  }
  // Only compressed movies get here, whatever the signature says after.
  PrepareMovieWrite(inName, warnings, TSWFCompression::ZLib, line.Has(DropDamagedTailOption), context);
  // Commit runs only after PrepareMovieWrite returns, so a refused save raises before OUT is
  // committed.
  out.Commit();
  return 0;
}
