// report: one self-contained HTML page about a movie, to look at in any
// browser without a network or scripts: its header, every picture as a
// thumbnail with its facts and findings, and the table of its tags.
#pragma once

#include "base/MemoryLimits.h"
#include "movie/SWFParser.h"
#include "pictures/AlphaBitmap.h"

#include <string>

// The page of the movie read from path; pictures beyond the memory limit
// are not drawn, and their captions say so.
std::string MovieReportPage(const std::string& path, const TSWFParser& movie, const TMemoryLimits& limits = {});

// The picture reduced by whole steps (nearest pixel) until neither side
// exceeds maxSide; the picture as it is when it fits.
TAlphaBitmap Thumbnail(const TAlphaBitmap& picture, int maxSide);
