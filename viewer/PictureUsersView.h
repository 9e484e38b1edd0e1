// Where a picture is used, on the picture page, and the question asked when
// a new picture has another size: whether to keep its size on screen by
// scaling the fills of the shapes that draw it.
#pragma once

#include <QString>

#include <cstddef>
#include <optional>

class QLabel;
class QSize;
class QWidget;
class TSWFParser;
struct TKeptSize;

// The label of the picture page that says where its picture is used.
QLabel* NewUsedByLabel(QWidget* parent);

// "Used by: shape 10, shape 12 (2 fills); class Logo", with a sentence for
// each record that could not be read; empty for a tag that is no picture.
QString UsedByText(const TSWFParser& movie, size_t index);

// The picture's size as its tag says; none when the header cannot be read.
std::optional<QSize> PictureSize(const TSWFParser& movie, size_t index);

// The question for a new picture of size after where one of size before
// was, naming the shapes the answer changes and what it cannot adjust.
QString KeepSizeQuestion(const TKeptSize& plan, QSize before, QSize after);

// After a replacement: when the picture at index has another size than
// before and shapes draw it, asks whether to keep its size on screen and,
// on Yes, scales their fills. Returns whether it did.
bool OfferToKeepSize(QWidget* parent, TSWFParser& movie, size_t index, std::optional<QSize> before);
