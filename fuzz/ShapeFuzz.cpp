// Reads arbitrary bytes as the body of a shape tag, the first byte choosing
// which. A body that reads must write back byte for byte; with its bitmap
// fills scaled for a picture of another size, and with every matrix moved,
// it must read back with the same styles and the new matrices.
#include "FuzzSupport.h"
#include "movie/KeepPictureSize.h"
#include "movie/PictureScale.h"
#include "movie/TagRecord.h"
#include "movie/PictureUses.h"
#include "movie/ShapeMatrix.h"
#include "movie/ShapeReader.h"
#include "movie/ShapeWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr TShapeTag Tags[] = {TShapeTag::DefineShape,      TShapeTag::DefineShape2,
                              TShapeTag::DefineShape3,     TShapeTag::DefineShape4,
                              TShapeTag::DefineMorphShape, TShapeTag::DefineMorphShape2};

struct TCounts {
  size_t Styles = 0;
  size_t Fills = 0;
  size_t Lines = 0;
  friend bool operator==(const TCounts&, const TCounts&) = default;
};

TCounts CountsOf(const TShape& shape)
{
  TCounts counts;
  counts.Styles = shape.Styles.size();
  for (const TShapeStyles& styles : shape.Styles) {
    counts.Fills += styles.Fills.size();
    counts.Lines += styles.Lines.size();
  }
  return counts;
}

std::vector<TFixedMatrix> MatricesOf(const TShape& shape)
{
  std::vector<TFixedMatrix> matrices;
  ForEachFill(shape, [&](const TFillStyle& fill) {
    matrices.push_back(fill.Matrix.Matrix);
    matrices.push_back(fill.EndMatrix.Matrix);
  });
  return matrices;
}

// Moves and stretches every matrix by amounts taken from the body, within
// what a MATRIX holds.
void MoveMatrices(TShape& shape, uint8_t amount)
{
  const auto moved = [&](int32_t term, int32_t by) {
    return FitsMatrixFields(int64_t{term} + by) ? term + by : term;
  };
  ForEachFill(shape, [&](TFillStyle& fill) {
    if (!IsBitmapFill(fill.Type) && !IsGradientFill(fill.Type))
      return;
    TFixedMatrix& m = fill.Matrix.Matrix;
    m.TranslateX = moved(m.TranslateX, amount);
    m.ScaleY = moved(m.ScaleY, -amount * 1000);
    m.RotateSkew1 = moved(m.RotateSkew1, amount * 77);
  });
}

// A movie of a lossless picture of id bitmap, then the shape, then End.
std::vector<uint8_t> MovieAround(uint16_t code, std::span<const uint8_t> body, uint16_t bitmap)
{
  TMemoryStream out;
  const uint8_t header[] = {'F', 'W', 'S', 10, 0, 0, 0, 0, 0x00, 0, 12, 1, 0};
  out.Write(header, sizeof header);
  const uint8_t picture[] = {static_cast<uint8_t>(bitmap), static_cast<uint8_t>(bitmap >> 8), 5, 1, 0, 1, 0};
  WriteRecordHeader(out, 20, THeaderForm::Short, sizeof picture);
  out.Write(picture, sizeof picture);
  WriteRecordHeader(out, code, FormFor(body.size()), static_cast<uint32_t>(body.size()));
  out.Write(body.data(), body.size());
  WriteRecordHeader(out, 0, THeaderForm::Short, 0);
  std::vector<uint8_t> movie = out.Bytes();
  const auto length = static_cast<uint32_t>(movie.size());
  for (int i = 0; i < 4; ++i)
    movie[4 + i] = static_cast<uint8_t>(length >> (8 * i));
  return movie;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const uint16_t code = static_cast<uint16_t>(Tags[data[0] % std::size(Tags)]);
  const std::span<const uint8_t> body(data + 1, size - 1);
  TShape shape;
  if (!Attempt([&] { shape = ReadShape(code, body, "shape"); }))
    return 0;
  if (!std::ranges::equal(WriteShape(body, shape), body))
    Broken("an unchanged shape does not write back byte for byte");
  const TRecordView record{code, body};
  FindPictureUses(std::span(&record, 1));

  // Scaled for a picture of another size.
  uint16_t bitmap = 0;
  ForEachFill(shape, [&](const TFillStyle& fill) {
    if (IsBitmapFill(fill.Type))
      bitmap = fill.BitmapId;
  });
  const TPictureScale scale{(1 + data[0]) / 16.0, 16.0 / (1 + data[size - 1])};
  std::vector<uint8_t> scaled;
  if (Attempt([&] { scaled = RescaleBitmapFills(code, body, bitmap, scale); })) {
    TShape again;
    if (!Attempt([&] { again = ReadShape(code, scaled); }))
      Broken("a scaled shape does not read back");
    if (CountsOf(again) != CountsOf(shape))
      Broken("a scaled shape reads back with other styles");
  }

  // The same through the movie: its shape scaled, or the movie unchanged.
  TSWFParser movie;
  movie.LoadFromBlock(MovieAround(code, body, bitmap));
  if (movie.Tags().size() != 3)
    Broken("a movie of a picture, a shape and End does not load as three records");
  UsersText(UsesOfPicture(FindPictureUses(RecordViewsOf(movie)), 0).value_or(TPictureUse{}));
  if (!Attempt([&] { KeepPictureSize(movie, 0, scale); }) &&
      !std::ranges::equal(movie.Tags()[1].Data(), body))
    Broken("a shape that cannot be scaled changed in the movie");

  // Every matrix moved.
  MoveMatrices(shape, data[size - 1]);
  std::vector<uint8_t> moved;
  if (!Attempt([&] { moved = WriteShape(body, shape); }))
    Broken("moved matrices within a MATRIX's range do not write");
  TShape again;
  if (!Attempt([&] { again = ReadShape(code, moved); }))
    Broken("a shape with moved matrices does not read back");
  if (CountsOf(again) != CountsOf(shape) || MatricesOf(again) != MatricesOf(shape))
    Broken("a shape with moved matrices reads back with other styles or matrices");
  return 0;
}
