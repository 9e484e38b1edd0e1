/*
 * Scales the bitmap-fill matrices of a shape tag so that a picture of another size covers the same
 * area. ScaledTerm multiplies one matrix term by a factor, rounds it, and refuses a result that
 * FitsMatrixFields rejects. ScaledForPicture uses ScaledTerm on each of the matrix's four linear
 * terms. RescaleBitmapFills checks the factors, reads the shape, and applies ScaledForPicture to
 * each matching bitmap fill. It then writes the shape back over the original body.
 */
#include "movie/PictureScale.h"

#include "base/SWFErrors.h"
#include "movie/ShapeMatrix.h"
#include "movie/ShapeReader.h"
#include "movie/ShapeWriter.h"

#include <algorithm>
#include <cmath>

namespace {

std::optional<int32_t> ScaledTerm(int32_t term, double factor)
{
  // Rounds by the current rounding mode, which by default is to nearest with ties to even: a term
  // of 5 scaled by 0.5 gives 2.5 and becomes 2.
  const double scaled = std::nearbyint(term * factor);
  // The clamp keeps the conversion to int64_t defined for products far beyond any field, so the
  // check rejects them instead.
  if (!FitsMatrixFields(static_cast<int64_t>(std::clamp(scaled, -0x1p40, 0x1p40))))
    return std::nullopt;
  return static_cast<int32_t>(scaled);
}

} // namespace

std::optional<TFixedMatrix> ScaledForPicture(const TFixedMatrix& matrix, TPictureScale scale)
{
  // The first column (ScaleX over RotateSkew0) holds what the picture's x
  // axis becomes, the second (RotateSkew1 over ScaleY) its y axis.
  TFixedMatrix scaled = matrix;
  const auto scaleX = ScaledTerm(matrix.ScaleX, scale.X);
  const auto skew0 = ScaledTerm(matrix.RotateSkew0, scale.X);
  const auto skew1 = ScaledTerm(matrix.RotateSkew1, scale.Y);
  const auto scaleY = ScaledTerm(matrix.ScaleY, scale.Y);
  // Every term is checked before any is stored, so a failure returns no half-scaled matrix.
  if (!scaleX || !skew0 || !skew1 || !scaleY)
    return std::nullopt;
  scaled.ScaleX = *scaleX;
  scaled.RotateSkew0 = *skew0;
  scaled.RotateSkew1 = *skew1;
  scaled.ScaleY = *scaleY;
  return scaled;
}

std::vector<uint8_t> RescaleBitmapFills(uint16_t tagCode, std::span<const uint8_t> body,
                                        uint16_t bitmapId, TPictureScale scale,
                                        const std::string& context, int32_t tagIndex)
{
  const auto usable = [](double factor) { return std::isfinite(factor) && factor > 0; };
  // This is checked before the body is read, so a bad factor raises this error whatever the body
  // holds.
  if (!usable(scale.X) || !usable(scale.Y))
    throw ESWFError(Format("a picture's scale must be a positive number, not %g x %g", scale.X,
                           scale.Y));
  TShape shape = ReadShape(tagCode, body, context, tagIndex);
  const std::string where = context.empty() ? ShapeTagName(shape.Tag) : context;
  const auto scaled = [&](TMatrixField& field) {
    const std::optional<TFixedMatrix> matrix = ScaledForPicture(field.Matrix, scale);
    if (!matrix) {
      ESWFError error(Format("the matrix at offset %zu cannot hold the fill of bitmap %u "
                             "scaled by %g x %g",
                             field.Place.Offset, bitmapId, scale.X, scale.Y),
                      TSWFErrorKind::TooLarge);
      error.InBlock(tagIndex, where);
      throw error;
    }
    field.Matrix = *matrix;
  };
  ForEachFill(shape, [&](TFillStyle& fill) {
    if (!IsBitmapFill(fill.Type) || fill.BitmapId != bitmapId)
      return;
    scaled(fill.Matrix);
    // A morph shape's fill also has an end matrix, which is scaled alike.
    if (IsMorphShape(shape.Tag))
      scaled(fill.EndMatrix);
  });
  return WriteShape(body, shape);
}
