// replace --keep-size: a picture twice the size put in where the old one
// was covers exactly the old area on screen. Every bitmap fill that draws it
// is scaled, the fills of other pictures and every shape that does not
// draw it stay byte for byte as they were, and what matrices cannot adjust
// (names that code reaches the picture by) is warned of.
#include "CliTestSupport.h"
#include "movie/ShapeReader.h"
#include "PictureTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// A picture file of width x height pixels, 24-bit BMP.
std::string PictureFile(const TScratchFolder& folder, int width, int height)
{
  const int stride = (width * 3 + 3) / 4 * 4;
  Bytes pixels(static_cast<size_t>(stride * height));
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i * 37);
  const std::filesystem::path path = folder / Format("new-%dx%d.bmp", width, height);
  WriteFile(path, InfoBMP(width, height, 24, 0, {}, pixels));
  return path.string();
}

// Where a point of the picture (in pixels, one unit each) lands in the
// shape, in twips.
std::pair<double, double> OnScreen(const TFixedMatrix& m, double x, double y)
{
  return {(m.ScaleX * x + m.RotateSkew1 * y) / TFixedMatrix::One + m.TranslateX,
          (m.RotateSkew0 * x + m.ScaleY * y) / TFixedMatrix::One + m.TranslateY};
}

// The new matrix puts the corners of the new picture where the old one put
// the old picture's, to a hundredth of a twip; its terms are the old ones halved, rounded
// to the nearest stored unit.
void ExpectSameArea(const TFixedMatrix& before, const TFixedMatrix& after, int oldWidth, int oldHeight,
                    const std::string& where)
{
  for (const auto& [cx, cy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
    const auto [oldX, oldY] = OnScreen(before, cx * oldWidth, cy * oldHeight);
    const auto [newX, newY] = OnScreen(after, cx * oldWidth * 2, cy * oldHeight * 2);
    EXPECT_NEAR(newX, oldX, 0.01) << where << " corner " << cx << "," << cy;
    EXPECT_NEAR(newY, oldY, 0.01) << where << " corner " << cx << "," << cy;
  }
  for (const auto& [old, now] : {std::pair{before.ScaleX, after.ScaleX}, {before.ScaleY, after.ScaleY},
                                {before.RotateSkew0, after.RotateSkew0},
                                {before.RotateSkew1, after.RotateSkew1}})
    EXPECT_LE(std::abs(now - old / 2.0), 0.5) << where;
  EXPECT_EQ(after.TranslateX, before.TranslateX) << where;
  EXPECT_EQ(after.TranslateY, before.TranslateY) << where;
}

// Compares every fill of a shape before and after; returns whether any
// fill draws the picture.
bool CompareFills(const TSWfTag& before, const TSWfTag& after, uint16_t picture, int width, int height)
{
  TShape oldShape = ReadShape(before.TagCode, before.Data());
  TShape newShape = ReadShape(after.TagCode, after.Data());
  std::vector<TFillStyle> oldFills, newFills;
  ForEachFill(oldShape, [&](TFillStyle& fill) { oldFills.push_back(fill); });
  ForEachFill(newShape, [&](TFillStyle& fill) { newFills.push_back(fill); });
  EXPECT_EQ(oldFills.size(), newFills.size()) << before.Where();
  bool draws = false;
  for (size_t i = 0; i < oldFills.size() && i < newFills.size(); ++i) {
    const std::string where = before.Where() + Format(" fill %zu", i);
    if (IsBitmapFill(oldFills[i].Type) && oldFills[i].BitmapId == picture) {
      draws = true;
      ExpectSameArea(oldFills[i].Matrix.Matrix, newFills[i].Matrix.Matrix, width, height, where);
      if (IsMorphShape(oldShape.Tag))
        ExpectSameArea(oldFills[i].EndMatrix.Matrix, newFills[i].EndMatrix.Matrix, width, height,
                       where + " end");
    } else {
      EXPECT_EQ(newFills[i].Matrix.Matrix, oldFills[i].Matrix.Matrix) << where;
      EXPECT_EQ(newFills[i].EndMatrix.Matrix, oldFills[i].EndMatrix.Matrix) << where;
    }
  }
  return draws;
}

struct TKeepSizeCase {
  const char* Name;
  const char* Movie;
  const char* Index;
  uint16_t Character;
  int Width, Height;  // of the old picture
  std::set<uint16_t> Shapes;  // that draw it
  const char* Out;
  const char* Warning;  // a part of standard error, if any
};

const TKeepSizeCase KeepSizeCases[] = {
    // DefineShape with its styles up front, DefineShape3 with a style-change
    // record's, and every other kind of shape.
    {"Tile", "shapes.swf", "@1", 1, 8, 6, {10, 11, 12, 13, 14},
     "tag 2 (tagDefineBitsLossless): 16 x 12 pixels drawn where 8 x 6 were, in shape 10, shape 11, "
     "shape 12, shape 13, morph shape 14\n",
     "linkage name tile (ExportAssets, tag 11) reaches the picture: code that draws it by that name "
     "shows it at its new pixel size, which no matrix of the movie can adjust\n"},
    {"Logo", "shapes.swf", "@2", 2, 4, 4, {11, 12, 13, 15},
     "tag 3 (tagDefineBitsLossless2): 8 x 8 pixels drawn where 4 x 4 were, in shape 11 (2 fills), "
     "shape 12, shape 13, morph shape 15\n",
     "class Logo (SymbolClass, tag 12) reaches the picture"},
    // The README's example, which Ruffle plays.
    {"Sprite", "keep-size.swf", "@1", 1, 32, 32, {10, 11},
     "tag 2 (tagDefineBitsLossless): 64 x 64 pixels drawn where 32 x 32 were, in shape 10, shape 11\n", ""},
    {"ClassOnly", "haxe-pictures.swf", "6", 1, 160, 120, {},
     "tag 6 (tagDefineBitsLossless2): no shape draws the picture: no matrix to scale\n",
     "class Landscape (SymbolClass"},
};

class CliKeepSize : public testing::TestWithParam<TKeepSizeCase> {};

TEST_P(CliKeepSize, TwiceTheSizeCoversTheOldArea)
{
  const TKeepSizeCase& c = GetParam();
  TScratchFolder folder;
  const std::string out = (folder / "out.swf").string();
  const TCliRun run = RunInProcess({"replace", Data(c.Movie), c.Index,
                                    PictureFile(folder, c.Width * 2, c.Height * 2), "--keep-size", "-o", out});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, c.Out);
  if (*c.Warning == '\0')
    EXPECT_EQ(run.Err, "");
  else
    EXPECT_NE(run.Err.find(c.Warning), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find("drawn for the old size"), std::string::npos) << run.Err;

  const TSWFParser before = LoadedMovie(TestData(c.Movie));
  const TSWFParser after = LoadedMovie(out);
  ASSERT_EQ(after.Tags().size(), before.Tags().size());
  std::set<uint16_t> drawing;
  for (size_t i = 0; i < before.Tags().size(); ++i) {
    const TSWfTag& old = before.Tags()[i];
    const TSWfTag& now = after.Tags()[i];
    if (LeadingCharacterId(old) == c.Character && !ShapeTagOf(old.TagCode))
      continue;  // the picture itself
    if (ShapeTagOf(old.TagCode) && CompareFills(old, now, c.Character, c.Width, c.Height)) {
      drawing.insert(*LeadingCharacterId(old));
      continue;
    }
    EXPECT_EQ(Bytes(now.Data().begin(), now.Data().end()), Bytes(old.Data().begin(), old.Data().end()))
        << old.Where();
  }
  EXPECT_EQ(drawing, c.Shapes);
}

INSTANTIATE_TEST_SUITE_P(Pictures, CliKeepSize, testing::ValuesIn(KeepSizeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
