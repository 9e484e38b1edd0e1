// The commands of quorvin-cli. Each takes its command line and returns the
// exit status; failures raise (ESWFError and kin, EUsageError for arguments).
#pragma once

#include "base/FileIdentity.h"
#include "CommandLine.h"
#include "movie/SWFParser.h"

#include <exception>
#include <optional>
#include <span>
#include <ostream>
#include <string>
#include <string_view>

struct TCliContext {
  std::ostream& Out;
  std::ostream& Err;
  bool ErrIsTerminal = false;
};

int RunInfo(const TCommandLine& line, TCliContext& context);
int RunTags(const TCommandLine& line, TCliContext& context);
int RunDescribe(const TCommandLine& line, TCliContext& context);
int RunExport(const TCommandLine& line, TCliContext& context);
int RunReplace(const TCommandLine& line, TCliContext& context);
int RunDecompress(const TCommandLine& line, TCliContext& context);
int RunScan(const TCommandLine& line, TCliContext& context);
int RunCheck(const TCommandLine& line, TCliContext& context);
int RunPictures(const TCommandLine& line, TCliContext& context);
int RunDiff(const TCommandLine& line, TCliContext& context);
int RunReport(const TCommandLine& line, TCliContext& context);

// Shared by the commands.
// Raises EUsageError for "-" where a command reads or writes a file of its
// own and cannot take standard input or output instead; role names it.
void RequireFileName(const std::string& name, const char* role);
TSWFParser LoadMovie(const std::string& fileName);
// Before a command writes a movie loaded from fileName: prints the load's
// warnings on standard error, and refuses (raising, of kind Damaged) when
// the save would lose what could not be read, unless the user accepted
// that loss (--drop-damaged-tail).
void PrepareMovieWrite(const std::string& fileName, std::span<const TSWFLoadWarning> warnings,
                       TSWFCompression compression, bool dropDamagedTail, TCliContext& context);
inline constexpr const char* DropDamagedTailOption = "--drop-damaged-tail";
// The tag at index; an index beyond the movie is a usage error.
const TSWfTag& TagAt(const TSWFParser& movie, size_t index);
// The tags that may be chosen by character id, and their name in messages.
struct TCharacterTags {
  bool (*Defines)(const TSWfTag& tag);
  const char* Name;  // "picture tag"
};
// The tag the choice names: by index, or the one tag of the kind given that
// defines the character. No such tag, or more than one, is a usage error.
const TSWfTag& ChosenTag(const TSWFParser& movie, const TTagChoice& choice, const TCharacterTags& kind);
// Picture tags, for choosing by character id.
extern const TCharacterTags PictureTags;
// The picture tag the choice names; a tag of another kind raises.
const TSWfTag& PictureTagAt(const TSWFParser& movie, const TTagChoice& choice);
// Whether both names lead to one existing file (one device and inode),
// however they are spelt.
bool SameFile(const std::string& a, const std::string& b);
// Where a command writes over the file it reads: a lock on it for the whole
// edit, so that edits by others that take it come before or after this one.
std::optional<TFileEditLock> EditLockIfSame(const std::string& source, const std::string& target,
                                            TCliContext& context);
// The error again, its kind and context kept, as one from the file
// (ESWFError::FromFile) or about the tag (ESWFError::AtTag): its text led by
// the file's name or the tag's place unless it is about a file or a tag
// already.
ESWFError FileFailure(const std::string& fileName, const std::exception& error);
ESWFError TagFailure(const TSWfTag& tag, const std::exception& error);
// Their texts.
std::string AboutFile(const std::string& fileName, const std::exception& error);
std::string AboutTag(const TSWfTag& tag, const std::exception& error);
// The tag's name in the published SWF format as a JSON string; null for a
// code that the format does not define.
std::string PublishedTagJson(uint16_t tagCode);
// One "Picture: ..." line per picture tag: where, character id, kind,
// format, size and whether it has alpha, or why its header cannot be read.
void PrintPictureLines(const TSWFParser& movie, std::ostream& out);
// For a picture tag, a JSON object with its kind, format, character id,
// size and alpha, or its kind and the error; for any other tag nothing.
std::optional<std::string> PictureJson(const TSWfTag& tag, const TSWFParser& movie);
