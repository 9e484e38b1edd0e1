// quorvin-cli over compressed movies: every command reads them as it reads
// the uncompressed movie they hold, and says what is wrong with their lengths.
#include "CaseNames.h"
#include "CliTestSupport.h"
#include "MovieFacts.h"
#include "movie/SWFCompression.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// ffmpeg-mjpeg.swf, which both compressed movies hold.
constexpr const char* Uncompressed = "ffmpeg-mjpeg.swf";

// The lines of text, except those that begin with one of the prefixes.
std::string LinesWithout(const std::string& text, std::initializer_list<std::string_view> prefixes)
{
  // Collects the kept lines, each with its newline.
  std::string kept;
  size_t start = 0;
  while (start < text.size()) {
    // end is one past the newline, so each line keeps its newline; the loop relies on the text
    // ending with one.
    const size_t end = text.find('\n', start) + 1;
    // A view into text, with no copy; it is appended to kept only when no prefix starts it.
    const std::string_view line(text.data() + start, end - start);
    // An empty list of prefixes keeps every line.
    if (std::none_of(prefixes.begin(), prefixes.end(),
                     [&](std::string_view prefix) { return line.starts_with(prefix); }))
      kept += line;
    start = end;
  }
  return kept;
}

// The parameter is a compressed fixture's name. File() resolves it, and Compression() reads the
// kind from the file's bytes on each call.
class CliCompressedTest : public testing::TestWithParam<const char*> {
protected:
  std::string File() const { return Data(GetParam()); }
  TSWFCompression Compression() const { return CompressionOf(ReadFile(File())); }
};

TEST_P(CliCompressedTest, InfoTellsTheCompressionAndFileSize)
{
  const TCliRun run = RunInProcess({"info", File()});
  const TCliRun plain = RunInProcess({"info", Data(Uncompressed)});
  EXPECT_EQ(run.Status, 0) << run.Err;
  // Apart from the Compression and FileSize lines, info must print exactly what it prints for the
  // uncompressed movie these fixtures hold.
  EXPECT_EQ(LinesWithout(run.Out, {"Compression:", "FileSize:"}),
            LinesWithout(plain.Out, {"Compression:", "FileSize:"}));
  // The newlines on both sides make this match a whole line, not a line that only begins with the
  // name.
  EXPECT_NE(run.Out.find("\nCompression: " + std::string(CompressionName(Compression())) + "\n"),
            std::string::npos) << run.Out;
  // FileSize is the size of the compressed file on disk, not the FileLength of the movie it holds.
  EXPECT_NE(run.Out.find("\nFileSize: " + std::to_string(ReadFile(File()).size()) + "\n"),
            std::string::npos) << run.Out;
}

TEST_P(CliCompressedTest, TagsAndDescribeAsForTheUncompressedMovie)
{
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"tags"}, {"tags", "--json"}, {"describe", "2"}}) {
    std::vector<std::string> compressed = command;
    std::vector<std::string> plain = command;
    compressed.insert(compressed.begin() + 1, File());
    plain.insert(plain.begin() + 1, Data(Uncompressed));
    const TCliRun run = RunInProcess(compressed);
    EXPECT_EQ(run.Status, 0) << run.Err;
    // Only the compressed run's status is checked; command[0] names the command on failure.
    EXPECT_EQ(run.Out, RunInProcess(plain).Out) << command[0];
  }
}

TEST_P(CliCompressedTest, ExportGivesTheSamePictures)
{
  TScratchFolder folder;
  // Exports into c for the compressed movie and u for the uncompressed one, both in the scratch
  // folder.
  const TCliRun run = RunInProcess({"export", File(), "--all", (folder / "c").string()});
  EXPECT_EQ(run.Status, 0) << run.Err;
  RunInProcess({"export", Data(Uncompressed), "--all", (folder / "u").string()});
  size_t pictures = 0;
  // Every picture exported from the uncompressed movie must exist under the same name in c with
  // the same bytes, and there must be three.
  for (const auto& entry : std::filesystem::directory_iterator(folder / "u")) {
    EXPECT_EQ(ReadFile(folder / "c" / entry.path().filename().string()), ReadFile(entry.path()));
    ++pictures;
  }
  EXPECT_EQ(pictures, 3u);
}

// replace keeps the compression unless asked not to.
TEST_P(CliCompressedTest, ReplaceWritesTheSameCompressionBack)
{
  TScratchFolder folder;
  // The first round writes same.swf and must keep the input's compression. The second adds
  // --uncompressed and must write an uncompressed movie (None).
  for (const bool uncompressed : {false, true}) {
    const std::string out = (folder / (uncompressed ? "fws.swf" : "same.swf")).string();
    std::vector<std::string> arguments = {"replace", File(), "1", Data("colour.jpg"), "-o", out};
    if (uncompressed)
      arguments.push_back("--uncompressed");
    const TCliRun run = RunInProcess(arguments);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(CompressionOf(ReadFile(out)), uncompressed ? TSWFCompression::None : Compression());
    TSWFParser movie;
    movie.LoadFromFile(out, TSWFLoadMode::AnyCompression);
    // The rewritten movie loads without warnings and keeps all 15 records.
    EXPECT_TRUE(movie.LoadWarnings().empty());
    ASSERT_EQ(movie.Tags().size(), 15u);
    TSWFParser original;
    original.LoadFromFile(File(), TSWFLoadMode::AnyCompression);
    // Record 1 must now hold other bytes than the original, while record 6 must be byte for byte
    // the same.
    EXPECT_FALSE(std::ranges::equal(movie.Tags()[1].Data(), original.Tags()[1].Data()));
    EXPECT_TRUE(std::ranges::equal(movie.Tags()[6].Data(), original.Tags()[6].Data()));
  }
}

// replace on a movie that did not load whole: what can be kept is written
// back byte for byte after the new records; what cannot be is refused, and
// lost only when the user accepts it.
TEST(CliReplaceDamagedTail, KeepsWhatItCanAndRefusesToDropTheRest)
{
  TScratchFolder folder;
  const Bytes plain = ReadFile(TestData(Uncompressed));
  // Cutting at 3000 leaves 1208 bytes of record 6. Its long header takes 6, so 1202 of the body's
  // 1696 remain, and 1792 + 6 + 1696 = 3494.
  const Bytes cut(plain.begin(), plain.begin() + 3000);  // record 6 runs from 1792 to 3494
  const Bytes junk = Hex("DE AD BE EF");
  WriteFile(folder / "cut.swf", cut);
  // The whole movie with 4 bytes past its FileLength of 5241.
  WriteFile(folder / "junk.swf", plain + junk);
  // For each damaged movie: whether --drop-damaged-tail is given, the expected status, a part of
  // the message and the bytes the output must end with.
  const struct {
    std::string File;
    bool Drop;
    int Status;
    const char* Err;  // part of standard error
    Bytes Tail;       // what the output ends with, when written
  } cases[] = {
      {(folder / "cut.swf").string(), false, 0,
       "record 6 at offset 1792: the body of tagDefineBitsJPEG2 (1696 bytes) is cut off after 1202 bytes",
       Bytes(cut.begin() + 1792, cut.end())},
      {(folder / "junk.swf").string(), false, 0, "4 bytes after the FileLength of 5241 bytes are ignored", junk},
      {Data("compressed/cws-damaged.swf"), false, 1,
       "saving would lose what could not be read: the 2241 bytes that FileLength promises after offset "
       "3000, which the damaged compressed data do not give (record 6 is cut off there); give "
       "--drop-damaged-tail to save without it", {}},
      {Data("compressed/cws-damaged.swf"), true, 0, "not saved, as --drop-damaged-tail asks: the 2241 bytes",
       Bytes(plain.begin() + 1792, plain.begin() + 3000)},
  };
  // The cut movie keeps its partial record 6 from offset 1792. The junk movie keeps its 4 trailing
  // bytes. The damaged CWS movie is refused, as its FileLength of 5241 promises 2241 bytes past
  // 3000. With the drop option it is saved, ending with the 1208 bytes of record 6 that did
  // inflate.
  for (const auto& c : cases) {
    const std::string out = (folder / "out.swf").string();
    // Removed before each case, so the exists check below tells whether this run wrote it.
    std::filesystem::remove(out);
    // --uncompressed makes the output's tail comparable as plain bytes, even for the CWS input.
    std::vector<std::string> arguments = {"replace", c.File, "1", Data("colour.jpg"), "-o", out, "--uncompressed"};
    if (c.Drop)
      arguments.push_back("--drop-damaged-tail");
    const TCliRun run = RunInProcess(arguments);
    EXPECT_EQ(run.Status, c.Status) << c.File << run.Err;
    EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
    // The file exists exactly when the status is 0: a refused replace writes nothing.
    EXPECT_EQ(std::filesystem::exists(out), c.Status == 0) << c.File;
    if (c.Status != 0)
      continue;
    const Bytes written = ReadFile(out);
    ASSERT_GE(written.size(), c.Tail.size());
    // Compares the last Tail.size() bytes; the ASSERT_GE above keeps this subtraction within the
    // buffer.
    EXPECT_EQ(Bytes(written.end() - static_cast<ptrdiff_t>(c.Tail.size()), written.end()), c.Tail) << c.File;
  }
}

// The same movie compressed with zlib (CWS) and with LZMA (ZWS); each test is named by its file.
INSTANTIATE_TEST_SUITE_P(ZLibAndLZMA, CliCompressedTest,
                         testing::Values("ffmpeg-mjpeg-cws.swf", "ffmpeg-mjpeg-zws.swf"),
                         NamedBy([](const char* file) { return file; }));

// Each kind of wrong length, as tests/data/make-compressed-movies.py makes
// them: the movie opens, and info says what is wrong.
struct TLengthCase {
  const char* File;
  // Kept as text, since it is matched as text inside the "TagCount:" line.
  const char* TagCount;
  const char* Warning;  // the first
  friend void PrintTo(const TLengthCase& c, std::ostream* os) { *os << c.File; }
};

class CliWrongLengthTest : public testing::TestWithParam<TLengthCase> {};

TEST_P(CliWrongLengthTest, InfoOpensTheMovieAndWarns)
{
  // The fixtures live under compressed/ in the test data.
  const TCliRun run = RunInProcess({"info", Data(std::string("compressed/") + GetParam().File)});
  EXPECT_EQ(run.Status, 0) << run.Err;
  // A TagCount of 15 means all of the uncompressed movie was read; 6 means reading stopped inside
  // record 6.
  EXPECT_NE(run.Out.find(std::string("\nTagCount: ") + GetParam().TagCount + "\n"),
            std::string::npos) << run.Out;
  // Only the start of the warning line is matched, so the case's Warning is a prefix of the
  // message.
  EXPECT_NE(run.Out.find(std::string("\nWarning: ") + GetParam().Warning), std::string::npos)
      << run.Out;
}

// 4294967295 is the largest 32-bit FileLength. The 2241 bytes are what inflates past a FileLength
// of 3000 in a movie of 5241 bytes.
INSTANTIATE_TEST_SUITE_P(
    Compressed, CliWrongLengthTest,
    testing::Values(
        TLengthCase{"cws-filelength-0.swf", "15", "FileLength is 0 bytes, too few for the movie's header"},
        TLengthCase{"zws-filelength-1.swf", "15", "FileLength is 1 byte, too few for the movie's header"},
        TLengthCase{"zws-filelength-4294967295.swf", "15",
                    "FileLength is 4294967295 bytes, but the data inflate to only 5241"},
        TLengthCase{"cws-filelength-3000.swf", "6", "2241 bytes inflated after the FileLength"},
        TLengthCase{"cws-damaged.swf", "6", "The zlib data of the movie are damaged near offset 2795"},
        TLengthCase{"zws-cut.swf", "6", "The LZMA data of the movie end at offset 2500"}),
    NamedBy(&TLengthCase::File));

TEST(CliInfoJsonTest, OneObjectWithHeaderAndWarnings)
{
  TScratchFolder folder;
  // The smallest movie: one record with code 1, then End.
  Bytes file = Movie(Record(1, {}) + Record(0, {}));
  // Bytes 17 and 18 hold the frame rate as little-endian 8.8 fixed point: 0x1DF8 is 29 + 248/256 =
  // 29.96875.
  file[17] = 0xF8;  // frame rate 29.96875
  file[18] = 0x1D;
  // The file is now 26 bytes while FileLength stays 25. This gives the file-length warning at
  // offset 25, with 1 byte ignored and no tag index.
  file.push_back(0);  // one byte beyond FileLength
  const std::string path = (folder / "movie.swf").string();
  WriteFile(path, file);
  const TCliRun run = RunInProcess({"info", path, "--json"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "{\"schema\": 2, \"path\": \"" + path + "\", \"size\": 26, \"compression\": \"none\", \"header\": "
            "{\"signature\": \"FWS\", \"version\": 6, \"fileLength\": 25, \"width\": 550, "
            "\"height\": 400, \"frameRate\": 29.96875, \"frameCount\": 1, \"tagCount\": 2}, "
            "\"warnings\": [{\"kind\": \"file-length\", \"offset\": 25, \"tagIndex\": null, "
            "\"bytesIgnored\": 1, \"text\": \"1 byte after the FileLength of 25 bytes is "
            "ignored\"}], \"pictures\": []}\n");
  // The text form prints the same exact rate.
  EXPECT_NE(RunInProcess({"info", path}).Out.find("\nFrameRate: 29.96875\n"), std::string::npos);
}

TEST(FrameRateTextTest, ExactValueWithoutTrailingZeros)
{
  // The rate is 8.8 fixed point, printed exactly without trailing zeros. 0x0C80 is 12 + 128/256 =
  // 12.5, 0x0001 is 1/256 = 0.00390625, and 0xFFFF is 255 + 255/256 = 255.99609375. No value needs
  // more than eight decimals.
  const std::pair<uint16_t, const char*> cases[] = {
      {0x0000, "0"}, {0x1800, "24"}, {0x0C80, "12.5"}, {0x1DF8, "29.96875"},
      {0x0001, "0.00390625"}, {0xFFFF, "255.99609375"}};
  for (const auto& [rate, text] : cases)
    EXPECT_EQ(FrameRateText(rate), text) << rate;
}

} // namespace
