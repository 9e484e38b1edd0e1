/*
 * Shared pieces of the JSON Lines outputs: a machine name for each error kind, a file's size as
 * JSON, the error record built through TJsonObject, and a loader. The loader hands a parsed movie
 * to a describing function and turns any exception into that error record.
 */
#include "text/MovieRecords.h"

#include "text/Json.h"

#include <filesystem>
#include <system_error>

std::string_view ErrorKindName(TSWFErrorKind kind)
{
  switch (kind) {
  case TSWFErrorKind::NotAMovie: return "not-a-movie";
  case TSWFErrorKind::Compressed: return "compressed";
  case TSWFErrorKind::Damaged: return "damaged";
  case TSWFErrorKind::Unsupported: return "unsupported";
  case TSWFErrorKind::TooLarge: return "too-large";
  case TSWFErrorKind::InputOutput: return "input-output";
  case TSWFErrorKind::ChangedOnDisk: return "changed-on-disk";
  // General leaves the switch, and the return after it also covers any value outside the listed
  // cases.
  case TSWFErrorKind::General: break;
  }
  return "general";
}

std::string FileSizeJson(const std::string& path)
{
  std::error_code error;
  // The error_code overload does not throw, so any failure to get the size, such as a missing
  // file, gives null.
  const uintmax_t size = std::filesystem::file_size(path, error);
  return error ? "null" : std::to_string(size);
}

std::string MovieErrorRecord(const std::string& path, const std::string& message, TSWFErrorKind kind)
{
  return TJsonObject()
      .AddNumber("schema", JsonSchema)
      .AddString("path", path)
      .AddJson("size", FileSizeJson(path))
      .AddString("error", message)
      .AddString("errorKind", ErrorKindName(kind))
      .Text();
}

std::string LinesOfMovieFile(const std::string& path, const TMovieLines& describe, bool& failed)
{
  // Set first so that every exit through the catch leaves it true; only a describe call that
  // returns clears it.
  failed = true;
  try {
    TSWFParser movie;
    movie.LoadFromFile(path, TSWFLoadMode::AnyCompression);
    std::string lines = describe(movie);
    failed = false;
    return lines;
  } catch (const std::exception& error) {
    return MovieErrorRecord(path, MessageOf(error), KindOf(error));
  }
}
