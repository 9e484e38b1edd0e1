/*
 * Scans a movie's records once and builds, for each picture character id, the shapes whose bitmap
 * fills name it and the names SymbolClass or ExportAssets give it. Shape uses and names go into
 * maps keyed by id, so a use that appears before the picture's definition still counts. After the
 * scan, each picture moves its entries out of those maps. A record whose reading raises ESWFError
 * is listed in Unread, and the scan goes on.
 */
#include "movie/PictureUses.h"

#include "base/SWFBasicTypes.h"
#include "movie/PictureTags.h"
#include "movie/SWFTagCodes.h"
#include "movie/ShapeReader.h"
#include "movie/TagRecord.h"

#include <map>
#include <optional>

namespace {

bool IsPictureCode(uint16_t code)
{
  return PictureTagKindOf(code).has_value();
}

// "tag 5 (DefineShape3)", by the published name of the code.
std::string Where(size_t index, uint16_t code)
{
  const std::string_view name = PublishedTagName(code);
  // The %.*s form prints the string_view with an explicit length, because it need not end in NUL.
  return Format("tag %zu (%.*s)", index, static_cast<int>(name.size()), name.data());
}


// Fill styles per bitmap id in a shape.
std::map<uint16_t, int> BitmapFills(const TShape& shape)
{
  std::map<uint16_t, int> fills;
  ForEachFill(shape, [&](const TFillStyle& fill) {
    if (IsBitmapFill(fill.Type))
      ++fills[fill.BitmapId];
  });
  return fills;
}

// SymbolClass and ExportAssets share their layout: a count, then pairs of
// a character id and a NUL-terminated name.
void ReadNames(const TRecordView& record, size_t index, TNameSource source,
               std::map<uint16_t, std::vector<TPictureName>>& names)
{
  TSWFStreamReader in(record.Body, Where(index, record.Code), static_cast<int32_t>(index));
  const uint16_t count = in.ReadWord();
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t id = in.ReadWord();
    // An id named more than once keeps every name, in record order.
    names[id].push_back({index, source, in.ReadString()});
  }
}

} // namespace

TPictureUses FindPictureUses(std::span<const TRecordView> records)
{
  TPictureUses uses;
  std::map<uint16_t, std::vector<TShapeUse>> shapes;
  std::map<uint16_t, std::vector<TPictureName>> names;
  std::map<uint16_t, size_t> pictures;  // id -> index in uses.Pictures
  for (size_t index = 0; index < records.size(); ++index) {
    const TRecordView& record = records[index];
    try {
      if (const auto tag = ShapeTagOf(record.Code)) {
        const TShape shape = ReadShape(record.Code, record.Body, Where(index, record.Code),
                                       static_cast<int32_t>(index));
        // Gives one use per distinct bitmap id. For example, a shape with two fills of bitmap 7
        // and one of 9 adds a use of 7 with Fills 2 and a use of 9 with Fills 1.
        for (const auto& [bitmap, fills] : BitmapFills(shape))
          shapes[bitmap].push_back({index, *tag, shape.Id, fills});
      } else if (record.Code == TagCode::SymbolClass) {
        ReadNames(record, index, TNameSource::SymbolClass, names);
      } else if (record.Code == TagCode::ExportAssets) {
        ReadNames(record, index, TNameSource::ExportAssets, names);
      } else if (IsPictureCode(record.Code)) {
        const auto id = LeadingCharacterId(record.Body);
        // A later definition of the same id is skipped, as is a body that yields no id.
        if (id && !pictures.contains(*id)) {
          pictures.emplace(*id, uses.Pictures.size());
          uses.Pictures.push_back({*id, index, {}, {}});
        }
      }
    } catch (const ESWFError& error) {
      // Names stored before ReadNames raised stay in the map, so part of a damaged record can
      // still appear.
      uses.Unread.push_back({index, error.Kind(), error.what()});
    }
  }
  for (TPictureUse& picture : uses.Pictures) {
    // Uses of ids that no picture tag defines stay in the maps and are dropped.
    if (auto found = shapes.find(picture.CharacterId); found != shapes.end())
      picture.Shapes = std::move(found->second);
    if (auto found = names.find(picture.CharacterId); found != names.end())
      picture.Names = std::move(found->second);
  }
  return uses;
}
