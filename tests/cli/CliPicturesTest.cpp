// quorvin-cli pictures: one JSON line per picture tag, its fingerprints, its
// users and its findings; and the same findings in check.
#include "CaseNames.h"
#include "CliTestSupport.h"
#include "MovieReport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

bool Has(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

struct TFindingCase {
  const char* File;  // under tests/data
  const char* Check;
  const char* Level;
  bool Draws;
  friend void PrintTo(const TFindingCase& c, std::ostream* os) { *os << c.File; }
};

class PictureFindingTest : public testing::TestWithParam<TFindingCase> {};

// The movie's one picture has that finding and no other; check tells it
// too, and calls the movie unsound for a fault only.
TEST_P(PictureFindingTest, IsFoundInPicturesAndCheck)
{
  const TFindingCase& c = GetParam();
  const std::string path = Data(c.File);
  const TCliRun run = RunInProcess({"pictures", path});
  EXPECT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_TRUE(Has(line, std::string("\"findings\": [{\"check\": \"") + c.Check + "\", \"level\": \"" +
                              c.Level + "\", \"text\": \"tag "))
        << line;
    EXPECT_EQ(line.find("\"check\"", line.find("\"check\"") + 1), std::string::npos) << line;
    EXPECT_EQ(Has(line, "\"pixelsSha256\": null"), !c.Draws) << line;
  }
  const TCliRun checked = RunInProcess({"check", "--json", path});
  EXPECT_EQ(checked.Status, std::string(c.Level) == "fault" ? 1 : 0) << checked.Out;
  EXPECT_TRUE(Has(checked.Out, std::string("{\"check\": \"") + c.Check + "\"")) << checked.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureFindingTest,
    testing::Values(TFindingCase{"findings/jpeg-progressive.swf", "jpeg-progressive", "fault", true},
                    TFindingCase{"findings/jpeg-cmyk.swf", "jpeg-cmyk", "fault", true},
                    TFindingCase{"findings/jpeg-arithmetic.swf", "jpeg-arithmetic", "fault", true},
                    TFindingCase{"findings/png-before-version-8.swf", "png-gif-before-version-8", "fault", true},
                    TFindingCase{"findings/empty-picture.swf", "empty-picture", "fault", true},
                    TFindingCase{"findings/colour-index-beyond-table.swf", "colour-index-beyond-table", "fault", true},
                    TFindingCase{"findings/zlib-extra-bytes.swf", "zlib-extra-bytes", "fault", true},
                    TFindingCase{"findings/alpha-plane-size.swf", "alpha-plane-size", "fault", true},
                    TFindingCase{"damaged/movie-lossless5-short-stream.swf", "zlib-ends-early", "fault", false},
                    TFindingCase{"damaged/movie-jpeg3-offset-zero.swf", "image-data-size-ignored", "fault", true},
                    TFindingCase{"ffmpeg-mjpeg.swf", "jpeg-ffmpeg-header", "note", true}),
    NamedBy(&TFindingCase::File));

// Every picture tag of every movie, compressed ones too, in file order; a
// movie that cannot be read is one record with its error, and the run goes
// on with exit status 0.
TEST(CliPicturesTest, OneLinePerPictureAndOneRecordPerUnreadableMovie)
{
  const std::string plain = Data("ffmpeg-mjpeg.swf");
  const std::string zlib = Data("ffmpeg-mjpeg-cws.swf");
  const std::string missing = Data("no-such-movie.swf");
  const TCliRun run = RunInProcess({"pictures", "--sorted", "-j", "2", plain, missing, zlib});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "quorvin-cli: 1 of 3 movies could not be read; their records say why\n");
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 7u) << run.Out;
  for (size_t i = 0; i < 3; ++i) {
    const std::string tag = "\"tagIndex\": " + std::to_string(1 + 5 * i) + ", ";
    EXPECT_TRUE(Has(lines[i], "{\"schema\": 2, \"path\": \"" + plain + "\", " + tag)) << lines[i];
    EXPECT_TRUE(Has(lines[4 + i], "{\"schema\": 2, \"path\": \"" + zlib + "\", " + tag)) << lines[4 + i];
    // The same pictures, whatever the compression.
    EXPECT_EQ(lines[i].substr(lines[i].find("\"dataSha256\"")), lines[4 + i].substr(lines[4 + i].find("\"dataSha256\"")));
  }
  EXPECT_EQ(lines[3], "{\"schema\": 2, \"path\": \"" + missing + "\", \"size\": null, \"error\": \"Cannot open file " + missing +
                          "\", \"errorKind\": \"input-output\"}");
}

// Pictures that share their stored data share dataSha256; shapes and class
// names that use a picture are its users.
TEST(CliPicturesTest, FingerprintsAndUsers)
{
  const std::vector<std::string> lines = Lines(RunInProcess({"pictures", Data("haxe-pictures.swf")}).Out);
  ASSERT_EQ(lines.size(), 4u);
  const auto field = [](const std::string& line, const std::string& name) {
    const size_t start = line.find("\"" + name + "\": ") + name.size() + 4;
    return line.substr(start, line.find_first_of(",}", start) - start);
  };
  // A DefineBitsJPEG3 and a DefineBitsJPEG2 of the same JPEG data, the first
  // with an alpha plane.
  EXPECT_EQ(field(lines[0], "dataSha256"), field(lines[1], "dataSha256"));
  EXPECT_NE(field(lines[0], "pixelsSha256"), field(lines[1], "pixelsSha256"));
  EXPECT_TRUE(Has(lines[1], "\"users\": {\"shapes\": [], \"names\": [{\"tagIndex\": 8, \"source\": "
                            "\"SymbolClass\", \"name\": \"Photo\"}], \"unread\": []}"))
      << lines[1];
  const std::string shapes = RunInProcess({"pictures", Data("shapes.swf")}).Out;
  EXPECT_TRUE(Has(shapes, "\"users\": {\"shapes\": [{\"tagIndex\": 4, \"characterId\": 10, \"kind\": "
                          "\"DefineShape\", \"fills\": 1}, "))
      << shapes;
}

// Thumbnails take every n-th pixel and alpha value, n the least whole step
// that fits both sides.
TEST(ReportTest, ThumbnailsKeepWholeStepsOfPixels)
{
  TAlphaBitmap picture;
  picture.SetSize(600, 10, true, TAlphaForm::Straight);
  for (int x = 0; x < 600; ++x) {
    PutColor(picture.ScanLine(3) + 3 * x, RGBColor(uint8_t(x), 1, 2));
    picture.AlphaLine(3)[x] = uint8_t(x / 3);
  }
  const TAlphaBitmap small = Thumbnail(picture, 256);
  ASSERT_EQ(small.Width(), 200);
  ASSERT_EQ(small.Height(), 4);
  for (int x = 0; x < 200; ++x) {
    EXPECT_EQ(small.Colors().GetPixel(x, 1), RGBColor(uint8_t(3 * x), 1, 2)) << x;
    EXPECT_EQ(small.AlphaLine(1)[x], x) << x;
  }
  EXPECT_EQ(Thumbnail(small, 256), small);
}

// The page holds every picture as a PNG inside it, and nothing from outside.
TEST(ReportTest, PageIsSelfContained)
{
  const TScratchFolder folder;
  const std::string page = (folder / "page.html").string();
  const TCliRun run = RunInProcess({"report", Data("haxe-pictures.swf"), "-o", page});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const Bytes bytes = ReadFile(page);
  const std::string html(bytes.begin(), bytes.end());
  size_t images = 0;
  for (size_t at = html.find("<img "); at != std::string::npos; at = html.find("<img ", at + 1))
    ++images;
  EXPECT_EQ(images, 4u);
  EXPECT_EQ(html.find("src=\"http"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_TRUE(Has(html, "tag 6, character 1, DefineBitsLossless2, lossless5, 160 x 120, alpha"));
  EXPECT_EQ(RunInProcess({"report", Data("haxe-pictures.swf")}).Status, 2);
}

} // namespace
