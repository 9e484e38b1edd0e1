// Bitmap fills scaled for a picture of another size: the matrix multiplied
// on the right by diag(old / new), so that the new picture's corners land
// where the old one's did, whatever the matrix rotates or skews.
#include "base/SWFErrors.h"
#include "movie/KeepPictureSize.h"
#include "movie/PictureScale.h"
#include "movie/ShapeReader.h"
#include "CaseNames.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

static std::ostream& operator<<(std::ostream& os, const TFixedMatrix& m)
{
  return os << "{" << m.ScaleX << ", " << m.ScaleY << ", " << m.RotateSkew0 << ", " << m.RotateSkew1
            << ", " << m.TranslateX << ", " << m.TranslateY << "}";
}

namespace {

constexpr int32_t One = TFixedMatrix::One;

struct ScaleCase {
  const char* name;
  TFixedMatrix matrix;
  TPictureScale scale;
  TFixedMatrix scaled;
  friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
};

class ScaledMatrices : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledMatrices, Scaled)
{
  const ScaleCase& c = GetParam();
  const std::optional<TFixedMatrix> scaled = ScaledForPicture(c.matrix, c.scale);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(*scaled, c.scaled);
}

INSTANTIATE_TEST_SUITE_P(Matrices, ScaledMatrices, testing::Values(
    ScaleCase{"plain", {One, One, 0, 0, 0, 0}, {0.5, 0.25}, {One / 2, One / 4, 0, 0, 0, 0}},
    // A quarter turn: the picture's x axis runs down the shape (first
    // column), its y axis to the left (second column). Each shrinks by its
    // own factor; scaling the rows would swap them.
    ScaleCase{"quarter turn", {0, 0, One, -One, 100, 200}, {0.5, 0.25}, {0, 0, One / 2, -One / 4, 100, 200}},
    // Scale with skew: the translation never changes.
    ScaleCase{"skewed", {2 * One, 3 * One, One, One / 2, -300, 40}, {0.5, 2.0},
              {One, 6 * One, One / 2, One, -300, 40}},
    // Terms are rounded to the nearest stored unit.
    ScaleCase{"rounded", {100001, 100001, 0, 0, 0, 0}, {1.0 / 3, 1.0}, {33334, 100001, 0, 0, 0, 0}}),
    NamedBy(&ScaleCase::name));

TEST(ScaledMatrixLimits, TermsBeyondWhatAMatrixHoldsGiveNone)
{
  EXPECT_FALSE(ScaledForPicture({1 << 29, One, 0, 0, 0, 0}, {4.0, 1.0}));
  EXPECT_FALSE(ScaledForPicture({One, One, 0, 1, 0, 0}, {1.0, 1e300}));
}

// Where a matrix puts a point of the picture, in twips of the shape.
std::array<double, 2> Mapped(const TFixedMatrix& m, double x, double y)
{
  return {x * m.ScaleX / One + y * m.RotateSkew1 / One + m.TranslateX,
          x * m.RotateSkew0 / One + y * m.ScaleY / One + m.TranslateY};
}

// Every bitmap fill of picture 1 (8 x 6 pixels) in shapes.swf scaled for
// a picture of 24 x 12: the new picture's corners land
// where the old one's did, in rotated, skewed and morph fills alike; fills
// of picture 2 stay as they were.
TEST(PictureScale, CornersLandWhereTheOldPicturesDid)
{
  const TSWFParser movie = AnyMovie(TestData("shapes.swf"));
  const TPictureScale scale{8.0 / 24, 6.0 / 12};
  int checked = 0;
  for (const TSWfTag& tag : movie.Tags()) {
    if (!ShapeTagOf(tag.TagCode))
      continue;
    SCOPED_TRACE(tag.Where());
    const TShape before = ReadShape(tag.TagCode, tag.Data());
    const TShape after =
        ReadShape(tag.TagCode, RescaleBitmapFills(tag.TagCode, tag.Data(), 1, scale));
    std::vector<const TFillStyle*> oldFills, newFills;
    ForEachFill(before, [&](const TFillStyle& fill) { oldFills.push_back(&fill); });
    ForEachFill(after, [&](const TFillStyle& fill) { newFills.push_back(&fill); });
    ASSERT_EQ(oldFills.size(), newFills.size());
    for (size_t i = 0; i < oldFills.size(); ++i) {
      const TFillStyle& oldFill = *oldFills[i];
      const TFillStyle& newFill = *newFills[i];
      const bool morph = IsMorphShape(before.Tag);
      if (!IsBitmapFill(oldFill.Type) || oldFill.BitmapId != 1) {
        EXPECT_EQ(newFill.Matrix.Matrix, oldFill.Matrix.Matrix) << "fill " << i;
        EXPECT_EQ(newFill.EndMatrix.Matrix, oldFill.EndMatrix.Matrix) << "fill " << i;
        continue;
      }
      for (const bool end : {false, true}) {
        if (end && !morph)
          continue;
        const TFixedMatrix& m = (end ? oldFill.EndMatrix : oldFill.Matrix).Matrix;
        const TFixedMatrix& n = (end ? newFill.EndMatrix : newFill.Matrix).Matrix;
        for (const auto [x, y] : {std::array{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
          const auto oldCorner = Mapped(m, x * 8, y * 6);
          const auto newCorner = Mapped(n, x * 24, y * 12);
          EXPECT_NEAR(newCorner[0], oldCorner[0], 0.01) << "fill " << i << " corner " << x << y;
          EXPECT_NEAR(newCorner[1], oldCorner[1], 0.01) << "fill " << i << " corner " << x << y;
        }
        ++checked;
      }
    }
  }
  // Shapes 10 to 13 and both matrices of shape 14.
  EXPECT_EQ(checked, 6);
}

TEST(PictureScale, ShapesWithoutThePictureComeBackUnchanged)
{
  const TSWFParser movie = AnyMovie(TestData("shapes.swf"));
  for (const uint16_t id : {15, 16}) {
    const TSWfTag& tag = ShapeRecord(movie, id);
    EXPECT_EQ(RescaleBitmapFills(tag.TagCode, tag.Data(), 1, {0.5, 0.5}), BodyOf(tag)) << id;
  }
}

TEST(PictureScale, ScalesThatCannotBeAreRefused)
{
  const TSWFParser movie = AnyMovie(TestData("shapes.swf"));
  const TSWfTag& tag = ShapeRecord(movie, 10);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  for (const TPictureScale scale : {TPictureScale{0, 1}, {1, -2}, {nan, 1}, {1, infinity}}) {
    try {
      RescaleBitmapFills(tag.TagCode, tag.Data(), 1, scale);
      ADD_FAILURE() << scale.X << " x " << scale.Y;
    } catch (const ESWFError& error) {
      EXPECT_EQ(error.Kind(), TSWFErrorKind::General);
    }
  }
  // Shape 10 draws picture 1 at twice its size; 2^14 times that needs a
  // 33-bit scale.
  try {
    RescaleBitmapFills(tag.TagCode, tag.Data(), 1, {16384, 1}, "tag 4 (DefineShape)", 4);
    FAIL() << "scaled beyond a MATRIX";
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.Kind(), TSWFErrorKind::TooLarge);
    EXPECT_EQ(error.TagIndex(), 4);
    EXPECT_STREQ(error.what(), "tag 4 (DefineShape): the matrix at offset 14 cannot hold the fill of "
                               "bitmap 1 scaled by 16384 x 1");
  }
}

// The movie as a whole: every shape that draws the picture, or none.
TEST(KeepPictureSize, AMatrixThatCannotHoldItsTermsChangesNoShape)
{
  TSWFParser movie = AnyMovie(TestData("shapes.swf"));
  std::vector<Bytes> before;
  for (const TSWfTag& tag : movie.Tags())
    before.push_back(BodyOf(tag));
  // Shapes 10 to 12 hold picture 1 scaled by 6000; shape 13 (tag 7), which
  // draws it at 4 times its size, does not.
  try {
    KeepPictureSize(movie, 2, {6000, 1});
    FAIL() << "scaled beyond a MATRIX";
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.Kind(), TSWFErrorKind::TooLarge);
    EXPECT_EQ(error.TagIndex(), 7);
  }
  for (const TSWfTag& tag : movie.Tags())
    EXPECT_EQ(BodyOf(tag), before[static_cast<size_t>(tag.Index)]) << tag.Where();
}

TEST(KeepPictureSize, PlanNamesUsersAndLimits)
{
  TSWFParser movie = AnyMovie(TestData("shapes.swf"));
  const TPictureUses uses = FindPictureUses(RecordViewsOf(movie));
  EXPECT_EQ(UsersText(*UsesOfPicture(uses, 3)),
            "shape 11 (2 fills), shape 12, shape 13, morph shape 15; class Logo");
  EXPECT_FALSE(UsesOfPicture(uses, 4));  // a shape

  const TKeptSize plan = PlanKeepPictureSize(movie, 2, {0.5, 0.5});
  std::vector<uint16_t> shapes;
  for (const TShapeUse& use : plan.Changed)
    shapes.push_back(use.ShapeId);
  EXPECT_EQ(shapes, (std::vector<uint16_t>{10, 11, 12, 13, 14}));
  ASSERT_EQ(plan.Warnings.size(), 1u);
  EXPECT_NE(plan.Warnings[0].find("linkage name tile (ExportAssets, tag 11)"), std::string::npos);
  EXPECT_EQ(BodyOf(movie.Tags()[4]), BodyOf(AnyMovie(TestData("shapes.swf")).Tags()[4]));

  // A second definition of character 1 is not what the shapes draw.
  const Bytes twice = Movie(Record(20, BodyOf(movie.Tags()[2]), true) + Record(20, BodyOf(movie.Tags()[2]), true)
                            + Record(2, BodyOf(movie.Tags()[4]), true));
  movie.LoadFromBytes(twice);
  EXPECT_EQ(KeepPictureSize(movie, 0, {0.5, 0.5}).Changed.size(), 1u);
  const TKeptSize later = KeepPictureSize(movie, 1, {0.5, 0.5});
  EXPECT_TRUE(later.Changed.empty());
  ASSERT_EQ(later.Warnings.size(), 1u);
  EXPECT_EQ(later.Warnings[0], "character 1 is defined by an earlier tag, which the shapes draw: no "
                               "matrix is adjusted");
}

} // namespace
