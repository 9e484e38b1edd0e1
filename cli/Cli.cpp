/*
 * Sends one command line to one command from a fixed table and returns the exit status. Each table
 * entry holds a command's name, its usage forms with summaries, its help text, its option specs
 * and the function that runs it. RunCli handles --version and the help forms itself, looks up the
 * command by exact name and passes the remaining arguments to RunCommand. RunCommand builds a
 * TCommandLine from those arguments and the command's option specs, prints the help or runs the
 * command, and turns exceptions into statuses 2 or 1. Only after the command returns does RunCli
 * flush out and check it, so a failed write anywhere in the run yields status 1.
 */
#include "Cli.h"

#include "base/SWFErrors.h"
#include "CommandLine.h"
#include "Commands.h"
#include "pictures/PictureFiles.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// The three exit statuses promised by the program help and by RunCli's declaration: 0 done, 1
// failed, 2 arguments that do not fit.
constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int UsageFailed = 2;

// One way of calling a command. Form is printed after "quorvin-cli " in the usage lines, and with
// Summary in the aligned list of the program help.
struct TUsage {
  std::string_view Form;
  std::string_view Summary;
};

// Name is compared exactly, so case matters and "Info" matches nothing. Usages keeps its order,
// which the program help and the usage lines both follow.
struct TCommand {
  std::string_view Name;
  std::vector<TUsage> Usages;  // one per form of the command
  // Help has to own its text because the replace entry's text is built when the program runs, by
  // concatenating ReadableExtensionsText(); a string_view would point into a temporary. Each text
  // ends in a newline of its own, which PrintCommandHelp relies on.
  std::string Help;
  // Each spec is a name and a flag. The flag is true for the options the help text shows with a
  // value (-o, --all, --format, -j, --list, --files-from) and false for plain switches such as
  // --json.
  std::vector<TOptionSpec> Options;
  // Gets the parsed line and the shared streams. Its return value becomes the exit status unless
  // writing to out failed.
  int (*Run)(const TCommandLine&, TCliContext&);
};

// Builds the table once, on first use; C++ makes that first initialisation of a function-local
// static safe even when threads race to it. Its order sets the order of the program help's list,
// and the pointers FindCommand hands out stay valid for the rest of the program.
const std::vector<TCommand>& Commands()
{
  static const std::vector<TCommand> commands = {
      {"info", {{"info FILE [--json]", "header values and load warnings"}},
       "Prints the movie's header, one 'name: value' line each: Width, Height\n"
       "(pixels), Version, FrameRate, FrameCount, TagCount, Compression (none,\n"
       "zlib or lzma), FileSize (bytes on disk) and FileLength (the header's\n"
       "length of the uncompressed movie). FrameRate is the exact value of the\n"
       "header's 8.8 fixed-point number, without trailing zeros: 24, 12.5, or\n"
       "29.96875 for the bytes F8 1D (the window shows its whole part). Then one\n"
       "'Warning: ...' line for each thing the loader found wrong with the file,\n"
       "such as a FileLength that does not match the data, a cut-off last record\n"
       "or compressed data that are damaged. Then one 'Picture: ...' line for\n"
       "each picture tag: its index, character id, kind, format, width x height\n"
       "and ', alpha' when it has an alpha channel; or why its header cannot be\n"
       "read.\n"
       "\n"
       "  --json   print one JSON object instead: path, size, compression, header\n"
       "           (signature, version, fileLength, width, height, frameRate,\n"
       "           frameCount, tagCount) and warnings (kind, offset, tagIndex,\n"
       "           bytesIgnored, text)\n",
       {{"--json", false}}, RunInfo},
      {"tags", {{"tags FILE [--json]", "one line per tag"}},
       "Prints one line per tag, its fields separated by tabs: index (from 0),\n"
       "tag code, tag name, body length in bytes, header form (short or long).\n"
       "\n"
       "  --json   print a JSON array of objects with the fields tagIndex, code,\n"
       "           name, type, length and header instead; type is the name that\n"
       "           the published SWF format gives the code (null where it gives\n"
       "           none), name the window's; picture tags also get\n"
       "           \"picture\": {kind, format, characterId, width, height, alpha},\n"
       "           or {kind, error} when the header cannot be read\n",
       {{"--json", false}}, RunTags},
      {"describe", {{"describe FILE INDEX", "a tag's description and hex dump"}},
       "Prints tag INDEX as the viewer's text page shows it: the tag's\n"
       "description, then a hex dump of its body, 16 bytes a line: a column of\n"
       "characters (full stops for control bytes, code page 437 glyphs from\n"
       "0x7F on), then the bytes in hex. INDEX may also be @ and a character id,\n"
       "as in @12, for the tag that defines that character.\n",
       {}, RunDescribe},
      {"export", {{"export FILE INDEX OUT", "a picture tag's picture as PNG or BMP"},
                  {"export FILE --all DIR [--format png|bmp] [-j N]", "every picture tag's picture"}},
       "Draws picture tag INDEX (DefineBits with the movie's JPEGTables,\n"
       "DefineBitsJPEG2, DefineBitsJPEG3, DefineBitsJPEG4, DefineBitsLossless or\n"
       "DefineBitsLossless2) and writes the picture to OUT, as PNG or BMP by\n"
       "OUT's extension. INDEX may also be @ and a character id, as in @12. A\n"
       "PNG keeps the picture's alpha channel, if it has one, as RGBA with\n"
       "straight (not premultiplied) colours; a BMP is 24-bit, the picture over\n"
       "black, as the viewer shows it.\n"
       "\n"
       "  --all DIR       write every picture tag's picture into DIR (made if\n"
       "                  missing), named by index and character id, as in\n"
       "                  tag0012-char0005.png; tags that fail are reported and\n"
       "                  the others written all the same\n"
       "  --format FORMAT png (the default) or bmp, with --all\n"
       "  -j N            workers (threads) drawing pictures for --all; all cores\n"
       "                  by default; files and messages come in tag order all\n"
       "                  the same\n",
       {{"--all", true}, {"--format", true}, {"-j", true}}, RunExport},
      {"replace", {{"replace FILE INDEX PICTURE... -o OUT", "new pictures for picture tags"}},
       "Replaces the picture of tag INDEX (DefineBitsLossless, DefineBitsLossless2,\n"
       "DefineBitsJPEG2, 3 or 4) by the picture in PICTURE, for each\n"
       "pair given (INDEX PICTURE INDEX PICTURE ...), and saves the movie once as\n"
       "OUT. INDEX may also be @ and a character id, as in @12. PICTURE is read\n"
       "by its extension: " + ReadableExtensionsText() + ".\n"
       "Without options a tag gets what the viewer gives it: lossless pictures\n"
       "reduced to at most 256 colours, JPEG at quality 90, alpha dropped.\n"
       "Every pair is tried; when one fails, nothing is written. A picture of\n"
       "another size than the old one is named in a warning on standard error,\n"
       "since the movie's shapes were drawn for the old size. OUT is replaced\n"
       "only once the new movie is completely written. A compressed movie is\n"
       "saved with the same compression. The load's warnings go to standard\n"
       "error. A record cut off by the end of the data and, in an uncompressed\n"
       "movie, the bytes after FileLength are saved as they were; what damaged\n"
       "compressed data hide, or what they inflate to beyond FileLength, cannot\n"
       "be, and the save is refused unless --drop-damaged-tail is given.\n"
       "\n"
       "  -o OUT         where to save the movie; not FILE itself, however spelt,\n"
       "                 unless --in-place is given\n"
       "  --in-place     write over FILE (as OUT, when -o is not given)\n"
       "  --list LIST    also the pairs in LIST, one a line: INDEX, blanks, PICTURE;\n"
       "                 empty lines and lines beginning with # are skipped\n"
       "  --true-colour  lossless tags store the picture as it is, 32 bits a\n"
       "                 pixel (format 5): no colour is lost, and\n"
       "                 DefineBitsLossless2 keeps every alpha value\n"
       "  --keep-alpha   every tag that can hold alpha keeps the picture's\n"
       "                 transparency: DefineBitsLossless2 in a colour table\n"
       "                 (where a picture with more than 256 colour and alpha\n"
       "                 pairs keeps pixels transparent, alpha below 128, or\n"
       "                 opaque); DefineBitsJPEG3 and 4 in their alpha plane;\n"
       "                 DefineBitsJPEG2, and DefineBitsJPEG3 and 4 that held\n"
       "                 PNG or GIF data, as PNG data, every pixel exact, in\n"
       "                 movies of version 8 and later; a picture without\n"
       "                 alpha (a .jpg) keeps a DefineBitsJPEG3 or 4 tag's\n"
       "                 alpha plane of its size\n"
       "  --uncompressed save OUT uncompressed (FWS), as the viewer opens it\n"
       "  --keep-jpeg    store .jpg and .jpeg files as they are in DefineBitsJPEG2,\n"
       "                 3 and 4 tags, not re-encoded (other pairs go\n"
       "                 in as without it); progressive and arithmetic-coded JPEG\n"
       "                 files are refused\n"
       "  --keep-size    a picture of another size covers the area the old one\n"
       "                 did: the bitmap fills that draw it in shapes and morph\n"
       "                 shapes are scaled by old size / new size on each axis\n"
       "                 (their position kept), and the shapes changed are named\n"
       "  --drop-damaged-tail  save even though what could not be read of FILE\n"
       "                 (named in the refusal) is lost\n",
       {{"-o", true}, {"--drop-damaged-tail", false}, {"--in-place", false}, {"--list", true},
        {"--true-colour", false}, {"--keep-alpha", false}, {"--keep-jpeg", false},
        {"--keep-size", false}, {"--uncompressed", false}},
       RunReplace},
      {"decompress", {{"decompress IN OUT", "a CWS or ZWS movie made FWS"}},
       "Turns a compressed movie (signature CWS, zlib; or ZWS, LZMA) into an\n"
       "uncompressed one (FWS) that the viewer opens. OUT holds what the other\n"
       "commands read of IN: the data up to the FileLength of the header, or as\n"
       "far as they go when FileLength is too small for the movie's header,\n"
       "larger than the data, or the data are damaged. OUT's FileLength is its\n"
       "true length. Each such fault is named in a warning on standard error.\n"
       "Where that loses data (damaged compressed data, or data inflated beyond\n"
       "FileLength), nothing is written and the exit status is 1, unless\n"
       "--drop-damaged-tail is given.\n"
       "\n"
       "  --in-place   OUT may be IN itself, which is otherwise refused\n"
       "  --drop-damaged-tail  write OUT even though what could not be read of\n"
       "               IN is lost\n",
       {{"--in-place", false}, {"--drop-damaged-tail", false}}, RunDecompress},
      {"scan", {{"scan PATH... [-j N] [--sorted]", "an inventory of many movies, as JSON Lines"}},
       "Reads every movie it is given, files as they are named and folders with\n"
       "all the .swf files below them (any case; folders behind symbolic links\n"
       "are not entered), and prints one JSON object per movie per line: path,\n"
       "size, compression, header and warnings as 'info --json' gives them, then\n"
       "tags (how many of each code: code, name, type, count) and pictures (for\n"
       "each picture tag: tagIndex, code, name, type, characterId, kind, format,\n"
       "width, height, alpha, draws, and error when it does not draw). A movie\n"
       "that cannot be read gives an object with path, size, error and errorKind\n"
       "instead, and the scan goes on. Each worker holds one movie at a time.\n"
       "The exit status is 0 once every movie has its line, also those that\n"
       "could not be read. In a terminal a progress line shows on standard error.\n"
       "\n"
       "  -j N                workers (threads); all cores by default\n"
       "  --sorted            lines in the order of the input (folders by path),\n"
       "                      not as the workers finish\n"
       "  --files-from LIST   also scan the paths in LIST, one a line; '-' reads\n"
       "                      them from standard input\n",
       {{"-j", true}, {"--sorted", false}, {"--files-from", true}}, RunScan},
      {"pictures", {{"pictures PATH... [-j N] [--files-from LIST]", "every picture of many movies, as JSON Lines"}},
       "Reads movies as scan does (files, folders with the .swf files below\n"
       "them, --files-from) and prints one JSON object per picture tag per line,\n"
       "in file order within each movie: schema (2), path, tagIndex, kind,\n"
       "characterId, format, width, height, alpha, dataSha256, pixelsSha256,\n"
       "users (shapes: tagIndex, characterId, kind, fills; names: tagIndex,\n"
       "source, name; unread: tagIndex) and findings (check, level, text); a picture that does not draw\n"
       "also gets error and errorKind, and null for what could not be read.\n"
       "dataSha256 is SHA-256 of the stored data: the JPEG, PNG or GIF data (for\n"
       "DefineBits the JPEGTables body before them, without the alpha plane of\n"
       "DefineBitsJPEG3 and 4) or what a lossless tag's zlib data inflate to.\n"
       "pixelsSha256 is SHA-256 of the drawn picture as straight-alpha RGBA, 8\n"
       "bits a channel, rows top to bottom, no padding, alpha 255 where the\n"
       "picture has none; premultiplied colours c of alpha a are straightened\n"
       "as min(255, (c * 255 + a / 2) / a) in integers, 0 where a is 0. A movie\n"
       "that cannot be read gives one object with path, size, error and\n"
       "errorKind, and the run goes on. The exit status is 0 once every movie\n"
       "has its lines.\n"
       "\n"
       "  -j N                workers (threads); all cores by default\n"
       "  --sorted            movies in the order of the input (folders by path)\n"
       "  --files-from LIST   also read the paths in LIST, one a line; '-' reads\n"
       "                      them from standard input\n",
       {{"-j", true}, {"--sorted", false}, {"--files-from", true}}, RunPictures},
      {"diff", {{"diff A B [--json]", "what differs between two movies, tag by tag"}},
       "Compares two movies, compressed or not, record by record. Records alike\n"
       "in code and bytes are the same and stay matched in order; between them,\n"
       "records of the same code in turn are changed, the others removed (from\n"
       "A) or added (in B). One line each: 'header FIELD: A's -> B's' for the\n"
       "compression, version, width, height, frame rate and frame count;\n"
       "'removed tag I (NAME), N bytes'; 'added tag J (NAME), N bytes (in the\n"
       "second)'; 'changed tag I (NAME): N -> M bytes', with the picture's\n"
       "format and size before and after for picture tags; 'warning of the\n"
       "first: TEXT' (or second) for what the loader found wrong with one movie\n"
       "alone, such as a cut-off tail. FileLength, which follows from the\n"
       "records, is not compared. Prints nothing for movies\n"
       "that are the same. The exit status is 0 when they are the same, 1 when\n"
       "they differ and 2 when one cannot be read, as diff's.\n"
       "\n"
       "  --json   one JSON object instead: schema, before, after (the paths),\n"
       "           same, header (field, before, after) and tags (change, and\n"
       "           before and after: tagIndex, code, name, length and picture, or\n"
       "           null)\n",
       {{"--json", false}}, RunDiff},
      {"report", {{"report MOVIE -o PAGE", "one HTML page of the movie's pictures and tags"}},
       "Writes one self-contained HTML page about MOVIE to PAGE ('-' for\n"
       "standard output), to look at in any browser: no network, no scripts.\n"
       "It shows the header and the loader's warnings; every picture tag as a\n"
       "thumbnail (at most 256 pixels a side, on a checkerboard where it is\n"
       "transparent) with its tag, character, kind, format, size, findings and\n"
       "why it does not draw; and the table of all tags with their names,\n"
       "lengths and header forms, picture tags linked to their thumbnails.\n"
       "\n"
       "  -o PAGE   where to write the page\n",
       {{"-o", true}}, RunReport},
      {"check", {{"check FILE... [--json]", "everything wrong with movies"}},
       "Reports everything wrong with each movie, one line per fault, each led\n"
       "by the file's name; a sound movie gives the one line 'FILE: sound'. The\n"
       "faults: a FileLength that disagrees with the data; compressed data that\n"
       "are damaged or end early; records cut off, records after the End record,\n"
       "no End record; picture tags that do not draw (with the reason);\n"
       "PlaceObject2 records that do not decode; character ids defined twice\n"
       "(unless a FreeCharacter record freed the first); PlaceObject2 records,\n"
       "in sprites too, that place a character no tag defines (imported ones\n"
       "count as defined); what is wrong with each picture the way a player\n"
       "meets it. Notes, which players mend (JPEG data behind the erroneous\n"
       "FF D9 FF D8 header of old writers), come as 'FILE: note: ...' lines\n"
       "and leave a movie sound. docs/findings.md names every finding. A file\n"
       "that cannot be read is reported on standard error. The exit status is\n"
       "0 when every movie is sound and 1 otherwise.\n"
       "\n"
       "  --json   one JSON object per file per line instead: path, sound (true\n"
       "           or false) and findings (check, tagIndex, level, text); for a\n"
       "           file that cannot be read, error and errorKind in place of\n"
       "           findings\n",
       {{"--json", false}}, RunCheck},
  };
  return commands;
}

// Searches the table in order. Returns a pointer into the static table, or nullptr when no name
// matches, for example "Info" or an empty string. With two equal names the first would win; the
// table has no such pair.
const TCommand* FindCommand(std::string_view name)
{
  const auto& commands = Commands();
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [&](const TCommand& command) { return command.Name == name; });
  return found == commands.end() ? nullptr : &*found;
}

// Prints every usage form of every command, export's two included, as one column padded so the
// summaries start in the same place, followed by a short guide to help, version and exit statuses.
void PrintProgramHelp(std::ostream& out)
{
  out << "Usage: quorvin-cli COMMAND ARGUMENTS...\n"
         "\n"
         "Looks at SWF movies and swaps their pictures, for scripts and batch work.\n"
         "Movies may be uncompressed (FWS) or compressed (CWS, ZWS). Tags are\n"
         "numbered from 0 in file order, as 'tags' lists them.\n"
         "\n"
         "Commands:\n";
  // The first pass finds the longest form and adds 2. With the longest form at 47 characters
  // ("export FILE --all DIR [--format png|bmp] [-j N]"), formWidth is 49, so the 18-character
  // "info FILE [--json]" gets 31 spaces of padding. Because formWidth is at least each form's size
  // plus 2, the subtraction below never goes below zero.
  size_t formWidth = 0;  // the longest form and a gap
  for (const TCommand& command : Commands())
    for (const TUsage& usage : command.Usages)
      formWidth = std::max(formWidth, usage.Form.size() + 2);
  // This pass has to come second, since every line's padding depends on the widest form of the
  // whole table.
  for (const TCommand& command : Commands())
    for (const TUsage& usage : command.Usages)
      out << "  " << usage.Form << std::string(formWidth - usage.Form.size(), ' ') << usage.Summary
          << '\n';
  out << "\n"
         "'quorvin-cli COMMAND --help' tells more about a command;\n"
         "'quorvin-cli --version' the version.\n"
         "Exit status: 0 done, 1 failed, 2 wrong arguments.\n";
}

// Writes one line per form. The first line starts with "Usage: " and the others with seven spaces,
// the same width, so the forms line up. Used both for --help and on standard error after a usage
// error.
void PrintUsage(const TCommand& command, std::ostream& out)
{
  const char* lead = "Usage: ";
  for (const TUsage& usage : command.Usages) {
    out << lead << "quorvin-cli " << usage.Form << '\n';
    lead = "       ";
  }
}

// Usage lines, a blank line, then the command's Help text, which ends in its own newline.
void PrintCommandHelp(const TCommand& command, std::ostream& out)
{
  PrintUsage(command, out);
  out << '\n' << command.Help;
}

// Writes the message, then points at the command's usage and its --help when the command is known,
// or at the program's --help when it is not. It always returns 2, so callers can return its result
// directly.
int UsageError(const std::string& message, const TCommand* command, std::ostream& err)
{
  err << "quorvin-cli: " << message << '\n';
  if (command) {
    PrintUsage(*command, err);
    err << "Try 'quorvin-cli " << command->Name << " --help'.\n";
  } else {
    err << "Try 'quorvin-cli --help'.\n";
  }
  return UsageFailed;
}

// The line is built before Help() is checked, so arguments that do not fit give a usage error even
// when --help is among them. EUsageError is handled first and gives status 2 with the usage lines.
// Any other std::exception gives status 1 and a single message line. Exceptions not derived from
// std::exception go on to the caller.
int RunCommand(const TCommand& command, std::span<const std::string> arguments, TCliContext& context)
{
  try {
    const TCommandLine line(arguments, command.Options);
    if (line.Help()) {
      PrintCommandHelp(command, context.Out);
      return Done;
    }
    // The command's own status is returned as it is; diff, for instance, uses 1 for movies that
    // differ.
    return command.Run(line, context);
  } catch (const EUsageError& error) {
    return UsageError(error.what(), &command, context.Err);
  } catch (const std::exception& error) {
    context.Err << "quorvin-cli: " << MessageOf(error) << '\n';
    return Failed;
  }
}

} // namespace

// arguments[0] is the command name. --version and the help forms are checked before the table
// lookup, so they can never be taken as command names.
int RunCli(std::span<const std::string> arguments, std::ostream& out, std::ostream& err,
           bool errIsTerminal)
{
  // An empty line is a usage error with no command, which points the user at the program help.
  if (arguments.empty())
    return UsageError("no command given", nullptr, err);
  const std::string& name = arguments[0];
  // --version is recognised only as the first argument; after a command name it goes to that
  // command's option parsing instead.
  if (name == "--version") {
    out << "quorvin-cli " << QUORVIN_VERSION << "\n";
    return Done;
  }
  // "help info" prints the help for info. Plain "help", or "help" followed by an unknown name,
  // prints the program help. Both return 0, so an unknown name after help is not treated as an
  // error.
  if (name == "--help" || name == "-h" || name == "help") {
    const TCommand* command = arguments.size() > 1 ? FindCommand(arguments[1]) : nullptr;
    if (command)
      PrintCommandHelp(*command, out);
    else
      PrintProgramHelp(out);
    return Done;
  }
  // An unknown name gives status 2 and is reported without usage lines, since no command is known
  // yet.
  const TCommand* command = FindCommand(name);
  if (!command)
    return UsageError(Format("unknown command '%s'", name.c_str()), nullptr, err);

  // Every command gets the same context: the two streams and whether err is a terminal, which
  // decides how commands such as scan draw their progress line.
  TCliContext context{out, err, errIsTerminal};
  // subspan(1) drops the command name, so the command's line sees only its own arguments and
  // options.
  const int status = RunCommand(*command, arguments.subspan(1), context);
  // The flush sends out any output still buffered. The stream's state is checked only afterwards,
  // so a write or flush that failed anywhere during the command is caught here.
  out.flush();
  // A failed output overrides the command's status, even 0 or diff's 1, with 1. Only out is
  // checked; writes to err are not.
  if (!out) {
    err << "quorvin-cli: cannot write the output\n";
    return Failed;
  }
  return status;
}
