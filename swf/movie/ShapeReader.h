// Reads the body of a shape or morph shape tag into its styles (SWFShapes.h):
// the style arrays at the start and, walking the shape records bit by bit,
// the new arrays that style-change records bring. The edges themselves are
// only stepped over. Morph shapes cannot bring new styles, so their edges
// are not read at all.
#pragma once

#include "movie/SWFShapes.h"

#include <cstdint>
#include <span>
#include <string>

// The styles of a shape tag's body. context names the body in messages
// ("tag 5 (tagDefineShape3)"; the tag's name when empty) and tagIndex is
// the index the errors carry. A body that ends early or holds what no shape
// can raises ESWFError of kind Damaged naming the context and the offset; a
// code that is no shape tag's raises ESWFError (General). Bytes after the
// end of the shape are left alone.
TShape ReadShape(uint16_t tagCode, std::span<const uint8_t> body, const std::string& context = {},
                 int32_t tagIndex = -1);
