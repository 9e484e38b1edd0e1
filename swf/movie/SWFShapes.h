// Shapes and morph shapes as plain data: every fill style and line style a
// shape tag holds, with the matrices of its gradient and bitmap fills and
// where each of those matrices lies in the tag's body. Reading is in
// ShapeReader, writing in ShapeWriter; these types do neither.
//
//   DefineShape (2)          RGB colours
//   DefineShape2 (22)        RGB colours, style counts of 255 and more
//   DefineShape3 (32)        RGBA colours
//   DefineShape4 (83)        RGBA colours, line styles with fills of their own
//   DefineMorphShape (46)    a start and an end of every style
//   DefineMorphShape2 (84)   the same, line styles with fills of their own
#pragma once

#include "movie/SWFTagCodes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The shape tags by their codes, from the movie's table of tag codes.
enum class TShapeTag : uint16_t {
  DefineShape = TagCode::DefineShape,
  DefineShape2 = TagCode::DefineShape2,
  DefineShape3 = TagCode::DefineShape3,
  DefineShape4 = TagCode::DefineShape4,
  DefineMorphShape = TagCode::DefineMorphShape,
  DefineMorphShape2 = TagCode::DefineMorphShape2,
};

// The shape tag of a code; none for any other code.
std::optional<TShapeTag> ShapeTagOf(uint16_t tagCode);
// "DefineShape3", as the published SWF format names it.
std::string ShapeTagName(TShapeTag tag);
bool IsMorphShape(TShapeTag tag);

// A MATRIX by its values as stored: scale and rotate/skew terms in 16.16
// fixed point, translations in twips. A record without a scale part reads
// as scale 1 (0x10000), one without a rotate/skew part as 0. How a record
// stores its values (which parts it has, how wide its fields are) is the
// writer's business: it keeps the stored form of every part whose values
// did not change.
struct TFixedMatrix {
  static constexpr int32_t One = 0x10000;

  int32_t ScaleX = One;
  int32_t ScaleY = One;
  int32_t RotateSkew0 = 0;
  int32_t RotateSkew1 = 0;
  int32_t TranslateX = 0;
  int32_t TranslateY = 0;

  friend bool operator==(const TFixedMatrix&, const TFixedMatrix&) = default;
};

// Bytes [Offset, Offset + Size) of a body.
struct TByteRange {
  size_t Offset = 0;
  size_t Size = 0;

  friend bool operator==(const TByteRange&, const TByteRange&) = default;
};

// A matrix of a fill and the bytes it occupies in the body it was read
// from. A MATRIX begins on a byte boundary and what follows it does too, so
// a matrix always fills whole bytes, the unused bits of its last byte
// included.
struct TMatrixField {
  TFixedMatrix Matrix;
  TByteRange Place;
};

struct TShapeColour {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  uint8_t Alpha = 255;  // 255 for the RGB colours of DefineShape and DefineShape2

  friend bool operator==(const TShapeColour&, const TShapeColour&) = default;
};

// One colour of a gradient; the End fields belong to morph shapes only.
struct TGradientStop {
  uint8_t Ratio = 0;
  TShapeColour Colour;
  uint8_t EndRatio = 0;
  TShapeColour EndColour;
};

struct TGradient {
  uint8_t SpreadMode = 0;         // 0 pad, 1 reflect, 2 repeat
  uint8_t InterpolationMode = 0;  // 0 normal RGB, 1 linear RGB
  std::vector<TGradientStop> Stops;
  // Focal radial gradients only: where the focal point lies between the
  // centre (0) and the edge (1.0 = 256), 8.8 fixed point.
  int16_t FocalPoint = 0;
  int16_t EndFocalPoint = 0;  // morph shapes
};

// The fill style types, as stored.
namespace FillType {
constexpr uint8_t Solid = 0x00;
constexpr uint8_t LinearGradient = 0x10;
constexpr uint8_t RadialGradient = 0x12;
constexpr uint8_t FocalRadialGradient = 0x13;
constexpr uint8_t RepeatingBitmap = 0x40;
constexpr uint8_t ClippedBitmap = 0x41;
constexpr uint8_t RepeatingBitmapNotSmoothed = 0x42;
constexpr uint8_t ClippedBitmapNotSmoothed = 0x43;
} // namespace FillType

constexpr bool IsGradientFill(uint8_t type)
{
  return type == FillType::LinearGradient || type == FillType::RadialGradient ||
         type == FillType::FocalRadialGradient;
}
constexpr bool IsBitmapFill(uint8_t type) { return type >= 0x40 && type <= 0x43; }
// Bitmap fills that repeat the picture beyond its edges, rather than
// stretching its edge pixels.
constexpr bool RepeatsBitmap(uint8_t type) { return IsBitmapFill(type) && (type & 1) == 0; }
constexpr bool SmoothsBitmap(uint8_t type) { return IsBitmapFill(type) && type < 0x42; }

// A fill style. Which fields hold something depends on Type: Colour for
// solid fills; Matrix and Gradient for gradients; BitmapId and Matrix for
// bitmap fills. The End fields belong to morph shapes, whose every style
// has a start and an end.
struct TFillStyle {
  uint8_t Type = FillType::Solid;
  TShapeColour Colour;
  TShapeColour EndColour;
  // Gradient fills: maps the gradient square (-16384 to 16384 twips on
  // each axis) to the shape. Bitmap fills: maps the picture, one unit to a
  // pixel, to the shape (players draw it so; a scale of 20 shows it at its
  // pixel size).
  TMatrixField Matrix;
  TMatrixField EndMatrix;
  TGradient Gradient;
  uint16_t BitmapId = 0;
};

// A line style. LINESTYLE2 (DefineShape4, DefineMorphShape2) adds caps,
// joins, flags and a fill of its own in place of the colour.
struct TLineStyle {
  uint16_t Width = 0;  // twips
  uint16_t EndWidth = 0;
  TShapeColour Colour;  // when there is no Fill
  TShapeColour EndColour;
  uint8_t StartCapStyle = 0;  // 0 round, 1 none, 2 square
  uint8_t JoinStyle = 0;      // 0 round, 1 bevel, 2 miter
  uint8_t EndCapStyle = 0;
  bool NoHScale = false;
  bool NoVScale = false;
  bool PixelHinting = false;
  bool NoClose = false;
  uint16_t MiterLimitFactor = 0;  // 8.8 fixed point, with miter joins only
  std::optional<TFillStyle> Fill;
};

// One pair of style arrays: the shape's first, or new ones that a
// style-change record brings. Edges after them number their styles from 1
// in these arrays.
struct TShapeStyles {
  size_t Offset = 0;  // where the fill style array begins in the body
  std::vector<TFillStyle> Fills;
  std::vector<TLineStyle> Lines;
};

struct TShape {
  TShapeTag Tag = TShapeTag::DefineShape;
  uint16_t Id = 0;
  // The arrays at the start, then those the style-change records bring, in
  // the order of the records. Morph shapes have only the first.
  std::vector<TShapeStyles> Styles;
  // Morph shapes: where the 32-bit offset from its own end to the end
  // edges lies.
  std::optional<size_t> EndEdgesOffsetAt;
};

// Calls visit on every fill style of the shape, those of line styles
// included, in the order of the body: per pair of arrays the fill styles,
// then the fills of the line styles. Shape may be const or not.
template <typename Shape, typename Visit>
void ForEachFill(Shape& shape, Visit&& visit)
{
  for (auto& styles : shape.Styles) {
    for (auto& fill : styles.Fills)
      visit(fill);
    for (auto& line : styles.Lines)
      if (line.Fill)
        visit(*line.Fill);
  }
}
