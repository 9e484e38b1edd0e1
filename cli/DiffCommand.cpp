// diff: what differs between two movies, tag by tag, in words or JSON.
#include "Commands.h"

#include "base/SWFErrors.h"
#include "movie/PictureTags.h"
#include "MovieDiff.h"
#include "MovieFacts.h"
#include "text/Json.h"

namespace {

// Exit statuses: Same when the movies match, Different when anything differs, Trouble when either
// movie cannot be loaded.
constexpr int Same = 0;
constexpr int Different = 1;
constexpr int Trouble = 2;

// "lossless3 5 x 3, alpha", or why the header cannot be read.
std::string PictureText(const TSWfTag& tag, const TSWFParser& movie)
{
  try {
    // Any failure to read the header becomes its text without the tag's place, since the line
    // already names the tag.
    const TPictureHeader header = ReadPictureHeader(tag, movie);
    return Format("%s %d x %d%s", std::string(PictureFormatName(header.Format)).c_str(), header.Width,
                  header.Height, header.HasAlpha ? ", alpha" : "");
  } catch (const std::exception& error) {
    return ErrorOf(error).TextWithoutTag();
  }
}

std::string TagText(const TSWfTag& tag)
{
  // The tag's place followed by its body length in bytes.
  return Format("%s, %d bytes", tag.Where().c_str(), tag.BodyLength());
}

void PrintText(const TMovieDiff& diff, const TSWFParser& a, const TSWFParser& b, std::ostream& out)
{
  // A header change named "warning" carries a load warning on one side only. An empty Before means
  // the warning belongs to the second movie.
  for (const THeaderChange& change : diff.Header)
    if (change.Field == "warning")
      out << "warning " << (change.Before.empty() ? "of the second: " + change.After : "of the first: " + change.Before)
          << '\n';
    else
      out << "header " << change.Field << ": " << change.Before << " -> " << change.After << '\n';
  for (const TTagChange& change : diff.Tags) {
    if (change.Kind == TTagChangeKind::Removed) {
      // A removal carries an index into the first movie only and an addition an index into the
      // second only. A change indexes both.
      out << "removed " << TagText(a.Tags()[static_cast<size_t>(change.Before)]) << '\n';
      continue;
    }
    if (change.Kind == TTagChangeKind::Added) {
      out << "added " << TagText(b.Tags()[static_cast<size_t>(change.After)]) << " (in the second)\n";
      continue;
    }
    const TSWfTag& before = a.Tags()[static_cast<size_t>(change.Before)];
    const TSWfTag& after = b.Tags()[static_cast<size_t>(change.After)];
    out << "changed " << before.Where();
    // The second movie's index is shown only when the tag moved.
    if (after.Index != before.Index)
      out << " (tag " << after.Index << " in the second)";
    out << ": " << before.BodyLength() << " -> " << after.BodyLength() << " bytes";
    // Picture headers are compared only when the first movie's tag is a picture tag.
    if (PictureTagKindOf(before))
      out << "; picture " << PictureText(before, a) << " -> " << PictureText(after, b);
    out << '\n';
  }
}

std::string TagJson(const TSWfTag* tag, const TSWFParser& movie)
{
  // A null tag stands for the side that a removal or addition lacks.
  if (!tag)
    return "null";
  TJsonObject json;
  json.AddNumber("tagIndex", tag->Index).AddNumber("code", tag->TagCode).AddString("name", tag->GetTagName());
  json.AddNumber("length", tag->BodyLength());
  if (const std::optional<std::string> picture = PictureJson(*tag, movie))
    json.AddJson("picture", *picture);
  return json.Text();
}

std::string DiffJson(const TMovieDiff& diff, const std::string& pathA, const std::string& pathB,
                     const TSWFParser& a, const TSWFParser& b)
{
  std::vector<std::string> header;
  for (const THeaderChange& change : diff.Header)
    header.push_back(
        TJsonObject().AddString("field", change.Field).AddString("before", change.Before).AddString("after", change.After).Text());
  std::vector<std::string> tags;
  // Indexed by the change kind's integer value, so these names follow the enum's order: removed,
  // added, changed.
  static constexpr const char* Kinds[] = {"removed", "added", "changed"};
  for (const TTagChange& change : diff.Tags)
    tags.push_back(TJsonObject()
                       .AddString("change", Kinds[static_cast<int>(change.Kind)])
                       .AddJson("before", TagJson(change.Before < 0 ? nullptr : &a.Tags()[static_cast<size_t>(change.Before)], a))
                       .AddJson("after", TagJson(change.After < 0 ? nullptr : &b.Tags()[static_cast<size_t>(change.After)], b))
                       .Text());
  return TJsonObject()
      .AddNumber("schema", JsonSchema)
      .AddString("before", pathA)
      .AddString("after", pathB)
      .AddBool("same", diff.Same())
      .AddJson("header", JsonArray(header))
      .AddJson("tags", JsonArray(tags))
      .Text();
}

} // namespace

int RunDiff(const TCommandLine& line, TCliContext& context)
{
  static constexpr std::string_view Arguments[] = {"A", "B"};
  line.RequirePositionals(Arguments);
  const std::string& pathA = line.Positionals()[0];
  const std::string& pathB = line.Positionals()[1];
  TSWFParser a;
  TSWFParser b;
  // Any load failure, including EUsageError for "-", is printed here and gives Trouble instead of
  // propagating.
  try {
    a = LoadMovie(pathA);
    b = LoadMovie(pathB);
  } catch (const std::exception& error) {
    context.Err << "quorvin-cli: " << MessageOf(error) << '\n';
    return Trouble;
  }
  const TMovieDiff diff = DiffMovies(a, b);
  if (line.Has("--json"))
    context.Out << DiffJson(diff, pathA, pathB, a, b) << '\n';
  else
    PrintText(diff, a, b, context.Out);
  // The differences are printed in both outcomes. Only the status tells same from different.
  return diff.Same() ? Same : Different;
}
