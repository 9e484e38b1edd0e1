// Keeping a picture's size on screen when a picture of another size takes
// its place. A bitmap fill's matrix maps the picture (one unit to a pixel)
// to the shape's twips, which is why writers store a scale of 20 to draw
// it at its pixel size; a picture k times as large on an axis needs that axis
// shrunk by k before the matrix, so that it covers the area the old one
// did: the matrix is multiplied on the right by diag(old / new), which
// scales the picture's own axes, whatever the matrix rotates or skews.
#pragma once

#include "movie/SWFShapes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Old size / new size of a picture, per axis.
struct TPictureScale {
  double X = 1.0;
  double Y = 1.0;
};

// matrix · diag(scale.X, scale.Y), each term rounded to the nearest stored
// unit; the translation is kept. None when a term leaves what a MATRIX
// field holds.
std::optional<TFixedMatrix> ScaledForPicture(const TFixedMatrix& matrix, TPictureScale scale);

// The body of a shape tag in which every bitmap fill of bitmapId (line-style
// fills included; both matrices of a morph shape) is scaled by
// ScaledForPicture; every other byte stays as it was (WriteShape), and a
// shape without such fills comes back unchanged. Raises what ReadShape
// raises; ESWFError (TooLarge) naming the shape when a scaled matrix does
// not fit a MATRIX, and ESWFError (General) for factors that are not
// positive finite numbers.
std::vector<uint8_t> RescaleBitmapFills(uint16_t tagCode, std::span<const uint8_t> body,
                                        uint16_t bitmapId, TPictureScale scale,
                                        const std::string& context = {}, int32_t tagIndex = -1);
