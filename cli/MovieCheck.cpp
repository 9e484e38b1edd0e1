/*
 * Checks a loaded movie and reports faults and notes for the check command. TMovieChecker gathers
 * findings in a fixed sequence: load warnings, the End record, picture survey results, then each
 * top-level record in turn. Definitions, frees, imports and placements, including placements
 * nested in sprites, update shared maps, and the placements of characters that no tag ever defines
 * are checked last. The findings are then stably sorted by the rank of their check name. CheckFile
 * loads one path, prints its findings as text or as one JSON line, and calls the movie sound when
 * every finding is a note.
 */
#include "MovieCheck.h"

#include "base/SWFErrors.h"
#include "Commands.h"
#include "movie/PictureBodies.h"
#include "movie/SWFDisplayList.h"
#include "movie/SWFTagCodes.h"
#include "MovieFacts.h"
#include "PictureSurvey.h"
#include "text/Json.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// The kinds of finding, in the order they are reported.
constexpr std::string_view Checks[] = {
    "compressed-data", "file-length",  "record-cut-off", "after-end",          "missing-end",
    "picture",         "placeobject2", "defined-twice", "undefined-character"};

// Picture findings come after the others, in their own order.
size_t Rank(std::string_view check)
{
  // A name missing from Checks ranks as Checks' size, after every listed name. The stable sort
  // keeps such findings in the order they were added.
  return static_cast<size_t>(std::find(std::begin(Checks), std::end(Checks), check) - std::begin(Checks));
}

// The records in sequence: what each defines and places, and what is wrong.
class TMovieChecker {
public:
  explicit TMovieChecker(const TSWFParser& movie) : FMovie(movie) {}

  std::vector<TFinding> Findings()
  {
    // Each load warning becomes a finding named by its warning kind, at the tag the warning points
    // to.
    for (const TSWFLoadWarning& warning : FMovie.LoadWarnings())
      Add(std::string(WarningKindName(warning.Kind)), warning.TagIndex, warning.Text);
    CheckEnd();
    for (const TPictureSurvey& picture : SurveyPictures(FMovie, true)) {
      if (!picture.Draws) {
        // Error is dereferenced here, so a survey entry that does not draw must carry one.
        const std::string place = FMovie.Tags()[static_cast<size_t>(picture.Index)].Where();
        Add("picture", picture.Index, place + " does not draw: " + picture.Error->TextWithoutTag());
      }
      for (const TPictureFinding& finding : picture.Findings)
        FFindings.push_back({finding.Name, picture.Index, finding.Text, finding.Level == TFindingLevel::Note});
    }
    for (const TSWfTag& tag : FMovie.Tags())
      CheckRecord(tag);
    // Placements are checked only after all records, against every id ever defined. A character
    // defined later in the file, or defined and then freed, still counts as defined.
    for (const TPlacement& placement : FPlacements)
      if (!FEverDefined.contains(placement.Character))
        Add("undefined-character", placement.TagIndex,
            Format("%s places character %u, which no tag defines", placement.Place.c_str(),
                   unsigned{placement.Character}));
    std::stable_sort(FFindings.begin(), FFindings.end(),
                     [](const TFinding& a, const TFinding& b) { return Rank(a.Check) < Rank(b.Check); });
    // CheckMovie calls this once, on a fresh checker, because the maps filled here are never
    // reset.
    return std::move(FFindings);
  }

private:
  // A PlaceObject2 that names a character: its place, used in messages, and the id it places.
  struct TPlacement {
    int32_t TagIndex;
    std::string Place;
    uint16_t Character;
  };

  void Add(std::string check, int32_t tagIndex, std::string text)
  {
    FFindings.push_back({std::move(check), tagIndex, std::move(text)});
  }

  void CheckEnd()
  {
    const auto& tags = FMovie.Tags();
    const auto end = std::find_if(tags.begin(), tags.end(),
                                  [](const TSWfTag& tag) { return tag.TagCode == TagCode::End; });
    // Only the first End counts. With none, the finding's tag index is -1, which FindingsJson
    // writes as null.
    if (end == tags.end()) {
      Add("missing-end", -1, "No End record closes the movie");
      return;
    }
    // Counts the records after that first End: 10 tags with End at index 7 give 2, reported from
    // tag 8 on.
    const auto after = static_cast<size_t>(tags.end() - end - 1);
    if (after > 0)
      Add("after-end", end->Index + 1,
          Format("%zu record%s after the End record (tag %d), from tag %d on", after,
                 after == 1 ? " comes" : "s come", end->Index, end->Index + 1));
  }

  void CheckRecord(const TSWfTag& tag)
  {
    const std::optional<uint16_t> character = LeadingCharacterId(tag);
    // A definition is registered only for a tag that both defines a character and carries a
    // leading id.
    if (DefinesCharacter(tag.TagCode) && character)
      Define(*character, tag);
    // A freed character's id may be defined anew, as ffmpeg does frame by frame.
    if (tag.TagCode == TagCode::FreeCharacter && character)
      FDefinedBy.erase(*character);
    if (tag.TagCode == TagCode::ImportAssets || tag.TagCode == TagCode::ImportAssets2)
      CheckImport(tag);
    if (tag.TagCode == TSWFTagPlaceObject2::Code)
      CheckPlacement(tag, tag.Index, tag.Where());
    if (tag.TagCode == TagCode::DefineSprite)
      CheckSprite(tag);
  }

  void Define(uint16_t character, const TSWfTag& tag)
  {
    FEverDefined.insert(character);
    // emplace keeps the first definer, so every later definition of a live id is reported against
    // that first tag.
    const auto [first, isNew] = FDefinedBy.emplace(character, tag.Index);
    if (!isNew)
      Add("defined-twice", tag.Index,
          Format("%s defines character %u again; tag %d (%s) defined it first", tag.Where().c_str(),
                 unsigned{character}, first->second,
                 std::string(FMovie.Tags()[static_cast<size_t>(first->second)].GetTagName()).c_str()));
  }

  // Imported characters count as defined: URL, (two reserved bytes in
  // ImportAssets2,) a count, then each character's id and name.
  void CheckImport(const TSWfTag& tag)
  {
    TSWFStreamReader reader = tag.BodyReader();
    try {
      // The URL is read and discarded.
      reader.ReadString();
      if (tag.TagCode == TagCode::ImportAssets2)
        reader.Skip(2);
      // A body that ends early stops the loop with a read error. Ids read before that stay
      // defined.
      for (uint16_t count = reader.ReadWord(); count > 0; --count) {
        Define(reader.ReadWord(), tag);
        reader.ReadString();
      }
    } catch (const ESWFReadError& error) {
      Add("record-cut-off", tag.Index, error.what());
    }
  }

  void CheckPlacement(const TSWfTag& record, int32_t tagIndex, const std::string& place)
  {
    TSWFTagPlaceObject2 placement;
    try {
      // Any decode failure, not only a read error, becomes a placeobject2 finding and records no
      // placement.
      placement = DecodePlaceObject2(record);
    } catch (const std::exception& error) {
      Add("placeobject2", tagIndex, place + ": " + ErrorOf(error).TextWithoutTag());
      return;
    }
    // Only placements with the HasCharacter flag name a character to check.
    if (placement.HasFlag(TSWFTagPlaceObject2::FlagHasCharacter))
      FPlacements.push_back({tagIndex, place, placement.CharacterId});
  }

  // A sprite's own records: sprite id, frame count, then records up to End.
  void CheckSprite(const TSWfTag& sprite)
  {
    TSWFStreamReader reader = sprite.BodyReader();
    int record = 0;
    try {
      reader.Skip(4);
      // record counts from 0 and stays at the record being read when a read fails, so the message
      // names that record.
      for (; reader.Remaining() > 0; ++record) {
        const TRecordWord word = SplitRecordWord(reader.ReadWord());
        // The long form reads a 32-bit length after the header word. The short form takes its
        // length from the word itself.
        const uint32_t length = word.Form() == THeaderForm::Long ? reader.ReadDWord() : word.ShortLength;
        const std::span<const uint8_t> body = reader.ReadBytes(length);
        // The body is read before End is tested, so even an End that claims more bytes than remain
        // is reported as cut off.
        if (word.Code == TagCode::End)
          break;
        if (word.Code == TSWFTagPlaceObject2::Code)
          CheckNestedPlacement(sprite, record, body);
      }
    } catch (const ESWFReadError& error) {
      Add("record-cut-off", sprite.Index,
          Format("%s: record %d inside the sprite is cut off (%s)", sprite.Where().c_str(), record,
                 error.TextWithoutTag().c_str()));
    }
  }

  void CheckNestedPlacement(const TSWfTag& sprite, int record, std::span<const uint8_t> body)
  {
    // Builds a tag over the nested body with the sprite's index, so findings point at the sprite
    // while the place text names the record.
    const TSWfTag placement(sprite.Index, TSWFTagPlaceObject2::Code, body);
    CheckPlacement(placement, sprite.Index,
                   Format("%s, record %d (tagPlaceObject2)", sprite.Where().c_str(), record));
  }

  const TSWFParser& FMovie;
  std::map<uint16_t, int32_t> FDefinedBy;  // character, the tag that defines it now
  // Every id ever defined or imported. Unlike FDefinedBy, it is never erased.
  std::set<uint16_t> FEverDefined;
  std::vector<TPlacement> FPlacements;
  std::vector<TFinding> FFindings;
};

std::string FindingsJson(const std::vector<TFinding>& findings)
{
  std::vector<std::string> items;
  for (const TFinding& finding : findings) {
    TJsonObject item;
    item.AddString("check", finding.Check);
    // A finding with no tag, such as missing-end, gets tagIndex null.
    if (finding.TagIndex >= 0)
      item.AddNumber("tagIndex", finding.TagIndex);
    else
      item.AddJson("tagIndex", "null");
    items.push_back(item.AddString("level", finding.Note ? "note" : "fault").AddString("text", finding.Text).Text());
  }
  return JsonArray(items);
}

// Checks one file and tells about it; false unless the movie is sound.
bool CheckFile(const std::string& path, bool json, TCliContext& context)
{
  TSWFParser movie;
  try {
    movie.LoadFromFile(path, TSWFLoadMode::AnyCompression);
  } catch (const std::exception& error) {
    // A movie that fails to load is not sound. In JSON it still yields one line with the error and
    // its kind; otherwise the error goes to standard error.
    if (json)
      context.Out << TJsonObject()
                         .AddNumber("schema", JsonSchema)
                         .AddString("path", path)
                         .AddBool("sound", false)
                         .AddString("error", MessageOf(error))
                         .AddString("errorKind", ErrorKindName(KindOf(error)))
                         .Text()
                  << '\n';
    else
      context.Err << "quorvin-cli: " << AboutFile(path, error) << '\n';
    return false;
  }
  const std::vector<TFinding> findings = CheckMovie(movie);
  // all_of over no findings is true, so a movie without findings is sound, and notes alone never
  // make it unsound.
  const bool sound = std::all_of(findings.begin(), findings.end(), [](const TFinding& f) { return f.Note; });
  if (json) {
    context.Out << TJsonObject()
                       .AddNumber("schema", JsonSchema)
                       .AddString("path", path)
                       .AddBool("sound", sound)
                       .AddJson("findings", FindingsJson(findings))
                       .Text()
                << '\n';
    return sound;
  }
  for (const TFinding& finding : findings)
    context.Out << path << (finding.Note ? ": note: " : ": ") << finding.Text << '\n';
  if (sound)
    context.Out << path << ": sound\n";
  return sound;
}

} // namespace

std::vector<TFinding> CheckMovie(const TSWFParser& movie)
{
  return TMovieChecker(movie).Findings();
}

int RunCheck(const TCommandLine& line, TCliContext& context)
{
  // At least one FILE is needed, and there is no upper bound.
  if (line.Positionals().empty())
    throw EUsageError("missing FILE");
  bool sound = true;
  for (const std::string& path : line.Positionals())
    sound = CheckFile(path, line.Has("--json"), context) && sound;
  return sound ? 0 : 1;
}
