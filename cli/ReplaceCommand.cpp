// replace: new pictures for picture tags from picture files, many in one
// load and one save, written only when every one succeeded.
#include "Commands.h"

#include "base/SWFErrors.h"
#include "movie/ImageData.h"
#include "movie/KeepPictureSize.h"
#include "movie/PictureReplacement.h"
#include "movie/PictureTags.h"
#include "movie/SWFCompression.h"
#include "pictures/PictureFiles.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

namespace {

// One (INDEX, PICTURE) pair of a replace command.
struct TReplacement {
  TTagChoice Choice;
  std::string Picture;
  std::string Source;  // where the pair was given, for messages: "LIST line 3"
  const TSWfTag* Tag = nullptr;
};

// Pairs from the arguments after FILE.
void AddArgumentPairs(const TCommandLine& line, std::vector<TReplacement>& pairs)
{
  const std::vector<std::string>& arguments = line.Positionals();
  if (arguments.size() % 2 == 0)
    throw EUsageError(Format("PICTURE missing after INDEX '%s'", arguments.back().c_str()));
  for (size_t i = 1; i + 1 < arguments.size(); i += 2)
    pairs.push_back({ParseTagChoice(arguments[i]), arguments[i + 1], "the arguments"});
}

// Pairs from a list file: one a line, INDEX then blanks then PICTURE (which
// may hold blanks); empty lines and lines that begin with '#' are skipped.
void AddListPairs(const std::string& listName, std::vector<TReplacement>& pairs)
{
  const std::vector<uint8_t> bytes = ReadFileBytes(listName);
  std::istringstream list(std::string(bytes.begin(), bytes.end()));
  std::string text;
  for (int number = 1; std::getline(list, text); ++number) {
    if (!text.empty() && text.back() == '\r')
      text.pop_back();
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos || text[start] == '#')
      continue;
    const std::string where = Format("%s line %d", listName.c_str(), number);
    const size_t gap = text.find_first_of(" \t", start);
    const size_t picture = gap == std::string::npos ? gap : text.find_first_not_of(" \t", gap);
    if (picture == std::string::npos)
      throw EUsageError(where + ": INDEX and PICTURE expected, separated by blanks");
    try {
      pairs.push_back({ParseTagChoice(text.substr(start, gap - start)), text.substr(picture), where});
    } catch (const EUsageError& error) {
      throw EUsageError(where + ": " + error.what());
    }
  }
}

// Finds the tag of every pair; no tag may be named twice.
void ChooseTags(const TSWFParser& movie, std::vector<TReplacement>& pairs)
{
  for (TReplacement& pair : pairs) {
    pair.Tag = &PictureTagAt(movie, pair.Choice);
    for (const TReplacement& earlier : pairs) {
      if (&earlier == &pair)
        break;
      if (earlier.Tag == pair.Tag)
        throw EUsageError(Format("%s is given a picture twice (in %s and in %s)", pair.Tag->Where().c_str(),
                                 earlier.Source.c_str(), pair.Source.c_str()));
    }
  }
}

struct TReplaceSettings {
  TReplaceOptions Options;
  bool KeepJPEG = false;
  bool KeepSize = false;
};

void Warn(TCliContext& context, const TSWfTag& tag, const std::string& what)
{
  context.Err << "quorvin-cli: warning: " << tag.Where() << ": " << what << '\n';
}

// What the user might not expect of this replacement, in the options' words.
void WarnAbout(TCliContext& context, const TSWFParser& movie, const TSWfTag& tag, TReplacementNote note)
{
  switch (note) {
  case TReplacementNote::TrueColourNotLossless:
    Warn(context, tag, "--true-colour applies to lossless pictures; this one is stored as JPEG data");
    break;
  case TReplacementNote::AlphaDroppedKeepable:
    Warn(context, tag, "the picture's transparency is dropped; --keep-alpha keeps it");
    break;
  case TReplacementNote::AlphaDroppedNotHeld:
    Warn(context, tag, "the picture's transparency is dropped: the tag holds no alpha");
    break;
  case TReplacementNote::AlphaDroppedBeforeVersion8:
    Warn(context, tag,
         Format("the picture's transparency is dropped: it is stored as JPEG data, which hold no alpha; PNG "
                "data would keep it, but the movie is of version %u, and players show PNG data in this tag "
                "from version %u on",
                unsigned{movie.Version()}, unsigned{FirstVersionWithPNGData}));
    break;
  case TReplacementNote::AlphaPlaneKept:
    Warn(context, tag, "the tag's alpha plane is kept: the new colours take its transparency");
    break;
  case TReplacementNote::AlphaPlaneDroppedKeepable:
    Warn(context, tag, "the tag's transparency is dropped: the new picture has none; --keep-alpha keeps the tag's");
    break;
  }
}

void WarnAboutOptions(TCliContext& context, const TSWFParser& movie, size_t index, const TAlphaBitmap& picture,
                      const TReplaceOptions& options)
{
  for (const TReplacementNote note : ReplacementNotes(movie, index, picture, options))
    WarnAbout(context, movie, movie.Tags()[index], note);
}

// --keep-size: the shapes that draw the picture scaled to the old size on
// screen, named on standard output; what they cannot adjust, warned of.
void KeepSize(TSWFParser& movie, const TSWfTag& tag, const TPictureHeader& before,
              const TPictureHeader& after, TCliContext& context)
{
  const TPictureScale scale{static_cast<double>(before.Width) / after.Width,
                            static_cast<double>(before.Height) / after.Height};
  const TKeptSize kept = KeepPictureSize(movie, static_cast<size_t>(tag.Index), scale);
  if (kept.Changed.empty()) {
    context.Out << tag.Where() << ": no shape draws the picture: no matrix to scale\n";
  } else {
    TPictureUse changed;
    changed.Shapes = kept.Changed;
    context.Out << tag.Where() << ": "
                << Format("%d x %d pixels drawn where %d x %d were, in ", after.Width,
                          after.Height, before.Width, before.Height)
                << UsersText(changed) << '\n';
  }
  for (const std::string& warning : kept.Warnings)
    Warn(context, tag, warning);
}

void ReplaceOne(const TReplacement& pair, TSWFParser& movie, const TReplaceSettings& settings,
                TCliContext& context)
{
  const auto index = static_cast<size_t>(pair.Tag->Index);
  const TSWfTag& tag = movie.Tags()[index];
  const std::optional<TPictureHeader> before = PictureHeaderOrNone(tag, movie);
  if (settings.KeepJPEG && IsJPEGFile(pair.Picture) && StoresJPEGData(tag)) {
    const std::vector<uint8_t> jpeg = ReadFileBytes(pair.Picture);
    const std::optional<TReplacementNote> note = StoredJPEGNote(tag, jpeg, settings.Options.KeepAlpha);
    StoreJPEG(movie, index, jpeg, pair.Picture, settings.Options.KeepAlpha);
    if (note)
      WarnAbout(context, movie, tag, *note);
  } else {
    const TAlphaBitmap picture = *ReadNewPicture(pair.Picture, TNoPicture::Explained);
    WarnAboutOptions(context, movie, index, picture, settings.Options);
    ReplacePicture(movie, index, picture, settings.Options);
  }
  const std::optional<TPictureHeader> after = PictureHeaderOrNone(movie.Tags()[index], movie);
  if (!before || !after || (before->Width == after->Width && before->Height == after->Height))
    return;
  if (settings.KeepSize)
    KeepSize(movie, tag, *before, *after, context);
  else
    Warn(context, tag,
         Format("the new picture is %d x %d pixels, the old one was %d x %d: the movie's shapes were "
                "drawn for the old size",
                after->Width, after->Height, before->Width, before->Height));
}

// Where the movie goes: OUT, or FILE itself with --in-place. FILE is
// written over only when asked to, however OUT spells it.
std::string OutputName(const TCommandLine& line)
{
  const std::string& source = line.Positionals()[0];
  const std::optional<std::string> outName = line.Value("-o");
  if (!outName && !line.Has("--in-place"))
    throw EUsageError("missing -o OUT: the movie is written only where -o says, or over FILE with --in-place");
  if (outName)
    RequireFileName(*outName, "OUT");
  if (outName && !line.Has("--in-place") && SameFile(source, *outName))
    throw EUsageError(Format("OUT '%s' is FILE itself: give --in-place to write over it", outName->c_str()));
  return outName.value_or(source);
}

// A failure of one pair: led by the tag's place unless it is about the
// picture file as a whole (reading it, or what it holds); an error inside a
// part of a bitmap file has always named the tag as well.
std::string AboutPair(const TReplacement& pair, const std::exception& error)
{
  ESWFError failure = ErrorOf(error);
  if (failure.FileName().empty() || !failure.Part().empty())
    failure.AtTag(pair.Tag->Index, pair.Tag->Where());
  return failure.what();
}

} // namespace

int RunReplace(const TCommandLine& line, TCliContext& context)
{
  if (line.Positionals().empty())
    throw EUsageError("missing FILE");
  std::vector<TReplacement> pairs;
  if (line.Positionals().size() > 1 || !line.Has("--list"))
    AddArgumentPairs(line, pairs);
  if (const std::optional<std::string> list = line.Value("--list"))
    AddListPairs(*list, pairs);
  if (pairs.empty())
    throw EUsageError("nothing to replace: give INDEX PICTURE pairs, or a --list that holds some");
  const std::string outName = OutputName(line);
  const TReplaceSettings settings{{line.Has("--true-colour"), line.Has("--keep-alpha")}, line.Has("--keep-jpeg"),
                                  line.Has("--keep-size")};

  const std::optional<TFileEditLock> lock = EditLockIfSame(line.Positionals()[0], outName, context);
  TSWFParser movie = LoadMovie(line.Positionals()[0]);
  // Refused before any picture is read, when the save would be refused.
  PrepareMovieWrite(line.Positionals()[0], movie.LoadWarnings(), movie.Compression(),
                    line.Has(DropDamagedTailOption), context);
  ChooseTags(movie, pairs);
  // Every pair is tried, so that one run names every picture that fails;
  // the movie is written only when none did.
  size_t failed = 0;
  for (const TReplacement& pair : pairs) {
    try {
      ReplaceOne(pair, movie, settings, context);
    } catch (const std::exception& error) {
      context.Err << "quorvin-cli: " << AboutPair(pair, error) << '\n';
      ++failed;
    }
  }
  if (failed > 0) {
    if (pairs.size() > 1)
      context.Err << "quorvin-cli: " << failed << " of " << pairs.size() << " replacements failed: "
                  << outName << " was not written\n";
    return 1;
  }
  SaveMovieToFile(movie, outName, line.Has("--uncompressed") ? TSWFCompression::None : movie.Compression());
  return 0;
}
