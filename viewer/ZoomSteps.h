// The zooms of the picture page: the steps of zooming in and out, the zoom
// that fits a picture to the page, and how a zoom is shown.
#pragma once

#include <QSize>
#include <QString>

inline constexpr double LargestZoom = 16;
inline constexpr double SmallestZoom = 1.0 / 8;

// The next step of the zoom: whole numbers above 1:1, 1/2, 1/3 ... below it.
// A zoom between steps (fitted to the page) goes to the nearest step on the
// way; a zoom beyond the last step stays.
double NextZoom(double zoom, bool larger);

// The largest zoom at which the whole picture is in the room: a whole number
// up to LargestZoom for a picture smaller than the room. A picture that would
// be drawn less than a pixel across its short side gets one pixel there, and
// scrolls along its long side. Empty sizes give nothing to fit: 0.
double FitZoom(QSize picture, QSize room);

// "250 %"; below one per cent with two significant digits ("0.46 %"), so
// that no picture shown reads "0 %".
QString ZoomText(double zoom);
