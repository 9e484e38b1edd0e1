// What the shape tests share: movies loaded whatever their compression, their
// records as codes and bodies, and the body of a shape by its id.
#pragma once

#include "movie/PictureUses.h"
#include "movie/SWFParser.h"
#include "TestSupport.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

inline TSWFParser AnyMovie(const std::filesystem::path& file)
{
  TSWFParser movie;
  movie.LoadFromFile(file.string(), TSWFLoadMode::AnyCompression);
  return movie;
}

inline std::vector<TRecordView> RecordViews(const TSWFParser& movie)
{
  std::vector<TRecordView> records;
  for (const TSWfTag& tag : movie.Tags())
    records.push_back({tag.TagCode, tag.Data()});
  return records;
}

// The record of the shape tag that defines id.
inline const TSWfTag& ShapeRecord(const TSWFParser& movie, uint16_t id)
{
  for (const TSWfTag& tag : movie.Tags()) {
    if (ShapeTagOf(tag.TagCode) && LeadingCharacterId(tag) == id)
      return tag;
  }
  throw std::runtime_error("no shape " + std::to_string(id));
}

inline Bytes BodyOf(const TSWfTag& tag) { return {tag.Data().begin(), tag.Data().end()}; }
