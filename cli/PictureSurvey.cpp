#include "PictureSurvey.h"

#include "base/SWFErrors.h"
#include "Commands.h"
#include "Json.h"
#include "movie/SWFBitmaps.h"

#include <algorithm>

namespace {

// What the data of a JPEG tag hold, by their first bytes.
std::string JPEGTagFormat(std::span<const uint8_t> data)
{
  const auto startsWith = [data](std::initializer_list<uint8_t> prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
  };
  if (startsWith({0x89, 'P', 'N', 'G'}))
    return "png";
  if (startsWith({'G', 'I', 'F', '8'}))
    return "gif";
  return "jpeg";
}

std::string LosslessFormat(const TSWFTagDefineBitsLossless& tag)
{
  switch (tag.BitmapFormat) {
  case 3: return "colormapped";
  case 4: return "rgb15";
  case 5: return tag.TagCode == TSWFTagDefineBitsLossless2::Code ? "argb32" : "rgb24";
  default: return "unknown";
  }
}

// The fields the tag's header gives; they stay unknown where it is damaged.
void ReadHeader(TSWFAbstractBitmapTag& tag, TPictureFacts& facts)
{
  if (auto* lossless = dynamic_cast<TSWFTagDefineBitsLossless*>(&tag)) {
    facts.Kind = "lossless";
    lossless->Parse();
    facts.CharacterId = lossless->CharacterID;
    facts.Format = LosslessFormat(*lossless);
    facts.Width = lossless->BitmapWidth;
    facts.Height = lossless->BitmapHeight;
  } else if (dynamic_cast<TSWFTagDefineBitsJPEG2*>(&tag)) {
    facts.Kind = "jpeg";
    if (tag.Data().size() >= 2)
      facts.CharacterId = static_cast<uint16_t>(tag.Data()[0] | tag.Data()[1] << 8);
    facts.Format = JPEGTagFormat(tag.Data().subspan(std::min<size_t>(2, tag.Data().size())));
  }
}

TPictureFacts Survey(TSWFAbstractBitmapTag& tag, TBitmap& bitmap)
{
  TPictureFacts facts;
  facts.Index = tag.Index;
  facts.TagCode = tag.TagCode;
  try {
    ReadHeader(tag, facts);
    tag.DrawToBitmap(bitmap);
    facts.Draws = true;
    facts.Width = bitmap.Width();
    facts.Height = bitmap.Height();
  } catch (const std::exception& error) {
    facts.Error = MessageOf(error);
  }
  return facts;
}

} // namespace

std::vector<TPictureFacts> SurveyPictures(const TSWFParser& movie)
{
  std::vector<TPictureFacts> pictures;
  TBitmap bitmap;
  for (const auto& tag : movie.Tags())
    if (auto* picture = dynamic_cast<TSWFAbstractBitmapTag*>(tag))
      pictures.push_back(Survey(*picture, bitmap));
  return pictures;
}

std::string PictureJson(const TPictureFacts& facts)
{
  TJsonObject json;
  json.AddNumber("index", facts.Index)
      .AddNumber("code", facts.TagCode)
      .AddString("name", GetTagName(facts.TagCode))
      .AddJson("type", PublishedTagJson(facts.TagCode))
      .AddNumber("characterId", facts.CharacterId)
      .AddString("kind", facts.Kind)
      .AddStringOrNull("format", facts.Format)
      .AddJson("width", facts.Width < 0 ? "null" : std::to_string(facts.Width))
      .AddJson("height", facts.Height < 0 ? "null" : std::to_string(facts.Height))
      .AddBool("draws", facts.Draws);
  if (!facts.Draws)
    json.AddString("error", facts.Error);
  return json.Text();
}
