// What the text page says about a tag above the hex dump of its body: the
// fields of a PlaceObject2 record, line by line; nothing for any other tag.
// Lines end with CR LF, as the window has always shown them.
#pragma once

#include "base/SWFBasicTypes.h"
#include "movie/SWFDisplayList.h"
#include "movie/TagRecord.h"

#include <string>

// The description of the record: DescribePlaceObject2 of its decoded body
// for PlaceObject2, empty for every other code. A body that cannot be
// decoded raises the decoder's error.
std::string GetDescription(const TSWfTag& tag);

// "PlaceObject2" and one line per field that is present.
std::string DescribePlaceObject2(const TSWFTagPlaceObject2& placement);

// Three lines: the 2x2 part row by row with the scale factors on the
// diagonal, then the translation. Numbers have two decimals and a point as
// separator whatever the user's locale.
std::string MatrixText(const TSWFMatrix& matrix);

// The add line (if the record has add terms), then the multiplier line (if
// it has multipliers); empty when it has neither. Both lines show the alpha
// term, also for a record read without alpha.
std::string CXFormText(const TSWFCXForm& form);
