#include "movie/ShapeReader.h"

#include "base/SWFBasicTypes.h"
#include "base/SWFErrors.h"
#include "movie/ShapeMatrix.h"

namespace {

// The flags of a style-change record, in the 5 bits after its type bit.
constexpr uint32_t StateMoveTo = 0x01;
constexpr uint32_t StateFillStyle0 = 0x02;
constexpr uint32_t StateFillStyle1 = 0x04;
constexpr uint32_t StateLineStyle = 0x08;
constexpr uint32_t StateNewStyles = 0x10;

// Join style of LINESTYLE2 that brings a miter limit.
constexpr uint8_t MiterJoin = 2;

class TShapeBodyReader {
public:
  TShapeBodyReader(TShapeTag tag, std::span<const uint8_t> body, std::string context,
                   int32_t tagIndex)
      : FIn(body, std::move(context), tagIndex), FTag(tag), FTagIndex(tagIndex)
  {
  }

  TShape Read();

private:
  bool Morph() const { return IsMorphShape(FTag); }
  // DefineShape and DefineShape2 store colours without alpha.
  bool Rgba() const
  {
    return FTag != TShapeTag::DefineShape && FTag != TShapeTag::DefineShape2;
  }
  bool LineStyles2() const
  {
    return FTag == TShapeTag::DefineShape4 || FTag == TShapeTag::DefineMorphShape2;
  }
  // A count of 255 means that a 16-bit count follows, except in DefineShape,
  // whose arrays were limited to 255 styles.
  bool ExtendedCounts() const { return FTag != TShapeTag::DefineShape; }

  [[noreturn]] void Fail(size_t offset, const std::string& what) const;
  // The count of a style array, each style taking at least smallestStyle
  // bytes.
  size_t ReadCount(const char* what, int smallestStyle);
  TShapeColour ReadColour(bool withAlpha);
  TMatrixField ReadMatrixField();
  TGradient ReadGradient(uint8_t type);
  TFillStyle ReadFillStyle();
  TLineStyle ReadLineStyle();
  TShapeStyles ReadStyles();
  void ReadShapeRecords(TShape& shape);
  void SkipEdge();

  TSWFStreamReader FIn;
  TShapeTag FTag;
  int32_t FTagIndex;
};

void TShapeBodyReader::Fail(size_t offset, const std::string& what) const
{
  ESWFError error(Format("%s at offset %zu", what.c_str(), offset), TSWFErrorKind::Damaged);
  error.InBlock(FTagIndex, FIn.Context());
  throw error;
}

size_t TShapeBodyReader::ReadCount(const char* what, int smallestStyle)
{
  const size_t at = static_cast<size_t>(FIn.Position());
  size_t count = FIn.ReadByte();
  if (count == 0xFF && ExtendedCounts())
    count = FIn.ReadWord();
  // A count of more styles than the bytes left can hold is damage, and
  // must not make room for styles that cannot be there.
  if (static_cast<int64_t>(count) * smallestStyle > FIn.Remaining())
    Fail(at, Format("%zu %s cannot fit in the %lld bytes left", count, what,
                    static_cast<long long>(FIn.Remaining())));
  return count;
}

TShapeColour TShapeBodyReader::ReadColour(bool withAlpha)
{
  TShapeColour colour;
  colour.Red = FIn.ReadByte();
  colour.Green = FIn.ReadByte();
  colour.Blue = FIn.ReadByte();
  if (withAlpha)
    colour.Alpha = FIn.ReadByte();
  return colour;
}

TMatrixField TShapeBodyReader::ReadMatrixField()
{
  FIn.AlignByte();
  TMatrixField field;
  field.Place.Offset = static_cast<size_t>(FIn.Position());
  field.Matrix = ReadFixedMatrix(FIn);
  field.Place.Size = static_cast<size_t>(FIn.Position()) - field.Place.Offset;
  return field;
}

TGradient TShapeBodyReader::ReadGradient(uint8_t type)
{
  // Morph gradients share the layout of the first byte: spread and
  // interpolation modes above a 4-bit count. A focal gradient ends with its
  // focal point; a morph shape's with that of its start and of its end.
  TGradient gradient;
  const uint8_t head = FIn.ReadByte();
  gradient.SpreadMode = head >> 6;
  gradient.InterpolationMode = (head >> 4) & 3;
  const int count = head & 0x0F;
  for (int i = 0; i < count; ++i) {
    TGradientStop stop;
    stop.Ratio = FIn.ReadByte();
    stop.Colour = ReadColour(Rgba());
    if (Morph()) {
      stop.EndRatio = FIn.ReadByte();
      stop.EndColour = ReadColour(true);
    }
    gradient.Stops.push_back(stop);
  }
  if (type == FillType::FocalRadialGradient) {
    gradient.FocalPoint = static_cast<int16_t>(FIn.ReadWord());
    if (Morph())
      gradient.EndFocalPoint = static_cast<int16_t>(FIn.ReadWord());
  }
  return gradient;
}

TFillStyle TShapeBodyReader::ReadFillStyle()
{
  TFillStyle fill;
  const size_t at = static_cast<size_t>(FIn.Position());
  fill.Type = FIn.ReadByte();
  if (fill.Type == FillType::Solid) {
    fill.Colour = ReadColour(Rgba());
    if (Morph())
      fill.EndColour = ReadColour(true);
  } else if (IsGradientFill(fill.Type)) {
    fill.Matrix = ReadMatrixField();
    if (Morph())
      fill.EndMatrix = ReadMatrixField();
    fill.Gradient = ReadGradient(fill.Type);
  } else if (IsBitmapFill(fill.Type)) {
    fill.BitmapId = FIn.ReadWord();
    fill.Matrix = ReadMatrixField();
    if (Morph())
      fill.EndMatrix = ReadMatrixField();
  } else {
    // Its length is unknown, and so is where anything after it begins.
    Fail(at, Format("unknown fill style type 0x%02X", fill.Type));
  }
  return fill;
}

TLineStyle TShapeBodyReader::ReadLineStyle()
{
  TLineStyle line;
  line.Width = FIn.ReadWord();
  if (Morph())
    line.EndWidth = FIn.ReadWord();
  bool hasFill = false;
  if (LineStyles2()) {
    const uint8_t first = FIn.ReadByte();
    const uint8_t second = FIn.ReadByte();
    line.StartCapStyle = first >> 6;
    line.JoinStyle = (first >> 4) & 3;
    hasFill = (first & 0x08) != 0;
    line.NoHScale = (first & 0x04) != 0;
    line.NoVScale = (first & 0x02) != 0;
    line.PixelHinting = (first & 0x01) != 0;
    line.NoClose = (second & 0x04) != 0;
    line.EndCapStyle = second & 3;
    if (line.JoinStyle == MiterJoin)
      line.MiterLimitFactor = FIn.ReadWord();
  }
  if (hasFill) {
    line.Fill = ReadFillStyle();
  } else {
    line.Colour = ReadColour(Rgba());
    if (Morph())
      line.EndColour = ReadColour(true);
  }
  return line;
}

TShapeStyles TShapeBodyReader::ReadStyles()
{
  FIn.AlignByte();
  TShapeStyles styles;
  styles.Offset = static_cast<size_t>(FIn.Position());
  // The smallest fill style is a gradient with an empty matrix and no
  // colours (3 bytes), the smallest line style a width and an RGB colour
  // (5 bytes).
  const size_t fills = ReadCount("fill styles", 3);
  styles.Fills.reserve(fills);
  for (size_t i = 0; i < fills; ++i)
    styles.Fills.push_back(ReadFillStyle());
  const size_t lines = ReadCount("line styles", 5);
  styles.Lines.reserve(lines);
  for (size_t i = 0; i < lines; ++i)
    styles.Lines.push_back(ReadLineStyle());
  return styles;
}

void TShapeBodyReader::SkipEdge()
{
  const bool straight = FIn.GetBits(1) != 0;
  const int width = static_cast<int>(FIn.GetBits(4)) + 2;
  if (!straight) {
    FIn.GetBits(width);  // control point
    FIn.GetBits(width);
    FIn.GetBits(width);  // anchor point
    FIn.GetBits(width);
  } else if (FIn.GetBits(1)) {  // general line
    FIn.GetBits(width);
    FIn.GetBits(width);
  } else {
    FIn.GetBits(1);  // vertical or horizontal
    FIn.GetBits(width);
  }
}

void TShapeBodyReader::ReadShapeRecords(TShape& shape)
{
  // The widths of style indices, in the byte after each pair of arrays.
  uint8_t widths = FIn.ReadByte();
  for (;;) {
    if (FIn.GetBits(1)) {
      SkipEdge();
      continue;
    }
    const uint32_t flags = FIn.GetBits(5);
    if (flags == 0)
      return;  // the end record
    if (flags & StateMoveTo) {
      const int width = static_cast<int>(FIn.GetBits(5));
      FIn.GetBits(width);
      FIn.GetBits(width);
    }
    if (flags & StateFillStyle0)
      FIn.GetBits(widths >> 4);
    if (flags & StateFillStyle1)
      FIn.GetBits(widths >> 4);
    if (flags & StateLineStyle)
      FIn.GetBits(widths & 0x0F);
    // The published format gives new styles to DefineShape2 and later; a
    // DefineShape that sets the flag is read alike, since the arrays that
    // follow have the same layout and skipping them would misread the rest.
    if (flags & StateNewStyles) {
      shape.Styles.push_back(ReadStyles());
      widths = FIn.ReadByte();
    }
  }
}

TShape TShapeBodyReader::Read()
{
  TShape shape;
  shape.Tag = FTag;
  shape.Id = FIn.ReadWord();
  FIn.ReadRect();  // bounds; of the start, for morph shapes
  if (FTag == TShapeTag::DefineShape4) {
    FIn.ReadRect();  // edge bounds
    FIn.ReadByte();  // stroke and winding flags
  }
  if (Morph()) {
    FIn.ReadRect();  // end bounds
    if (FTag == TShapeTag::DefineMorphShape2) {
      FIn.ReadRect();  // edge bounds of the start and the end
      FIn.ReadRect();
      FIn.ReadByte();  // stroke flags
    }
    FIn.AlignByte();
    shape.EndEdgesOffsetAt = static_cast<size_t>(FIn.Position());
    FIn.ReadDWord();
  }
  shape.Styles.push_back(ReadStyles());
  // The styles of a morph shape are all in its one pair of arrays.
  if (!Morph())
    ReadShapeRecords(shape);
  return shape;
}

} // namespace

TShape ReadShape(uint16_t tagCode, std::span<const uint8_t> body, const std::string& context,
                 int32_t tagIndex)
{
  const std::optional<TShapeTag> tag = ShapeTagOf(tagCode);
  if (!tag)
    throw ESWFError(Format("tag code %u is no shape tag's", tagCode));
  return TShapeBodyReader(*tag, body, context.empty() ? ShapeTagName(*tag) : context,
                          tagIndex)
      .Read();
}
