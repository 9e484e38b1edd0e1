// Writes a shape tag's body back after changes to the matrices of its
// fills, with every other bit as it was read: a MATRIX fills whole bytes and
// so does everything between two of them, so the bytes between changed
// matrices are copied as they are and only shift.
#pragma once

#include "movie/SWFShapes.h"

#include <cstdint>
#include <span>
#include <vector>

// The body of shape, which was read (ReadShape) from original: every matrix
// of a gradient or bitmap fill whose values differ from those original
// holds at its place is encoded anew (EncodeFixedMatrix: unchanged parts
// keep their stored form), and every other byte is copied. A morph shape's
// offset to its end edges grows or shrinks with the matrices before its
// target. A shape whose matrices are as read gives original back byte for
// byte. Raises ESWFError (General) when the places of the shape's matrices
// do not fit original, and ESWFError (TooLarge) for a matrix term that no
// MATRIX field holds.
std::vector<uint8_t> WriteShape(std::span<const uint8_t> original, const TShape& shape);
