// quorvin-cli replace beyond what the window does: true colour, kept alpha,
// JPEG files stored as they are, pictures chosen by character id, many
// pictures in one run, and the output never written over the source by
// mistake.
#include "base/ByteOrder.h"
#include "base/ZLib.h"
#include "CaseNames.h"
#include "CliTestSupport.h"
#include "movie/PictureTags.h"
#include "movie/SWFBitmaps.h"
#include "pictures/PictureFiles.h"
#include "PictureTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

// jpeglib.h first: it brings the configuration that jerror.h depends on.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace {

TAlphaBitmap PictureOf(const std::string& movieFile, size_t index)
{
  const TSWFParser movie = LoadedMovie(movieFile);
  return DrawPicture(movie.Tags()[index], movie);
}

Bytes BodyOf(const std::string& movieFile, size_t index)
{
  const TSWFParser movie = LoadedMovie(movieFile);
  const auto data = movie.Tags()[index].Data();
  return Bytes(data.begin(), data.end());
}

// The alpha planes alone; colours are left to other checks.
std::string AlphaDifference(const TAlphaBitmap& expected, const TAlphaBitmap& actual)
{
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height() ||
      expected.HasAlpha() != actual.HasAlpha())
    return "sizes or alpha differ";
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x)
      if (expected.AlphaLine(y)[x] != actual.AlphaLine(y)[x])
        return Format("alpha differs at (%d, %d): %d, not %d", x, y, actual.AlphaLine(y)[x],
                      expected.AlphaLine(y)[x]);
  return "";
}

struct TRoundTrip {
  const char* Name;
  const char* Movie;
  int Index;
  const char* Option;
  bool ExactColours;  // JPEG data keep the alpha only
};

class CliReplaceRoundTrip : public testing::TestWithParam<TRoundTrip> {};

// Export to PNG, put the PNG back, export again: the road of every edit of a
// sprite, which must give back every pixel and alpha value it can hold, in
// a movie that checks sound.
TEST_P(CliReplaceRoundTrip, ExportReplaceExportKeepsThePicture)
{
  const TRoundTrip& c = GetParam();
  TScratchFolder folder;
  const std::string first = (folder / "first.png").string();
  const std::string second = (folder / "second.png").string();
  const std::string movie = (folder / "movie.swf").string();
  const std::string index = std::to_string(c.Index);
  TCliRun run = RunInProcess({"export", Data(c.Movie), index, first});
  ASSERT_EQ(run.Status, 0) << run.Err;
  run = RunInProcess({"replace", Data(c.Movie), index, first, c.Option, "-o", movie});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  run = RunInProcess({"export", movie, index, second});
  ASSERT_EQ(run.Status, 0) << run.Err;

  const TAlphaBitmap before = ReadPNGWithLibpng(first);
  const TAlphaBitmap after = ReadPNGWithLibpng(second);
  ASSERT_TRUE(before.HasAlpha());
  EXPECT_EQ(c.ExactColours ? Difference(before, after) : AlphaDifference(before, after), "");
  run = RunInProcess({"check", movie});
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find(movie + ": sound\n"), std::string::npos) << run.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliReplaceRoundTrip,
    testing::Values(TRoundTrip{"translucent format 5 in true colour", "picture-kinds.swf", 10, "--true-colour", true},
                    TRoundTrip{"Haxe format 5 in true colour", "haxe-pictures.swf", 6, "--true-colour", true},
                    TRoundTrip{"colour table with alpha", "picture-kinds.swf", 11, "--keep-alpha", true},
                    TRoundTrip{"JPEG3 alpha plane", "picture-kinds.swf", 5, "--keep-alpha", false},
                    TRoundTrip{"JPEG4 alpha plane", "picture-kinds.swf", 6, "--keep-alpha", false},
                    TRoundTrip{"JPEG2 PNG data with alpha", "picture-kinds.swf", 3, "--keep-alpha", true},
                    TRoundTrip{"JPEG2 GIF data with a transparent colour", "picture-kinds.swf", 4, "--keep-alpha",
                               true},
                    TRoundTrip{"Haxe JPEG2 PNG data", "haxe-pictures.swf", 5, "--keep-alpha", true},
                    TRoundTrip{"JPEG3 PNG data with tRNS", "picture-kinds.swf", 7, "--keep-alpha", true}),
    NamedBy(&TRoundTrip::Name));

// A photo of many colours into DefineBitsLossless: every colour kept, not
// cut to a palette.
TEST(CliReplaceOptions, TrueColourKeepsEveryColourOfAnOpaqueTag)
{
  TScratchFolder folder;
  const std::string movie = (folder / "movie.swf").string();
  const TCliRun run = RunInProcess({"replace", Data("lossless-4colours.swf"), "1",
                                    Data("pictures/info-24.bmp"), "--true-colour", "-o", movie});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(BodyOf(movie, 1)[2], 5) << "format";
  const TAlphaBitmap drawn = PictureOf(movie, 1);
  EXPECT_FALSE(drawn.HasAlpha());
  EXPECT_EQ(Difference(ReadPPM(TestData("pictures/colours16.ppm")), drawn.Colors()), "");
}

// The GIF's transparent pixels stay transparent in a colour table with
// alpha; without the option the tag gets what the window gives, with a
// warning that the transparency went.
TEST(CliReplaceOptions, TransparentGIFIntoLossless2)
{
  TScratchFolder folder;
  const std::string gif = Data("pictures/gif-transparent-offset.gif");
  const TAlphaBitmap expected = ReadPictureFile(gif).Picture;
  ASSERT_TRUE(expected.HasAlpha());
  const std::string kept = (folder / "kept.swf").string();
  TCliRun run = RunInProcess({"replace", Data("lossless-4colours.swf"), "2", gif, "--keep-alpha", "-o", kept});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Difference(expected, Straightened(PictureOf(kept, 2))), "");

  const std::string dropped = (folder / "dropped.swf").string();
  run = RunInProcess({"replace", Data("lossless-4colours.swf"), "2", gif, "-o", dropped});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("warning: tag 2 (tagDefineBitsLossless2): the picture's transparency is dropped; "
                         "--keep-alpha keeps it"),
            std::string::npos)
      << run.Err;
  const TAlphaBitmap drawn = PictureOf(dropped, 2);
  EXPECT_EQ(Difference(expected.Colors(), drawn.Colors()), "");
  for (int y = 0; y < drawn.Height(); ++y)
    for (int x = 0; x < drawn.Width(); ++x)
      ASSERT_EQ(drawn.AlphaLine(y)[x], 255) << x << ", " << y;
}

// Without options a tag gets exactly the body the window gives it, for
// every file type, alpha or not.
TEST(CliReplaceOptions, WithoutOptionsTheTagGetsWhatTheWindowGives)
{
  for (const char* picture : {"png/rgba8.png", "pictures/gif-transparent-offset.gif", "colour.jpg"}) {
    for (size_t index : {1u, 2u}) {
      TScratchFolder folder;
      const std::string movie = (folder / "movie.swf").string();
      const TCliRun run = RunInProcess(
          {"replace", Data("lossless-4colours.swf"), std::to_string(index), Data(picture), "-o", movie});
      ASSERT_EQ(run.Status, 0) << run.Err;

      TSWFParser window = LoadedMovie(Data("lossless-4colours.swf"));
      BitmapTagAt(window, index)->ReplaceFromBitmap(*LoadBitmapFromFile(Data(picture)));
      const auto expected = window.Tags()[index].Data();
      EXPECT_EQ(BodyOf(movie, index), Bytes(expected.begin(), expected.end())) << picture << " tag " << index;
    }
  }
}

// --keep-jpeg: the file's bytes are the tag's JPEG data, unchanged; a
// DefineBitsJPEG3 tag gets an alpha plane of 255 for every pixel.
TEST(CliReplaceOptions, KeptJPEGFilesReadBackByteForByte)
{
  const Bytes jpeg = ReadFile(TestData("colour.jpg"));
  TScratchFolder folder;
  const std::string movie = (folder / "movie.swf").string();
  // Other pairs of the batch go in as without the option.
  const TCliRun run = RunInProcess({"replace", Data("picture-kinds.swf"), "3", Data("colour.jpg"), "5",
                                    Data("colour.jpg"), "9", Data("colour.jpg"), "13", Data("png/rgb8.png"),
                                    "--keep-jpeg", "-o", movie});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(PictureOf(movie, 9).Width(), 32);
  EXPECT_EQ(PictureOf(movie, 13).Width(), 9);
  const Bytes reencoded = BodyOf(movie, 13);
  EXPECT_EQ(Bytes(reencoded.begin() + 2, reencoded.begin() + 6), Hex("FF D9 FF D8")) << "re-encoded as the window does";

  const Bytes jpeg2 = BodyOf(movie, 3);
  EXPECT_EQ(Bytes(jpeg2.begin() + 2, jpeg2.end()), jpeg);
  EXPECT_EQ(GetLittleEndian16(jpeg2.data()), 2) << "character id";

  const Bytes jpeg3 = BodyOf(movie, 5);
  ASSERT_GT(jpeg3.size(), 6 + jpeg.size());
  EXPECT_EQ(GetLittleEndian16(jpeg3.data()), 4) << "character id";
  EXPECT_EQ(GetLittleEndian32(jpeg3.data() + 2), jpeg.size());
  EXPECT_EQ(Bytes(jpeg3.begin() + 6, jpeg3.begin() + 6 + static_cast<ptrdiff_t>(jpeg.size())), jpeg);
  const TAlphaBitmap drawn = PictureOf(movie, 5);
  const std::span<const uint8_t> plane(jpeg3.data() + 6 + jpeg.size(), jpeg3.size() - 6 - jpeg.size());
  EXPECT_EQ(ZDecompress(plane, SIZE_MAX).Bytes,
            Bytes(static_cast<size_t>(drawn.Width()) * static_cast<size_t>(drawn.Height()), 255));
}

// A .jpg file whose data stand behind FF D9 FF D8, as movies hold them and
// exported data may, gives the same picture as the plain file, re-encoded or
// stored as it is (its bytes kept, which players and check accept).
TEST(CliReplaceOptions, JPEGFilesBehindEndAndStartMarkersReadAsInMovies)
{
  TScratchFolder folder;
  const Bytes plain = ReadFile(TestData("colour.jpg"));
  const std::string prefixed = (folder / "prefixed.jpg").string();
  WriteFile(prefixed, Hex("FF D9") + plain);
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--keep-jpeg"}}) {
    const std::string fromPlain = (folder / "plain.swf").string();
    const std::string fromPrefixed = (folder / "prefixed.swf").string();
    std::vector<std::string> arguments = {"replace", Data("picture-kinds.swf"), "3", Data("colour.jpg"), "-o",
                                          fromPlain};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ASSERT_EQ(RunInProcess(arguments).Status, 0);
    arguments[3] = prefixed;
    arguments[5] = fromPrefixed;
    const TCliRun run = RunInProcess(arguments);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Difference(PictureOf(fromPlain, 3), PictureOf(fromPrefixed, 3)), "");
    if (!options.empty()) {
      const Bytes body = BodyOf(fromPrefixed, 3);
      EXPECT_EQ(Bytes(body.begin() + 2, body.end()), Hex("FF D9") + plain) << "stored as it is";
    }
    EXPECT_EQ(RunInProcess({"check", fromPrefixed}).Status, 0);
  }
}

// A picture without alpha put into a DefineBitsJPEG3 tag (picture-kinds.swf
// tag 5, 20 x 12, translucent): with --keep-alpha the tag's alpha plane
// stays (its stream byte for byte when the JPEG file is stored as it is);
// without it, or for a picture of another size, the plane becomes opaque,
// and the run says which.
struct TTagAlphaCase {
  const char* Name;
  int Width;
  std::vector<std::string> Options;
  bool PlaneKept;
  const char* Warning;
};

class CliTagAlphaPlane : public testing::TestWithParam<TTagAlphaCase> {};

TEST_P(CliTagAlphaPlane, KeptOnlyWhereAskedAndFitting)
{
  const TTagAlphaCase& c = GetParam();
  TScratchFolder folder;
  const std::string picture = (folder / "new.jpg").string();
  WriteFile(picture, EncodeJPEG(TBitmap(c.Width, 12)));
  const std::string movie = (folder / "movie.swf").string();
  std::vector<std::string> args = {"replace", Data("picture-kinds.swf"), "5", picture, "-o", movie};
  args.insert(args.end(), c.Options.begin(), c.Options.end());
  const TCliRun run = RunInProcess(args);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find(c.Warning), std::string::npos) << run.Err;

  const TAlphaBitmap before = PictureOf(Data("picture-kinds.swf"), 5);
  const TAlphaBitmap after = PictureOf(movie, 5);
  ASSERT_TRUE(after.HasAlpha());
  if (c.PlaneKept) {
    EXPECT_EQ(AlphaDifference(before, after), "");
  } else {
    for (int y = 0; y < after.Height(); ++y)
      for (int x = 0; x < after.Width(); ++x)
        ASSERT_EQ(after.AlphaLine(y)[x], 255) << x << ", " << y;
  }
  if (c.PlaneKept && std::find(c.Options.begin(), c.Options.end(), "--keep-jpeg") != c.Options.end()) {
    const Bytes old = BodyOf(Data("picture-kinds.swf"), 5);
    const Bytes now = BodyOf(movie, 5);
    const size_t oldAlpha = 6 + GetLittleEndian32(old.data() + 2);
    const size_t newAlpha = 6 + GetLittleEndian32(now.data() + 2);
    EXPECT_EQ(Bytes(now.begin() + static_cast<ptrdiff_t>(newAlpha), now.end()),
              Bytes(old.begin() + static_cast<ptrdiff_t>(oldAlpha), old.end()))
        << "the alpha stream byte for byte";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliTagAlphaPlane,
    testing::Values(
        TTagAlphaCase{"kept", 20, {"--keep-alpha"}, true, "the tag's alpha plane is kept"},
        TTagAlphaCase{"kept_as_stored", 20, {"--keep-alpha", "--keep-jpeg"}, true,
                      "the tag's alpha plane is kept"},
        TTagAlphaCase{"dropped_unasked", 20, {}, false, "--keep-alpha keeps the tag's"},
        TTagAlphaCase{"dropped_unasked_as_stored", 20, {"--keep-jpeg"}, false, "--keep-alpha keeps the tag's"},
        TTagAlphaCase{"other_size", 24, {"--keep-alpha"}, false, "the new picture is 24 x 12 pixels"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CliReplaceOptions, KeepJPEGRefusesWhatItCannotStoreAsItIs)
{
  TScratchFolder folder;
  Bytes cut = ReadFile(TestData("colour.jpg"));
  cut.resize(200);
  WriteFile(folder / "cut.jpg", cut);
  const std::string out = (folder / "out.swf").string();
  const struct {
    std::string Index;
    std::string Picture;
    std::string Says;
  } cases[] = {
      {"3", Data("colour-prog.jpg"), "colour-prog.jpg is a progressive JPEG, which many players cannot show"},
      {"3", Data("colour-arith.jpg"), "colour-arith.jpg is an arithmetic-coded JPEG, which many players cannot show"},
      {"3", (folder / "cut.jpg").string(), "cut.jpg: "},
  };
  for (const auto& c : cases) {
    const TCliRun run =
        RunInProcess({"replace", Data("picture-kinds.swf"), c.Index, c.Picture, "--keep-jpeg", "-o", out});
    EXPECT_EQ(run.Status, 1) << c.Picture;
    EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
  }
  EXPECT_FALSE(std::filesystem::exists(out));
}

// A pair that fails is told in one line: led by the tag's place, unless
// the failure is about the picture file (it cannot be opened, its reader
// refuses what it holds, or its data are damaged, JPEG, PNG and GIF data
// cut short among them, also with --keep-jpeg and behind FF D9 FF D8); a
// reader's failure inside a part of a bitmap file and the bitmap's own
// limits name the tag as well.
TEST(CliReplaceTest, FailuresNameTheTagUnlessTheyAreAboutThePictureFile)
{
  TScratchFolder folder;
  const Bytes bmp = ReadFile(TestData("pictures/info-24.bmp"));
  const Bytes gif = ReadFile(TestData("pictures/gif-plain.gif"));
  const Bytes jpeg = ReadFile(TestData("pictures/jpeg-7x5.jpg"));
  const auto cut = [](Bytes bytes, size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
  };
  const auto patched = [](Bytes bytes, size_t offset, const Bytes& patch) {
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<ptrdiff_t>(offset));
    return bytes;
  };
  const Bytes png = ReadFile(TestData("pictures/png-7x5.png"));
  Bytes colourless = gif;
  colourless[10] &= 0x7F;
  colourless.erase(colourless.begin() + 13, colourless.begin() + 13 + (ptrdiff_t{3} << ((gif[10] & 7) + 1)));
  const std::string lossless = "tag 1 (tagDefineBitsLossless): ";
  const struct {
    const char* Name;
    Bytes Content;  // empty: no file
    const char* Option;
    std::string Says;  // PATH stands for the picture file
  } cases[] = {
      {"cut.bmp", cut(bmp, 1), nullptr,
       lossless + "PATH, pixel data: cannot read 120 bytes at offset 54: the data end at 173"},
      {"sig.bmp", patched(bmp, 0, Hex("42 41")), nullptr,
       "PATH: not a Windows bitmap file: it does not begin with \"BM\""},
      {"cut.jpg", cut(jpeg, 6), nullptr, "PATH: JPEG error: Premature end of JPEG file"},
      {"prefixed-cut.jpg", Hex("FF D9") + cut(jpeg, 6), nullptr, "PATH: JPEG error: Premature end of JPEG file"},
      {"header-cut.jpg", cut(jpeg, jpeg.size() - 20), nullptr,
       "PATH holds no picture that can be read (JPEG error: Premature end of JPEG file)"},
      {"cut.gif", cut(gif, 8), nullptr,
       "PATH holds no picture that can be read (not a readable GIF image: Failed to read from given file)"},
      {"cut.png", cut(png, 20), nullptr, "PATH: not a readable PNG image: the data end early (at offset 101)"},
      {"huge.gif", patched(gif, 6, Hex("FF FF FF FF")), nullptr,
       lossless + "Image too large: 65535 x 65535 pixels"},
      {"colourless.gif", colourless, nullptr, "PATH: the first frame has no colour table"},
      {"gif.jpg", gif, nullptr,
       "PATH holds no picture that can be read (JPEG error: Not a JPEG file: starts with 0x47 0x49)"},
      {"missing.png", {}, nullptr, "Cannot open file PATH"},
      {"kept.jpg", cut(jpeg, 6), "--keep-jpeg", "PATH: JPEG error: Premature end of JPEG file"},
      {"kept-prefixed.jpg", Hex("FF D9") + cut(jpeg, 6), "--keep-jpeg", "PATH: JPEG error: Premature end of JPEG file"},
  };
  const std::string out = (folder / "out.swf").string();
  for (const auto& c : cases) {
    const std::string path = (folder / c.Name).string();
    if (!c.Content.empty())
      WriteFile(path, c.Content);
    std::string says = c.Says;
    if (const size_t at = says.find("PATH"); at != std::string::npos)
      says.replace(at, 4, path);
    std::vector<std::string> arguments = {"replace", Data(c.Option ? "picture-kinds.swf" : "lossless-4colours.swf"),
                                          c.Option ? "3" : "1", path, "-o", out};
    if (c.Option)
      arguments.push_back(c.Option);
    const TCliRun run = RunInProcess(arguments);
    EXPECT_EQ(run.Status, 1) << c.Name;
    EXPECT_EQ(run.Err, "quorvin-cli: " + says + "\n") << c.Name;
  }
}

// DefineBitsJPEG3 and DefineBitsJPEG4 take a picture with its alpha as JPEG
// data and an alpha plane (DefineBitsJPEG4 keeping its deblocking value);
// DefineBits is still refused.
TEST(CliReplaceOptions, JPEG3AndJPEG4TakeAlphaWhileDefineBitsIsRefused)
{
  TScratchFolder folder;
  const std::string movie = (folder / "movie.swf").string();
  for (const size_t index : {5u, 6u}) {
    TCliRun run = RunInProcess({"replace", Data("picture-kinds.swf"), std::to_string(index), Data("png/rgba8.png"),
                                "--keep-alpha", "-o", movie});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(AlphaDifference(ReadPAM(TestData("png/rgba8.pam")), PictureOf(movie, index)), "");
    EXPECT_EQ(ReadPictureHeader(LoadedMovie(movie).Tags()[index], LoadedMovie(movie)).Format, TPictureFormat::JPEG);
    const Bytes before = BodyOf(Data("picture-kinds.swf"), index);
    const Bytes after = BodyOf(movie, index);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 2), Bytes(before.begin(), before.begin() + 2)) << "character id";
    if (index == 6) {
      EXPECT_EQ(Bytes(after.begin() + 6, after.begin() + 8), Bytes(before.begin() + 6, before.begin() + 8))
          << "deblocking value";
    }
  }

  const TCliRun run = RunInProcess({"replace", Data("picture-kinds.swf"), "2", Data("colour.jpg"), "-o", movie});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("its picture cannot be replaced: only DefineBitsLossless, DefineBitsLossless2, "
                         "DefineBitsJPEG2, DefineBitsJPEG3 and DefineBitsJPEG4 pictures can"),
            std::string::npos)
      << run.Err;
}

// "@9" names the picture tag that defines character 9, in every command
// that takes an INDEX.
TEST(CliCharacterChoice, ExportReplaceAndDescribeTakeACharacterId)
{
  TScratchFolder folder;
  const std::string byIndex = (folder / "index.png").string();
  const std::string byId = (folder / "id.png").string();
  EXPECT_EQ(RunInProcess({"export", Data("picture-kinds.swf"), "10", byIndex}).Status, 0);
  EXPECT_EQ(RunInProcess({"export", Data("picture-kinds.swf"), "@9", byId}).Status, 0);
  EXPECT_EQ(ReadFile(byId), ReadFile(byIndex));

  EXPECT_EQ(RunInProcess({"describe", Data("picture-kinds.swf"), "@9"}).Out,
            RunInProcess({"describe", Data("picture-kinds.swf"), "10"}).Out);

  const std::string movie = (folder / "movie.swf").string();
  const TCliRun run = RunInProcess({"replace", Data("haxe-pictures.swf"), "@1", Data("colour.jpg"), "-o", movie});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(BodyOf(movie, 6), BodyOf(Data("haxe-pictures.swf"), 6));

  const std::pair<const char*, const char*> wrong[] = {
      {"@99", "no picture tag defines character 99"},
      {"@0", "no picture tag defines character 0"},
      {"@x", "@ must be followed by a character id (0 to 65535), not '@x'"},
      {"@70000", "@ must be followed by a character id (0 to 65535), not '@70000'"},
  };
  for (const auto& [choice, says] : wrong) {
    const TCliRun failed = RunInProcess({"export", Data("picture-kinds.swf"), choice, byId});
    EXPECT_EQ(failed.Status, 2) << choice;
    EXPECT_NE(failed.Err.find(says), std::string::npos) << failed.Err;
  }
}

// Many pictures in one load and one save; when one fails, every failure is
// named and nothing is written, not even over the source with --in-place.
TEST(CliReplaceBatch, OneBadPictureChangesNothingOnDisk)
{
  TScratchFolder folder;
  const std::string movie = (folder / "movie.swf").string();
  WriteFile(movie, ReadFile(TestData("lossless-4colours.swf")));
  WriteFile(folder / "broken.png", Hex("89 50 4E 47 0D 0A 1A 0A 00 00"));
  const std::string list = "# tag, picture\n\n@1  " + Data("png/rgba8.png") + "\n2\t" +
                           (folder / "broken.png").string() + "\n";
  WriteFile(folder / "list.txt", Bytes(list.begin(), list.end()));
  const Bytes before = ReadFile(movie);

  TCliRun run = RunInProcess({"replace", movie, "--list", (folder / "list.txt").string(), "--in-place"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("broken.png"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("1 of 2 replacements failed: " + movie + " was not written"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadFile(movie), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 3);

  // The same pairs with a good second picture: both tags change in one save.
  run = RunInProcess({"replace", movie, "--list", (folder / "list.txt").string(), "2", Data("colour.jpg"),
                      "--in-place"});
  EXPECT_EQ(run.Status, 2) << "tag 2 given twice";
  EXPECT_NE(run.Err.find("is given a picture twice"), std::string::npos) << run.Err;
  run = RunInProcess({"replace", movie, "@1", Data("png/rgba8.png"), "2", Data("colour.jpg"), "--in-place"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Difference(ReadPAM(TestData("png/rgba8.pam")).Colors(), PictureOf(movie, 1).Colors()), "");
  EXPECT_EQ(PictureOf(movie, 2).Width(), 32);
}

// The output is the source itself however it is spelt, a hard link
// included: refused unless --in-place says so, and a file of two names
// (hard links) is not written over at all.
TEST(CliSameFile, WritingOverTheSourceNeedsInPlace)
{
  TScratchFolder folder;
  std::filesystem::create_directory(folder / "sub");
  const std::string movie = (folder / "movie.swf").string();
  WriteFile(movie, ReadFile(TestData("ffmpeg-mjpeg-cws.swf")));
  std::filesystem::create_hard_link(movie, folder / "link.swf");
  const Bytes before = ReadFile(movie);
  for (const std::string& out : {(folder / "sub" / ".." / "movie.swf").string(), (folder / "link.swf").string()}) {
    TCliRun run = RunInProcess({"replace", movie, "1", Data("colour.jpg"), "-o", out});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err.rfind("quorvin-cli: OUT '" + out + "' is FILE itself: give --in-place to write over it\n", 0), 0u)
        << run.Err;
    run = RunInProcess({"decompress", movie, out});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err.rfind("quorvin-cli: OUT '" + out + "' is IN itself: give --in-place to write over it\n", 0), 0u)
        << run.Err;
  }
  EXPECT_EQ(ReadFile(movie), before);

  // Even with --in-place, a new file would leave the other name the old one.
  TCliRun run = RunInProcess({"decompress", movie, movie, "--in-place"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "quorvin-cli: Cannot write over " + movie + ": the file has 2 names (hard links), and a new "
                     "file in its place would have this name alone, leaving the old one to the others; write "
                     "to another name\n");
  EXPECT_EQ(ReadFile(movie), before);
  EXPECT_EQ(ReadFile(folder / "link.swf"), before);

  std::filesystem::remove(folder / "link.swf");
  run = RunInProcess({"decompress", movie, movie, "--in-place"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ReadFile(movie)[0], 'F');
}

TEST(CliReplaceWarnings, ANewSizeIsNamed)
{
  TScratchFolder folder;
  const TCliRun run = RunInProcess({"replace", Data("lossless-4colours.swf"), "1", Data("colour.jpg"), "-o",
                                    (folder / "out.swf").string()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "quorvin-cli: warning: tag 1 (tagDefineBitsLossless): the new picture is 32 x 32 pixels, "
                     "the old one was 5 x 3: the movie's shapes were drawn for the old size\n");
}

} // namespace

namespace {

// A dropped transparency is named with the true reason: a DefineBitsJPEG2
// tag keeps alpha as PNG data when asked to, but not in a movie older than
// version 8, whose players show no PNG data there.
TEST(CliReplaceWarnings, DroppedTransparencyIsNamedWithItsReason)
{
  TScratchFolder folder;
  Bytes version7 = ReadFile(TestData("picture-kinds.swf"));
  version7[3] = 7;
  WriteFile(folder / "version7.swf", version7);
  const std::string tooOld = "tag 3 (tagDefineBitsJPEG2): the picture's transparency is dropped: it is stored as "
                             "JPEG data, which hold no alpha; PNG data would keep it, but the movie is of version "
                             "7, and players show PNG data in this tag from version 8 on\n";
  const struct {
    std::string Movie;
    const char* Index;
    const char* Option;
    std::string Reason;
  } cases[] = {
      {Data("haxe-pictures.swf"), "5", nullptr,
       "tag 5 (tagDefineBitsJPEG2): the picture's transparency is dropped; --keep-alpha keeps it\n"},
      {Data("haxe-pictures.swf"), "6", nullptr,
       "tag 6 (tagDefineBitsLossless2): the picture's transparency is dropped; --keep-alpha keeps it\n"},
      {Data("lossless-4colours.swf"), "1", "--keep-alpha",
       "tag 1 (tagDefineBitsLossless): the picture's transparency is dropped: the tag holds no alpha\n"},
      {(folder / "version7.swf").string(), "3", "--keep-alpha", tooOld},
      {(folder / "version7.swf").string(), "3", nullptr, tooOld},
  };
  const std::string out = (folder / "out.swf").string();
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"replace", c.Movie, c.Index, Data("png/grayalpha8.png"), "-o", out};
    if (c.Option)
      arguments.push_back(c.Option);
    const TCliRun run = RunInProcess(arguments);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find(std::string("quorvin-cli: warning: ") + c.Reason), std::string::npos) << run.Err;
    const TSWFParser written = LoadedMovie(out);
    EXPECT_FALSE(HasTranslucentPixels(DrawPicture(written.Tags()[std::stoul(c.Index)], written))) << c.Index;
  }
}

// With --keep-alpha a translucent picture goes into a DefineBitsJPEG2 tag
// as PNG data, whatever the tag held, and into a DefineBitsJPEG3 tag as PNG
// data only where the tag held PNG or GIF data; an opaque picture goes in
// as JPEG data as without the option.
TEST(CliReplaceOptions, KeptAlphaGoesInAsPNGDataWhereNothingElseKeepsItExactly)
{
  TScratchFolder folder;
  const std::string out = (folder / "out.swf").string();
  const struct {
    const char* Movie;
    const char* Index;
    const char* Picture;
    TPictureFormat Stored;
  } cases[] = {
      {"haxe-pictures.swf", "4", "png/grayalpha8.png", TPictureFormat::PNG},  // JPEG data before
      {"haxe-pictures.swf", "5", "png/grayalpha8.png", TPictureFormat::PNG},
      {"haxe-pictures.swf", "5", "png/rgb8.png", TPictureFormat::JPEG},
      {"picture-kinds.swf", "7", "png/grayalpha8.png", TPictureFormat::PNG},
      {"picture-kinds.swf", "5", "png/grayalpha8.png", TPictureFormat::JPEG},
  };
  for (const auto& c : cases) {
    const TCliRun run = RunInProcess({"replace", Data(c.Movie), c.Index, Data(c.Picture), "--keep-alpha", "-o", out});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err.find("transparency"), std::string::npos) << run.Err;
    const TSWFParser written = LoadedMovie(out);
    const size_t index = std::stoul(c.Index);
    EXPECT_EQ(ReadPictureHeader(written.Tags()[index], written).Format, c.Stored) << c.Movie << " " << c.Index;
    const TAlphaBitmap source = ReadPictureFile(Data(c.Picture)).Picture;
    const TAlphaBitmap drawn = Straightened(DrawPicture(written.Tags()[index], written));
    if (c.Stored == TPictureFormat::PNG) {
      EXPECT_EQ(Difference(source, drawn), "") << c.Movie << " " << c.Index;
    } else if (source.HasAlpha()) {
      EXPECT_EQ(AlphaDifference(source, drawn), "") << c.Movie << " " << c.Index;
    }
  }
}

} // namespace
