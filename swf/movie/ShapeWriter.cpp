#include "movie/ShapeWriter.h"

#include "base/ByteOrder.h"
#include "base/SWFBasicTypes.h"
#include "base/SWFErrors.h"
#include "movie/ShapeMatrix.h"

#include <limits>

namespace {

// Every matrix of the shape's fills, in the order of the body.
std::vector<const TMatrixField*> MatrixFields(const TShape& shape)
{
  const bool morph = IsMorphShape(shape.Tag);
  std::vector<const TMatrixField*> fields;
  ForEachFill(shape, [&](const TFillStyle& fill) {
    if (!IsGradientFill(fill.Type) && !IsBitmapFill(fill.Type))
      return;
    fields.push_back(&fill.Matrix);
    if (morph)
      fields.push_back(&fill.EndMatrix);
  });
  return fields;
}

[[noreturn]] void NotFromThisBody(const TShape& shape)
{
  throw ESWFError(Format("%s %u: its matrices do not lie where the body given has them",
                         ShapeTagName(shape.Tag).c_str(), shape.Id));
}

// The matrix stored at place in original, with the form it was stored in.
TFixedMatrix StoredMatrix(std::span<const uint8_t> original, const TByteRange& place,
                          TMatrixLayout& layout, const TShape& shape)
{
  if (place.Offset > original.size() || place.Size > original.size() - place.Offset)
    NotFromThisBody(shape);
  TSWFStreamReader in(original.subspan(place.Offset, place.Size), "matrix");
  try {
    const TFixedMatrix matrix = ReadFixedMatrix(in, &layout);
    if (static_cast<size_t>(in.Position()) == place.Size)
      return matrix;
  } catch (const ESWFReadError&) {
  }
  NotFromThisBody(shape);
}

// A stretch of the body that was written anew.
struct TChange {
  size_t End = 0;        // in the original body
  int64_t Growth = 0;    // bytes added (or, negative, removed)
};

// The offset from its own end to the end edges, counting the bytes that
// changed before its target. An offset that points beyond the body never
// pointed at the end edges; it is left as it was.
void ShiftEndEdgesOffset(std::vector<uint8_t>& body, size_t at, size_t originalSize,
                         const std::vector<TChange>& changes, const TShape& shape)
{
  if (at > body.size() || body.size() - at < 4)
    NotFromThisBody(shape);
  const uint32_t stored = GetLittleEndian32(body.data() + at);
  const size_t target = at + 4 + stored;
  if (target > originalSize)
    return;
  int64_t offset = stored;
  for (const TChange& change : changes)
    if (change.End <= target)
      offset += change.Growth;
  if (offset < 0 || offset > std::numeric_limits<uint32_t>::max())
    throw ESWFError(Format("%s %u: the offset to its end edges would be %lld bytes",
                           ShapeTagName(shape.Tag).c_str(), shape.Id,
                           static_cast<long long>(offset)),
                    TSWFErrorKind::TooLarge);
  PutLittleEndian(body.data() + at, static_cast<uint32_t>(offset), 4);
}

} // namespace

std::vector<uint8_t> WriteShape(std::span<const uint8_t> original, const TShape& shape)
{
  std::vector<uint8_t> body;
  body.reserve(original.size());
  std::vector<TChange> changes;
  size_t copied = 0;
  for (const TMatrixField* field : MatrixFields(shape)) {
    if (field->Place.Offset < copied ||
        (shape.EndEdgesOffsetAt && field->Place.Offset < *shape.EndEdgesOffsetAt + 4))
      NotFromThisBody(shape);
    TMatrixLayout layout;
    const TFixedMatrix before = StoredMatrix(original, field->Place, layout, shape);
    if (before == field->Matrix)
      continue;
    const std::vector<uint8_t> encoded = EncodeFixedMatrix(field->Matrix, before, layout);
    body.insert(body.end(), original.begin() + copied, original.begin() + field->Place.Offset);
    body.insert(body.end(), encoded.begin(), encoded.end());
    copied = field->Place.Offset + field->Place.Size;
    changes.push_back({copied, static_cast<int64_t>(encoded.size()) -
                                   static_cast<int64_t>(field->Place.Size)});
  }
  body.insert(body.end(), original.begin() + copied, original.end());
  // The offset lies before every style, so it stands where it stood.
  if (shape.EndEdgesOffsetAt && !changes.empty())
    ShiftEndEdgesOffset(body, *shape.EndEdgesOffsetAt, original.size(), changes, shape);
  return body;
}
