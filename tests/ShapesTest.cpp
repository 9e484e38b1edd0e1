// The shape reader and writer: the styles read from shapes that our own
// fixtures and real SWF writers made, bodies written back byte for byte,
// changed matrices that change nothing else, and damaged bodies.
#include "base/ByteOrder.h"
#include "base/SWFErrors.h"
#include "movie/ShapeMatrix.h"
#include "movie/ShapeReader.h"
#include "movie/ShapeWriter.h"
#include "CaseNames.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

// Readable failures; in the records' own namespace so that the test framework
// finds them.
static std::ostream& operator<<(std::ostream& os, const TFixedMatrix& m)
{
  return os << "{" << m.ScaleX << ", " << m.ScaleY << ", " << m.RotateSkew0 << ", " << m.RotateSkew1
            << ", " << m.TranslateX << ", " << m.TranslateY << "}";
}

namespace {

constexpr int32_t One = TFixedMatrix::One;

class ShapeFixture : public testing::Test {
protected:
  static void SetUpTestSuite() { FMovie = new TSWFParser(AnyMovie(TestData("shapes.swf"))); }
  static void TearDownTestSuite() { delete FMovie; }

  static TShape Shape(uint16_t id)
  {
    const TSWfTag& tag = ShapeRecord(*FMovie, id);
    return ReadShape(tag.TagCode, tag.Data());
  }

  static TSWFParser* FMovie;
};

TSWFParser* ShapeFixture::FMovie = nullptr;

TEST_F(ShapeFixture, StylesUpFront)
{
  const TShape shape = Shape(10);
  EXPECT_EQ(shape.Tag, TShapeTag::DefineShape);
  ASSERT_EQ(shape.Styles.size(), 1u);
  const TShapeStyles& styles = shape.Styles[0];
  ASSERT_EQ(styles.Fills.size(), 2u);
  EXPECT_EQ(styles.Fills[0].Type, FillType::ClippedBitmap);
  EXPECT_EQ(styles.Fills[0].BitmapId, 1);
  EXPECT_EQ(styles.Fills[0].Matrix.Matrix, (TFixedMatrix{2 * One, 2 * One, 0, 0, 200, 300}));
  EXPECT_EQ(styles.Fills[1].Colour, (TShapeColour{200, 30, 30, 255}));
  ASSERT_EQ(styles.Lines.size(), 1u);
  EXPECT_EQ(styles.Lines[0].Width, 20);
  EXPECT_FALSE(styles.Lines[0].Fill);
}

TEST_F(ShapeFixture, ExtendedCounts)
{
  const TShape shape = Shape(11);
  const TShapeStyles& styles = shape.Styles.at(0);
  ASSERT_EQ(styles.Fills.size(), 300u);
  ASSERT_EQ(styles.Lines.size(), 2u);
  EXPECT_EQ(styles.Lines[1].Colour, (TShapeColour{40, 50, 60, 255}));
  EXPECT_EQ(styles.Fills[299].Colour, (TShapeColour{}));  // a bitmap fill has none
  const struct {
    size_t index;
    uint8_t type;
    uint16_t bitmap;
    TFixedMatrix matrix;
  } bitmaps[] = {
      {40, FillType::RepeatingBitmap, 2, {5 * One, 5 * One, 0, 0, -100, 60}},
      {254, FillType::RepeatingBitmapNotSmoothed, 2, {One, One, 0, 0, 40, 40}},
      {299, FillType::ClippedBitmap, 1, {One, One, 0, 0, 0, 0}},
  };
  for (const auto& expected : bitmaps) {
    const TFillStyle& fill = styles.Fills[expected.index];
    EXPECT_EQ(fill.Type, expected.type) << expected.index;
    EXPECT_EQ(fill.BitmapId, expected.bitmap) << expected.index;
    EXPECT_EQ(fill.Matrix.Matrix, expected.matrix) << expected.index;
  }
  EXPECT_EQ(std::ranges::count_if(styles.Fills, [](const TFillStyle& f) { return IsBitmapFill(f.Type); }),
            3);
}

TEST_F(ShapeFixture, StylesFromStyleChangeRecords)
{
  const TShape shape = Shape(12);
  ASSERT_EQ(shape.Styles.size(), 3u);
  EXPECT_TRUE(shape.Styles[0].Fills.empty());
  EXPECT_TRUE(shape.Styles[0].Lines.empty());

  const TShapeStyles& first = shape.Styles[1];
  ASSERT_EQ(first.Fills.size(), 2u);
  EXPECT_EQ(first.Fills[0].Type, FillType::ClippedBitmapNotSmoothed);
  EXPECT_FALSE(SmoothsBitmap(first.Fills[0].Type));
  EXPECT_FALSE(RepeatsBitmap(first.Fills[0].Type));
  EXPECT_EQ(first.Fills[0].Matrix.Matrix,
            (TFixedMatrix{52428, 78643, 39321, -19660, 500, 700}));
  const TGradient& gradient = first.Fills[1].Gradient;
  EXPECT_EQ(first.Fills[1].Type, FillType::LinearGradient);
  ASSERT_EQ(gradient.Stops.size(), 3u);
  EXPECT_EQ(gradient.Stops[1].Ratio, 128);
  EXPECT_EQ(gradient.Stops[2].Colour, (TShapeColour{0, 0, 255, 128}));
  EXPECT_EQ(first.Lines.at(0).Colour, (TShapeColour{0, 0, 0, 255}));

  const TShapeStyles& second = shape.Styles[2];
  ASSERT_EQ(second.Fills.size(), 1u);
  EXPECT_EQ(second.Fills[0].BitmapId, 2);
  EXPECT_EQ(second.Fills[0].Matrix.Matrix, (TFixedMatrix{3 * One, 3 * One, One / 4, 0, 2000, 100}));
  EXPECT_LT(first.Offset, second.Offset);
}

TEST_F(ShapeFixture, LineStylesOfDefineShape4)
{
  const TShape shape = Shape(13);
  const TShapeStyles& styles = shape.Styles.at(0);
  ASSERT_EQ(styles.Fills.size(), 2u);
  const TFillStyle& focal = styles.Fills[0];
  EXPECT_EQ(focal.Type, FillType::FocalRadialGradient);
  EXPECT_EQ(focal.Gradient.SpreadMode, 1);
  EXPECT_EQ(focal.Gradient.InterpolationMode, 1);
  EXPECT_EQ(focal.Gradient.FocalPoint, -128);
  EXPECT_EQ(focal.Gradient.Stops.at(1).Colour, (TShapeColour{0, 128, 255, 255}));
  EXPECT_TRUE(RepeatsBitmap(styles.Fills[1].Type));

  ASSERT_EQ(styles.Lines.size(), 2u);
  const TLineStyle& filled = styles.Lines[0];
  EXPECT_EQ(filled.Width, 100);
  EXPECT_EQ(filled.JoinStyle, 2);
  EXPECT_EQ(filled.MiterLimitFactor, 3 << 8);
  ASSERT_TRUE(filled.Fill);
  EXPECT_EQ(filled.Fill->Type, FillType::ClippedBitmap);
  EXPECT_EQ(filled.Fill->BitmapId, 2);
  EXPECT_EQ(filled.Fill->Matrix.Matrix, (TFixedMatrix{10 * One, 10 * One, 0, 0, 300, 300}));

  const TLineStyle& plain = styles.Lines[1];
  EXPECT_FALSE(plain.Fill);
  EXPECT_EQ(plain.Colour, (TShapeColour{0, 0, 0, 128}));
  EXPECT_EQ(plain.StartCapStyle, 2);
  EXPECT_EQ(plain.EndCapStyle, 2);
  EXPECT_TRUE(plain.NoClose);
}

TEST_F(ShapeFixture, MorphShapes)
{
  const TShape morph = Shape(14);
  EXPECT_EQ(morph.Tag, TShapeTag::DefineMorphShape);
  ASSERT_EQ(morph.Styles.size(), 1u);
  ASSERT_TRUE(morph.EndEdgesOffsetAt);
  const TFillStyle& bitmap = morph.Styles[0].Fills.at(0);
  EXPECT_EQ(bitmap.BitmapId, 1);
  EXPECT_EQ(bitmap.Matrix.Matrix, (TFixedMatrix{2 * One, 2 * One, 0, 0, 0, 0}));
  EXPECT_EQ(bitmap.EndMatrix.Matrix, (TFixedMatrix{3 * One, 2 * One, One / 2, 0, 100, 50}));
  const TFillStyle& radial = morph.Styles[0].Fills.at(1);
  EXPECT_EQ(radial.Type, FillType::RadialGradient);
  ASSERT_EQ(radial.Gradient.Stops.size(), 2u);
  EXPECT_EQ(radial.Gradient.Stops[0].Colour, (TShapeColour{255, 0, 0, 255}));
  EXPECT_EQ(radial.Gradient.Stops[0].EndColour, (TShapeColour{0, 0, 255, 255}));
  EXPECT_EQ(radial.Gradient.Stops[1].EndColour, (TShapeColour{255, 255, 255, 128}));
  const TLineStyle& line = morph.Styles[0].Lines.at(0);
  EXPECT_EQ(line.Width, 20);
  EXPECT_EQ(line.EndWidth, 60);
  EXPECT_EQ(line.EndColour, (TShapeColour{255, 0, 0, 255}));

  const TShape morph2 = Shape(15);
  const TFillStyle& focal = morph2.Styles.at(0).Fills.at(0);
  EXPECT_EQ(focal.Gradient.FocalPoint, 64);
  EXPECT_EQ(focal.Gradient.EndFocalPoint, -64);
  const TLineStyle& filled = morph2.Styles[0].Lines.at(0);
  EXPECT_EQ(filled.EndWidth, 160);
  ASSERT_TRUE(filled.Fill);
  EXPECT_EQ(filled.Fill->BitmapId, 2);
  EXPECT_EQ(filled.Fill->EndMatrix.Matrix, (TFixedMatrix{20 * One, 20 * One, 0, 0, 0, 0}));
}

// Shapes of real SWF writers.
TEST(RealShapes, Ffmpeg)
{
  // One clipped bitmap fill of the video frame's picture, character 0.
  const TSWFParser movie = AnyMovie(TestData("ffmpeg-mjpeg.swf"));
  const TSWfTag& tag = ShapeRecord(movie, 1);
  const TShape shape = ReadShape(tag.TagCode, tag.Data());
  ASSERT_EQ(shape.Styles.size(), 1u);
  ASSERT_EQ(shape.Styles[0].Fills.size(), 1u);
  EXPECT_EQ(shape.Styles[0].Fills[0].Type, FillType::ClippedBitmap);
  EXPECT_EQ(shape.Styles[0].Fills[0].BitmapId, 0);
  EXPECT_EQ(shape.Styles[0].Fills[0].Matrix.Matrix, (TFixedMatrix{One, One, 0, 0, 0, 0}));
}

TEST(RealShapes, FreeHEP)
{
  const TSWFParser drawing = AnyMovie(TestData("freehep-drawing.swf"));
  std::multiset<uint8_t> types;
  for (const TSWfTag& tag : drawing.Tags())
    if (ShapeTagOf(tag.TagCode))
      for (const TShapeStyles& styles : ReadShape(tag.TagCode, tag.Data()).Styles)
        for (const TFillStyle& fill : styles.Fills)
          types.insert(fill.Type);
  // A texture, a gradient and two pictures drawn whole.
  EXPECT_EQ(types.count(FillType::RepeatingBitmap), 1u);
  EXPECT_EQ(types.count(FillType::LinearGradient), 1u);
  EXPECT_EQ(types.count(FillType::ClippedBitmap), 2u);

  const TSWFParser tags = AnyMovie(TestData("freehep-tags.swf"));
  const TSWfTag& many = ShapeRecord(tags, 3);
  const TShape shape = ReadShape(many.TagCode, many.Data());
  EXPECT_EQ(shape.Tag, TShapeTag::DefineShape3);
  ASSERT_EQ(shape.Styles.at(0).Fills.size(), 300u);
  EXPECT_EQ(shape.Styles[0].Fills[280].BitmapId, 1);
  const TSWfTag& morphTag = ShapeRecord(tags, 5);
  const TFillStyle morph = ReadShape(morphTag.TagCode, morphTag.Data()).Styles.at(0).Fills.at(0);
  EXPECT_EQ(morph.BitmapId, 1);
  EXPECT_NE(morph.Matrix.Matrix, morph.EndMatrix.Matrix);
}

// Every matrix of the shape given new values: each translation moved by a
// twip, which may change how wide its fields must be.
TShape Moved(TShape shape)
{
  ForEachFill(shape, [&](TFillStyle& fill) {
    if (!IsBitmapFill(fill.Type) && !IsGradientFill(fill.Type))
      return;
    fill.Matrix.Matrix.TranslateX += 1;
    fill.EndMatrix.Matrix.TranslateY -= 1;
  });
  return shape;
}

// The matrices of the shape, in the order of the body.
std::vector<TMatrixField> Matrices(const TShape& shape)
{
  std::vector<TMatrixField> fields;
  ForEachFill(shape, [&](const TFillStyle& fill) {
    if (!IsBitmapFill(fill.Type) && !IsGradientFill(fill.Type))
      return;
    fields.push_back(fill.Matrix);
    if (IsMorphShape(shape.Tag))
      fields.push_back(fill.EndMatrix);
  });
  return fields;
}

// Whether written differs from original only in the matrices, read back
// from both: the bytes between them are the same, only shifted, except
// for a morph shape's offset to its end edges, which must follow.
void ExpectOnlyMatricesDiffer(const Bytes& original, const TShape& before, const Bytes& written,
                              const TShape& after)
{
  const std::vector<TMatrixField> old = Matrices(before);
  const std::vector<TMatrixField> fresh = Matrices(after);
  ASSERT_EQ(old.size(), fresh.size());
  size_t from = 0, to = 0;
  for (size_t i = 0; i <= old.size(); ++i) {
    const size_t end = i < old.size() ? old[i].Place.Offset : original.size();
    const size_t newEnd = i < old.size() ? fresh[i].Place.Offset : written.size();
    ASSERT_EQ(end - from, newEnd - to) << "before matrix " << i;
    Bytes kept(original.begin() + from, original.begin() + end);
    Bytes shifted(written.begin() + to, written.begin() + newEnd);
    if (before.EndEdgesOffsetAt && i == 0) {
      const size_t at = *before.EndEdgesOffsetAt - from;
      const auto offset = [&](const Bytes& body, size_t at) {
        return static_cast<int64_t>(GetLittleEndian32(body.data() + at));
      };
      const int64_t growth = static_cast<int64_t>(written.size()) - static_cast<int64_t>(original.size());
      EXPECT_EQ(offset(shifted, at), offset(kept, at) + growth);
      std::fill_n(kept.begin() + at, 4, 0);
      std::fill_n(shifted.begin() + at, 4, 0);
    }
    EXPECT_EQ(kept, shifted) << "before matrix " << i;
    if (i < old.size()) {
      EXPECT_EQ(fresh[i].Matrix, old[i].Matrix) << "matrix " << i;
      from = end + old[i].Place.Size;
      to = newEnd + fresh[i].Place.Size;
    }
  }
}

// Every shape of every movie among the test data, the real movies' and our
// fixtures', is written back byte for byte; with every matrix changed, it
// differs only in those and reads back as changed.
TEST(EveryShape, RoundTripsAndChangesOnlyItsMatrices)
{
  std::set<std::string> movies;
  size_t shapes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TestData(""))) {
    if (entry.path().extension() != ".swf")
      continue;
    TSWFParser movie;
    try {
      movie.LoadFromFile(entry.path().string(), TSWFLoadMode::AnyCompression);
    } catch (const ESWFError&) {
      continue;  // the damaged movies, tested elsewhere
    }
    movies.insert(entry.path().filename().string());
    for (const TSWfTag& tag : movie.Tags()) {
      if (!ShapeTagOf(tag.TagCode))
        continue;
      SCOPED_TRACE(entry.path().string() + ": " + tag.Where());
      const Bytes original = BodyOf(tag);
      const TShape shape = ReadShape(tag.TagCode, original);
      EXPECT_EQ(WriteShape(original, shape), original);

      const TShape moved = Moved(shape);
      const Bytes written = WriteShape(original, moved);
      const TShape reread = ReadShape(tag.TagCode, written);
      ExpectOnlyMatricesDiffer(original, moved, written, reread);
      ++shapes;
    }
  }
  for (const char* name : {"shapes.swf", "ffmpeg-mjpeg.swf", "freehep-drawing.swf", "freehep-tags.swf"})
    EXPECT_TRUE(movies.contains(name)) << name;
  EXPECT_GE(shapes, 17u);
}

TEST_F(ShapeFixture, ChangedMatrixKeepsTheBitsAroundIt)
{
  // The rotated fill of shape 12 has padding bits of 1 after it and wider
  // translation fields than it needs; a new scale changes its scale fields
  // alone.
  const TSWfTag& tag = ShapeRecord(*FMovie, 12);
  const Bytes original = BodyOf(tag);
  TShape shape = ReadShape(tag.TagCode, original);
  TMatrixField& field = shape.Styles[1].Fills[0].Matrix;
  field.Matrix.ScaleX = One / 2;
  const Bytes written = WriteShape(original, shape);

  TMatrixLayout before, after;
  TSWFStreamReader oldReader{std::span(original).subspan(field.Place.Offset)};
  ReadFixedMatrix(oldReader, &before);
  TSWFStreamReader newReader{std::span(written).subspan(field.Place.Offset)};
  EXPECT_EQ(ReadFixedMatrix(newReader, &after), field.Matrix);
  EXPECT_EQ(after.TranslateBits, before.TranslateBits);
  EXPECT_EQ(after.RotateBits, before.RotateBits);
  EXPECT_EQ(after.ScaleBits, SignedBitWidth(78643));  // ScaleY, the wider of the two

  const TShape reread = ReadShape(tag.TagCode, written);
  ExpectOnlyMatricesDiffer(original, shape, written, reread);
  // The padding before the arrays, ones in the fixture, is untouched.
  EXPECT_EQ(written[shape.Styles[1].Offset - 1], original[shape.Styles[1].Offset - 1]);
}

TEST_F(ShapeFixture, MorphOffsetFollowsGrownMatrices)
{
  const TSWfTag& tag = ShapeRecord(*FMovie, 14);
  const Bytes original = BodyOf(tag);
  TShape shape = ReadShape(tag.TagCode, original);
  // Far wider fields than before: the end edges move, and the offset to
  // them with them.
  shape.Styles[0].Fills[0].Matrix.Matrix = {100 * One, 100 * One, 3 * One, -3 * One, 50000, -50000};
  const Bytes written = WriteShape(original, shape);
  ASSERT_GT(written.size(), original.size());
  const size_t at = *shape.EndEdgesOffsetAt;
  const size_t endEdges = at + 4 + GetLittleEndian32(written.data() + at);
  const size_t oldEndEdges = at + 4 + GetLittleEndian32(original.data() + at);
  EXPECT_EQ(Bytes(written.begin() + endEdges, written.end()),
            Bytes(original.begin() + oldEndEdges, original.end()));
  EXPECT_EQ(written.size() - endEdges, original.size() - oldEndEdges);
}

TEST_F(ShapeFixture, MorphOffsetBeyondTheBodyStaysAsItWas)
{
  // An offset that never pointed at the end edges is none of the writer's
  // business, even where shifting it would overflow its 32 bits.
  Bytes original = BodyOf(ShapeRecord(*FMovie, 14));
  TShape shape = ReadShape(46, original);
  const size_t at = *shape.EndEdgesOffsetAt;
  for (const uint32_t stored : {static_cast<uint32_t>(original.size()), 0xFFFFFFF8u}) {
    PutLittleEndian(original.data() + at, stored, 4);
    shape.Styles[0].Fills[0].Matrix.Matrix.TranslateX = 1 << 20;
    const Bytes written = WriteShape(original, shape);
    ASSERT_GT(written.size(), original.size());
    EXPECT_EQ(GetLittleEndian32(written.data() + at), stored);
  }
}

TEST_F(ShapeFixture, WritingOverAnotherBodyIsRefused)
{
  const TShape shape = Shape(12);
  const Bytes other = BodyOf(ShapeRecord(*FMovie, 10));
  try {
    WriteShape(other, Moved(shape));
    FAIL() << "written over another body";
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.Kind(), TSWFErrorKind::General);
    EXPECT_STREQ(error.what(), "DefineShape3 12: its matrices do not lie where the body given has them");
  }
}

// MATRIX records encoded after a change: the smallest fields for changed
// parts, the stored form for unchanged ones.
struct MatrixCase {
  const char* name;
  const char* before;  // as stored
  TFixedMatrix matrix;
  const char* after;
  friend void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.name; }
};

class MatrixEncoding : public testing::TestWithParam<MatrixCase> {};

TEST_P(MatrixEncoding, Encoded)
{
  const MatrixCase& c = GetParam();
  const Bytes stored = Hex(c.before);
  TSWFStreamReader in(stored);
  TMatrixLayout layout;
  const TFixedMatrix before = ReadFixedMatrix(in, &layout);
  const Bytes encoded = EncodeFixedMatrix(c.matrix, before, layout);
  EXPECT_EQ(encoded, Hex(c.after));
  TSWFStreamReader back(encoded);
  EXPECT_EQ(ReadFixedMatrix(back), c.matrix);
}

INSTANTIATE_TEST_SUITE_P(Records, MatrixEncoding, testing::Values(
    // Scale 2 and 0.5 (width 19), translation 200, -40 twips (width 11).
    MatrixCase{"unchanged", "CD 00 00 08 00 02 C6 47 D8", {2 * One, One / 2, 0, 0, 200, -40},
               "CD 00 00 08 00 02 C6 47 D8"},
    // Scale 3 and 1 take 19 bits; the translation keeps its 11.
    MatrixCase{"scale changed", "CD 00 00 08 00 02 C6 47 D8", {3 * One, One, 0, 0, 200, -40},
               "CD 80 00 10 00 02 C6 47 D8"},
    // The identity's scale part is left out; a translation of 0 takes no bits.
    MatrixCase{"back to the identity", "CD 00 00 08 00 02 C6 47 D8", {}, "00"},
    // A rotate/skew part where there was none, in 18 bits.
    MatrixCase{"rotation added", "00", {One, One, One, -One, 0, 0}, "64 80 00 60 00 00"},
    // Translation fields of 20 bits, wider than 1 and 2 need, stay 20 wide
    // while the values stay.
    MatrixCase{"wide translation kept", "28 00 00 20 00 04", {One, One / 2, 0, 0, 1, 2},
               "C9 00 00 20 00 14 00 00 10 00 02"},
    // The widest field: 31 bits.
    MatrixCase{"widest translation", "00", {One, One, 0, 0, -(1 << 29) * 2, 0},
               "3F 00 00 00 00 00 00 00 00"}),
    NamedBy(&MatrixCase::name));

TEST(MatrixEncodingLimits, TermsBeyondThirtyOneBitsAreRefused)
{
  const Bytes stored = Hex("00");
  TSWFStreamReader in(stored);
  TMatrixLayout layout;
  const TFixedMatrix before = ReadFixedMatrix(in, &layout);
  TFixedMatrix wide;
  wide.ScaleX = 1 << 30;
  try {
    EncodeFixedMatrix(wide, before, layout);
    FAIL() << "a 32-bit term encoded";
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.Kind(), TSWFErrorKind::TooLarge);
    EXPECT_STREQ(error.what(),
                 "a matrix term of 1073741824 does not fit in a MATRIX field, at most 31 bits wide");
  }
}

// Damaged bodies: a clear error naming the body and the offset.
struct DamageCase {
  const char* name;
  uint16_t code;
  const char* body;
  const char* message;
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedShapes : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedShapes, Refused)
{
  const DamageCase& c = GetParam();
  try {
    ReadShape(c.code, Hex(c.body), "tag 7 (DefineShape)", 7);
    FAIL() << "read";
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.Kind(), TSWFErrorKind::Damaged);
    EXPECT_EQ(error.TagIndex(), 7);
    EXPECT_STREQ(error.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, DamagedShapes, testing::Values(
    // Id 1, an empty RECT, then fill style type 0x20, which no shape has.
    DamageCase{"unknown fill type", 2, "01 00 00 01 20 00 00 00",
               "tag 7 (DefineShape): unknown fill style type 0x20 at offset 4"},
    // 0xFF, then 0xFFFF fill styles in a DefineShape2 of a few bytes.
    DamageCase{"count beyond the body", 22, "01 00 00 FF FF FF 00 00",
               "tag 7 (DefineShape): 65535 fill styles cannot fit in the 2 bytes left at offset 3"},
    // Three line styles of at least 5 bytes each in 14 bytes.
    DamageCase{"line styles beyond the body", 2, "01 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
               "tag 7 (DefineShape): 3 line styles cannot fit in the 14 bytes left at offset 4"},
    // No end record: an edge, then the data end.
    DamageCase{"no end record", 2, "01 00 00 00 00 00 F0",
               "tag 7 (DefineShape): cannot read 1 byte at offset 7: the data end at 7"},
    // A style-change record brings new styles that are not there.
    DamageCase{"new styles cut off", 32, "01 00 00 00 00 00 40",
               "tag 7 (DefineShape): cannot read 1 byte at offset 7: the data end at 7"}),
    NamedBy(&DamageCase::name));

TEST(DamagedShapes, OtherCodesAreNoShapes)
{
  try {
    ReadShape(21, Hex("01 00"));
    FAIL() << "read";
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.Kind(), TSWFErrorKind::General);
  }
}

// Every body cut short within what the reader reads fails cleanly: for
// shapes, anywhere; for morph shapes, up to their last matrix (their edges
// are not read).
TEST_F(ShapeFixture, EveryPrefixFailsCleanly)
{
  for (uint16_t id = 10; id <= 16; ++id) {
    const TSWfTag& tag = ShapeRecord(*FMovie, id);
    const Bytes body = BodyOf(tag);
    const TShape shape = ReadShape(tag.TagCode, body);
    size_t needed = body.size();
    if (IsMorphShape(shape.Tag)) {
      const TFillStyle& last = shape.Styles[0].Lines.back().Fill ? *shape.Styles[0].Lines.back().Fill
                                                                 : shape.Styles[0].Fills.back();
      needed = last.EndMatrix.Place.Offset + last.EndMatrix.Place.Size;
    }
    for (size_t size = 0; size < needed; ++size)
      EXPECT_THROW(ReadShape(tag.TagCode, std::span(body).first(size)), ESWFError)
          << "shape " << id << " cut to " << size;
  }
}

} // namespace
