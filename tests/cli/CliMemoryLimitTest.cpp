// --max-memory: its sizes, and a movie or picture that needs more refused
// with its own error kind while the run goes on to the next.
#include "CliTestSupport.h"
#include "MemoryOption.h"
#include "MovieFacts.h"
#include "TestSupport.h"
#include "text/MovieRecords.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

// 1 << 20 fits an int.
constexpr uint64_t MiB = 1 << 20;
// Built from uint64_t, so 2 * GiB and GiB << 10 below do not overflow.
constexpr uint64_t GiB = uint64_t{1} << 30;

bool Has(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

// A bare number counts bytes. k, M, G and T are powers of 1024, in either case, with an optional B
// or iB. "none" means no limit (nullopt). 16777215 is 2^24 - 1, so 16777215T is just under 2^64.
TEST(MemoryOption, SizesAreBytesOrPowersOf1024)
{
  const struct {
    const char* Text;
    std::optional<uint64_t> Bytes;
  } cases[] = {
      {"1000", 1000},       {"512M", 512 * MiB}, {"2G", 2 * GiB},         {"2g", 2 * GiB},
      {"64k", 64 << 10},    {"1T", GiB << 10},   {"512MB", 512 * MiB},    {"2GiB", 2 * GiB},
      {"100b", 100},        {"none", std::nullopt},
      {"16777215T", (uint64_t{16777215} << 40)},  // the largest in T
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseMemorySize(c.Text).MaxBytes, c.Bytes) << c.Text;
}

TEST(MemoryOption, BadSizesAreUsageErrors)
{
  // Each is refused: zero, a sign, a fraction, a bare or unknown unit, a space, a doubled unit, Mi
  // without B, text after none, and values of 2^64 or more, such as 16777216T (2^24 × 2^40).
  for (const char* text : {"", "0", "0M", "-5M", "1.5G", "M", "12X", "5 M", "2GG", "1Mi", "16777216T",
                           "99999999999999999999", "none2"}) {
    SCOPED_TRACE(text);
    // The parser throws, and the command turns that into status 2, a usage message and no output.
    EXPECT_THROW(ParseMemorySize(text), EUsageError);
    const TCliRun run = RunInProcess({"info", Data("lossless.swf"), "--max-memory", text});
    EXPECT_EQ(run.Status, 2);
    EXPECT_TRUE(Has(run.Err, "quorvin-cli: --max-memory takes a size such as 512M or 2G")) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}

TEST(MemoryOption, WorkersShareHalfTheMachineWithAFloor)
{
  // Half the machine's memory is shared among the workers: 8 GiB / 2 / 4 = 1 GiB, and 8 GiB / 2 /
  // 1 = 4 GiB.
  EXPECT_EQ(DefaultWorkerMemoryLimits(8 * GiB, 4).MaxBytes, GiB);
  EXPECT_EQ(DefaultWorkerMemoryLimits(8 * GiB, 1).MaxBytes, 4 * GiB);
  // 1 GiB shared by 16 workers gives MinWorkerMemory, the floor.
  EXPECT_EQ(DefaultWorkerMemoryLimits(GiB, 16).MaxBytes, MinWorkerMemory);
  // A total of 0 means the machine's memory is unknown, and no limit is set.
  EXPECT_EQ(DefaultWorkerMemoryLimits(0, 2).MaxBytes, std::nullopt);  // memory unknown
}

// Every command that reads movies takes the option; a movie that fits is
// read as without it.
TEST(MemoryOption, EveryCommandTakesItAndReadsWhatFits)
{
  TScratchFolder folder;
  const std::string movie = Data("limits/lossless-1024.swf");
  // Every command that reads a movie, with a movie that needs less than 5 MiB: lossless-1024.swf's
  // largest picture needs 4 MiB.
  const std::vector<std::vector<std::string>> lines = {
      {"info", movie},
      {"tags", movie},
      {"describe", movie, "1"},
      {"check", movie},
      {"scan", movie},
      {"pictures", movie},
      {"export", movie, "1", (folder / "small.png").string()},
      {"export", movie, "--all", (folder / "all").string()},
      {"replace", movie, "1", Data("lossless-4colours.ppm"), "-o", (folder / "replaced.swf").string()},
      {"decompress", Data("limits/cws-4m.swf"), (folder / "plain.swf").string()},
      {"diff", movie, movie},
      {"report", movie, "-o", (folder / "page.html").string()},
  };
  for (std::vector<std::string> line : lines) {
    SCOPED_TRACE(line[0]);
    const TCliRun free = RunInProcess(line);
    // The option goes after the command's own arguments.
    line.insert(line.end(), {"--max-memory", "5M"});
    const TCliRun limited = RunInProcess(line);
    // Status, output and the absence of the error kind must all match the run without the option.
    EXPECT_EQ(limited.Status, free.Status) << limited.Err;
    EXPECT_EQ(limited.Out, free.Out);
    EXPECT_FALSE(Has(limited.Err + limited.Out, "over-memory-limit"));
  }
}

TEST(MemoryLimit, SingleMovieCommandsRefuseWhatNeedsMore)
{
  const std::string big = Data("limits/cws-4m.swf");
  // The --max-memory=1M form, with an equals sign, is accepted as well.
  const TCliRun info = RunInProcess({"info", big, "--max-memory=1M"});
  EXPECT_EQ(info.Status, 1);
  // The limit is checked against the size the FileLength gives for the uncompressed movie.
  EXPECT_TRUE(Has(info.Err, "quorvin-cli: " + big + ": The uncompressed movie (by its FileLength) needs "))
      << info.Err;
  EXPECT_TRUE(Has(info.Err, "more than the memory limit of 1 MiB\n")) << info.Err;

  // The memory error comes before any attempt to write, so the missing folder of the output path
  // is never reported.
  const TCliRun exported = RunInProcess({"export", Data("limits/lossless-1024.swf"), "0", "/nonexistent/x.png",
                                         "--max-memory", "1M"});
  EXPECT_EQ(exported.Status, 1);
  // 1024 × 1024 pixels at 4 bytes each is 4 MiB.
  EXPECT_EQ(exported.Err, "quorvin-cli: tag 0 (tagDefineBitsLossless): a picture of 1024 x 1024 pixels needs "
                          "4 MiB, more than the memory limit of 1 MiB\n");
}

// The movie beyond the limit gets its error record, the next movie is read,
// and of its pictures the one beyond the limit does not draw while the
// next one does.
TEST(MemoryLimit, RunsOverManyMoviesGoOn)
{
  const std::string big = Data("limits/cws-4m.swf");
  const std::string pictures = Data("limits/lossless-1024.swf");
  const std::string overPicture = "a picture of 1024 x 1024 pixels needs 4 MiB, more than the memory limit of 1 MiB";

  // --sorted keeps the lines in argument order whatever -j 2 finishes first. scan still exits 0,
  // though both movies hold errors.
  const TCliRun scan = RunInProcess({"scan", "--sorted", "-j", "2", big, pictures, "--max-memory", "1M"});
  EXPECT_EQ(scan.Status, 0);
  std::vector<std::string> lines = Lines(scan.Out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Has(lines[0], "\"errorKind\": \"over-memory-limit\"")) << lines[0];
  // Tag 0, over the limit, does not draw and carries its error. Tag 1, code 20, still draws.
  EXPECT_TRUE(Has(lines[1], "\"draws\": false, \"error\": \"tag 0 (tagDefineBitsLossless): " + overPicture))
      << lines[1];
  EXPECT_TRUE(Has(lines[1], "\"tagIndex\": 1, \"code\": 20")) << lines[1];
  EXPECT_TRUE(Has(lines[1], "\"draws\": true")) << lines[1];

  // One line for the big movie and one per picture of the other. The picture over the limit has no
  // pixel hash and has the over-memory-limit kind.
  const TCliRun listed = RunInProcess({"pictures", "--sorted", big, pictures, "--max-memory", "1M"});
  EXPECT_EQ(listed.Status, 0);
  lines = Lines(listed.Out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(Has(lines[0], "\"errorKind\": \"over-memory-limit\"")) << lines[0];
  EXPECT_TRUE(Has(lines[1], "\"pixelsSha256\": null")) << lines[1];
  EXPECT_TRUE(Has(lines[1], "\"errorKind\": \"over-memory-limit\"")) << lines[1];
  EXPECT_FALSE(Has(lines[2], "\"error")) << lines[2];

  const TCliRun check = RunInProcess({"check", "--json", big, pictures, "--max-memory", "1M"});
  // check exits 1, since the picture over the limit counts as a "picture" fault of the second
  // movie.
  EXPECT_EQ(check.Status, 1);
  lines = Lines(check.Out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Has(lines[0], "\"errorKind\": \"over-memory-limit\"")) << lines[0];
  EXPECT_TRUE(Has(lines[1], "\"check\": \"picture\", \"tagIndex\": 0, \"level\": \"fault\", \"text\": "
                            "\"tag 0 (tagDefineBitsLossless) does not draw: " + overPicture))
      << lines[1];
}

// --- Kinds documented ------------------------------------------------------------

std::string SourceText(const std::string& relative)
{
  // Reads a source file from two folders above the test data folder.
  std::ifstream file(TestData("../../" + relative));
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The enumerators of enum class NAME in the header, in order.
std::vector<std::string> Enumerators(const std::string& header, const std::string& name)
{
  const std::string text = SourceText(header);
  // The body runs from "enum class NAME {" to the first "};" after it.
  const size_t start = text.find("enum class " + name + " {");
  const size_t end = text.find("};", start);
  EXPECT_NE(start, std::string::npos) << name;
  std::vector<std::string> names;
  const std::string body = text.substr(start, end - start);
  // Only letters-only names, written one per line and followed directly by a comma, are collected.
  const std::regex enumerator(R"(\n\s*([A-Za-z]+),)");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), enumerator); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

// A kind added to the library without a JSON name of its own, or without a
// line in the table, fails here.
TEST(KindsDocumented, EveryErrorAndWarningKindHasItsNameAndLine)
{
  const std::string table = SourceText("docs/kinds.md");
  // Each kind must have a JSON name of its own and a row "| `name` |" in docs/kinds.md. nameOf
  // casts the index i to the enum, which relies on the enumerators being numbered 0, 1, 2 and on
  // in declaration order.
  const auto check = [&](const std::vector<std::string>& enumerators, auto nameOf) {
    ASSERT_FALSE(enumerators.empty());
    std::set<std::string> names;
    for (size_t i = 0; i < enumerators.size(); ++i) {
      const std::string name(nameOf(i));
      EXPECT_TRUE(names.insert(name).second) << enumerators[i] << " has the name of another kind: " << name;
      EXPECT_TRUE(Has(table, "| `" + name + "` |")) << name << " (" << enumerators[i] << ") is not in docs/kinds.md";
    }
  };
  check(Enumerators("swf/base/SWFErrors.h", "TSWFErrorKind"),
        [](size_t i) { return ErrorKindName(static_cast<TSWFErrorKind>(i)); });
  check(Enumerators("swf/movie/SWFHeader.h", "TSWFWarningKind"),
        [](size_t i) { return WarningKindName(static_cast<TSWFWarningKind>(i)); });
}

} // namespace
