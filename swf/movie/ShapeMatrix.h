// The MATRIX record at the level of its stored fields, for shapes, whose
// matrices must come back out bit for bit: reading the values together with
// the form they were stored in, and encoding new values in the smallest form
// that holds them while keeping the stored form of every unchanged part.
#pragma once

#include "base/SWFBasicTypes.h"
#include "movie/SWFShapes.h"

#include <cstdint>
#include <vector>

// How a MATRIX record stores its values: which optional parts it has and
// the width of each pair of fields.
struct TMatrixLayout {
  bool HasScale = false;
  bool HasRotate = false;
  int ScaleBits = 0;
  int RotateBits = 0;
  int TranslateBits = 0;
};

// Reads a MATRIX at the next byte boundary; layout, when given, receives how
// it was stored.
TFixedMatrix ReadFixedMatrix(TSWFStreamReader& in, TMatrixLayout* layout = nullptr);

// The bytes of a MATRIX record holding matrix, whose earlier values were
// before, stored as beforeLayout: a part (scale, rotate/skew, translation)
// whose values did not change keeps its stored form; a changed part takes
// the smallest fields that hold its values, and a changed scale or
// rotate/skew part left at the identity is left out. Raises ESWFError
// (TooLarge) for a term that no field of 31 bits holds.
std::vector<uint8_t> EncodeFixedMatrix(const TFixedMatrix& matrix, const TFixedMatrix& before,
                                       const TMatrixLayout& beforeLayout);

// Whether every term fits in a MATRIX field, which is at most 31 bits wide.
bool FitsMatrixFields(int64_t term);
