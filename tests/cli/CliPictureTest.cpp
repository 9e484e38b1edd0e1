// quorvin-cli export and replace.
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "CliTestSupport.h"
#include "movie/PictureTags.h"
#include "movie/SWFBitmaps.h"
#include "pictures/BMPReader.h"
#include "PictureTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Draws the picture tag at index through the parser's bitmap tag, giving the pixels a window
// shows; serves as the reference for BMP exports and replaced tags.
TBitmap Drawn(const TSWFParser& movie, size_t index)
{
  TBitmap bitmap;
  BitmapTagAt(movie, index)->DrawToBitmap(bitmap);
  return bitmap;
}

// Needs more than the eight signature bytes, so a file holding only the signature does not count
// as PNG.
bool IsPNG(const Bytes& file)
{
  return file.size() > 8 && Bytes(file.begin(), file.begin() + 8) == Hex("89 50 4E 47 0D 0A 1A 0A");
}

TEST(CliExportTest, LosslessTagsGiveTheirExactPixels)
{
  TScratchFolder folder;
  const TBitmap expected = ReadPPM(TestData("lossless-4colours.ppm"));
  // Both tags are compared with the same PPM, so tags 1 and 2 of this movie must draw identical
  // pixels.
  for (const char* index : {"1", "2"}) {
    const std::string out = (folder / (std::string(index) + ".bmp")).string();
    const TCliRun run = RunInProcess({"export", Data("lossless-4colours.swf"), index, out});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Difference(expected, LoadBMPFile(out)), "") << "tag " << index;
  }
}

TEST(CliExportTest, JPEGTagToPNG)
{
  TScratchFolder folder;
  // The upper-case extension still has to produce PNG data.
  const std::string out = (folder / "picture.PNG").string();
  const TCliRun run = RunInProcess({"export", Data("ffmpeg-mjpeg.swf"), "1", out});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(IsPNG(ReadFile(out)));
}

TEST(CliExportTest, TagWithoutAPictureFailsAndWritesNothing)
{
  TScratchFolder folder;
  const std::string out = (folder / "a.png").string();
  // Tag 0 is a background-colour tag, and tag 3 is a lossless tag whose zlib stream is damaged;
  // both fail with status 1.
  TCliRun run = RunInProcess({"export", Data("lossless-4colours.swf"), "0", out});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "quorvin-cli: tag 0 (tagSetBackgroundColor) holds no picture: only DefineBits, "
                     "DefineBitsJPEG2, DefineBitsJPEG3, DefineBitsJPEG4, DefineBitsLossless and "
                     "DefineBitsLossless2 tags do\n");
  run = RunInProcess({"export", Data("lossless-4colours.swf"), "3", out});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "quorvin-cli: tag 3 (tagDefineBitsLossless): the zlib data are damaged\n");
  // Neither failure may leave a file, even a partial one, in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(CliExportAllTest, WritesEveryPictureAndReportsTheOnesThatFail)
{
  TScratchFolder folder;
  // Two folder levels that do not exist yet; export --all has to create them.
  const std::filesystem::path out = folder / "made" / "here";
  const TCliRun run = RunInProcess({"export", Data("lossless-4colours.swf"), "--all", out.string()});
  // Status 1 comes from the single failing tag, yet the other two pictures must still be written.
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "quorvin-cli: tag 3 (tagDefineBitsLossless): the zlib data are damaged\n"
                     "quorvin-cli: 1 of 3 pictures could not be exported\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Tag index and character id are zero-padded to four digits; here tag 1 defines character 1 and
  // tag 2 defines character 2.
  EXPECT_EQ(names, (std::vector<std::string>{"tag0001-char0001.png", "tag0002-char0002.png"}));
  EXPECT_TRUE(IsPNG(ReadFile(out / "tag0001-char0001.png")));
}

// A translucent DefineBitsLossless2 picture goes out as RGBA with straight
// colours, read back by libpng; to BMP it goes as the window shows it.
TEST(CliExportTest, TranslucentPicturesKeepTheirAlphaInPNG)
{
  TScratchFolder folder;
  const std::string png = (folder / "sprite.png").string();
  const std::string bmp = (folder / "sprite.bmp").string();
  // The same tag goes out twice, and the file extension alone picks the format.
  for (const std::string& out : {png, bmp}) {
    const TCliRun run = RunInProcess({"export", Data("picture-kinds.swf"), "10", out});
    ASSERT_EQ(run.Status, 0) << run.Err;
  }
  const TAlphaBitmap expected = ReadPAM(TestData("picture-kinds/tag10.pam"));
  EXPECT_EQ(Difference(expected, ReadPNGWithLibpng(png)), "");

  TSWFParser movie = LoadedMovie(Data("picture-kinds.swf"));
  // The BMP is compared with the parser's drawing, not with the PAM, because BMP holds what the
  // window shows and drops the alpha.
  EXPECT_EQ(Difference(Drawn(movie, 10), LoadBMPFile(bmp)), "");
}

// Every picture tag, text rows of the window included; a picture without
// alpha goes out as RGB.
TEST(CliExportAllTest, ExportsEveryKindOfPictureTag)
{
  TScratchFolder folder;
  const TCliRun run = RunInProcess({"export", Data("picture-kinds.swf"), "--all", folder.Path().string()});
  EXPECT_EQ(run.Status, 0) << run.Err;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected;
  // Each tag from 2 to 13 defines the character one below its index, so tag 2 becomes
  // tag0002-char0001.png.
  for (int index = 2; index <= 13; ++index)
    expected.push_back(Format("tag%04d-char%04d.png", index, index - 1));
  EXPECT_EQ(names, expected);
  for (int index = 2; index <= 13; ++index) {
    // Sorted names line up with tag indices, so tag index minus 2 selects that tag's file.
    const TAlphaBitmap written = ReadPNGWithLibpng(folder / expected[static_cast<size_t>(index - 2)]);
    EXPECT_EQ(Difference(ReadPAM(TestData(Format("picture-kinds/tag%02d.pam", index))), written), "")
        << "tag " << index;
  }
}

// info and tags --json say what each picture tag holds, read from its
// headers, or why they cannot be read.
TEST(CliPictureFactsTest, InfoAndTagsSayWhatEachPictureIs)
{
  TCliRun run = RunInProcess({"info", Data("haxe-pictures.swf")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  const std::string lines = "TagCount: 11\n"
                            "Compression: none\n"
                            "FileSize: 9871\n"
                            "FileLength: 9871\n"
                            "Picture: tag 3, character 4, DefineBitsJPEG3, jpeg, 9 x 6, alpha\n"
                            "Picture: tag 4, character 3, DefineBitsJPEG2, jpeg, 9 x 6\n"
                            "Picture: tag 5, character 2, DefineBitsJPEG2, png, 7 x 5, alpha\n"
                            "Picture: tag 6, character 1, DefineBitsLossless2, lossless5, 160 x 120, alpha\n";
  // Output before "TagCount" is cut off and not checked.
  EXPECT_EQ(run.Out.substr(run.Out.find("TagCount")), lines);

  run = RunInProcess({"tags", "--json", Data("picture-kinds.swf")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("{\"tagIndex\": 8, \"code\": 20, \"name\": \"tagDefineBitsLossless\", "
                         "\"type\": \"DefineBitsLossless\", \"length\": 52, "
                         "\"header\": \"short\", \"picture\": {\"kind\": \"DefineBitsLossless\", \"format\": "
                         "\"lossless4\", \"characterId\": 7, \"width\": 5, \"height\": 3, \"alpha\": false}, "
                         "\"users\": {\"shapes\": [], \"names\": [], \"unread\": []}}"),
            std::string::npos)
      << run.Out;

  // An AlphaDataOffset beyond the body: the image data are read to its end,
  // which here hold no JPEG header that can be read.
  run = RunInProcess({"tags", "--json", Data("damaged/movie-jpeg3-offset-beyond-body.swf")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The parse error is reported inside the picture's JSON object, and the command still exits with
  // 0.
  EXPECT_NE(run.Out.find("\"picture\": {\"kind\": \"DefineBitsJPEG3\", \"error\": \"tag 0 "
                         "(tagDefineBitsJPEG3): JPEG error: Premature end of JPEG file\"}, "
                         "\"users\": {\"shapes\": [], \"names\": [], \"unread\": []}}"),
            std::string::npos)
      << run.Out;
}

TEST(CliExportAllTest, FormatOptionAndQuietSuccess)
{
  TScratchFolder folder;
  const TCliRun run =
      RunInProcess({"export", "--format=bmp", Data("ffmpeg-mjpeg.swf"), "--all", folder.Path().string()});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  // A run in which every picture succeeds prints nothing at all.
  EXPECT_EQ(run.Out, "");
  TSWFParser movie = LoadedMovie(Data("ffmpeg-mjpeg.swf"));
  for (int index : {1, 6, 11}) {
    // All three picture tags of this movie define character 0, so only the tag number tells the
    // files apart.
    const auto file = folder / Format("tag%04d-char0000.bmp", index);
    EXPECT_EQ(Difference(Drawn(movie, index), LoadBMPFile(file.string())), "") << file;
  }
}

// Serialises the tag with its record header through SaveToStream, so the record can be spliced
// into another movie.
Bytes RecordOf(const TSWfTag& tag)
{
  TMemoryStream out;
  tag.SaveToStream(out);
  return out.TakeBytes();
}

// The good pictures of picture-kinds.swf and, after each of the first
// ones, a picture that fails to draw: more than the workers hold at once.
Bytes MixedPictureMovie()
{
  // Collects every picture tag of four damaged movies; each of these tags fails to draw.
  std::vector<Bytes> failing;
  for (const char* name : {"damaged/movie-lossless5-short-stream.swf", "damaged/movie-jpeg2-png-cut.swf",
                           "damaged/movie-jpeg2-gif-cut.swf", "damaged/movie-jpeg3-alpha-short.swf"}) {
    TSWFParser movie = LoadedMovie(Data(name));
    for (const TSWfTag& tag : movie.Tags())
      if (PictureTagKindOf(tag))
        failing.push_back(RecordOf(tag));
  }
  TSWFParser good = LoadedMovie(Data("picture-kinds.swf"));
  Bytes records;
  size_t next = 0;
  for (const TSWfTag& tag : good.Tags()) {
    // Code 0 is the SWF End tag; dropping it stops the spliced records from following an end
    // marker.
    if (tag.TagCode == 0)
      continue;
    records = records + RecordOf(tag);
    // Puts one failing record after each good picture until the failing list is used up, so good
    // and bad pictures alternate.
    if (PictureTagKindOf(tag) && next < failing.size())
      records = records + failing[next++];
  }
  return Movie(records);
}

// Maps file name to contents, so two folders compare by names and bytes in a single equality
// check.
std::map<std::string, Bytes> FilesIn(const std::filesystem::path& folder)
{
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadFile(entry.path());
  return files;
}

// Workers draw the pictures; the files, the messages and the exit status
// are those of one worker.
TEST(CliExportAllTest, WorkersWriteWhatOneWorkerWrites)
{
  TScratchFolder folder;
  const std::string movie = (folder / "mixed.swf").string();
  WriteFile(movie, MixedPictureMovie());
  // Each worker count writes into a folder named after it, so the outputs of separate runs never
  // mix.
  const auto exportWith = [&](const std::string& workers) {
    return RunInProcess({"export", movie, "--all", (folder / workers).string(), "-j", workers});
  };
  const TCliRun one = exportWith("1");
  EXPECT_EQ(one.Status, 1);
  // 18 picture tags in the mixed movie, 6 of them damaged; the 12 that draw give 12 files.
  EXPECT_NE(one.Err.find("6 of 18 pictures could not be exported"), std::string::npos) << one.Err;
  EXPECT_EQ(FilesIn(folder / "1").size(), 12u);
  for (const std::string workers : {"2", "5"}) {
    const TCliRun many = exportWith(workers);
    EXPECT_EQ(many.Status, one.Status) << workers;
    EXPECT_EQ(many.Out, one.Out) << workers;
    EXPECT_EQ(many.Err, one.Err) << workers;
    // Equal maps mean the same names holding the same bytes, whatever order the workers finished
    // in.
    EXPECT_EQ(FilesIn(folder / workers), FilesIn(folder / "1")) << workers;
  }
}

TEST(CliExportAllTest, FileInTheWayOfTheFolder)
{
  TScratchFolder folder;
  // A plain file sits where the output folder should be, so creating the folder must fail.
  WriteFile(folder / "taken", Hex("00"));
  const TCliRun run = RunInProcess({"export", Data("lossless-4colours.swf"), "--all", (folder / "taken").string()});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("Cannot create folder"), std::string::npos) << run.Err;
}

// One replace case: a movie under the test data, the tag index to replace, and the picture file to
// put in.
struct TReplaceCase {
  const char* Movie;
  int Index;
  const char* Picture;
};

// Builds the test name from the movie stem, the index and the picture's file name, e.g.
// "lossless-4colours tag 1 from colour.jpg".
std::string MovieTagAndPicture(const TReplaceCase& c)
{
  return std::filesystem::path(c.Movie).stem().string() + " tag " + std::to_string(c.Index) + " from " +
         std::filesystem::path(c.Picture).filename().string();
}

class CliReplaceTest : public testing::TestWithParam<TReplaceCase> {};

// The replaced tag shows the new picture; every other tag and the source
// movie stay as they were.
TEST_P(CliReplaceTest, SavesTheMovieWithTheNewPicture)
{
  TScratchFolder folder;
  const std::string source = Data(GetParam().Movie);
  const Bytes before = ReadFile(source);
  const std::string out = (folder / "out.swf").string();
  const TCliRun run = RunInProcess(
      {"replace", source, std::to_string(GetParam().Index), Data(GetParam().Picture), "-o", out});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Writing to -o must leave the source file byte for byte as it was.
  EXPECT_EQ(ReadFile(source), before);

  TSWFParser original = LoadedMovie(source);
  TSWFParser replaced = LoadedMovie(out);
  ASSERT_EQ(replaced.Tags().size(), original.Tags().size());
  for (size_t i = 0; i < original.Tags().size(); ++i) {
    // Only the replaced tag may differ; every other tag must keep its exact body, and the replaced
    // one must change.
    const bool changed = static_cast<int>(i) == GetParam().Index;
    EXPECT_EQ(replaced.Tags()[i].Data().size() == original.Tags()[i].Data().size() &&
                  std::equal(replaced.Tags()[i].Data().begin(), replaced.Tags()[i].Data().end(),
                             original.Tags()[i].Data().begin()),
              !changed)
        << "tag " << i;
  }
  // Only width and height are compared with the loaded picture file.
  const std::unique_ptr<TBitmap> picture = LoadBitmapFromFile(Data(GetParam().Picture));
  const TBitmap drawn = Drawn(replaced, static_cast<size_t>(GetParam().Index));
  EXPECT_EQ(drawn.Width(), picture->Width());
  EXPECT_EQ(drawn.Height(), picture->Height());
}

INSTANTIATE_TEST_SUITE_P(BitmapTags, CliReplaceTest,
                         testing::Values(TReplaceCase{"lossless-4colours.swf", 1, "colour.jpg"},
                                         TReplaceCase{"picture-kinds.swf", 3, "colour.jpg"},
                                         TReplaceCase{"haxe-pictures.swf", 6, "pictures/gif-plain.gif"},
                                         TReplaceCase{"lossless-4colours.swf", 2, "pictures/gif-interlaced.gif"},
                                         TReplaceCase{"ffmpeg-mjpeg.swf", 6, "pictures/core-24.bmp"}),
                         NamedBy(MovieTagAndPicture));

TEST(CliReplaceTest, InPlaceWritesOverTheSource)
{
  TScratchFolder folder;
  const std::string movie = (folder / "movie.swf").string();
  // A copy in the scratch folder, so the in-place write never touches the test data.
  WriteFile(movie, ReadFile(TestData("lossless-4colours.swf")));
  const TCliRun run = RunInProcess({"replace", movie, "2", Data("colour.jpg"), "--in-place"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  TSWFParser replaced = LoadedMovie(movie);
  // The old tag 2 draws the 5-pixel-wide PPM picture, so a greater width shows that the new
  // picture went in.
  EXPECT_GT(Drawn(replaced, 2).Width(), 5);
}

TEST(CliReplaceTest, PictureThatGivesNoBitmapFailsAndWritesNothing)
{
  TScratchFolder folder;
  // JPEG bytes behind a .gif name, so the reader chosen by the extension refuses them.
  WriteFile(folder / "jpeg-data.gif", ReadFile(TestData("colour.jpg")));
  const std::string out = (folder / "out.swf").string();
  // Each pair holds a picture path and part of the message it must cause: a missing file, a
  // mismatched extension, a movie file, and a PPM file, which gives no picture.
  const std::pair<std::string, std::string> cases[] = {
      {(folder / "missing.jpg").string(), "Cannot open file"},
      {(folder / "jpeg-data.gif").string(), "jpeg-data.gif holds no picture that can be read"},
      {Data("ffmpeg-flv.swf"), "ffmpeg-flv.swf gives no picture: pictures are read from .bmp"},
      {Data("lossless-4colours.ppm"), "gives no picture"},
  };
  for (const auto& [picture, message] : cases) {
    const TCliRun run = RunInProcess({"replace", Data("lossless-4colours.swf"), "1", picture, "-o", out});
    EXPECT_EQ(run.Status, 1) << picture;
    EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
  }
  // Tag 4 is a ShowFrame tag, so a valid picture still fails because the tag holds none.
  const TCliRun run = RunInProcess({"replace", Data("lossless-4colours.swf"), "4", Data("colour.jpg"), "-o", out});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("tag 4 (tagShowFrame) holds no picture"), std::string::npos) << run.Err;
  // Only jpeg-data.gif remains in the folder; no failed run may have created out.swf.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

} // namespace
