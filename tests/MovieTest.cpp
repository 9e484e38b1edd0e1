#include "movie/SWFBitmaps.h"
#include "base/SWFErrors.h"
#include "movie/SWFParser.h"
#include "movie/SWFCompression.h"
#include "CaseNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <typeindex>
#include <sys/resource.h>

namespace {

// Records of every header form, including records after the End record.
Bytes SampleRecords()
{
  Bytes records;
  for (const Bytes& r : {Record(9, Hex("FF 00 00")), Record(26, Hex("06 01 00 01 00 00")),
                         Record(20, Bytes(100, 0x5A)), Record(12, Hex("00"), true),
                         Record(1, {}), Record(0, {}), Record(43, Hex("61 00"))})
    records.insert(records.end(), r.begin(), r.end());
  return records;
}

std::string MessageOfLoad(TSWFParser& movie, const Bytes& file)
{
  try {
    movie.LoadFromBytes(file);
  } catch (const ESWFError& error) {
    return error.what();
  }
  return "(loaded)";
}

TEST(Movie, LoadsHeaderAndEveryRecordInFileOrder)
{
  TSWFParser movie;
  movie.LoadFromBytes(Movie(SampleRecords(), {.Version = 8}));
  EXPECT_EQ(movie.Version(), 8);
  EXPECT_EQ(movie.Width(), 550);
  EXPECT_EQ(movie.Height(), 400);
  EXPECT_EQ(movie.FrameRate, 0x0C00);
  EXPECT_EQ(movie.FrameCount, 1);
  ASSERT_EQ(movie.Tags().size(), 7u);
  const uint16_t codes[] = {9, 26, 20, 12, 1, 0, 43};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(movie.Tags()[i].TagCode, codes[i]);
    EXPECT_EQ(movie.Tags()[i].Index, static_cast<int32_t>(i));
  }
  EXPECT_EQ(movie.Tags()[2].BodyLength(), 100);
  EXPECT_EQ(movie.Tags()[3].Form(), THeaderForm::Long);
  EXPECT_TRUE(movie.LoadWarnings().empty());
}

TEST(Movie, ExactFileRoundTripsByteForByte)
{
  const Bytes original = Movie(SampleRecords());
  TScratchFolder folder;
  WriteFile(folder / "in.swf", original);
  TSWFParser movie = LoadedMovie(folder / "in.swf");
  movie.SaveToFile((folder / "out.swf").string());
  EXPECT_EQ(ReadFile(folder / "out.swf"), original);
  EXPECT_EQ(movie.FileLength(), original.size());
}

// A large file, big bodies (read into huge pages) and many small records,
// loads as from memory.
TEST(Movie, LargeFileLoadsAsFromMemory)
{
  Bytes records;
  for (int i = 0; i < 40000; ++i)
    records = std::move(records) + Record(static_cast<uint16_t>(i % 50), Bytes(i % 70, uint8_t(i)));
  records = std::move(records) + Record(20, Bytes(3 << 20, 9)) + Record(0, {});
  const Bytes original = Movie(records);
  TScratchFolder folder;
  WriteFile(folder / "large.swf", original);
  TSWFParser movie = LoadedMovie(folder / "large.swf");
  EXPECT_EQ(movie.Tags().size(), 40002u);
  EXPECT_TRUE(movie.LoadWarnings().empty());
  EXPECT_EQ(Saved(movie), original);
}

// Loaded bodies are views into the block the movie holds, with no copy of a
// block handed over; a replaced body is the tag's own and leaves the other
// tags' bodies as they were, also in what is saved.
TEST(Movie, BodiesAreViewsIntoTheBlockUntilReplaced)
{
  Bytes file = Movie(SampleRecords());
  const Bytes original = file;
  const uint8_t* const start = file.data();
  const uint8_t* const end = start + file.size();
  TSWFParser movie;
  movie.LoadFromBlock(std::move(file));
  ASSERT_EQ(movie.Tags().size(), 7u);
  for (const TSWfTag& tag : movie.Tags()) {
    if (tag.BodyLength() > 0) {
      EXPECT_TRUE(tag.Data().data() >= start && tag.Data().data() < end) << tag.Where();
    }
  }

  movie.SetBody(2, Hex("01 02 03"));
  const TSWfTag& replaced = movie.Tags()[2];
  EXPECT_FALSE(replaced.Data().data() >= start && replaced.Data().data() < end);
  EXPECT_EQ(Bytes(replaced.Data().begin(), replaced.Data().end()), Hex("01 02 03"));
  TSWFParser moved = std::move(movie);
  EXPECT_EQ(Saved(moved), Movie(Record(9, Hex("FF 00 00")) + Record(26, Hex("06 01 00 01 00 00")) +
                                Record(20, Hex("01 02 03")) + Record(12, Hex("00"), true) +
                                Record(1, {}) + Record(0, {}) + Record(43, Hex("61 00"))));
  EXPECT_NE(Saved(moved), original);
}

struct RectCase {
  const char* name;
  TRect rect;
  const char* bytes;
  friend void PrintTo(const RectCase& c, std::ostream* os) { *os << c.bytes; }
};

class FrameRects : public testing::TestWithParam<RectCase> {};

TEST_P(FrameRects, AreWrittenWithSixteenBitFields)
{
  TMemoryStream out;
  TSWFParser::WriteRect(out, GetParam().rect);
  EXPECT_EQ(out.Bytes(), Hex(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(Movie, FrameRects, testing::Values(
    RectCase{"usual frame", {0, 0, 11000, 8000}, "80 00 01 57 C0 00 00 FA 00"},
    RectCase{"negatives", {-20, -40, 20, 40}, "87 FF 60 00 A7 FE C0 01 40"},
    RectCase{"empty", {0, 0, 0, 0}, "80 00 00 00 00 00 00 00 00"},
    RectCase{"16-bit extremes", {-32768, 0, 32767, 0}, "84 00 03 FF F8 00 00 00 00"}),
    NamedBy(&RectCase::name));

// Values beyond 16 bits take wider fields instead of being cut.
TEST(Movie, LargeFrameKeepsItsSizeAndFileLengthFollows)
{
  TSWFParser movie;
  movie.LoadFromBytes(Movie(Record(0, {})));
  movie.FrameSize = {-5, 0, 200000, 70000};
  const Bytes saved = Saved(movie);
  EXPECT_EQ(saved[8] >> 3, 19);
  EXPECT_EQ(saved.size(), 8u + 11 + 4 + 2);
  EXPECT_EQ(movie.FileLength(), saved.size());
  TSWFParser again;
  again.LoadFromBytes(saved);
  EXPECT_EQ(again.FrameSize, (TRect{-5, 0, 200000, 70000}));
  EXPECT_TRUE(again.LoadWarnings().empty());
}

TEST(Movie, SizesInPixelsTruncateTowardZero)
{
  TSWFParser movie;
  movie.FrameSize = {0, 0, 30, -30};
  EXPECT_EQ(movie.Width(), 1);
  EXPECT_EQ(movie.Height(), -1);
  movie.FrameSize = {INT32_MIN / 2, 0, INT32_MAX / 2 + 1, 0};
  EXPECT_EQ(movie.Width(), 107374182);  // no overflow in between
}

TEST(Movie, NewMovieSavesAsTwentyOneBytes)
{
  TSWFParser movie;
  EXPECT_EQ(Saved(movie), Hex("00 00 00 00 15 00 00 00  80 00 00 00 00 00 00 00 00  00 00 00 00"));
}

TEST(Movie, SingleEndRecordSavesAsTwentyThreeBytes)
{
  TSWFParser movie;
  movie.LoadFromBytes(Movie(Record(0, {})));
  const Bytes saved = Saved(movie);
  EXPECT_EQ(saved.size(), 23u);
  EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 8), Hex("17 00 00 00"));
}

// A narrower RECT in the file keeps its bits while the frame is unchanged;
// a changed frame is written with 16-bit fields.
TEST(Movie, FrameRectKeepsItsBitsUntilTheFrameChanges)
{
  Bytes file = Hex("46 57 53 06 00 00 00 00  58 00 32 00 00 C8 00  00 0C 01 00  00 00");
  file[4] = static_cast<uint8_t>(file.size());
  TSWFParser movie;
  movie.LoadFromBytes(file);
  EXPECT_EQ(movie.FrameSize, (TRect{0, 0, 400, 400}));
  EXPECT_EQ(Saved(movie), file);
  movie.FrameSize = {0, 0, 400, 20};
  const Bytes saved = Saved(movie);
  EXPECT_EQ(saved.size(), file.size() + 2);
  EXPECT_EQ(saved[4], file.size() + 2);
  EXPECT_EQ(Bytes(saved.begin() + 8, saved.begin() + 17), Hex("80 00 00 0C 80 00 00 00 A0"));
}

// They are no part of the movie, but a save writes them back after it.
TEST(Movie, BytesBeyondFileLengthAreReportedAndKept)
{
  Bytes file = Movie(Record(0, {}));
  const size_t exact = file.size();
  const Bytes junk = Record(1, {});
  file.insert(file.end(), junk.begin(), junk.end());
  TSWFParser movie;
  movie.LoadFromBytes(file);
  EXPECT_EQ(movie.Tags().size(), 1u);
  EXPECT_TRUE(movie.SaveLosses().empty());
  EXPECT_EQ(Saved(movie), file);
  EXPECT_EQ(movie.FileLength(), exact);
  movie.SetBody(0, Hex("00"));
  const Bytes changed = Saved(movie);
  EXPECT_EQ(Bytes(changed.end() - 2, changed.end()), junk);
  EXPECT_EQ(movie.FileLength(), exact + 1);
  ASSERT_EQ(movie.LoadWarnings().size(), 1u);
  EXPECT_EQ(movie.LoadWarnings()[0].BytesIgnored, 2u);
  EXPECT_EQ(movie.LoadWarnings()[0].Offset, exact);
}

// Inexact FileLength fields as real writers leave them; the movie opens.
TEST(Movie, InexactFileLengthsStillOpen)
{
  const Bytes good = Movie(SampleRecords());
  for (uint32_t declared : {uint32_t(good.size() + 1), 100u << 20, 0xFFFFFFFFu}) {
    Bytes file = good;
    for (int i = 0; i < 4; ++i)
      file[4 + i] = static_cast<uint8_t>(declared >> (8 * i));
    TSWFParser movie;
    movie.LoadFromBytes(file);
    EXPECT_EQ(movie.Tags().size(), 7u) << declared;
    ASSERT_EQ(movie.LoadWarnings().size(), 1u);
    EXPECT_NE(movie.LoadWarnings()[0].Text.find("the file has only"), std::string::npos);
  }
}

// Nor dropped: a save writes the record back as far as it went.
TEST(Movie, RecordsCutOffByTheEndAreNotLoadedButKept)
{
  struct {
    const char* what;
    Bytes records;
    size_t tagsLoaded;
    const char* reportPart;
  } cases[] = {
      {"half a header", Record(1, {}) + Hex("01"), 1, "record header is cut off"},
      {"short body", Record(1, {}) + Hex("05 00 01 02"), 1, "(5 bytes) is cut off after 2 bytes"},
      {"long header", Hex("3F 00 05 00"), 0, "long header of tagEnd is cut off"},
      {"long body", Hex("3F 05 10 00 00 00 01"), 0, "(16 bytes) is cut off after 1 bytes"},
      {"huge length", Record(1, {}) + Hex("3F 05 00 00 00 80 00"), 1, "claims a body of 2147483648"},
  };
  for (const auto& c : cases) {
    TSWFParser movie;
    movie.LoadFromBytes(Movie(c.records));
    EXPECT_EQ(movie.Tags().size(), c.tagsLoaded) << c.what;
    ASSERT_EQ(movie.LoadWarnings().size(), 1u) << c.what;
    const TSWFLoadWarning& warning = movie.LoadWarnings()[0];
    EXPECT_NE(warning.Text.find(c.reportPart), std::string::npos) << warning.Text;
    EXPECT_EQ(warning.TagIndex, static_cast<int32_t>(c.tagsLoaded)) << c.what;
    EXPECT_EQ(warning.Offset + warning.BytesIgnored, Movie(c.records).size()) << c.what;
    EXPECT_TRUE(movie.SaveLosses().empty()) << c.what;
    EXPECT_EQ(Saved(movie), Movie(c.records)) << c.what;
  }
}

// Every prefix of a good file either loads what lies wholly inside it or is
// refused with a clear message.
TEST(Movie, EveryPrefixOfAGoodFileLoadsWhatIsIntact)
{
  const Bytes good = Movie(SampleRecords());
  std::vector<size_t> recordEnds;  // file offsets where records end
  {
    TSWFParser movie;
    movie.LoadFromBytes(good);
    size_t end = 21;
    for (const auto& tag : movie.Tags())
      recordEnds.push_back(end += static_cast<size_t>(tag.RecordSize()));
  }
  for (size_t n = 0; n < good.size(); ++n) {
    const Bytes prefix(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
    TSWFParser movie;
    const std::string message = MessageOfLoad(movie, prefix);
    if (n < 3)
      EXPECT_EQ(message, "Invalid SWF signature") << n;
    else if (n < 21)
      EXPECT_NE(message.find("SWF movie"), std::string::npos) << n << ": " << message;
    else {
      EXPECT_EQ(message, "(loaded)") << n;
      const auto whole = std::count_if(recordEnds.begin(), recordEnds.end(),
                                       [n](size_t end) { return end <= n; });
      EXPECT_EQ(movie.Tags().size(), static_cast<size_t>(whole)) << n;
      EXPECT_FALSE(movie.LoadWarnings().empty()) << n;
    }
  }
}

// Writers that never fill FileLength in leave 0 or 1 there: such a length
// counts as absent, and the file's own size is taken, with a warning.
TEST(Movie, FileLengthTooSmallForTheHeaderCountsAsAbsent)
{
  const Bytes good = Movie(SampleRecords());
  for (const uint8_t declared : {0, 1, 12, 20}) {
    Bytes file = good;
    std::fill(file.begin() + 4, file.begin() + 8, 0);
    file[4] = declared;
    TSWFParser movie;
    movie.LoadFromBytes(file);
    EXPECT_EQ(movie.Tags().size(), 7u) << int{declared};
    ASSERT_EQ(movie.LoadWarnings().size(), 1u);
    EXPECT_EQ(movie.LoadWarnings()[0].Text,
              Format("FileLength is %d %s, too few for the movie's header; the %zu bytes that "
                     "the file has are taken instead", declared, declared == 1 ? "byte" : "bytes", good.size()));
    EXPECT_EQ(movie.LoadWarnings()[0].Kind, TSWFWarningKind::FileLength);
    EXPECT_EQ(Saved(movie), good);
  }
  // From 21 bytes on it counts, and cuts the movie short.
  Bytes file = good;
  file[4] = 21;
  std::fill(file.begin() + 5, file.begin() + 8, 0);
  TSWFParser movie;
  movie.LoadFromBytes(file);
  EXPECT_TRUE(movie.Tags().empty());
}

// A failed load of any kind leaves the movie exactly as it was.
TEST(Movie, FailedLoadLeavesTheMovieUntouched)
{
  TSWFParser movie;
  movie.LoadFromBytes(Movie(SampleRecords()));
  const Bytes before = Saved(movie);

  Bytes compressed = Movie(Record(0, {}), {.Version = 9});
  compressed[0] = 'C';
  Bytes tooShort = Hex("46 57 53 07 0E 00 00 00 80 00");
  for (const Bytes& bad : {compressed, tooShort, Hex("46 57")}) {
    EXPECT_NE(MessageOfLoad(movie, bad), "(loaded)");
    EXPECT_EQ(movie.Tags().size(), 7u);
    EXPECT_EQ(Saved(movie), before);
  }
  EXPECT_EQ(MessageOfLoad(movie, compressed), "Invalid SWF signature");
}

TEST(Movie, MissingFileCannotBeOpened)
{
  TScratchFolder folder;
  TSWFParser movie;
  const std::string name = (folder / "missing.swf").string();
  try {
    movie.LoadFromFile(name);
    FAIL();
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.what(), "Cannot open file " + name);
  }
}

TEST(Movie, SaveIntoAMissingFolderCannotCreateTheFile)
{
  TScratchFolder folder;
  TSWFParser movie;
  const std::string name = (folder / "no" / "such.swf").string();
  try {
    movie.SaveToFile(name);
    FAIL();
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.what(), "Cannot create file " + name);
  }
}

// Makes writes beyond a size fail, as a full disk would.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FOld;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }

private:
  rlimit FOld{};
  void (*FOldHandler)(int);
};

TEST(Movie, FailedSaveLeavesTheExistingFileUntouched)
{
  TScratchFolder folder;
  const Bytes existing = Movie(Record(1, {}));
  WriteFile(folder / "movie.swf", existing);

  TSWFParser movie;
  movie.LoadFromBytes(Movie(Record(20, Bytes(3 << 20, 7))));
  {
    TFileSizeLimit limit(1 << 20);
    EXPECT_THROW(movie.SaveToFile((folder / "movie.swf").string()), ESWFError);
  }
  EXPECT_EQ(ReadFile(folder / "movie.swf"), existing);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// The window sees codes 20, 21 and 36 as pictures of their classes; all
// other records, DefineBits, DefineBitsJPEG3 and PlaceObject2 among them,
// as text.
TEST(Movie, WindowSeesThePictureClassOfEachCode)
{
  const std::pair<uint16_t, std::optional<std::type_index>> classes[] = {
      {20, typeid(TSWFTagDefineBitsLossless)}, {21, typeid(TSWFTagDefineBitsJPEG2)},
      {26, std::nullopt},                      {36, typeid(TSWFTagDefineBitsLossless2)},
      {0, std::nullopt},  {6, typeid(TSWFTagJPEGPicture)}, {35, typeid(TSWFTagJPEGPicture)},
      {90, typeid(TSWFTagJPEGPicture)}, {1023, std::nullopt}};
  Bytes records;
  for (const auto& entry : classes)
    records = std::move(records) + Record(entry.first, {});
  TSWFParser movie;
  movie.LoadFromBytes(Movie(records));
  for (size_t i = 0; i < std::size(classes); ++i) {
    const auto& [code, type] = classes[i];
    EXPECT_EQ(movie.Tags()[i].TagCode, code);
    const std::unique_ptr<TSWFAbstractBitmapTag> view = BitmapTagAt(movie, i);
    ASSERT_EQ(view != nullptr, type.has_value()) << code;
    if (view) {
      const TSWFAbstractBitmapTag& made = *view;
      EXPECT_EQ(std::type_index(typeid(made)), *type) << code;
      EXPECT_EQ(&view->Tag(), &movie.Tags()[i]);
    }
  }
}

// Whoever shares a body's owner may go on reading the body after the movie
// replaced it, loaded another file or went: the text page does so.
TEST(Movie, BodyOwnersKeepBodiesAfterTheMovieLetThemGo)
{
  auto movie = std::make_unique<TSWFParser>();
  movie->LoadFromBytes(Movie(SampleRecords()));
  const std::span<const uint8_t> loaded = movie->Tags()[2].Data();
  const std::shared_ptr<const void> loadedOwner = movie->BodyOwner(2);
  movie->SetBody(1, Hex("0A 0B"));
  const std::span<const uint8_t> replaced = movie->Tags()[1].Data();
  const std::shared_ptr<const void> replacedOwner = movie->BodyOwner(1);

  movie->SetBody(1, Hex("0C"));
  movie->SetBody(2, Hex("0D"));
  movie->LoadFromBytes(Movie(Record(1, {})));
  movie.reset();
  EXPECT_EQ(Bytes(loaded.begin(), loaded.end()), Bytes(100, 0x5A));
  EXPECT_EQ(Bytes(replaced.begin(), replaced.end()), Hex("0A 0B"));
}

TEST(Movie, SetBodyOfARecordThatIsNotThereChangesNothing)
{
  TSWFParser movie;
  movie.LoadFromBytes(Movie(SampleRecords()));
  const Bytes before = Saved(movie);
  EXPECT_THROW(movie.SetBody(7, Hex("01")), ESWFError);
  EXPECT_EQ(Saved(movie), before);
}

} // namespace

namespace {

// A movie written by another program: every record survives load, save, load.
TEST(Movie, RealMovieSurvivesSaveAndReload)
{
  TSWFParser movie = LoadedMovie(TestData("ffmpeg-mjpeg.swf"));
  EXPECT_TRUE(movie.LoadWarnings().empty());
  EXPECT_EQ(movie.Width(), 64);
  EXPECT_EQ(movie.Height(), 48);
  ASSERT_GT(movie.Tags().size(), 5u);
  EXPECT_EQ(movie.Tags().back().TagCode, 0);

  TSWFParser again;
  again.LoadFromBytes(Saved(movie));
  EXPECT_TRUE(again.LoadWarnings().empty());
  ASSERT_EQ(again.Tags().size(), movie.Tags().size());
  for (size_t i = 0; i < movie.Tags().size(); ++i) {
    const TSWfTag& a = movie.Tags()[i];
    const TSWfTag& b = again.Tags()[i];
    EXPECT_EQ(a.TagCode, b.TagCode);
    EXPECT_TRUE(std::equal(a.Data().begin(), a.Data().end(), b.Data().begin(), b.Data().end()));
  }
}

} // namespace

namespace {

// Every movie among the test files that a save loses nothing of comes back
// from load and save unchanged: byte for byte, or, compressed, once
// inflated. Only a FileLength that was wrong is put right.
TEST(Movie, EveryFixtureMovieSavesUnchanged)
{
  size_t compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TestData(""))) {
    if (entry.path().extension() != ".swf")
      continue;
    const Bytes file = ReadFile(entry.path());
    TSWFParser movie;
    try {
      movie.LoadFromBytes(file, TSWFLoadMode::AnyCompression);
    } catch (const ESWFError&) {
      continue;  // refused with a message: the damaged-file tests see to that
    }
    if (!movie.SaveLosses().empty())
      continue;
    Bytes original = file;
    if (movie.Compression() != TSWFCompression::None) {
      TMemoryStream inflated;
      DecompressMovie(file, inflated);
      original = inflated.TakeBytes();
    }
    Bytes saved = Saved(movie);
    ASSERT_EQ(saved.size(), original.size()) << entry.path();
    const bool lengthWrong = std::any_of(movie.LoadWarnings().begin(), movie.LoadWarnings().end(),
                                         [](const TSWFLoadWarning& w) { return w.Kind == TSWFWarningKind::FileLength; });
    if (lengthWrong)
      std::copy_n(original.begin() + 4, 4, saved.begin() + 4);
    EXPECT_EQ(saved, original) << entry.path();
    ++compared;
  }
  EXPECT_GT(compared, 20u);  // the fixtures were found
}

} // namespace
