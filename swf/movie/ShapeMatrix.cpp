/*
 * Reads a MATRIX together with the form it was stored in, and encodes one back while keeping the
 * stored form of each part whose values did not change. ReadFixedMatrix fills a TMatrixLayout with
 * each pair's presence flag and width. EncodeFixedMatrix takes that layout and the earlier values
 * and, part by part, either reuses the old width or takes the smallest one from PairWidth. PutPair
 * writes each pair after its 5-bit width.
 */
#include "movie/ShapeMatrix.h"

#include "base/SWFErrors.h"

#include <algorithm>

namespace {

// The widest field a MATRIX can have: its widths are 5-bit numbers.
constexpr int WidestField = 31;

// The width of a pair of signed fields that holds both values; 0 when both
// are 0, which takes no bits at all.
int PairWidth(int32_t first, int32_t second)
{
  // SignedBitWidth is never applied to 0, so a pair of zeros gets width 0 and stores no value
  // bits.
  const auto width = [](int32_t value) { return value == 0 ? 0 : SignedBitWidth(value); };
  return std::max(width(first), width(second));
}

void PutPair(TSWFBitWriter& out, int width, int32_t first, int32_t second)
{
  // A width above 31 cannot go in the 5-bit width field. The message names the first term when it
  // is too wide, else the second.
  if (width > WidestField)
    throw ESWFError(Format("a matrix term of %d does not fit in a MATRIX field, at most %d bits wide",
                           SignedBitWidth(first) > WidestField ? first : second, WidestField),
                    TSWFErrorKind::TooLarge);
  out.PutBits(static_cast<uint32_t>(width), 5);
  out.PutSBits(first, width);
  out.PutSBits(second, width);
}

} // namespace

bool FitsMatrixFields(int64_t term)
{
  // With 31-bit fields, Limit is 2^30 = 1073741824, so terms from -1073741824 to 1073741823 fit.
  constexpr int64_t Limit = int64_t{1} << (WidestField - 1);
  return term >= -Limit && term < Limit;
}

TFixedMatrix ReadFixedMatrix(TSWFStreamReader& in, TMatrixLayout* layout)
{
  // Any bits left in the current byte are passed over, since the record starts on a byte boundary.
  in.AlignByte();
  TMatrixLayout stored;
  TFixedMatrix matrix;
  stored.HasScale = in.GetBits(1) != 0;
  if (stored.HasScale) {
    stored.ScaleBits = static_cast<int>(in.GetBits(5));
    matrix.ScaleX = in.GetSBits(stored.ScaleBits);
    matrix.ScaleY = in.GetSBits(stored.ScaleBits);
  }
  stored.HasRotate = in.GetBits(1) != 0;
  if (stored.HasRotate) {
    stored.RotateBits = static_cast<int>(in.GetBits(5));
    matrix.RotateSkew0 = in.GetSBits(stored.RotateBits);
    matrix.RotateSkew1 = in.GetSBits(stored.RotateBits);
  }
  // The translation part has no presence flag: its width is always stored, and a width of 0 stores
  // no values.
  stored.TranslateBits = static_cast<int>(in.GetBits(5));
  matrix.TranslateX = in.GetSBits(stored.TranslateBits);
  matrix.TranslateY = in.GetSBits(stored.TranslateBits);
  if (layout)
    *layout = stored;
  return matrix;
}

std::vector<uint8_t> EncodeFixedMatrix(const TFixedMatrix& matrix, const TFixedMatrix& before,
                                       const TMatrixLayout& beforeLayout)
{
  TSWFBitWriter out;
  // A scale or rotate/skew part: kept as stored while unchanged, else as
  // small as its values allow, and left out at the identity.
  const auto optionalPair = [&](int32_t first, int32_t second, int32_t beforeFirst,
                                int32_t beforeSecond, bool had, int hadBits, int32_t identity) {
    const bool unchanged = first == beforeFirst && second == beforeSecond;
    // An unchanged part keeps the presence it had, even at the identity: a scale of 1,1 stored
    // explicitly stays stored, while a scale changed to 1,1 is left out.
    const bool present = unchanged ? had : (first != identity || second != identity);
    out.PutBits(present ? 1 : 0, 1);
    if (present)
      PutPair(out, unchanged ? hadBits : PairWidth(first, second), first, second);
  };
  optionalPair(matrix.ScaleX, matrix.ScaleY, before.ScaleX, before.ScaleY, beforeLayout.HasScale,
               beforeLayout.ScaleBits, TFixedMatrix::One);
  optionalPair(matrix.RotateSkew0, matrix.RotateSkew1, before.RotateSkew0, before.RotateSkew1,
               beforeLayout.HasRotate, beforeLayout.RotateBits, 0);
  const bool translationUnchanged =
      matrix.TranslateX == before.TranslateX && matrix.TranslateY == before.TranslateY;
  PutPair(out,
          translationUnchanged ? beforeLayout.TranslateBits
                               : PairWidth(matrix.TranslateX, matrix.TranslateY),
          matrix.TranslateX, matrix.TranslateY);
  return out.Bytes();
}
